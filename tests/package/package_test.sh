#!/bin/sh
# Builds the Debian package (without its own test run: the project's tests
# cover the same build), checks its file list and lintian's verdict, unpacks
# it into a scratch folder and runs the engine from there: it must answer an
# xboard and a UCI handshake and play its first move from the book it finds
# in the unpacked tree.
# Usage: package_test.sh [OUT_DIR]   (default: build-deb)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
out=${1:-$root/build-deb}
fail() { echo "FAIL: $*"; exit 1; }

arch=$(dpkg --print-architecture)
version=$(dpkg-parsechangelog -l "$root/debian/changelog" -S Version)
mkdir -p "$out"
DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" "$root/scripts/build-deb.sh" "$out" > "$out/package-build.log" 2>&1 ||
    fail "the package did not build: $(tail -n 20 "$out/package-build.log")"
deb="$out/zorv_${version}_$arch.deb"

work=$(mktemp -d /tmp/zorv-package-test-XXXXXX)
trap 'rm -rf "$work"' EXIT
dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }' | sort > "$work/files"
sort > "$work/expected" <<LIST
./usr/games/zorv
./usr/games/zorv-book
./usr/share/doc/zorv/changelog.gz
./usr/share/doc/zorv/copyright
./usr/share/games/plugins/logos/zorv.png
./usr/share/games/plugins/xboard/zorv.eng
./usr/share/games/zorv/bookl.dat
./usr/share/man/man6/zorv-book.6.gz
./usr/share/man/man6/zorv.6.gz
LIST
diff -u "$work/expected" "$work/files" || fail "the package's files differ from the expected list"
lintian --fail-on error,warning "$deb" > "$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"

dpkg -x "$deb" "$work/root"
engine="$work/root/usr/games/zorv"
book="$work/root/usr/share/games/zorv/bookl.dat"
printf 'plugin spec 0.0\nzorv --search modern\nchess\n' | cmp -s - "$work/root/usr/share/games/plugins/xboard/zorv.eng" ||
    fail "the plugin file is not xboard's: $(cat "$work/root/usr/share/games/plugins/xboard/zorv.eng")"
mkdir "$work/elsewhere"
cd "$work/elsewhere"
printf 'uci\nisready\nquit\n' | "$engine" > uci.out 2> uci.err || fail "UCI run failed: $(cat uci.err)"
grep -q '^id name zorv ' uci.out && grep -qx uciok uci.out && grep -qx readyok uci.out ||
    fail "no UCI handshake: $(cat uci.out)"
# "quit" during a search ends it without a move: it follows the move.
{
    printf 'xboard\nprotover 2\nnew\ngo\n'
    for _ in $(seq 1 600); do grep -q '^move ' xboard.out 2>/dev/null && break; sleep 0.1; done
    printf 'quit\n'
} | "$engine" --random 3 > xboard.out 2> xboard.err || fail "xboard run failed: $(cat xboard.err)"
grep -q '^feature .*done=1' xboard.out || fail "no xboard handshake: $(cat xboard.out)"
grep -qx "finished loading opening book $book" xboard.err || fail "the unpacked book was not loaded: $(grep book xboard.err)"
move=$(sed -n 's/^move //p' xboard.out)
start=$(grep -A1 -x 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -' "$book" | tail -n 1)
case " $start" in
    *" $move{"*) ;;
    *) fail "$move is not a book move of the start position ($start)" ;;
esac
echo "built $deb: files as expected, lintian clean, played the book move $move from the unpacked tree"
