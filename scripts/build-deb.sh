#!/bin/sh
# Builds the Debian package from a copy of the source tree (so that the
# packaging's own files stay out of it) and leaves the .deb in OUT_DIR.
#   scripts/build-deb.sh OUT_DIR [ARCH] [dpkg-buildpackage option...]
# ARCH is the package's architecture (default: this machine's, amd64 here);
# another one, such as i386, is cross-built. DEB_BUILD_OPTIONS passes
# through: nocheck skips the tests, parallel=N builds on N processors.
set -eu
[ $# -ge 1 ] || { echo "usage: $0 OUT_DIR [ARCH] [dpkg-buildpackage option...]" >&2; exit 2; }
out=$1
shift
arch=$(dpkg --print-architecture)
if [ $# -ge 1 ]; then
    arch=$1
    shift
fi
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$(mktemp -d "$out/.build-XXXXXX")
trap 'rm -rf "$work"' EXIT
source="$work/zorv-$version"
mkdir "$source"
# The tracked files where there is a git tree, else everything but the builds.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$root" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$source")
else
    (cd "$root" && tar --exclude='./build*' --exclude='./*.deb' -cf - .) | tar -xf - -C "$source"
fi
# Debian's build flags in this shell's environment would override the rules'.
unset CFLAGS CXXFLAGS CPPFLAGS LDFLAGS
(cd "$source" && dpkg-buildpackage -us -uc -b --host-arch="$arch" "$@")
cp "$work/zorv_${version}_$arch.deb" "$out/"
echo "built $out/zorv_${version}_$arch.deb"
