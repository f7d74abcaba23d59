#!/usr/bin/env bash
# Prints the files of this source, NUL-separated, in order: in a clone of
# the project, those git knows and those it would be told of (changes not
# yet committed included); in an unpacked source tarball or any copy
# without git, every file but those .gitignore leaves out (builds).
# release.sh packs these; the test command copies them to release a copy.
set -eo pipefail
cd "$(dirname "$0")/.."
if [ -e .git ]; then
    git ls-files -z --cached --others --exclude-standard
else
    # A git of its own, only for .gitignore's rules.
    rules=$(mktemp -d)
    trap 'rm -rf "$rules"' EXIT
    git init -q --bare "$rules"
    git --git-dir="$rules" --work-tree=. ls-files -z --others --exclude-standard
fi | while IFS= read -r -d '' file; do
    # A file deleted but not yet committed is no longer there.
    [ -e "$file" ] && printf '%s\0' "$file"
done | sort -zu
