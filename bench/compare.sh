#!/usr/bin/env bash
# Times an older revision against the working tree, side by side: builds
# both (Release, in a temporary directory), then runs them alternately on
# the perft and fixed-depth search benchmarks and prints, per benchmark, the
# median processor time (user + system) and wall time of each and the ratio
# old / new (above 1: the working tree is faster). The node counts and moves
# of both must be identical; the script says so, or fails.
#
#   bench/compare.sh REV [runs]
#   bench/compare.sh --i386 [runs]
#
# With --i386 the two sides are the working tree's native (amd64) build and
# its 32-bit build (cmake/i386-linux-gnu.cmake), both with profile-guided
# optimisation; the ratio is amd64 / i386.
#
# runs defaults to 5. SEARCH_DEPTH (default 5) sets the depth of the search
# benchmark. The runs share one processor (BENCH_CORE, default the last).
set -euo pipefail

if [[ $# -lt 1 || $# -gt 2 || ! "${2:-5}" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 REV|--i386 [runs]" >&2
    exit 2
fi
rev="$1"
runs="${2:-5}"
depth="${SEARCH_DEPTH:-5}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/bench/timing.sh"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [[ "$rev" == "--i386" ]]; then
    buildRelease "$root" "$work/old-build" zorv zorv_bench
    RELEASE_OPTIONS="-DCMAKE_TOOLCHAIN_FILE=$root/cmake/i386-linux-gnu.cmake" \
        buildRelease "$root" "$work/new-build" zorv zorv_bench
    sides="old: amd64   new: i386 (the working tree's both)"
else
    mkdir "$work/old"
    git -C "$root" rev-parse --verify --quiet "$rev^{commit}" >/dev/null || { echo "no revision $rev" >&2; exit 2; }
    git -C "$root" archive "$rev" | tar -x -C "$work/old"
    buildRelease "$work/old" "$work/old-build" zorv zorv_bench
    buildRelease "$root" "$work/new-build" zorv zorv_bench
    sides="old: $rev ($(git -C "$root" rev-parse --short "$rev"))   new: working tree"
fi
pinToOneCore

KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"
names=("perft start depth 6" "perft kiwipete depth 4" "search depth $depth")
commands=(
    "zorv --perft --depth 6"
    "zorv --perft --depth 4 --fen '$KIWIPETE'"
    "bench/zorv_bench --benchmark_filter=BM_FixedDepthSearch/$depth/"
)
# What must agree between the builds: perft counts, and the search's moves
# and node counts per position.
answer() {
    case "$1" in
        bench/*) grep -E '^(classic |modern )?depth' "$2" ;;
        *) awk '{ print $1, $3 }' "$2" ;;
    esac
}

echo "$sides   runs: $runs, alternating"
printf '%-26s %10s %10s %8s %10s %10s %8s\n' benchmark "old cpu" "new cpu" ratio "old wall" "new wall" ratio
status=0
for i in "${!commands[@]}"; do
    for side in old new; do : >"$work/$side.cpu"; : >"$work/$side.wall"; done
    for ((r = 0; r < runs; r++)); do
        for side in old new; do
            (cd "$work/$side-build" && timeRun "$work/$side" "$work/$side.out" eval "./${commands[$i]}")
        done
    done
    if [[ -z "$(answer "${commands[$i]}" "$work/new.out")" ]]; then
        echo "${names[$i]}: no answer; the output was:" >&2
        cat "$work/new.out" >&2
        exit 1
    fi
    if ! diff <(answer "${commands[$i]}" "$work/old.out") <(answer "${commands[$i]}" "$work/new.out") >/dev/null; then
        echo "${names[$i]}: the answers differ" >&2
        diff <(answer "${commands[$i]}" "$work/old.out") <(answer "${commands[$i]}" "$work/new.out") >&2 || true
        status=1
    fi
    oc="$(median "$work/old.cpu")" nc="$(median "$work/new.cpu")"
    ow="$(median "$work/old.wall")" nw="$(median "$work/new.wall")"
    printf '%-26s %9.2fs %9.2fs %8.2f %9.2fs %9.2fs %8.2f\n' "${names[$i]}" "$oc" "$nc" "$(ratio "$oc" "$nc")" \
        "$ow" "$nw" "$(ratio "$ow" "$nw")"
done
[[ $status -eq 0 ]] && echo "answers identical (perft counts; search moves and node counts)"
exit $status
