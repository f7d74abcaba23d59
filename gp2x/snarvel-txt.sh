#!/usr/bin/env bash
# Prints the SD-card folder's snarvel.txt: what a player and a
# redistributor of the folder read, its licences and where the sources are.
# Usage: gp2x/snarvel-txt.sh KIND LINKING [SDL_VERSION C_LIBRARY_VERSION]
#   KIND     release, or test (a test build for qemu, said first)
#   LINKING  static (SDL and the C library in snarvel.gpe, whose versions
#            follow) or dynamic (the GP2X's own)
set -euo pipefail
cd "$(dirname "$0")/.."
kind=$1 linking=$2 sdl_version=${3:-} libc_version=${4:-}
version=$(sh scripts/version.sh)

if [ "$linking" = dynamic ]; then
    linked="snarvel.gpe uses the GP2X's own SDL and C libraries."
    libraries="snarvel.gpe holds no library: it uses the GP2X's own SDL and C library,
free software under the GNU Lesser General Public License, version 2.1
(LGPL-2.1.txt in this folder)."
else
    linked="snarvel.gpe is linked statically: it needs none of the GP2X's libraries."
    libraries="snarvel.gpe holds, linked into it, SDL $sdl_version and the
GNU C Library $libc_version, with its threads, maths and loader parts.
Both are free software under the GNU Lesser General Public License,
version 2.1, whose text is LGPL-2.1.txt in this folder.  Their sources:

  SDL             https://www.libsdl.org/release/SDL-$sdl_version.tar.gz,
                  with the changes of the toolchain's own SDL, from
                  whoever made the toolchain
  GNU C Library   https://ftp.gnu.org/gnu/glibc/glibc-$libc_version.tar.gz

The game's own source is snarvel-$version.tar.gz, released beside this
zip.  With it, gp2x/make-sd.sh links the game again with another SDL or C
library, as the LGPL lets you."
fi

[ "$kind" = release ] || cat gp2x/qemu-test.txt
while IFS= read -r line; do
    case $line in
    @LIBRARIES@) printf '%s\n' "$libraries" ;;
    *) line=${line//@VERSION@/$version}
       printf '%s\n' "${line//@LINKING@/$linked}" ;;
    esac
done <gp2x/snarvel.txt.in
cat LICENSE
