#!/usr/bin/env bash
# A match of zorv against another xboard engine in the real xboard GUI, on a
# private virtual display (Xvfb), with alternating colours. Prints every
# game, the wins, draws and losses, the score with an Elo difference and its
# 95% error margin, every game that ended by a time forfeit, an illegal move
# or a crash, zorv's worst overrun of its planned thinking time and the
# lowest its clock went, one line of zorv's time per move against its plan
# (with pondering on, apart for ponder hits and misses) with its lowest
# clock, and with pondering on, how often zorv's guess of its opponent's
# reply was right (ponder hits).
#
# usage: match.sh [options]
#   -n, --games N         games to play (default 10)
#   --opponent COMMAND    the other engine, a program name or path with any
#                         arguments (default fairymax)
#   --engine PATH         the zorv binary (default build/zorv of this tree)
#   --engine-args ARGS    arguments for zorv, e.g. "--book /path/book.bin"
#                         (zorv runs in a directory of its own: give
#                         absolute paths)
#   --gui-book FILE       xboard itself plays both sides' first moves from
#                         this polyglot book, to a depth of 6 moves
#   --tc MIN[:SEC]        clock per side (default 1)
#   --mps N               moves per period, the clock refilled after each
#                         (default 40; 0: the clock is the whole game)
#   --inc SEC             seconds added after every move (replaces --mps)
#   --st SEC              a fixed time per move instead of a clock
#   --max-moves N         adjudicate a draw after move N (default 0: never)
#   --resign-score CP     adjudicate a loss once both engines have scored the
#                         game at least CP centipawns against the same side
#                         for 6 plies in a row (default 0: never)
#   --pgn FILE            append the games to FILE as well
#   --ponder on|off       both engines think on their opponent's time
#                         (default off)
#   --engine-cores N      xboard tells zorv to search on N threads ("cores
#                         N") at the start of every game
#   --opponent-cores N    the same for the opponent; without these options
#                         xboard tells both engines 1 (its -smpCores)
#
# Exit status: 0 when the match was played (whatever its result), 1 when it
# could not be played to its end, 2 for a usage error or a missing tool.
# ZORV_GUI_KEEP=1 keeps the working directory with xboard's protocol log.

set -u

HERE=$(dirname -- "${BASH_SOURCE[0]}")
. "$HERE/../tests/gui/xboard_lib.sh"

GAMES=10
OPPONENT="fairymax"
ENGINE="$HERE/../build/zorv"
ENGINE_ARGUMENTS=""
GUI_BOOK=""
GUI_BOOK_DEPTH=6
TIME_CONTROL="1"
MOVES_PER_SESSION=40
INCREMENT=""
SEARCH_TIME=""
MAX_MOVES=0
RESIGN_SCORE=0
PGN_COPY=""
ENGINE_CORES=""
OPPONENT_CORES=""
PAUSE_AND_START_SECONDS=40   # per game, besides the clocks

usage() {
    sed -n 's/^# \{0,1\}//; /^usage:/,/^$/p' "${BASH_SOURCE[0]}" | sed '$d' >&2
    exit 2
}

while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
        -n|--games) GAMES=$2 ;;
        --opponent) OPPONENT=$2 ;;
        --engine) ENGINE=$2 ;;
        --engine-args) ENGINE_ARGUMENTS=$2 ;;
        --gui-book) GUI_BOOK=$2 ;;
        --tc) TIME_CONTROL=$2 ;;
        --mps) MOVES_PER_SESSION=$2 ;;
        --inc) INCREMENT=$2 ;;
        --st) SEARCH_TIME=$2 ;;
        --max-moves) MAX_MOVES=$2 ;;
        --resign-score) RESIGN_SCORE=$2 ;;
        --pgn) PGN_COPY=$2 ;;
        --engine-cores) ENGINE_CORES=$2 ;;
        --opponent-cores) OPPONENT_CORES=$2 ;;
        --ponder) case "$2" in on) GUI_PONDER=true ;; off) GUI_PONDER=false ;; *) usage ;; esac ;;
        *) usage ;;
    esac
    shift 2
done
[[ "$GAMES" =~ ^[1-9][0-9]*$ ]] || usage
[[ "$RESIGN_SCORE" =~ ^[0-9]+$ ]] || usage
for cores in "$ENGINE_CORES" "$OPPONENT_CORES"; do [[ "$cores" =~ ^([1-9][0-9]*)?$ ]] || usage; done
ENGINE=$(realpath -e -- "$ENGINE" 2>/dev/null) || { echo "engine not found (build it with make)" >&2; exit 2; }
if [ -n "$GUI_BOOK" ]; then
    GUI_BOOK=$(realpath -e -- "$GUI_BOOK" 2>/dev/null) || { echo "GUI book not found" >&2; exit 2; }
fi
read -r OPPONENT_PROGRAM OPPONENT_ARGUMENTS <<<"$OPPONENT"
OPPONENT_PATH=$(gui_find_tool "$OPPONENT_PROGRAM")
gui_find_tool xboard >/dev/null

gui_init zorv-match
if ! gui_start_display; then
    echo "$GUI_ERROR" >&2
    exit 1
fi
gui_add_engine first "$ENGINE" "$ENGINE_ARGUMENTS" zorv
gui_add_engine second "$OPPONENT_PATH" "${OPPONENT_ARGUMENTS:-}" opponent
gui_add_time_control "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME"
# Engines are taken to have books of their own unless told otherwise.
[ -z "$GUI_BOOK" ] || XBOARD_ARGS+=(-usePolyglotBook true -polyglotBook "$GUI_BOOK" -bookDepth "$GUI_BOOK_DEPTH"
    -firstHasOwnBookUCI false -secondHasOwnBookUCI false)
# xboard sends every engine that takes "cores" the same number, before the
# string that starts each game; a number of an engine's own follows it there.
coresAtGameStart() { echo "new\nrandom\ncores $1\n"; }
[ -z "$ENGINE_CORES" ] || XBOARD_ARGS+=(-firstInitString "$(coresAtGameStart "$ENGINE_CORES")")
[ -z "$OPPONENT_CORES" ] || XBOARD_ARGS+=(-secondInitString "$(coresAtGameStart "$OPPONENT_CORES")")
GAME_SECONDS=$(gui_game_seconds_bound "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME" "$MAX_MOVES")
DEADLINE=$((GAMES * (GAME_SECONDS + PAUSE_AND_START_SECONDS)))

echo "match: zorv${ENGINE_ARGUMENTS:+ $ENGINE_ARGUMENTS}${ENGINE_CORES:+ (cores $ENGINE_CORES)}" \
    "vs $OPPONENT${OPPONENT_CORES:+ (cores $OPPONENT_CORES)}, $GAMES games," \
    "$(gui_describe_time_control "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME")," \
    "pondering $([ "$GUI_PONDER" = true ] && echo on || echo off)"
[ "$RESIGN_SCORE" -eq 0 ] || echo "a game is lost once both engines score it $RESIGN_SCORE centipawns or more against the same side for 6 plies"
[ -z "$GUI_BOOK" ] || echo "xboard plays both sides from the book $GUI_BOOK to move $GUI_BOOK_DEPTH"
PLAYED=0
gui_play_match "$DEADLINE" -matchGames "$GAMES" -firstPlaysBlack false -adjudicateDrawMoves "$MAX_MOVES" \
    -adjudicateLossThreshold "$((-RESIGN_SCORE))" && PLAYED=1
[ "$PLAYED" -eq 1 ] || echo "the match stopped early: $GUI_ERROR"
[ -z "$PGN_COPY" ] || cat -- "$PGN" >>"$PGN_COPY"

# Each game as zorv saw it: number, colour, result for zorv (1, 0.5, 0 or
# "?" for none), moves, and the reason xboard gave for its end.
GAMES_FOR_ZORV=$(gui_game_summary | while IFS=$'\t' read -r number white black result final moves reason; do
    if [ $((number % 2)) -eq 1 ]; then colour=white; else colour=black; fi
    case "$result" in
        1/2-1/2) points=0.5 ;;
        1-0|0-1) if gui_first_won "$number" "$result"; then points=1; else points=0; fi ;;
        *) points="?" ;;
    esac
    printf '%s\t%s\t%s\t%s\t%s\t%s\n' "$number" "$colour" "$points" "$result" "$moves" "$reason"
done)

echo "---- games ----"
printf '%s\n' "$GAMES_FOR_ZORV" | awk -F '\t' 'NF { printf "game %d: zorv %s, %s (%d moves) {%s}\n", $1, $2, $4, $5, $6 }'

echo "---- result ----"
printf '%s\n' "$GAMES_FOR_ZORV" | awk -F '\t' '
    function elo(score) { return -400 * log(1 / score - 1) / log(10) }
    $3 == "1" { w++ } $3 == "0.5" { d++ } $3 == "0" { l++ } $3 == "?" { unfinished++ }
    END {
        n = w + d + l
        printf "zorv: %d wins, %d draws, %d losses", w, d, l
        if (unfinished) printf ", %d without a result", unfinished
        printf "\n"
        if (n == 0) { print "no finished game"; exit }
        s = (w + d / 2) / n
        printf "score %.1f of %d (%.1f%%)\n", w + d / 2, n, 100 * s
        if (s == 0 || s == 1) { printf "Elo difference: unbounded (every game %s)\n", s == 0 ? "lost" : "won"; exit }
        variance = (w * (1 - s) ^ 2 + d * (0.5 - s) ^ 2 + l * s ^ 2) / n
        margin = 1.96 * sqrt(variance / n)
        low = s - margin; high = s + margin
        if (low <= 0 || high >= 1) {
            printf "Elo difference: %+.0f (error margin unbounded at %d games)\n", elo(s), n
            exit
        }
        printf "Elo difference: %+.0f +/- %.0f (95%%)\n", elo(s), (elo(high) - elo(low)) / 2
    }'

echo "---- irregular endings (time forfeit, illegal move, crash) ----"
IRREGULAR=$(printf '%s\n' "$GAMES_FOR_ZORV" | awk -F '\t' -v bad="$GUI_BAD_ENDING" '
    NF && tolower($6) ~ bad { printf "game %d: zorv %s, %s {%s}, %s\n", $1, $2, $4, $6, $3 == "0" ? "zorv lost" : "zorv did not lose" }')
FAULTS=$(gui_first_program_faults)
if [ -z "$IRREGULAR$FAULTS" ]; then
    echo "none"
else
    [ -z "$IRREGULAR" ] || echo "$IRREGULAR"
    [ -z "$FAULTS" ] || echo "$FAULTS"
fi

echo "---- clock ----"
OVERRUN=$(gui_worst_overrun)
echo "${OVERRUN:-no searched move seen}"
gui_lowest_clock
gui_think_summary
[ "$GUI_PONDER" != true ] || { echo "---- pondering ----"; PONDER_HITS=$(gui_ponder_hits); echo "${PONDER_HITS:-zorv never pondered}"; }

if [ "$PLAYED" -eq 1 ]; then GUI_STATUS=0; fi
exit $((1 - PLAYED))
