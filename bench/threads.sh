#!/usr/bin/env bash
# Time to depth with helper threads: runs one build alternately with one
# thread and with N, in tactics mode (hash seed 1), on a set of positions
# until each reports the depth set for it or a deeper one (with helpers a
# report can skip a depth), and prints per position the medians of
#   - the wall time to that report,
#   - the processor time the run took, and
#   - the nodes of all threads at that report,
# for each thread count, with the speed-up (one-thread wall time over the
# N-thread one, above 1: the helpers pay) and its geometric mean. A
# threaded search is not deterministic: run it several times on a quiet
# machine. Nothing is pinned, since N threads need N processors.
#
#   bench/threads.sh [-t N] [-e ENGINE] [runs]
#
# N defaults to 2, ENGINE to build/zorv, runs to 5.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing.sh"
usage() {
    echo "usage: $0 [-t N] [-e ENGINE] [runs]" >&2
    exit 2
}
threads=2
engine="$root/build/zorv"
while getopts "t:e:" option; do
    case "$option" in
        t) threads="$OPTARG" ;;
        e) engine="$OPTARG" ;;
        *) usage ;;
    esac
done
shift $((OPTIND - 1))
[[ $# -le 1 && "${1:-5}" =~ ^[1-9][0-9]*$ && "$threads" =~ ^[1-9][0-9]*$ && "$threads" -ge 2 ]] || usage
runs="${1:-5}"
engine="$(realpath -e "$engine")" || { echo "no engine $engine (build it with make build)" >&2; exit 2; }

# name, depth and position
cases=(
    "kiwipete 5 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "middlegame 8 r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8"
    "endgame 10 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
    "start 10 rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"
    "scotch 8 r1b1k2r/ppppnppp/2n2q2/2b5/3NP3/2P1B3/PP3PPP/RN1QKB1R w KQkq - 0 1"
    "knight-f2 9 rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The engine runs in a directory of its own, away from any opening book.
cd "$work"

echo "engine: $engine   1 thread against $threads   runs: $runs, alternating"
printf '%-12s %6s %9s %9s %8s %9s %9s %12s %12s\n' position depth "1 wall" "$threads wall" speed-up "1 cpu" "$threads cpu" \
    "1 nodes" "$threads nodes"
logSpeedup=0
for entry in "${cases[@]}"; do
    read -r name depth fen <<<"$entry"
    for count in 1 "$threads"; do : >"$work/$count.wall"; : >"$work/$count.cpu"; : >"$work/$count.nodes"; done
    for ((r = 0; r < runs; r++)); do
        for count in 1 "$threads"; do
            read -r _ wall cpu _ nodes _ <<<"$(toDepth "$engine" "$depth" "$fen" --threads "$count")"
            echo "$wall" >>"$work/$count.wall"
            echo "$cpu" >>"$work/$count.cpu"
            echo "$nodes" >>"$work/$count.nodes"
        done
    done
    ow="$(median "$work/1.wall")" nw="$(median "$work/$threads.wall")"
    speedup="$(ratio "$ow" "$nw")"
    logSpeedup="$(awk -v s="$logSpeedup" -v r="$speedup" 'BEGIN { print s + log(r) }')"
    printf '%-12s %6s %8.2fs %8.2fs %8.2f %8.2fs %8.2fs %12.0f %12.0f\n' "$name" "$depth" "$ow" "$nw" "$speedup" \
        "$(median "$work/1.cpu")" "$(median "$work/$threads.cpu")" "$(median "$work/1.nodes")" \
        "$(median "$work/$threads.nodes")"
done
awk -v s="$logSpeedup" -v n="${#cases[@]}" 'BEGIN { printf "geometric mean of the speed-ups: %.2f\n", exp(s / n) }'
