#!/bin/sh
# Installs the Debian packages that one use of the project needs, and does
# nothing when they are all in place:
#
#   scripts/install-deps.sh [--dry-run | --list] [PART...]
#
# PART is one of
#   build  what the Release build needs (make run, make build, make install)
#   check  the build's and the trainer's, and what the native tests need
#          (make test-release, test-sanitize, test-tsan, test-fuzz, test-format)
#   train  the network trainer (python3 -m trainer.train, trainer/tests)
#   deb    the build's, and the Debian packaging tools (make deb, make test-deb)
#   i386   the build's, and the 32-bit build: the i386 architecture, its
#          libraries, the cross compiler and, on a kernel that runs no 32-bit
#          programs, an emulator registered for them (make test-i386)
#   all    every part (make test, make deps); the default
# Each part says what it installs and why before it does. --dry-run prints
# what would be done and changes nothing; --list prints every package of the
# parts asked for, installed or not.
set -e

# The Release build: the compiler, CMake and make; the libraries zorv links;
# Google Benchmark, whose search benchmarks are the profile run of the
# optimised build (scripts/build-release.sh); scid-data's ECO file, from
# which the default opening book is built.
BUILD_PACKAGES="g++ cmake make libboost-program-options-dev liblog4cplus-dev libgaviotatb-dev libbenchmark-dev scid-data"
BUILD_WHY="the Release build (compiler, CMake, the libraries zorv links, the endgame tables' among them, Google Benchmark for its profile run, scid-data's openings for the book)"
# The native tests: GoogleTest; clang for the ThreadSanitizer and fuzz
# builds; clang-format for the layout check; groff for the manual page test;
# xboard on a virtual display, fairymax and the polyglot adapter for the
# games; phalanx, stockfish and gnuchess-book for the matches and the perft
# comparison of bench/; python3 for the statistics of game pairs, with
# matplotlib for the picture of the results (bench/plot_results.py);
# Debian's 3-man endgame tables, which the tablebase tests read.
CHECK_PACKAGES="libgtest-dev clang clang-format groff gaviotatb python3 python3-matplotlib xboard xvfb fairymax polyglot phalanx stockfish gnuchess-book"
CHECK_WHY="the tests (GoogleTest, clang for the sanitizer and fuzz builds, clang-format, groff for the manual page, gaviotatb's 3-man endgame tables, python3 for the match statistics and matplotlib for the picture of the results, xboard under Xvfb with fairymax, polyglot, phalanx, stockfish and gnuchess-book for the games and matches)"
# The network trainer: Debian's Python with torch (CPU) and numpy, the stack
# the trainer is written for, and OpenBLAS's threaded library, without which
# torch's dense layers run on the reference BLAS, about three times slower.
TRAIN_PACKAGES="python3 python3-torch python3-numpy libopenblas0-pthread"
TRAIN_WHY="the network trainer (python3 with torch and numpy, OpenBLAS for torch's dense layers)"
# The Debian package: its build tools, lintian, which checks it, and what
# the tests it runs at build time need (GoogleTest, groff, the 3-man tables).
DEB_PACKAGES="debhelper dpkg-dev lintian libgtest-dev groff gaviotatb python3"
DEB_WHY="the Debian package (debhelper and dpkg-dev build it, lintian checks it, GoogleTest, groff, gaviotatb's tables and python3 run its tests)"
# The 32-bit build: the cross compiler and the i386 copies of the libraries.
I386_PACKAGES="g++-i686-linux-gnu libboost-program-options-dev:i386 liblog4cplus-dev:i386 libgtest-dev:i386 libbenchmark-dev:i386"
I386_WHY="the 32-bit build (the i686 cross compiler and the i386 libraries it links)"
# What runs 32-bit programs on a kernel that cannot: qemu's user-mode emulator.
EMULATOR_PACKAGES="qemu-user-static binfmt-support"
EMULATOR_WHY="running the 32-bit build's tests on a kernel without 32-bit support (qemu's user-mode emulator)"

mode=install
case "${1:-}" in
--dry-run) mode=dry-run; shift ;;
--list) mode=list; shift ;;
esac
[ $# -gt 0 ] || set -- all
build=no check=no train=no deb=no i386=no
for part in "$@"; do
    case "$part" in
    build) build=yes ;;
    check) build=yes check=yes train=yes ;;
    train) train=yes ;;
    deb) build=yes deb=yes ;;
    i386) build=yes i386=yes ;;
    all) build=yes check=yes train=yes deb=yes i386=yes ;;
    *) echo "usage: $0 [--dry-run | --list] [build | check | train | deb | i386 | all]..." >&2; exit 2 ;;
    esac
done

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

# A user other than root changes the machine through sudo, which a minimal
# system may lack.
checkRootOrSudo() {
    [ "$mode" = install ] && [ -n "$SUDO" ] || return 0
    command -v sudo >/dev/null 2>&1 && return 0
    echo "installing packages needs root: run $0 as root, or install sudo" >&2
    exit 1
}

# Runs a command that changes the machine, or on a dry run only says it.
change() {
    if [ "$mode" = dry-run ]; then echo "would run: $*"; else $SUDO "$@"; fi
}

missingOf() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
    done
    echo "$missing"
}

updated=no
# One part: the packages missing of it, with the reason they are needed.
installPart() {
    why=$1
    shift
    if [ "$mode" = list ]; then
        echo "for $why:"
        echo "   $*"
        return
    fi
    missing=$(missingOf "$@")
    [ -n "$missing" ] || return 0
    echo "installing for $why:$missing"
    checkRootOrSudo
    if [ "$updated" = no ]; then
        change apt-get update -qq
        updated=yes
    fi
    if [ "$mode" = dry-run ]; then
        echo "would run: apt-get install -y -qq$missing"
    else
        DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq $missing
    fi
}

# The i386 packages install beside the native ones (multiarch).
addI386Architecture() {
    if [ "$mode" = list ]; then
        echo "for the 32-bit build: the i386 architecture (dpkg --add-architecture i386)"
    elif ! dpkg --print-foreign-architectures | grep -qx i386; then
        echo "adding the i386 architecture, for the i386 libraries of the 32-bit build"
        change dpkg --add-architecture i386
        # The package lists of the new architecture come with the next update.
        updated=no
    fi
}

# The i386 loader answers where the kernel runs 32-bit code.
runs32BitPrograms() { /lib/ld-linux.so.2 --help >/dev/null 2>&1; }

registerEmulator() {
    if [ "$mode" = list ]; then
        installPart "$EMULATOR_WHY" $EMULATOR_PACKAGES
        echo "   and, on such a kernel, qemu-i386-static registered with binfmt_misc for i386 programs"
        return
    fi
    runs32BitPrograms && return 0
    installPart "$EMULATOR_WHY" $EMULATOR_PACKAGES
    echo "this kernel runs no 32-bit programs: registering qemu-i386-static for them with binfmt_misc"
    [ -e /proc/sys/fs/binfmt_misc/register ] || change mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    if update-binfmts --display qemu-i386 >/dev/null 2>&1; then
        change update-binfmts --enable qemu-i386
    else
        # The ELF header of an i386 program or shared object.
        change update-binfmts --package zorv --install qemu-i386 /usr/bin/qemu-i386-static \
            --magic '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' \
            --mask '\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' \
            --credentials yes --fix-binary yes
    fi
    [ "$mode" = dry-run ] || runs32BitPrograms || { echo "cannot run 32-bit programs on this machine" >&2; exit 1; }
}

[ "$build" = no ] || installPart "$BUILD_WHY" $BUILD_PACKAGES
[ "$check" = no ] || installPart "$CHECK_WHY" $CHECK_PACKAGES
[ "$train" = no ] || installPart "$TRAIN_WHY" $TRAIN_PACKAGES
[ "$deb" = no ] || installPart "$DEB_WHY" $DEB_PACKAGES
if [ "$i386" = yes ]; then
    addI386Architecture
    installPart "$I386_WHY" $I386_PACKAGES
    registerEmulator
fi
