#!/bin/sh
# Installs the Debian packages the engine, its tests and its Debian package
# need, including the i386 libraries of the 32-bit build, and lets this
# machine run 32-bit programs; does nothing when all of that is in place.
set -e
PACKAGES="cmake g++ clang clang-format make libboost-program-options-dev liblog4cplus-dev libgtest-dev libbenchmark-dev xboard xvfb fairymax phalanx polyglot gnuchess-book scid-data groff stockfish python3 debhelper dpkg-dev lintian g++-i686-linux-gnu libboost-program-options-dev:i386 liblog4cplus-dev:i386 libgtest-dev:i386 libbenchmark-dev:i386"
# What runs 32-bit programs on a kernel that cannot: qemu's user-mode emulator.
EMULATOR_PACKAGES="qemu-user-static binfmt-support"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

missingOf() {
    missing=""
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing="$missing $package"
    done
    echo "$missing"
}

installPackages() {
    echo "installing:$*"
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "$@"
}

# The i386 packages install beside the native ones (multiarch).
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    echo "adding the i386 architecture"
    $SUDO dpkg --add-architecture i386
fi
missing=$(missingOf $PACKAGES)
[ -z "$missing" ] || installPackages $missing

# The i386 loader answers where the kernel runs 32-bit code.
runs32BitPrograms() { /lib/ld-linux.so.2 --help >/dev/null 2>&1; }
runs32BitPrograms && exit 0
missing=$(missingOf $EMULATOR_PACKAGES)
[ -z "$missing" ] || installPackages $missing
echo "this kernel runs no 32-bit programs: registering qemu-i386-static for them with binfmt_misc"
[ -e /proc/sys/fs/binfmt_misc/register ] || $SUDO mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
if update-binfmts --display qemu-i386 >/dev/null 2>&1; then
    $SUDO update-binfmts --enable qemu-i386
else
    # The ELF header of an i386 program or shared object.
    $SUDO update-binfmts --package zorv --install qemu-i386 /usr/bin/qemu-i386-static \
        --magic '\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00' \
        --mask '\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff' \
        --credentials yes --fix-binary yes
fi
runs32BitPrograms || { echo "cannot run 32-bit programs on this machine" >&2; exit 1; }
