#!/usr/bin/env bash
# Installs what is missing, builds the game and its tests, and runs every
# suite: on classic SDL 1.2, on sdl12-compat and on the game's own SDL 1.2
# over SDL 2; the unit tests also under AddressSanitizer and
# UndefinedBehaviorSanitizer; the page in Chromium, WebKit and Firefox; the
# GP2X's release played under qemu's ARMv4T core; and the game on classic
# SDL 1.2 on ARM under qemu.  Every step runs even when
# an earlier one failed; the run ends with one line per step and the
# totals, and exits non-zero when any step failed.
#
# What the build needs is installed first, and the rest while the game
# builds.  Then four lanes run side by side: "desktop" plays the game and
# its tests in real time, in that build; "page" builds the page and plays
# it in three browsers, and counts the work of a frame (callgrind's count,
# the cost on large screens); "builds" makes and checks what needs a build
# of its own (the sanitizers, a release and its files, the GP2X's played);
# "handheld" makes the GP2X's SD-card folder and checks it, runs the game
# on classic SDL 1.2 on ARM under qemu, and fuzzes the digit sheet.  The
# lanes that play mostly wait on the game's own pace or a browser's, and
# the others keep both cores busy meanwhile.  No check reads a clock
# against a fixed margin, so no lane needs the machine to itself: what
# else it does only makes the run longer.
set -uo pipefail
cd "$(dirname "$0")/.."
. scripts/steps.sh

step "Install what the build needs" sh scripts/deps.sh test-build || finish
# The rest installs while the game builds, which needs none of it.
rest_log=$steps_dir/install-rest.log
sh scripts/deps.sh test >"$rest_log" 2>&1 &
rest_pid=$!
jobs=$(nproc)
own_dir=$PWD/build/sdl2

build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNARVEL_TESTS=ON >/dev/null &&
        cmake --build build -j "$jobs"
}
# On both cores, but for the install: everything that plays in real time
# waits on it.
step "Build" build
rest_installed() {
    local status=0
    wait "$rest_pid" || status=$?
    cat "$rest_log"
    return "$status"
}
step "Install the rest of what the tests need" rest_installed || finish
. scripts/runtimes.sh

# suite RUNTIME BUILD_DIR LABEL [CTEST_ARGS...]: a ctest label on a runtime,
# chosen by the library path (and the start script's SNARVEL_SDL).
suite() {
    local runtime=$1 dir=$2 label=$3 libdir="" sdl=classic; shift 3
    case $runtime in
    compat) libdir=$compat_dir ;;
    own) libdir=$own_dir sdl="" ;;
    esac
    # sdl12-compat leaks a little at every SetVideoMode/Quit cycle.
    local lsan=""
    [ "$runtime" = compat ] && lsan=suppressions=$PWD/test/lsan-compat.supp
    LD_LIBRARY_PATH="$libdir" SNARVEL_SDL="$sdl" LSAN_OPTIONS="$lsan" \
        ctest --test-dir "$dir" -L "^$label\$" --no-tests=error --output-on-failure -j "$jobs" "$@"
}
# The start script's runtimes: its own SDL over SDL 2 unless classic is asked for.
start_suite() {
    local runtime=$1 label=$2
    SNARVEL_SDL=$([ "$runtime" = classic ] && echo classic) \
        ctest --test-dir build -L "^$label\$" --no-tests=error --output-on-failure
}
declare -A runtime_name=([classic]="classic SDL 1.2" [compat]=sdl12-compat
    [own]="the game's own SDL 1.2 over SDL 2")
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# ---- The game on the desktop, played in real time.
desktop() {
    local runtime
    step "The game's sources as C++98, every warning an error" cxx98 build g++
    for runtime in classic compat; do
        step "Unit tests on ${runtime_name[$runtime]}" suite "$runtime" build unit
    done
    step "The game's own SDL 1.2 answers calls out of order as classic SDL 1.2 does, and with no display says so and ends" \
        ctest --test-dir build -L "^own-sdl\$" --no-tests=error --output-on-failure
    step "Headless end-to-end checks on ${runtime_name[classic]}" suite classic build headless
    # The script itself: ctest runs one at a time in a build.
    step "Headless end-to-end checks on ${runtime_name[compat]}" \
        env LD_LIBRARY_PATH="$compat_dir" bash test/headless.sh build/snarvel
    step "Headless end-to-end checks on ${runtime_name[own]}" \
        env LD_LIBRARY_PATH="$own_dir" bash test/headless.sh build/snarvel
    for runtime in classic compat own; do
        step "The game under Xvfb on ${runtime_name[$runtime]}" suite "$runtime" build x
    done
    for runtime in own classic; do
        step "The play command's game on 1280x1024, 1920x1080 and 2560x1440 screens, with openbox and without, on ${runtime_name[$runtime]}" \
            start_suite "$runtime" x-desktop
        step "The start script on ${runtime_name[$runtime]}" start_suite "$runtime" start-script
    done
    step "Every tap a press: 100 taps on X11 and 100 on native Wayland, each counted as the game took it, and nothing on the game's standard error" \
        /usr/bin/python3 test/presses.py build/snarvel-start build/test/libpress_log.so
    step "Full screen under weston's XWayland at 1920x1080, as weston shows it" \
        /usr/bin/python3 test/xwayland_screen.py build/snarvel-start
    # A million frames on classic SDL; sdl12-compat's updates cost more, so
    # a quarter of that there keeps the run short.
    SOAK_FRAMES=65000 step "Soak on the virtual clock on classic SDL 1.2" suite classic build soak
    SOAK_FRAMES=16000 step "Soak on the virtual clock on sdl12-compat" suite compat build soak
    for runtime in classic compat own; do
        step "A whole game under valgrind on ${runtime_name[$runtime]}" suite "$runtime" build memcheck
    done
    step "Release: one version everywhere" bash test/versions.sh build
    step "Release: the version check fails for a disagreement planted in each place it reads" \
        bash test/versions_test.sh build
}

# ---- The page: its build, played in three browsers.
page() {
    step "Web: the game built for a browser with Emscripten" bash web/build.sh build-web
    step "Web: the page in Chromium: every scenario, touches on a phone, auto-repeats and a frozen page among them" \
        /usr/bin/python3 web/test_page.py build-web chromium
    step "Web: the page in WebKit: every scenario its driver can play" \
        /usr/bin/python3 web/test_page.py build-web webkit
    step "Web: the page in Firefox: every scenario its driver can play" \
        /usr/bin/python3 web/test_page.py build-web firefox
    # The work per frame, counted, never timed: here, where the browsers
    # leave the processors mostly idle, and not among the builds, whose
    # lane is the longest.
    step "Instructions per play frame under the committed ceiling (callgrind)" bash bench/guard.sh
    step "On its own SDL, a step sends its own pixel alone and costs the same on a 3840x2160 screen as on a small one, on X11 and on Wayland" \
        screen_cost
}

# ---- Builds of their own.

# The release, made as from an unpacked tarball: from a copy of this
# source's files, changes not yet committed included, with no git.
# A release folder that holds an earlier release's file: the release
# replaces it.
release_from_a_copy() {
    rm -rf build-release && mkdir -p build-release/source build-release/dist &&
        echo "an older release's" >build-release/dist/snarvel-0.0.0.zip &&
        bash scripts/source-files.sh | tar --null -T - -cf - | tar -x -C build-release/source &&
        SNARVEL_RELEASE_LOGS=$PWD/build-release/logs bash build-release/source/scripts/release.sh build-release/dist
}

# The play frames of bench/guard.sh's build, on the game's own SDL.
screen_cost() {
    cmake --build build-bench -j "$jobs" --target sdl12_desktop >/dev/null &&
        /usr/bin/python3 test/screen_cost.py build-bench/bench/frame_count build-bench/sdl2
}

# The handheld's compilers are gcc 4, which knows only C++98.
cxx98() {  # cxx98 BUILD_DIR COMPILER [FLAGS...]
    local dir=$1 f ok=0; shift
    for f in src/*.cpp; do
        "$@" -std=c++98 -pedantic-errors -Wall -Wextra -Werror -fsyntax-only \
            -I"$dir/generated" $(pkg-config --cflags sdl) "$f" || ok=1
    done
    return $ok
}

build_sanitized() {
    cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DSNARVEL_TESTS=ON -DSNARVEL_X_TESTS=OFF \
        -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" \
        >/dev/null &&
        cmake --build build-sanitize -j "$jobs" --target unit_tests pad_tests layer_tests_rgba layer_tests_xrgb \
            gp2x_libc_tests gp2x_platform_tests
}

# The GP2X's release, played on its own instruction set: the released
# zip's snarvel.gpe under qemu-arm's ARMv4T core, beside the bare SDL
# program built the same way, in a build of its own.
play_gp2x_release() {
    cmake -S . -B build-gp2x-bare -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/gp2x.cmake" -DCMAKE_BUILD_TYPE=Release \
        >/dev/null && cmake --build build-gp2x-bare -j "$jobs" --target bare >/dev/null &&
        /usr/bin/python3 test/handheld_play.py "build-release/dist/snarvel-$(sh scripts/version.sh)-gp2x.zip" \
            build-gp2x-bare/gp2x/bare.gpe build/test/score_picture
}

# The game on classic SDL 1.2 on ARM: the same tests, cross-built for the
# handheld's ARM920T through cmake/armel.cmake with Debian's armel compiler
# and SDL, run under qemu.  Debian's armel libraries are ARMv5TE, so qemu
# runs an ARMv5TE core here.
arm_root=$PWD/build-arm
arm_sysroot=$arm_root/sysroot
arm_emulator="qemu-arm;-cpu;arm926;-L;$arm_sysroot"
build_arm() {
    cmake -S . -B "$arm_root/build" -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/armel.cmake" \
        -DARMEL_SYSROOT="$arm_sysroot" -DCMAKE_CROSSCOMPILING_EMULATOR="$arm_emulator" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSNARVEL_TESTS=ON -DSNARVEL_X_TESTS=OFF >/dev/null &&
        cmake --build "$arm_root/build" -j "$jobs"
}
arm_cxx98() {
    PKG_CONFIG_SYSROOT_DIR=$arm_sysroot PKG_CONFIG_LIBDIR=$arm_sysroot/usr/lib/arm-linux-gnueabi/pkgconfig \
        cxx98 "$arm_root/build" arm-linux-gnueabi-g++ -mcpu=arm920t
}
# The handheld's build is Debian's gcc 12; an Open2x gcc 4 would take the
# game, its SDL and its platform as C++98.
gp2x_cxx98() {
    local f ok=0 flags
    flags=$(sed -n 's/^set(GP2X_FLAGS "\(.*\)")$/\1/p' cmake/gp2x.cmake)
    for f in src/*.cpp layer/*.cpp gp2x/platform.cpp; do
        arm-linux-gnueabi-g++ $flags -std=c++98 -Wall -Wextra -Werror -fsyntax-only -D_GNU_SOURCE=1 \
            -I/usr/include/SDL -Ilayer -Ibuild/generated "$f" || ok=1
    done
    return $ok
}
# The SD-card folder make-sd.sh makes, checked.
sd_card() {
    bash gp2x/make-sd.sh && bash test/sd_card_check.sh build-gp2x/snarvel
}

builds() {
    step "Build with sanitizers" build_sanitized
    step "Unit tests with sanitizers on classic SDL 1.2" suite classic build-sanitize unit
    step "Unit tests with sanitizers on sdl12-compat" suite compat build-sanitize unit

    # The release, and each of its files checked as its users use it: the
    # package installed and played, the page served and played.
    local version
    version=$(sh scripts/version.sh)
    step "Release: scripts/release.sh makes the source tarball, the package from it, the page's zip and the sums, from a copy of this source" \
        release_from_a_copy
    step "Release: made again from a second copy of the first's source under umask 077, another time zone and language, while a file in the clone changes, its package by a plain dpkg-buildpackage in the tarball alone with the tests left out, every file is the same" \
        bash test/reproducible.sh build-release/dist build-release/source
    step "Release: a clone with changes, change logs of another version, and a folder holding anything but an earlier release, are refused with nothing written" \
        bash test/release_refusals.sh
    step "Release: every file with its sum and no other; the source tarball owned by number, and unpacked alone, builds and leaves out builds; the sizes the docs give are the release's" \
        bash test/release_check.sh build-release/dist
    step "Release: the Debian package checked, installed, played, removed; its autopkgtest; cmake --install" \
        bash test/package_check.sh build-release/dist build-release/logs
    step "Release: the page's zip, in a sub-folder of a plain web server, plays in Chromium" \
        /usr/bin/python3 web/test_page.py --archive "build-release/dist/snarvel-$version-web.zip"
    step "Release: the GP2X zip's snarvel.gpe plays a whole game under qemu-arm's ARMv4T core: the start, the pace, a turn, the pause, the crash, the score from its folder's sheet as the desktop draws it, the hand-over; and with no framebuffer and no pad" \
        play_gp2x_release
}

handheld() {
    step "GP2X: make-sd.sh builds snarvel.gpe for the old ABI and ARMv4T with Debian's compiler, checks it and zips its folder" \
        sd_card
    step "GP2X: the SD-card folder checks catch an RPATH, an ARMv5 instruction, Thumb code, a dynamic link, the new ABI, a newer kernel, a build path, a binary not the one checked; the release check passes ARMv4T and the old ABI alone of every tag and EABI version" \
        bash test/sd_card_check_test.sh
    step "GP2X: make-sd.sh says what is missing in one line, a failed run does not break the next, and a refused release gets no zip" \
        bash test/make_sd_test.sh
    step "GP2X: its sources as C++98 for ARMv4T and the old ABI, every warning an error" gp2x_cxx98
    step "GP2X: the build refuses a format its runtime does not read, or one it cannot check" \
        bash test/format_check_test.sh
    step "GP2X: its runtime runs .preinit_array and the constructors before main, hands main its arguments and environment, gives back a closed file's slot, and lets no handled signal cut short a read or a wait" \
        bash test/gp2x_runtime_test.sh build-gp2x
    step "ARM: SDL 1.2 for armel, downloaded and unpacked" bash scripts/arm-sysroot.sh "$arm_sysroot"
    step "ARM: the game on classic SDL 1.2 for ARM, through cmake/armel.cmake" build_arm
    step "ARM: the game's sources as C++98 for ARMv4T, every warning an error" arm_cxx98
    step "ARM: unit tests under qemu-arm on classic SDL 1.2" suite classic "$arm_root/build" unit
    step "ARM: headless end-to-end checks under qemu-arm on classic SDL 1.2" suite classic "$arm_root/build" headless
    # Emulated, a sixteenth of the native soak: 64,000 frames.
    SOAK_FRAMES=4000 step "ARM: soak under qemu-arm on classic SDL 1.2" suite classic "$arm_root/build" soak
    # What nobody planned for: any file as the digit sheet.  Here, and not
    # among the builds, whose lane is the longest.
    step "Fuzzed digit sheets on both runtimes, and the own SDL's BMP loader alone (libFuzzer, ASan, UBSan)" bash fuzz/run.sh
}

lane desktop desktop
lane page page
lane builds builds
lane handheld handheld
finish
