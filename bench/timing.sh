# Timing helpers shared by the comparison scripts (sourced, not run).

# buildRelease SOURCE BUILD TARGET...: builds the targets of a source tree as
# that tree builds its Release: with profile-guided optimisation where the
# tree has the script for it. RELEASE_OPTIONS holds further CMake options.
buildRelease() {
    local source="$1" build="$2"
    local -a options
    read -r -a options <<<"${RELEASE_OPTIONS:-}"
    shift 2
    echo "building $source ..." >&2
    if [[ -x "$source/scripts/build-release.sh" ]]; then
        "$source/scripts/build-release.sh" "$build" ${options[@]+"${options[@]}"} -- "$@" >/dev/null
    else
        cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release ${options[@]+"${options[@]}"} >/dev/null
        cmake --build "$build" -j 2 --target "$@" >/dev/null
    fi
}

# pinToOneCore: keeps this shell and everything it starts from now on to one
# processor, the last one or BENCH_CORE, so that both sides of a comparison
# run on the same core: the cores of a virtual machine can differ in speed
# by a third, and a run that lands on the slower one skews the ratio.
pinToOneCore() {
    local core="${BENCH_CORE:-$(($(nproc) - 1))}"
    if command -v taskset >/dev/null && taskset -cp "$core" $$ >/dev/null; then
        echo "timing on processor $core"
    else
        echo "timing on any processor (could not pin to processor $core)"
    fi
}

# timeRun PREFIX OUTPUT COMMAND...: runs the command with its standard output
# and error in OUTPUT and appends its wall time to PREFIX.wall and its
# processor time (user + system) to PREFIX.cpu, in seconds.
timeRun() {
    local prefix="$1" output="$2" report
    shift 2
    report="$({ TIMEFORMAT='%R %U %S'; time "$@" >"$output" 2>&1; } 2>&1)"
    echo "$report" | awk '{ print $1 }' >>"$prefix.wall"
    echo "$report" | awk '{ printf "%.3f\n", $2 + $3 }' >>"$prefix.cpu"
}

# The median of the numbers in a file, one a line.
median() {
    sort -g "$1" | awk '{ v[NR] = $1 } END { print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# a / b with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

# The processor time of this shell's finished children, in seconds. `times`
# runs in this shell, not in a subshell, which has children of its own.
# Needs a scratch directory in $work.
childrenSeconds() {
    times >"$work/times"
    awk 'NR == 2 {
        total = 0
        for (i = 1; i <= 2; i++) { split($i, t, /[ms]/); total += t[1] * 60 + t[2] }
        printf "%.3f\n", total
    }' "$work/times"
}

# toDepth ENGINE DEPTH FEN [ARGUMENT...]: runs the engine in tactics mode
# (hash seed 1, with the extra arguments) until it reports an iteration of
# DEPTH or deeper (with helper threads a report can skip a depth), and
# prints the added iteration seconds, the wall seconds, the processor
# seconds, and the depth, node count and line of that iteration. Needs a
# scratch directory in $work.
toDepth() {
    local engine="$1" depth="$2" fen="$3" centiseconds=0 answer="" before after start end
    shift 3
    local iteration score time nodes line
    childrenSeconds >"$work/before"
    start="$EPOCHREALTIME"
    coproc ENGINE { exec "$engine" --tactics --random 1 --timeout 100000 "$@" --fen "$fen" 2>&1 >/dev/null; }
    local pid="$ENGINE_PID"
    while read -r -u "${ENGINE[0]}" iteration score time nodes line; do
        [[ "$iteration" =~ ^[0-9]+$ && "$time" =~ ^[0-9]+$ ]] || continue
        centiseconds=$((centiseconds + time))
        if [[ "$iteration" -ge "$depth" ]]; then
            end="$EPOCHREALTIME"
            answer="$iteration $nodes $line"
            break
        fi
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    childrenSeconds >"$work/after"
    before="$(cat "$work/before")" after="$(cat "$work/after")"
    [[ -n "$answer" ]] || { echo "$engine never completed depth $depth of $fen" >&2; exit 1; }
    awk -v c="$centiseconds" -v s="$start" -v e="$end" -v b="$before" -v a="$after" -v rest="$answer" \
        'BEGIN { printf "%.2f %.3f %.3f %s\n", c / 100, e - s, a - b, rest }'
}
