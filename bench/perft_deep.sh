#!/usr/bin/env bash
# Runs the engine's perft mode over every position of tests/data/perft.epd, to
# the deepest depth each line lists or to the depth given as first argument
# (never deeper than the line lists), and reports every count that differs
# from the listed one together with the total nodes per second.
#
#   bench/perft_deep.sh [depth] [engine binary]
#
# The engine defaults to build/zorv; ZORV=path also selects it, and
# PERFT_EPD=path another position file of the same form.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(dirname "$here")"
limit="${1:-}"
engine="${2:-${ZORV:-$root/build/zorv}}"
epd="${PERFT_EPD:-$root/tests/data/perft.epd}"

if [[ -n "$limit" && ! "$limit" =~ ^[0-9]+$ ]]; then
    echo "usage: $0 [depth] [engine binary]" >&2
    exit 2
fi
if [[ ! -x "$engine" ]]; then
    echo "no engine at $engine (build it, or give its path)" >&2
    exit 2
fi
engine="$(cd "$(dirname "$engine")" && pwd)/$(basename "$engine")"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

positions=0 mismatches=0 nodes=0 seconds=0
while IFS= read -r line || [[ -n "$line" ]]; do
    [[ -z "$line" ]] && continue
    fen="${line%% ;*}"
    # The listed counts, by depth.
    declare -A expected=()
    deepest=0
    rest="${line#*;}"
    IFS=';' read -ra fields <<< "$rest"
    for field in "${fields[@]}"; do
        read -r tag count <<< "$field"
        d="${tag#D}"
        expected[$d]="$count"
        (( d > deepest )) && deepest=$d
    done
    depth=$deepest
    [[ -n "$limit" && "$limit" -lt "$depth" ]] && depth=$limit
    positions=$((positions + 1))

    output="$(cd "$work" && "$engine" --perft --depth "$depth" --fen "$fen" 2>/dev/null)" || true
    last=""
    while read -r d secs count; do
        [[ -z "$d" ]] && continue
        last="$d"
        if [[ "$d" -gt 0 && "${expected[$d]:-}" != "$count" ]]; then
            echo "MISMATCH  $fen  depth $d: got $count, expected ${expected[$d]:-none}"
            mismatches=$((mismatches + 1))
        fi
        if [[ "$d" -eq "$depth" ]]; then
            nodes=$((nodes + count))
            seconds="$(awk -v a="$seconds" -v b="$secs" 'BEGIN { printf "%.4f", a + b }')"
        fi
    done <<< "$output"
    if [[ "$last" != "$depth" ]]; then
        echo "MISMATCH  $fen  the run ended before depth $depth"
        mismatches=$((mismatches + 1))
    fi
    unset expected
done < "$epd"

echo "positions: $positions  mismatches: $mismatches"
awk -v n="$nodes" -v s="$seconds" 'BEGIN {
    printf "nodes at the deepest depths: %d in %.2f s", n, s
    if (s > 0) printf " = %.0f nodes/s", n / s
    printf "\n"
}'
[[ "$mismatches" -eq 0 ]]
