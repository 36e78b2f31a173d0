#!/usr/bin/env bash
# Times the engine's perft against stockfish's "go perft", side by side:
# both run alternately on the start position to depth 6 and on kiwipete to
# depth 5, and the script prints the median processor time (user + system)
# and wall time of each and the ratio zorv / stockfish. The two node counts
# must agree.
#
#   bench/perft_vs_stockfish.sh [runs] [engine binary]
#
# runs defaults to 5; the engine to build/zorv (ZORV=path also selects it);
# STOCKFISH=path selects stockfish (default: /usr/games/stockfish, else the
# one on the path); both run on one processor (BENCH_CORE, default the
# last). Both times are of whole runs: stockfish's includes its
# start-up, the engine's also counts the shallower depths (a few per cent).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing.sh"
runs="${1:-5}"
engine="${2:-${ZORV:-$root/build/zorv}}"
stockfish="${STOCKFISH:-$(command -v /usr/games/stockfish stockfish | head -n 1)}"

if [[ ! "$runs" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [runs] [engine binary]" >&2
    exit 2
fi
[[ -x "$engine" ]] || { echo "no engine at $engine (build it, or give its path)" >&2; exit 2; }
[[ -n "$stockfish" && -x "$stockfish" ]] || { echo "no stockfish (scripts/install-deps.sh installs it)" >&2; exit 2; }
engine="$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

START="rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
names=("start depth 6" "kiwipete depth 5")
fens=("$START" "$KIWIPETE")
depths=(6 5)

runZorv() { (cd "$work" && "$engine" --perft --depth "$2" --fen "$1"); }
runStockfish() { printf 'position fen %s\ngo perft %s\nquit\n' "$1" "$2" | "$stockfish"; }

pinToOneCore
echo "zorv: $engine   stockfish: $stockfish   runs: $runs, alternating"
printf '%-18s %12s %10s %10s %7s %10s %10s %7s\n' position nodes "zorv cpu" "sf cpu" ratio "zorv wall" "sf wall" ratio
status=0
for i in "${!names[@]}"; do
    for side in zorv sf; do : >"$work/$side.cpu"; : >"$work/$side.wall"; done
    for ((r = 0; r < runs; r++)); do
        timeRun "$work/zorv" "$work/zorv.out" runZorv "${fens[$i]}" "${depths[$i]}"
        timeRun "$work/sf" "$work/sf.out" runStockfish "${fens[$i]}" "${depths[$i]}"
    done
    ours="$(awk -v d="${depths[$i]}" '$1 == d { print $3 }' "$work/zorv.out")"
    theirs="$(awk '/^Nodes searched/ { print $3 }' "$work/sf.out")"
    if [[ -z "$ours" || "$ours" != "$theirs" ]]; then
        echo "${names[$i]}: the node counts differ: zorv ${ours:-none}, stockfish ${theirs:-none}" >&2
        status=1
    fi
    zc="$(median "$work/zorv.cpu")" sc="$(median "$work/sf.cpu")"
    zw="$(median "$work/zorv.wall")" sw="$(median "$work/sf.wall")"
    printf '%-18s %12s %9.2fs %9.2fs %7.2f %9.2fs %9.2fs %7.2f\n' "${names[$i]}" "${ours:-?}" "$zc" "$sc" \
        "$(ratio "$zc" "$sc")" "$zw" "$sw" "$(ratio "$zw" "$sw")"
done
exit $status
