#!/usr/bin/env bash
# Chess960 perft against Debian's stockfish: the engine's counts
# (--chess960 --perft) and stockfish's "go perft" (with UCI_Chess960 on)
# must agree on every position of the table, and so must the engine's own
# UCI "go perft" on the first ones. The table has starting arrays of Chess960
# and of double Chess960 (each side's array its own), and middlegames with
# castling rights on both wings, in Shredder-FEN and X-FEN.
#
# usage: perft_test.sh PATH_TO_ENGINE
# Exit status: 0 all agree, 1 a count differs, 2 usage error or no stockfish.
set -u

ENGINE=${1:?usage: perft_test.sh PATH_TO_ENGINE}
STOCKFISH=${STOCKFISH:-$(command -v /usr/games/stockfish stockfish | head -n 1)}
[ -x "$ENGINE" ] || { echo "no engine at $ENGINE" >&2; exit 2; }
[ -n "$STOCKFISH" ] && [ -x "$STOCKFISH" ] || { echo "no stockfish (scripts/install-deps.sh installs it)" >&2; exit 2; }

# FEN|depth
TABLE=(
    "bnrkrnqb/pppppppp/8/8/8/8/PPPPPPPP/BNRKRNQB w CEce - 0 1|4"
    "rkrnnqbb/pppppppp/8/8/8/8/PPPPPPPP/RKRNNQBB w ACac - 0 1|4"
    "qrkbbrnn/pppppppp/8/8/8/8/PPPPPPPP/QRKBBRNN w KQkq - 0 1|4"
    "nrbbqkrn/pppppppp/8/8/8/8/PPPPPPPP/BNRKRNQB w CEgb - 0 1|4"
    "rbbknrqn/pppppppp/8/8/8/8/PPPPPPPP/QRKRBBNN w BDaf - 0 1|4"
    "nrbbqkr1/pp4pp/2pp1pn1/4p3/3PP3/2P3N1/PP1N1PPP/B1RKR1QB w ECgb - 0 6|4"
    "rbbk1rqn/p2ppp1p/1p1n2p1/2p5/2P5/1P3NP1/P2PPP1P/QRKRBB1N w DBfa - 0 5|4"
    "bqnb1rkr/pp3ppp/3ppn2/2p5/5P2/P2P4/NPP1P1PP/BQ1BNRKR w HFhf - 2 9|4"
    "2nnrbkr/p1qppppp/8/1ppb4/6PP/3PP3/PPP2P2/BQNNRBKR w HEhe - 1 9|4"
    "qnbnr1kr/ppp1b1pp/4p3/3p1p2/8/2NPP3/PPP1BPPP/QNB1R1KR w HEhe - 1 9|4"
    "1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1|4"
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1|3"
)
UCI_CHECKED=3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for i in "${!TABLE[@]}"; do
    fen=${TABLE[$i]%|*}
    depth=${TABLE[$i]#*|}
    ours=$(cd "$work" && "$ENGINE" --chess960 --perft --depth "$depth" --fen "$fen" 2>/dev/null |
        awk -v d="$depth" '$1 == d { print $3 }')
    theirs=$(printf 'setoption name UCI_Chess960 value true\nposition fen %s\ngo perft %s\nquit\n' "$fen" "$depth" |
        "$STOCKFISH" | awk '/^Nodes searched/ { print $3 }')
    line="$fen  depth $depth: zorv ${ours:-none}, stockfish ${theirs:-none}"
    if [ -z "$ours" ] || [ "$ours" != "$theirs" ]; then
        echo "DIFFERS: $line"
        status=1
        continue
    fi
    echo "agrees:  $line"
    [ "$i" -lt "$UCI_CHECKED" ] || continue
    # The UCI form: one "move: count" line a root move, a blank line, the sum.
    uci=$(cd "$work" && printf 'uci\nsetoption name UCI_Chess960 value true\nposition fen %s\ngo perft %s\nquit\n' \
        "$fen" "$depth" | "$ENGINE" 2>/dev/null)
    sf=$(printf 'setoption name UCI_Chess960 value true\nposition fen %s\ngo perft %s\nquit\n' "$fen" "$depth" |
        "$STOCKFISH")
    ourMoves=$(printf '%s\n' "$uci" | grep -E '^[a-h][1-8][a-h][1-8][qrbn]?: [0-9]+$' | sort)
    theirMoves=$(printf '%s\n' "$sf" | grep -E '^[a-h][1-8][a-h][1-8][qrbn]?: [0-9]+$' | sort)
    if [ "$ourMoves" != "$theirMoves" ] || ! printf '%s\n' "$uci" | grep -qx "Nodes searched: $ours"; then
        echo "DIFFERS: the UCI go perft of $fen"
        diff <(printf '%s\n' "$ourMoves") <(printf '%s\n' "$theirMoves") | head -n 10
        status=1
    fi
done
[ "$status" -eq 0 ] && echo "PASS: ${#TABLE[@]} positions agree with stockfish"
exit "$status"
