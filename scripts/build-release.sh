#!/usr/bin/env bash
# Builds the Release configuration with profile-guided optimisation (GCC):
#   1. an instrumented engine is built in BUILD_DIR/pgo-trainer;
#   2. it runs the training: perft from two positions and the fixed-depth
#      search benchmarks of both searches, writing its profile to
#      BUILD_DIR/pgo-profile;
#   3. BUILD_DIR is configured and built with that profile.
# The training runs again only when a source, the build files or this script
# changed since the last one. The profile changes how the code is laid out
# and inlined, never what it computes.
#
#   scripts/build-release.sh BUILD_DIR [cmake option...] [-- target...]
#
# Options (such as -DCMAKE_INSTALL_PREFIX=/usr, or a CMAKE_TOOLCHAIN_FILE)
# go to the configuration of BUILD_DIR and of its trainer; targets after --
# are built instead of all of them.
set -euo pipefail

if [[ $# -lt 1 ]]; then
    echo "usage: $0 BUILD_DIR [cmake option...] [-- target...]" >&2
    exit 2
fi
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$1"
build="$(cd "$1" && pwd)"
shift
options=()
while [[ $# -gt 0 && "$1" != "--" ]]; do
    options+=("$1")
    shift
done
[[ $# -gt 0 ]] && shift
targets=()
for target in "$@"; do targets+=(--target "$target"); done
jobs="$(nproc)"

trainer="$build/pgo-trainer"
profile="$build/pgo-profile"
stamp="$profile/trained"
KIWIPETE="r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1"

needsTraining() {
    [[ ! -f "$stamp" ]] ||
        [[ -n "$(find "$root/src" "$root/bench" "$root/CMakeLists.txt" "$root/scripts/build-release.sh" \
            -newer "$stamp" -print -quit)" ]]
}

train() {
    echo "profile-guided optimisation: building the instrumented engine in $trainer" >&2
    # The same options: a toolchain given for BUILD_DIR trains that platform.
    cmake -S "$root" -B "$trainer" -DCMAKE_BUILD_TYPE=Release -DZORV_PGO=generate -DZORV_PGO_DIR="$profile" \
        ${options[@]+"${options[@]}"} >/dev/null
    cmake --build "$trainer" -j "$jobs" --target zorv zorv_bench
    rm -rf "$profile"
    echo "profile-guided optimisation: training runs" >&2
    # The runs talk on both streams; only their success matters here.
    (
        cd "$trainer"
        ./zorv --perft --depth 5 >/dev/null 2>&1
        ./zorv --perft --depth 4 --fen "$KIWIPETE" >/dev/null 2>&1
        ./bench/zorv_bench --benchmark_filter='BM_FixedDepthSearch/4/|BM_ModernFixedDepthSearch/10/' >/dev/null 2>&1
    )
    touch "$stamp"
}

if needsTraining; then train; fi
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZORV_PGO=use -DZORV_PGO_DIR="$profile" \
    ${options[@]+"${options[@]}"}
cmake --build "$build" -j "$jobs" ${targets[@]+"${targets[@]}"}
