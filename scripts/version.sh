#!/bin/sh
# Prints the game's version, as project() in CMakeLists.txt names it: the
# scripts that name a release file, or check one, take it from here.
sed -n 's/^project(snarvel VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../CMakeLists.txt"
