#!/bin/sh
# Installs the build into a temporary staging directory, checks the files,
# lets the installed engine play its first move from another directory (it
# must find its default book by itself), then uninstalls and checks that
# nothing is left.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR PREFIX BINDIR
set -eu
build=$1 source=$2 prefix=$3 bindir=$4
work=$(mktemp -d /tmp/zorv-install-test-XXXXXX)
manifest="$build/install_manifest.txt"
# The manifest of a real install from this build is kept aside and put back.
[ -f "$manifest" ] && cp "$manifest" "$work/manifest.saved"
cleanup() {
    if [ -f "$work/manifest.saved" ]; then cp "$work/manifest.saved" "$manifest"; else rm -f "$manifest"; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

stage="$work/stage"
root="$stage$prefix"
book="$root/share/games/zorv/bookl.dat"
DESTDIR="$stage" cmake --install "$build" > "$work/install.log" || fail "install: $(cat "$work/install.log")"

{
    echo "$prefix/$bindir/zorv"
    echo "$prefix/$bindir/zorv-book"
    echo "$prefix/share/man/man6/zorv.6"
    echo "$prefix/share/man/man6/zorv-book.6"
    echo "$prefix/share/games/plugins/xboard/zorv.eng"
    echo "$prefix/share/games/plugins/logos/zorv.png"
    [ -f "$build/bookl.dat" ] && echo "$prefix/share/games/zorv/bookl.dat"
} | sort > "$work/expected"
(cd "$stage" && find . -type f -o -type l) | sed 's/^\.//' | sort > "$work/installed"
diff -u "$work/expected" "$work/installed" || fail "installed files differ from the expected list"
[ -x "$root/$bindir/zorv" ] || fail "the engine is not executable"

mkdir "$work/elsewhere"
cd "$work/elsewhere"
# "quit" during a search ends it without a move: it follows the move.
{
    printf 'xboard\nprotover 2\nnew\ngo\n'
    for _ in $(seq 1 600); do grep -q '^move ' out 2>/dev/null && break; sleep 0.1; done
    printf 'quit\n'
} | "$root/$bindir/zorv" --random 7 > out 2> err || fail "the engine failed: $(cat err)"
move=$(sed -n 's/^move //p' out)
[ -n "$move" ] || fail "no move played: $(cat out)"
if [ -f "$build/bookl.dat" ]; then
    grep -qx "finished loading opening book $book" err || fail "default book not loaded: $(grep book err)"
    start=$(grep -A1 -x 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -' "$book" | tail -n 1)
    case " $start" in
        *" $move{"*) ;;
        *) fail "$move is not a book move of the start position ($start)" ;;
    esac
else
    echo "notice: no default book in this build; the engine played $move without one"
fi

cd "$work"
DESTDIR="$stage" cmake -DMANIFEST="$manifest" -P "$source/scripts/uninstall.cmake" > uninstall.log || fail "uninstall: $(cat uninstall.log)"
left=$(cd "$stage" && find . -type f -o -type l)
[ -z "$left" ] || fail "left after uninstall: $left"
[ ! -e "$root/share/games/zorv" ] || fail "the book directory is left after uninstall"
echo "installed, played $move from $work/elsewhere, uninstalled"
