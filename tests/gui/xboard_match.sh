#!/usr/bin/env bash
# End-to-end game test under a real chess GUI.
#
# Runs xboard on a private virtual X display (Xvfb) in match mode: the engine
# under test (first program) plays a few games against fairymax (second
# program) with alternating colours, at a given time control. xboard sends
# the engine its time control ("level" or "st") once a game and its clock
# with "time"/"otim" before every move, calls flags itself, checks every move
# for legality and writes every game to a PGN file.
#
# The test passes when every game ends with a result (1-0, 0-1 or 1/2-1/2),
# none was lost by the engine through an illegal move, a false claim, a time
# forfeit, a crash or a disconnect, and the engine wrote no sanitizer report.
# It also prints the engine's worst overrun of its planned thinking time.
#
# usage: xboard_match.sh [options] PATH_TO_ENGINE
#   --games N        games to play (default 2)
#   --tc MIN[:SEC]   clock per side (default 0:30)
#   --mps N          moves per period, the clock refilled after each
#                    (default 40; 0: the clock is the whole game)
#   --inc SEC        seconds added after every move (replaces --mps)
#   --st SEC         a fixed time per move instead of a clock
#   --max-moves N    xboard adjudicates a draw after move N (default 55:
#                    the first period and fifteen moves into the second,
#                    past the refill of the clock; 0: never)
#   --uci            xboard runs the engine as a UCI engine (-fUCI) through
#                    Debian's polyglot adapter
#   --ponder         both engines think on their opponent's time (xboard's
#                    default; off otherwise)
#   --variant NAME   the games' variant (default normal); fischerandom
#                    starts each game from an array xboard draws
#   --engine-args A  arguments for the engine (one word list, e.g.
#                    "--search modern")
#   --opponent PATH  the second program instead of fairymax (which plays
#                    no fischerandom)
#   --opponent-uci   the opponent is a UCI engine, run through polyglot
#   --opponent-options TEXT  options xboard sets in the opponent, as
#                    xboard's -secondOptions takes them ("Skill Level=3")
#
# Exit status: 0 success, 1 test failure (the reason is printed), 2 usage
# error or a missing tool.
#
# Environment: ZORV_GUI_KEEP=1 keeps the working directory even on success
# (it is always kept on failure; its path is printed).

set -u

. "$(dirname -- "${BASH_SOURCE[0]}")/xboard_lib.sh"

ARGUMENTS=("$@")

GAMES=2
TIME_CONTROL="0:30"
MOVES_PER_SESSION=40
INCREMENT=""
SEARCH_TIME=""
MAX_MOVES=55
UCI=0
VARIANT=normal
ENGINE_ARGS=""
OPPONENT=""
OPPONENT_UCI=0
OPPONENT_OPTIONS=""
PAUSE_AND_START_SECONDS=40   # per game, besides the clocks: the pause between games, start-up and GUI time

usage() {
    sed -n 's/^# \{0,1\}//; /^usage:/,/^$/p' "${BASH_SOURCE[0]}" | sed '$d' >&2
    exit 2
}

while [ $# -gt 1 ] || [ "${1:-}" = --help ]; do
    case "$1" in
        --uci) UCI=1; shift; continue ;;
        --ponder) GUI_PONDER=true; shift; continue ;;
        --opponent-uci) OPPONENT_UCI=1; shift; continue ;;
        --opponent) OPPONENT=$2 ;;
        --opponent-options) OPPONENT_OPTIONS=$2 ;;
        --games) GAMES=$2 ;;
        --tc) TIME_CONTROL=$2 ;;
        --mps) MOVES_PER_SESSION=$2 ;;
        --inc) INCREMENT=$2 ;;
        --st) SEARCH_TIME=$2 ;;
        --max-moves) MAX_MOVES=$2 ;;
        --variant) VARIANT=$2 ;;
        --engine-args) ENGINE_ARGS=$2 ;;
        *) usage ;;
    esac
    shift 2
done
[ $# -eq 1 ] || usage
ENGINE=$(realpath -e -- "$1" 2>/dev/null) || { echo "engine not found: $1" >&2; exit 2; }
[ -x "$ENGINE" ] || { echo "engine is not executable: $ENGINE" >&2; exit 2; }
if [ -n "$OPPONENT" ]; then
    FAIRYMAX=$(realpath -e -- "$OPPONENT" 2>/dev/null) || { echo "opponent not found: $OPPONENT" >&2; exit 2; }
else
    FAIRYMAX=$(gui_find_tool fairymax)
fi
gui_find_tool xboard >/dev/null

fail() {
    echo "FAIL: $*"
    gui_diagnostics $FAILED_GAMES
    exit 1
}

FAILED_GAMES=""
gui_init zorv-xboard-match
gui_start_display || fail "$GUI_ERROR"

gui_add_engine first "$ENGINE" "$ENGINE_ARGS" engine
[ "$UCI" -eq 1 ] && gui_first_engine_speaks_uci
gui_add_engine second "$FAIRYMAX" "" fairymax
[ "$OPPONENT_UCI" -eq 1 ] && gui_second_engine_speaks_uci
[ -z "$OPPONENT_OPTIONS" ] || XBOARD_ARGS+=(-secondOptions "$OPPONENT_OPTIONS")
gui_add_time_control "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME"
GAME_SECONDS=$(gui_game_seconds_bound "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME" "$MAX_MOVES")
DEADLINE=$((GAMES * (GAME_SECONDS + PAUSE_AND_START_SECONDS)))

echo "xboard match$([ "$UCI" -eq 1 ] && echo " (UCI through polyglot)")$([ "$GUI_PONDER" = true ] && echo " (pondering)"):" \
    "$ENGINE${ENGINE_ARGS:+ $ENGINE_ARGS} vs $FAIRYMAX, $GAMES games, variant $VARIANT," \
    "$(gui_describe_time_control "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME")," \
    "display :$DISPLAY_NUMBER"
replayMatch() {
    echo "$1; playing the match once more"
    gui_cleanup
    trap - EXIT
    ZORV_MATCH_REPLAYED=1 exec "$0" ${ARGUMENTS[@]+"${ARGUMENTS[@]}"}
}

if ! gui_play_match "$DEADLINE" -matchGames "$GAMES" -firstPlaysBlack false -adjudicateDrawMoves "$MAX_MOVES" \
    -variant "$VARIANT"; then
    # A fairymax that stops answering (its "ping" unanswered, the engine's
    # all answered) leaves xboard waiting for ever; the engine is at fault in
    # nothing then.
    HUNG_PING=$(gui_unanswered_ping second)
    if [ -n "$HUNG_PING" ] && [ -z "$(gui_unanswered_ping first)" ] && [ -z "$(gui_first_program_faults)" ] &&
        [ -z "${ZORV_MATCH_REPLAYED:-}" ]; then
        replayMatch "fairymax stopped answering (no pong to its $HUNG_PING)"
    fi
    fail "$GUI_ERROR"
fi

# ----------------------------------------------------------------- checks --

SUMMARY=$(gui_game_summary)
echo "---- results ----"
if [ -n "$SUMMARY" ]; then
    printf '%s\n' "$SUMMARY" | awk -F '\t' '{ printf "game %d: %s - %s  %s  (%d moves)  {%s}\n", $1, $2, $3, $4, $6, $7 }'
else
    echo "(no game saved)"
fi
gui_worst_overrun

FAILURES=$(gui_first_program_faults)
WARNINGS=""

while IFS=$'\t' read -r number white black result final moves reason; do
    [ -n "$number" ] || continue
    case "$result" in
        1-0|0-1|1/2-1/2) ;;
        *) FAILURES="$FAILURES
game $number: no result (\"$result\") {$reason}"; continue ;;
    esac
    if [ "$final" != "$result" ]; then
        FAILURES="$FAILURES
game $number: the result tag \"$result\" differs from the game's final result \"$final\""
        continue
    fi
    if printf '%s' "$reason" | grep -qiE "$GUI_BAD_ENDING"; then
        if ! gui_first_won "$number" "$result"; then
            FAILED_GAMES="$FAILED_GAMES $number"
            FAILURES="$FAILURES
game $number: the engine did not win an irregular ending: $result {$reason}"
        else
            WARNINGS="$WARNINGS
game $number: fairymax lost by an irregular ending: $result {$reason}"
        fi
    fi
done <<<"$SUMMARY"

# A UCI engine ponders on the reply its bestmove names: the adapter then
# sends a "go ... ponder", and "ponderhit" when the opponent plays that reply.
if [ "$UCI" -eq 1 ] && [ "$GUI_PONDER" = true ]; then
    PONDER_SEARCHES=$(grep -c "Adapter->Engine: go .*ponder" "$POLYGLOT_LOG" 2>/dev/null)
    PONDER_HITS=$(grep -c "ponderhit" "$POLYGLOT_LOG" 2>/dev/null)
    echo "pondering through the adapter: ${PONDER_SEARCHES:-0} ponder searches, ${PONDER_HITS:-0} ponder hits"
    [ "${PONDER_HITS:-0}" -gt 0 ] || FAILURES="$FAILURES
the engine never pondered on a ponder hit (no ponderhit in $POLYGLOT_LOG)"
fi

GAME_COUNT=0
[ -n "$SUMMARY" ] && GAME_COUNT=$(printf '%s\n' "$SUMMARY" | grep -c .)
if [ "$GAME_COUNT" -ne "$GAMES" ]; then
    FAILURES="$FAILURES
expected $GAMES games in the PGN, found $GAME_COUNT"
fi

if [ -n "$WARNINGS" ]; then
    echo "warnings:$WARNINGS"
fi
# When fairymax dies (xboard then stops the match) and the engine is at
# fault in nothing, the games left unplayed say nothing about the engine:
# the match is played once more from the start.
if [ "$FAILURES" = $'\n'"expected $GAMES games in the PGN, found $GAME_COUNT" ] && [ -n "$WARNINGS" ] &&
    [ -z "${ZORV_MATCH_REPLAYED:-}" ]; then
    replayMatch "fairymax failed during the match"
fi
if [ -n "$FAILURES" ]; then
    fail "${FAILURES#$'\n'}"
fi

echo "---- PGN ----"
cat -- "$PGN"
echo "PASS: $GAMES games played to a regular result"
GUI_STATUS=0
exit 0
