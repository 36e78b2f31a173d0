#!/bin/sh
# Runs each fuzz target of build-fuzz/ for the given number of seconds,
# starting from its seed corpus in tests/fuzz/corpus/, as many targets at a
# time as there are processors. New inputs the fuzzer finds go to a scratch
# corpus under the build directory, so the repository's seeds stay as they
# are. Any crash, sanitizer report, time-out (10 s for one input) or
# disagreement of the move generators fails the run; the input is kept under
# build-fuzz/artifacts/.
set -eu
seconds=${1:-60}
build=${2:-build-fuzz}
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc 2>/dev/null || echo 1)
mkdir -p "$build/artifacts"
targets="fen xboard epd book uci pgn net trainingdata"

# fuzzOne TARGET: runs one target; its exit status lands in build/fuzz_TARGET.status.
fuzzOne() {
    target=$1
    work="$build/corpus/$target"
    mkdir -p "$work"
    set +e
    # A net of the smallest shape is 24,740 bytes; the other inputs are text lines and books.
    max_len=4096
    [ "$target" = net ] && max_len=32768
    "$build/tests/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len="$max_len" -print_final_stats=1 -artifact_prefix="$build/artifacts/${target}-" \
        "$work" "$root/tests/fuzz/corpus/$target" > "$build/fuzz_$target.log" 2>&1
    echo $? > "$build/fuzz_$target.status"
}

running=0
for target in $targets; do
    echo "fuzz_$target: $seconds s"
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
        grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$build/fuzz_$target.log" || true
        passed=$((passed + 1))
    fi
done
echo "fuzz: $passed passed, $failed failed"
exit $status
