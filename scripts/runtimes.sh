# Where the two SDL 1.2 runtimes live; sourced by the other scripts.
# Classic SDL 1.2 is the system library; sdl12-compat (SDL 1.2 over SDL 2)
# installs beside it in a folder of its own, chosen with LD_LIBRARY_PATH.
compat_dir=$(dirname "$(dpkg -L libsdl1.2-compat 2>/dev/null | grep '/libSDL-1.2.so.0$' | head -n 1)")
[ -f "$compat_dir/libSDL-1.2.so.0" ] || compat_dir=""
