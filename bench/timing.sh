# Timing helpers shared by the comparison scripts (sourced, not run).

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
