#!/usr/bin/env bash
# Time to depth, side by side: builds an older revision and the working tree
# (each as its own tree builds its Release), then runs both alternately in
# tactics mode (hash seed 1) on three positions until each completes the
# depth set for it, and prints per position the medians of
#   - the iteration times the engine reports, added up to that depth, and
#   - the processor time (user + system) the run took,
# for each build, with the ratios old / new (above 1: the working tree is
# faster) and their geometric means. The node counts and lines at that depth
# must be identical; the script says so, or fails.
#
#   bench/time_to_depth.sh REV [runs]
#
# runs defaults to 5. OLD_ZORV and NEW_ZORV name ready-built engines to time
# instead of building REV and the working tree (REV is then only a label).
# The runs share one processor (BENCH_CORE, default the last).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! "${2:-5}" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 REV [runs]" >&2
    exit 2
fi
rev="$1"
runs="${2:-5}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing.sh"

# depth and position
cases=(
    "4 r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
    "7 r1bq1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP2BPPP/R2QKB1R w KQ - 0 8"
    "9 8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1"
)

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [[ -n "${OLD_ZORV:-}" && -n "${NEW_ZORV:-}" ]]; then
    old="$(realpath -e "$OLD_ZORV")" new="$(realpath -e "$NEW_ZORV")"
else
    git -C "$root" rev-parse --verify --quiet "$rev^{commit}" >/dev/null || { echo "no revision $rev" >&2; exit 2; }
    mkdir "$work/old-tree"
    git -C "$root" archive "$rev" | tar -x -C "$work/old-tree"
    buildRelease "$work/old-tree" "$work/old-build" zorv
    buildRelease "$root" "$work/new-build" zorv
    old="$work/old-build/zorv" new="$work/new-build/zorv"
fi
pinToOneCore
# The engines run in a directory of their own, away from any opening book.
cd "$work"

echo "old: $rev   new: ${NEW_ZORV:-working tree}   runs: $runs, alternating"
printf '%-12s %9s %9s %6s %9s %9s %6s  %s\n' position "old iter" "new iter" ratio "old cpu" "new cpu" ratio nodes
status=0
logIteration=0 logCpu=0
for entry in "${cases[@]}"; do
    depth="${entry%% *}" fen="${entry#* }"
    for side in old new; do : >"$work/$side.iter"; : >"$work/$side.cpu"; : >"$work/$side.answers"; done
    for ((r = 0; r < runs; r++)); do
        for side in old new; do
            engine="$old"
            [[ "$side" == new ]] && engine="$new"
            read -r iter _ cpu answer <<<"$(toDepth "$engine" "$depth" "$fen")"
            echo "$iter" >>"$work/$side.iter"
            echo "$cpu" >>"$work/$side.cpu"
            echo "$answer" >>"$work/$side.answers"
        done
    done
    if [[ "$(sort -u "$work/old.answers")" != "$(sort -u "$work/new.answers")" ||
          "$(sort -u "$work/new.answers" | wc -l)" -ne 1 ]]; then
        echo "depth $depth of $fen: the answers differ" >&2
        sort -u "$work/old.answers" "$work/new.answers" >&2
        status=1
    fi
    oi="$(median "$work/old.iter")" ni="$(median "$work/new.iter")"
    oc="$(median "$work/old.cpu")" nc="$(median "$work/new.cpu")"
    ri="$(ratio "$oi" "$ni")" rc="$(ratio "$oc" "$nc")"
    logIteration="$(awk -v s="$logIteration" -v r="$ri" 'BEGIN { print s + log(r) }')"
    logCpu="$(awk -v s="$logCpu" -v r="$rc" 'BEGIN { print s + log(r) }')"
    printf '%-12s %8.2fs %8.2fs %6.2f %8.2fs %8.2fs %6.2f  %s\n' "depth $depth" "$oi" "$ni" "$ri" "$oc" "$nc" "$rc" \
        "$(head -n 1 "$work/new.answers" | awk '{ print $2 }')"
done
awk -v i="$logIteration" -v c="$logCpu" -v n="${#cases[@]}" \
    'BEGIN { printf "geometric mean of the ratios: %.2f (iteration times), %.2f (processor time)\n", exp(i / n), exp(c / n) }'
[[ $status -eq 0 ]] && echo "answers identical (node counts and lines at each depth)"
exit $status
