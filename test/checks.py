"""The Python tests' checks, as test/checks.sh's: a line each, "ok: ..." or
"FAILED: ..." with what was seen, and a count at the end."""
import sys

passed = 0
failed = 0


def check(name, ok, seen=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok: " + name)
    else:
        failed += 1
        print("FAILED: " + name)
        if seen:
            print("   " + str(seen))
    sys.stdout.flush()
    return ok


def done():
    print("%d passed, %d failed" % (passed, failed))
    sys.exit(1 if failed else 0)
