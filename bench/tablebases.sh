#!/usr/bin/env bash
# What the endgame tables change, with and without them, in one run:
#   1. won king-and-pawn endings played out by the modern search against
#      itself (UCI, MOVETIME ms a move): the moves until mate, or "no mate"
#      within MAX_PLIES plies;
#   2. the modern search's nodes per second in a second's search of
#      positions that turn into 3-man endings by a capture: without tables,
#      with them, and with them after a search that read some of their
#      blocks (below the root only blocks in memory are read).
#
#   bench/tablebases.sh [ZORV] [TABLES] [MOVETIME]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
zorv="${1:-$root/build/zorv}"
tables="${2:-/usr/share/gaviotatb/gtb4}"
movetime="${3:-100}"
MAX_PLIES=160

# White to move and winning, by the tables.
WON=(
    "4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"
    "8/8/8/8/8/k7/4P3/4K3 w - - 0 1"
    "8/4k3/8/4K3/4P3/8/8/8 b - - 0 1"
    "8/8/8/3k4/8/8/3PK3/8 w - - 0 1"
    "8/8/1k6/8/8/1K6/1P6/8 w - - 0 1"
    "8/8/4k3/8/8/4K3/4P3/8 w - - 0 1"
    "8/8/8/5k2/8/6K1/6P1/8 w - - 0 1"
    "k7/8/8/8/8/8/2P5/2K5 w - - 0 1"
)
# A capture away from a 3-man ending.
CONVERTING=(
    "4k3/8/3nK3/4P3/8/8/8/8 w - - 0 1"
    "8/8/8/3k4/8/2p5/2K5/2R5 w - - 0 1"
    "8/8/8/4k3/8/3r4/4P3/4K3 w - - 0 1"
    "8/8/8/8/8/3k4/2n5/2K1Q3 w - - 0 1"
)

# Plays one ending out: prints the plies until mate, or "no mate".
playOut() {
    local fen=$1 path=$2 moves="" plies=0
    coproc ENGINE { "$zorv" --search modern --gtb-path "$path" 2>/dev/null; }
    echo "uci" >&"${ENGINE[1]}"
    while [[ $plies -lt $MAX_PLIES ]]; do
        echo "position fen $fen${moves:+ moves$moves}" >&"${ENGINE[1]}"
        echo "go movetime $movetime" >&"${ENGINE[1]}"
        local line best=""
        while read -r line <&"${ENGINE[0]}"; do
            if [[ $line == bestmove* ]]; then
                best=$(awk '{print $2}' <<<"$line")
                break
            fi
        done
        [[ $best == 0000 ]] && break
        moves="$moves $best"
        plies=$((plies + 1))
    done
    echo "quit" >&"${ENGINE[1]}"
    wait "$ENGINE_PID" 2>/dev/null || true
    if [[ $plies -lt $MAX_PLIES ]]; then echo "$plies"; else echo "no mate"; fi
}

echo "won KPK positions, self-play at $movetime ms a move: plies until mate (white or black to move first)"
printf '%-36s %12s %12s\n' "position" "tables" "none"
for fen in "${WON[@]}"; do
    printf '%-36s %12s %12s\n' "$fen" "$(playOut "$fen" "$tables")" "$(playOut "$fen" "")"
done

# The depth, score, nodes and nodes per second of the last info line of a
# search of SEARCH_MS; with WARM, a search of a 3-man position first, in the
# same process, so that the tables' blocks it read are in memory.
SEARCH_MS=1000
WARM="4k3/8/4K3/4P3/8/8/8/8 w - - 0 1"
searchFigures() {
    local fen=$1 path=$2 warm=${3:-}
    {
        echo "uci"
        [[ -n $warm ]] && printf 'position fen %s\ngo depth 1\n' "$WARM"
        printf 'position fen %s\ngo movetime %s\n' "$fen" "$SEARCH_MS"
        sleep $((SEARCH_MS / 1000 + 1))
        echo quit
    } | "$zorv" --search modern --gtb-path "$path" 2>/dev/null | grep '^info depth' | tail -1 |
        awk '{for (i = 1; i < NF; i++) v[$i] = $(i + 1); print "d" v["depth"] " " v["score"] " " v["cp"] v["mate"] ", " v["nodes"] " n, " v["nps"] " n/s"}'
}

echo
echo "a capture from a 3-man ending, modern search for $SEARCH_MS ms: depth, score, nodes, nodes per second"
printf '%-36s %-34s %-34s %-34s\n' "position" "tables" "tables, blocks in memory" "none"
for fen in "${CONVERTING[@]}"; do
    printf '%-36s %-34s %-34s %-34s\n' "$fen" "$(searchFigures "$fen" "$tables")" \
        "$(searchFigures "$fen" "$tables" warm)" "$(searchFigures "$fen" "")"
done
