#!/usr/bin/env bash
# The handheld's format check (gp2x/check-formats.py) passes the game's
# sources as they stand, and refuses, each in a line of its own, every
# conversion the handheld's runtime does not read and every format that is
# not written out where it is passed; what the runtime reads, and comments,
# it lets be.
set -u
cd "$(dirname "$0")/.."
. test/checks.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

check "the game's, its SDL's and the handheld's sources pass" \
    /usr/bin/python3 gp2x/check-formats.py src/*.cpp layer/*.cpp gp2x/platform.cpp

cat >"$work/formats.cpp" <<'SOURCE'
void f(char *to, const char *name, double d, void *p, unsigned long long big)
{
    sprintf(to, "%d of %f", 1, d);
    fprintf(stderr, "%s at %p\n", name, p);
    SDL_SetError(name);
    snprintf(to, 10, "%lld", big);
    sprintf(to, "%*d", 3, 4);
    fprintf(stderr, "%s, " "%.3s" "\n", name, name);
    if (p) return sprintf(to, "%ls", L"wide");
    sprintf(to, "read: %-5lu %05d %s %c %x %% %i %ld", 1ul, 2, name, 'c', 3u, 4, 5l);
    fprintf(stderr, "written " "in pieces: %s\n", name);
    // sprintf(to, "%f in a comment", 1.0);
    /* SDL_SetError(name); */
}
extern "C" void SDL_SetError(const char *fmt, ...)
{
}
SOURCE
cat >"$work/want" <<WANT
$work/formats.cpp:3: the handheld's runtime does not read %f in "%d of %f"
$work/formats.cpp:4: the handheld's runtime does not read %p in "%s at %p\n"
$work/formats.cpp:5: SDL_SetError's format is not written out, and cannot be checked: name
$work/formats.cpp:6: the handheld's runtime does not read %lld in "%lld"
$work/formats.cpp:7: the handheld's runtime does not read %*d in "%*d"
$work/formats.cpp:8: the handheld's runtime does not read %.3s in "%s, %.3s\n"
$work/formats.cpp:9: the handheld's runtime does not read %ls in "%ls"
WANT
refuses_each() {
    /usr/bin/python3 gp2x/check-formats.py "$work/formats.cpp" 2>"$work/said" && { echo "   it passed them"; return 1; }
    diff "$work/want" "$work/said"
}
check "each conversion the runtime does not read, and a format not written out, is refused in a line of its own" \
    refuses_each
checks_done
