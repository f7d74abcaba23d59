#!/usr/bin/python3
"""Packs a folder into a zip that is the same, byte for byte, on every
build: names in order, one fixed time, fixed permissions.

Usage: tools/make-zip.py OUT.zip FOLDER
The entries are FOLDER's name and everything in it, folders before what
they hold (snarvel/, snarvel/snarvel.gpe, ...).  The time is that of
SOURCE_DATE_EPOCH (a release's last commit), or else the zip format's
earliest: the files' own times would differ from build to build.
"""
import os
import sys
import time
import zipfile

EARLIEST = (1980, 1, 1, 0, 0, 0)


def fixed_time():
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch:
        return EARLIEST
    return max(EARLIEST, time.gmtime(int(epoch))[:6])


def entry(name, mode, when):
    info = zipfile.ZipInfo(name, when)
    info.external_attr = (mode & 0xFFFF) << 16
    info.create_system = 3      # Unix, so that the modes mean what they say
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, folder = sys.argv[1], sys.argv[2].rstrip("/")
    top = os.path.basename(folder)
    when = fixed_time()
    with zipfile.ZipFile(out + ".part", "w") as z:
        for here, folders, files in os.walk(folder):
            folders.sort()
            rel = os.path.relpath(here, folder)
            name = top if rel == "." else top + "/" + rel.replace(os.sep, "/")
            z.writestr(entry(name + "/", 0o40755, when), b"")
            for file in sorted(files):
                path = os.path.join(here, file)
                mode = 0o100755 if os.access(path, os.X_OK) else 0o100644
                with open(path, "rb") as f:
                    z.writestr(entry(name + "/" + file, mode, when), f.read())
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
