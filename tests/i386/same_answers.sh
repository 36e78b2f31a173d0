#!/bin/sh
# Runs two builds of the engine (the native one and the 32-bit one) on the
# same questions and fails on any difference in their answers: perft counts,
# both evaluation printouts, both searches' iterations at fixed depths (moves,
# scores, node counts), the moves drawn from the default and a polyglot book
# for a range of seeds, and the default books the two book builders wrote.
# Usage: same_answers.sh NATIVE_ZORV OTHER_ZORV TEST_DATA_DIR
set -eu
[ $# -eq 3 ] || { echo "usage: $0 NATIVE_ZORV OTHER_ZORV TEST_DATA_DIR" >&2; exit 2; }
native=$(realpath "$1") other=$(realpath "$2") data=$(realpath "$3")
work=$(mktemp -d /tmp/zorv-same-answers-XXXXXX)
trap 'rm -rf "$work"' EXIT

KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
ENDGAME="8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
MIDDLEGAME="r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ - 0 8"

# One search to a fixed depth over UCI, told to quit only once it has
# answered (quit would end it early): its iterations without times and
# speeds, and without the scores outside the window, told only after a second.
# Neither build reads endgame tables (the 32-bit one has none).
searchToDepth() {
    local zorv=$1 search=$2 depth=$3 fen=$4
    {
        printf 'uci\nsetoption name Search value %s\nsetoption name OwnBook value false\n' "$search"
        printf 'position fen %s\ngo depth %s\n' "$fen" "$depth"
        for _ in $(seq 1 1200); do grep -q '^bestmove' "$work/search" 2>/dev/null && break; sleep 0.1; done
        printf 'quit\n'
    } | "$zorv" --random 1 --gtb-path "" > "$work/search" 2>/dev/null
    grep -E '^(info depth|bestmove)' "$work/search" | grep -vE 'lowerbound|upperbound' | sed -E "s/ time [0-9]+//; s/ nps [0-9]+//; s|^|$search $fen: |"
    rm -f "$work/search"
}

# The questions, one per line of output; times and speeds are left out.
ask() {
    zorv=$1
    "$zorv" --perft --depth 5 2>/dev/null | awk '{ print "perft start", $1, $3 }'
    "$zorv" --perft --depth 4 --fen "$KIWIPETE" 2>/dev/null | awk '{ print "perft kiwipete", $1, $3 }'
    for fen in "$KIWIPETE" "$ENDGAME" "$MIDDLEGAME"; do
        "$zorv" --eval --fen "$fen" 2>/dev/null | grep -v '^seed:' | sed "s|^|eval $fen: |"
        "$zorv" --eval --fen "$fen" --search modern 2>/dev/null | sed "s|^|modern eval $fen: |"
    done
    for search in "classic 5" "modern 11"; do
        for fen in "$KIWIPETE" "$ENDGAME" "$MIDDLEGAME"; do
            searchToDepth "$zorv" $search "$fen"
        done
    done
    for seed in $(seq 1 12); do
        printf 'xboard\nprotover 2\nnew\ngo\nquit\n' | "$zorv" --random "$seed" 2>/dev/null |
            sed -n "s/^move /default book, seed $seed: /p"
        printf 'xboard\nprotover 2\nnew\ngo\nquit\n' | "$zorv" --random "$seed" --book "$data/book_games50_polyglot.bin" 2>/dev/null |
            sed -n "s/^move /polyglot book, seed $seed: /p"
    done
}

ask "$native" > "$work/native"
ask "$other" > "$work/other"
[ -s "$work/native" ] || { echo "FAIL: the native build answered nothing"; exit 1; }
diff -u "$work/native" "$work/other" || { echo "FAIL: the builds answer differently"; exit 1; }
cmp "$(dirname "$native")/bookl.dat" "$(dirname "$other")/bookl.dat" ||
    { echo "FAIL: the book builders wrote different default books"; exit 1; }
echo "same answers: $(wc -l < "$work/native") lines, and the same default book"
