#!/usr/bin/env bash
# bench/match.sh in game pairs: zorv against itself (modern search) from the
# project's openings at a very fast clock, one pair with --sprt and a log,
# then one more with --resume. Checks the log (a line per pair, the openings
# in order, both results) and the final lines (the pentanomial counts of
# both pairs, the Elo estimate, the LLR).
#
# usage: sprt_match_test.sh PATH_TO_ENGINE
# Exit status: 0 success, 1 failure (the reason and the match's output are
# printed), 2 usage error.

set -u
[ $# -eq 1 ] || { echo "usage: $0 PATH_TO_ENGINE" >&2; exit 2; }
ENGINE=$1
MATCH="$(dirname -- "${BASH_SOURCE[0]}")/../../bench/match.sh"
WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorv-sprt-test.XXXXXX") || exit 2
trap 'rm -rf -- "$WORK"' EXIT
LOG="$WORK/pairs.log"

fail() {
    echo "FAIL: $*"
    for output in "$WORK"/run*.out; do echo "---- $output ----"; cat -- "$output"; done
    [ ! -e "$LOG" ] || { echo "---- $LOG ----"; cat -- "$LOG"; }
    exit 1
}

match() {  # RUN GAMES LOG_OPTION
    "$MATCH" --engine "$ENGINE" --engine-args "--search modern" --opponent "$ENGINE --search modern" \
        --tc 0:01 --inc 0.01 --max-moves 60 --sprt 0 15 -n "$2" "$3" "$LOG" >"$WORK/run$1.out" 2>&1 ||
        fail "match.sh run $1 ended with status $?"
}

match 1 2 --log
match 2 4 --resume
RESULT='(1-0|0-1|1/2-1/2)'
grep -q '^# zorv game pairs: zorv --search modern --book /dev/null vs ' "$LOG" || fail "the log has no header"
[ "$(grep -c '^pair ' "$LOG")" -eq 2 ] || fail "the log should hold 2 pairs"
for pair in 1 2; do
    grep -qE "^pair $pair opening $pair results $RESULT $RESULT zorv (0|0.5|1|1.5|2)$" "$LOG" ||
        fail "pair $pair is not logged as played from opening $pair"
done
grep -q '^resumed: 1 pairs in ' "$WORK/run2.out" || fail "the second run did not take up the logged pair"
grep -qE "^pair 2 \(opening 2\): $RESULT with zorv white, $RESULT with zorv black: zorv [0-9.]+ of 2, [0-9.]+ s; LLR -?[0-9.]+ \(-2.94, 2.94\) \[0, 15\]$" \
    "$WORK/run2.out" || fail "no line for pair 2 with the LLR"
grep -qE '^pentanomial [0-9] / [0-9] / [0-9] / [0-9] / [0-9] \(pairs scoring 0, 0.5, 1, 1.5, 2\), 2 pairs$' "$WORK/run2.out" ||
    fail "no pentanomial counts of 2 pairs"
grep -qE '^Elo (unbounded|[-+][0-9])' "$WORK/run2.out" || fail "no Elo estimate"
grep -qE '^LLR -?[0-9.]+ \(-2.94, 2.94\) \[0, 15\]$' "$WORK/run2.out" || fail "no final LLR"
grep -qx 'none' "$WORK/run2.out" || fail "a game ended irregularly"
cat -- "$WORK/run2.out"
echo "PASS: 2 pairs played, logged and resumed"
