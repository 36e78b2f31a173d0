# Timing helpers shared by the comparison scripts (sourced, not run).

# buildRelease SOURCE BUILD TARGET...: builds the targets of a source tree as
# that tree builds its Release: with profile-guided optimisation where the
# tree has the script for it.
buildRelease() {
    local source="$1" build="$2"
    shift 2
    echo "building $source ..." >&2
    if [[ -x "$source/scripts/build-release.sh" ]]; then
        "$source/scripts/build-release.sh" "$build" -- "$@" >/dev/null
    else
        cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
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
