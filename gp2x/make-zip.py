#!/usr/bin/python3
"""Packs the SD-card folder into a zip that is the same, byte for byte, on
every build: names in order, one fixed time, fixed permissions.

Usage: gp2x/make-zip.py OUT.zip FOLDER
The entries are FOLDER's name and the files in it (snarvel/snarvel.gpe, ...).
"""
import os
import sys
import zipfile

# The zip format's earliest time; file times would differ from build to build.
FIXED_TIME = (1980, 1, 1, 0, 0, 0)


def entry(name, mode):
    info = zipfile.ZipInfo(name, FIXED_TIME)
    info.external_attr = (mode & 0xFFFF) << 16
    info.create_system = 3      # Unix, so that the modes mean what they say
    info.compress_type = zipfile.ZIP_DEFLATED
    return info


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    out, folder = sys.argv[1], sys.argv[2].rstrip("/")
    top = os.path.basename(folder)
    with zipfile.ZipFile(out + ".part", "w") as z:
        z.writestr(entry(top + "/", 0o40755), b"")
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            mode = 0o100755 if os.access(path, os.X_OK) else 0o100644
            with open(path, "rb") as f:
                z.writestr(entry(top + "/" + name, mode), f.read())
    os.replace(out + ".part", out)


if __name__ == "__main__":
    main()
