#!/usr/bin/env bash
# Runs COMMAND as root in a throwaway copy of this machine: the machine's
# root, seen through an overlay whose changes are kept in memory and gone
# when COMMAND ends.  Packages installed or removed there, and dpkg's locks
# taken there, are not this machine's: a check may install the game's
# package without touching one a player has installed.  COMMAND starts in
# the folder this was started in; its status is this script's.
# Usage: throwaway_root.sh COMMAND...   (as root)
set -euo pipefail
if [ "${1:-}" != --inside ]; then
    if [ "$(id -u)" -ne 0 ]; then
        echo "throwaway_root: needs root, to mount the copy" >&2
        exit 1
    fi
    top=$(mktemp -d)
    trap 'rm -rf "$top"' EXIT
    status=0
    unshare --mount --propagation private "$0" --inside "$top" "$@" || status=$?
    exit $status
fi
top=$2
shift 2
mount -t tmpfs throwaway "$top"
mkdir "$top/changes" "$top/work" "$top/root"
if ! mount -t overlay throwaway -o "lowerdir=/,upperdir=$top/changes,workdir=$top/work" "$top/root"; then
    echo "throwaway_root: this machine cannot lay an overlay on its root, so there is no throwaway copy of it" >&2
    exit 1
fi
# What is not on the root's file system: the kernel's, and the devices.
for fs in proc sys dev; do
    mount --rbind "/$fs" "$top/root/$fs"
done
exec chroot "$top/root" /bin/sh -c 'cd "$1" && shift && exec "$@"' throwaway "$PWD" "$@"
