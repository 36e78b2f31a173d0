#!/bin/sh
# Runs each fuzz target of build-fuzz/ for the given number of seconds, or
# for the given number of inputs (--runs N), starting from its seed corpus
# in tests/fuzz/corpus/, as many targets at a time as there are processors
# (those the run may use: under taskset, the ones it names). New inputs the
# fuzzer finds go to a scratch corpus under the build directory, so the
# repository's seeds stay as they are. Any crash, sanitizer report, time-out
# (10 s for one input) or failed check of a target fails the run; the input
# is kept under build-fuzz/artifacts/.
#
#   scripts/run-fuzz.sh [SECONDS | --runs N] [BUILD_DIR]
#
# The targets are the fuzz_* programs the build made (tests/fuzz/CMakeLists.txt
# lists them); each has its seeds in tests/fuzz/corpus/ under its name
# without the prefix.
set -eu
limit="-max_total_time=60"
if [ "${1:-}" = --runs ]; then
    limit="-runs=${2:?--runs needs a count}"
    shift 2
elif [ $# -gt 0 ]; then
    limit="-max_total_time=$1"
    shift
fi
build=${1:-build-fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 1)
mkdir -p "$build/artifacts"
targets=$(cd "$build/tests/fuzz" && for program in fuzz_*; do [ -x "$program" ] && echo "${program#fuzz_}"; done)
[ -n "$targets" ] || { echo "no fuzz targets in $build/tests/fuzz (make fuzz-build)" >&2; exit 2; }

# fuzzOne TARGET: runs one target; its exit status lands in build/fuzz_TARGET.status.
fuzzOne() {
    target=$1
    work="$build/corpus/$target"
    mkdir -p "$work"
    set +e
    # A net of the smallest shape is 24,740 bytes; the other inputs are text lines and books.
    max_len=4096
    [ "$target" = net ] && max_len=32768
    "$build/tests/fuzz/fuzz_$target" "$limit" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build/artifacts/${target}-" \
        "$work" "$root/tests/fuzz/corpus/$target" > "$build/fuzz_$target.log" 2>&1
    echo $? > "$build/fuzz_$target.status"
}

running=0
for target in $targets; do
    echo "fuzz_$target: ${limit#-}"
    fuzzOne "$target" &
    running=$((running + 1))
    if [ "$running" -ge "$jobs" ]; then
        wait
        running=0
    fi
done
wait

status=0
passed=0
failed=0
for target in $targets; do
    if [ "$(cat "$build/fuzz_$target.status")" != 0 ]; then
        tail -n 40 "$build/fuzz_$target.log"
        echo "fuzz_$target FAILED (log: $build/fuzz_$target.log)"
        status=1
        failed=$((failed + 1))
    else
        echo "fuzz_$target:"
        grep -E "stat::number_of_executed_units|stat::peak_rss_mb|Done [0-9]+ runs" "$build/fuzz_$target.log" || true
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
