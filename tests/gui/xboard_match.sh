#!/usr/bin/env bash
# End-to-end game test under a real chess GUI.
#
# Runs xboard on a private virtual X display (Xvfb) in match mode: the engine
# under test (first program) plays two games against fairymax (second program)
# with alternating colours, at 40 moves in 30 seconds per side (the clock is
# refilled every 40 moves; a game still open at move 80 is adjudicated drawn,
# which keeps a game within a minute of clock per side). xboard sends
# the engine its clock with "time"/"otim" before every move, calls flags
# itself, checks every move for legality and writes both games to a PGN file.
#
# The test passes when both games end with a result (1-0, 0-1 or 1/2-1/2) and
# neither was lost by the engine through an illegal move, a false claim, a
# time forfeit, a crash or a disconnect, and the engine wrote no sanitizer
# report.
#
# usage: xboard_match.sh [--uci] PATH_TO_ENGINE
#
# With --uci, xboard runs the engine as a UCI engine (-fUCI) through Debian's
# polyglot adapter, which speaks xboard to the GUI and UCI to the engine.
#
# Exit status: 0 success, 1 test failure (the reason is printed), 2 usage
# error or a missing tool.
#
# Environment: ZORV_GUI_KEEP=1 keeps the working directory even on success
# (it is always kept on failure; its path is printed).

set -u

GAMES=2
TIME_CONTROL="0:30"      # minutes:seconds per side for every MOVES_PER_SESSION moves
MOVES_PER_SESSION=40
# xboard adjudicates a draw right after white's move MAX_MOVES + 1, so no game
# goes past move 80: at most two clock periods, a minute per side.
MAX_MOVES=79
MATCH_DEADLINE=290       # seconds xboard may run before the match counts as hung
MATCH_PAUSE_MS=10000     # pause between games; covers a move still in flight

usage() {
    echo "usage: $0 [--uci] PATH_TO_ENGINE" >&2
    exit 2
}

UCI=0
if [ "${1:-}" = --uci ]; then
    UCI=1
    shift
fi
[ $# -eq 1 ] || usage
ENGINE=$(realpath -e -- "$1" 2>/dev/null) || { echo "engine not found: $1" >&2; exit 2; }
[ -x "$ENGINE" ] || { echo "engine is not executable: $ENGINE" >&2; exit 2; }

find_tool() {
    # Debian installs the games (xboard, fairymax) in /usr/games, which is not
    # always on PATH.
    local name=$1 path
    path=$(PATH="$PATH:/usr/games" command -v "$name" 2>/dev/null) || {
        echo "required program not found: $name (scripts/install-deps.sh installs it)" >&2
        exit 2
    }
    echo "$path"
}
XBOARD=$(find_tool xboard)
FAIRYMAX=$(find_tool fairymax)
XVFB=$(find_tool Xvfb)
[ "$UCI" -eq 1 ] && POLYGLOT=$(find_tool polyglot)

WORK=$(mktemp -d "${TMPDIR:-/tmp}/zorv-xboard-match.XXXXXX") || { echo "cannot create a temporary directory" >&2; exit 2; }
XVFB_PID=""
XBOARD_PID=""
XBOARD_PGID=""
STATUS=1

# Ends one process we started and waits for it: TERM first, KILL if it is
# still there after a grace period.
stop_pid() {
    local pid=$1 i
    [ -n "$pid" ] || return 0
    kill -0 "$pid" 2>/dev/null || return 0
    kill -TERM "$pid" 2>/dev/null
    for i in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.2
    done
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    return 0
}

# xboard runs as the leader of its own process group and session, and the
# engines it starts stay in that group, so they are found and ended by that
# group even when xboard has died first and left them orphaned.
stop_xboard() {
    local pid
    stop_pid "$XBOARD_PID"
    XBOARD_PID=""
    [ -n "$XBOARD_PGID" ] || return 0
    for pid in $(pgrep -g "$XBOARD_PGID" 2>/dev/null); do
        stop_pid "$pid"
    done
    XBOARD_PGID=""
}

cleanup() {
    stop_xboard
    stop_pid "$XVFB_PID"
    if [ "$STATUS" -eq 0 ] && [ "${ZORV_GUI_KEEP:-0}" != 1 ]; then
        rm -rf -- "$WORK"
    else
        echo "working directory kept: $WORK" >&2
    fi
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

PGN="$WORK/games.pgn"
DEBUG_LOG="$WORK/xboard.debug"
XBOARD_OUT="$WORK/xboard.out"

# The protocol log holds both engines' output, the engine's standard error
# included; the engine's board diagrams are left out of the excerpts.
protocol_log() {
    grep -vE '<first *: [.pnbrqkPNBRQK]{8}$' -- "$DEBUG_LOG"
}

# The protocol log of one game up to the moment xboard ended it.
game_end_context() {
    local game=$1
    [ -s "$DEBUG_LOG" ] || return 0
    echo "---- protocol log of game $game up to its end ----"
    protocol_log | awk -v game="$game" '
        /^New game \(/ { n++ }
        n == game { print }
        n == game && /^GameEnds\([0-9]+, [^(]/ { exit }' | tail -n 30
}

FAILED_GAMES=""

diagnostics() {
    local game
    if [ -s "$PGN" ]; then
        echo "---- PGN written by xboard ----"
        cat -- "$PGN"
    fi
    for game in $FAILED_GAMES; do
        game_end_context "$game"
    done
    if [ -s "$DEBUG_LOG" ]; then
        echo "---- end of the xboard protocol log $DEBUG_LOG ----"
        protocol_log | tail -n 40
    fi
    if [ -s "$XBOARD_OUT" ]; then
        echo "---- xboard's own messages ----"
        grep -v -E 'ALSA lib|aplay' -- "$XBOARD_OUT" | tail -n 20
    fi
}

fail() {
    echo "FAIL: $*"
    diagnostics
    exit 1
}

# ---------------------------------------------------------------- display --

# Xvfb chooses a free display number itself and writes it to the descriptor
# given with -displayfd once it accepts connections, so parallel runs on a
# shared machine never race for the same display.
"$XVFB" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
XVFB_PID=$!
DISPLAY_NUMBER=""
for _ in $(seq 1 100); do
    DISPLAY_NUMBER=$(tr -dc '0-9' <"$WORK/display" 2>/dev/null)
    [ -n "$DISPLAY_NUMBER" ] && break
    kill -0 "$XVFB_PID" 2>/dev/null || break
    sleep 0.1
done
if [ -z "$DISPLAY_NUMBER" ]; then
    cat -- "$WORK/xvfb.log"
    fail "Xvfb did not start"
fi

# ------------------------------------------------------------------ match --

# Each engine runs in its own directory: the engine writes zorv.log there and
# looks for its opening book (bookl.dat) there. A link with a plain name keeps
# unusual characters in the build path out of xboard's command parsing.
mkdir -p "$WORK/home" "$WORK/bin" "$WORK/engine" "$WORK/fairymax"
ln -s "$ENGINE" "$WORK/bin/zorv"

# HOME points into the working directory so that no personal ~/.xboardrc
# changes the settings, and nothing is saved back. Move animation is off: on a
# busy machine the virtual display makes each animated move cost a tenth of a
# second, which xboard charges to the clock of the side to move. Sound and
# pop-ups are off, as nobody is there to hear or close them.
XBOARD_ARGS=(
    -fcp "$WORK/bin/zorv" -fd "$WORK/engine" -firstProtocolVersion 2
    -scp "$FAIRYMAX" -sd "$WORK/fairymax" -secondProtocolVersion 2
    -matchGames "$GAMES" -firstPlaysBlack false -matchPause "$MATCH_PAUSE_MS"
    -timeControl "$TIME_CONTROL" -movesPerSession "$MOVES_PER_SESSION"
    -adjudicateDrawMoves "$MAX_MOVES" -animateMoving false
    -ponderNextMove false -autoCallFlag true -testLegality true
    -saveGameFile "$PGN"
    -debugMode true -nameOfDebugFile "$DEBUG_LOG"
    -popupExitMessage false -popupMoveErrors false
    -saveSettingsOnExit false
    -soundMove "" -soundRoar "" -soundTell "" -soundChallenge "" -soundIcsAlarm ""
)
# xboard replaces %fcp and %fd with the first engine's command and directory.
[ "$UCI" -eq 1 ] && XBOARD_ARGS+=(-fUCI -adapterCommand "$POLYGLOT -noini -ec \"%fcp\" -ed \"%fd\"")

echo "xboard match$([ "$UCI" -eq 1 ] && echo " (UCI through polyglot)"): $ENGINE vs $FAIRYMAX, $GAMES games, $MOVES_PER_SESSION moves in $TIME_CONTROL per side, display :$DISPLAY_NUMBER"
START=$SECONDS
(cd "$WORK" && HOME="$WORK/home" DISPLAY=":$DISPLAY_NUMBER" exec setsid "$XBOARD" "${XBOARD_ARGS[@]}") \
    </dev/null >"$XBOARD_OUT" 2>&1 &
XBOARD_PID=$!
XBOARD_PGID=$XBOARD_PID

XBOARD_STATUS=""
while :; do
    if ! kill -0 "$XBOARD_PID" 2>/dev/null; then
        wait "$XBOARD_PID"
        XBOARD_STATUS=$?
        XBOARD_PID=""
        break
    fi
    # A program that cannot be started leaves xboard waiting on an error
    # dialog; there is nothing to wait for then.
    if grep -q -s "Failed to start" "$XBOARD_OUT" "$DEBUG_LOG"; then
        fail "xboard could not start an engine"
    fi
    if [ $((SECONDS - START)) -ge "$MATCH_DEADLINE" ]; then
        fail "the match did not finish within $MATCH_DEADLINE seconds"
    fi
    sleep 1
done
echo "xboard exited with status $XBOARD_STATUS after $((SECONDS - START)) seconds"

# ----------------------------------------------------------------- checks --

# xboard saves a game when it ends; when the engine dies, xboard may stop
# before saving anything, which the checks below count as missing games.
[ -e "$PGN" ] || : >"$PGN"

# One line per game: number, white, black, result tag, final result token,
# number of moves, and the comment xboard wrote in front of the final result
# (the reason the game ended), separated by tabs.
SUMMARY=$(awk '
    function flush() {
        if (!ingame) return
        n++
        text = movetext
        sub(/[ \t]+$/, "", text)
        final = text; sub(/.*[ \t]/, "", final)
        reason = ""
        rest = substr(text, 1, length(text) - length(final))
        sub(/[ \t]+$/, "", rest)
        if (rest ~ /\}$/) {
            open = 0
            for (i = length(rest); i > 0; i--) if (substr(rest, i, 1) == "{") { open = i; break }
            if (open) reason = substr(rest, open + 1, length(rest) - open - 1)
        }
        moves = 0
        tmp = text
        gsub(/\{[^}]*\}/, "", tmp)
        while (match(tmp, /[0-9]+\.[^.]/)) { moves = substr(tmp, RSTART, RLENGTH - 2) + 0; tmp = substr(tmp, RSTART + RLENGTH) }
        printf "%d\t%s\t%s\t%s\t%s\t%d\t%s\n", n, white, black, result, final, moves, reason
        ingame = 0; movetext = ""; white = ""; black = ""; result = ""
    }
    /^\[Event / { flush(); ingame = 1; next }
    /^\[White "/ { white = $0; sub(/^\[White "/, "", white); sub(/"\]$/, "", white); next }
    /^\[Black "/ { black = $0; sub(/^\[Black "/, "", black); sub(/"\]$/, "", black); next }
    /^\[Result "/ { result = $0; sub(/^\[Result "/, "", result); sub(/"\]$/, "", result); next }
    /^\[/ { next }
    { if (ingame) movetext = movetext " " $0 }
    END { flush() }
' "$PGN")

echo "---- results ----"
if [ -n "$SUMMARY" ]; then
    printf '%s\n' "$SUMMARY" | awk -F '\t' '{ printf "game %d: %s - %s  %s  (%d moves)  {%s}\n", $1, $2, $3, $4, $6, $7 }'
else
    echo "(no game saved)"
fi

# Endings that are not chess: the loser did something wrong, or something
# went wrong around it.
BAD_ENDING='illegal|invalid|forfeit|on time|flag|false .*claim|error|exited|unexpected|disconnect|crash|abort|killed|stuck|time ?out|not respond'

FAILURES=""
WARNINGS=""

# A sanitizer build reports memory errors and undefined behaviour on the
# engine's standard error, which xboard merges into the engine's output and
# records in its protocol log; fairymax is not instrumented.
SANITIZER_REPORT='ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:'
if grep -qE "$SANITIZER_REPORT" "$DEBUG_LOG" "$XBOARD_OUT" 2>/dev/null; then
    FAILURES="$FAILURES
sanitizer report from the engine:
$(grep -hE -A 15 "$SANITIZER_REPORT" "$DEBUG_LOG" "$XBOARD_OUT" 2>/dev/null | head -n 40)"
fi

# The protocol log shows what the PGN may hide: the engine rejecting a legal
# move from the GUI (xboard checks every move it sends), or its process going
# away in the middle of the match.
if grep -E '^[0-9]+ <first *: *Illegal move' "$DEBUG_LOG" >/dev/null 2>&1; then
    FAILURES="$FAILURES
the engine rejected moves as illegal:
$(grep -E '^[0-9]+ <first *: *Illegal move' "$DEBUG_LOG" | head -n 5)"
fi
# When the engine's process dies, xboard notices it on the next write (or
# read) and stops the whole match; the game in progress may be saved with a
# time forfeit or not at all.
if grep -qiE 'first chess program.*(exited unexpectedly|broken pipe)|error (writing to|reading from) first chess program' \
        "$XBOARD_OUT" "$DEBUG_LOG" 2>/dev/null; then
    FAILURES="$FAILURES
the engine's process died or closed its connection during the match:
$(grep -hiE 'first chess program.*(exited unexpectedly|broken pipe)|error (writing to|reading from) first chess program' \
        "$XBOARD_OUT" "$DEBUG_LOG" | sort -u | head -n 5)"
fi

while IFS=$'\t' read -r number white black result final moves reason; do
    [ -n "$number" ] || continue
    # The first program plays white in the first game, and the colours
    # alternate from game to game.
    if [ $((number % 2)) -eq 1 ]; then engine_colour=white; else engine_colour=black; fi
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
    if printf '%s' "$reason" | grep -qiE "$BAD_ENDING"; then
        engine_lost=0
        [ "$engine_colour" = white ] && [ "$result" != 1-0 ] && engine_lost=1
        [ "$engine_colour" = black ] && [ "$result" != 0-1 ] && engine_lost=1
        if [ "$engine_lost" -eq 1 ]; then
            FAILED_GAMES="$FAILED_GAMES $number"
            FAILURES="$FAILURES
game $number: the engine ($engine_colour) lost by an irregular ending: $result {$reason}"
        else
            WARNINGS="$WARNINGS
game $number: fairymax lost by an irregular ending: $result {$reason}"
        fi
    fi
done <<<"$SUMMARY"

GAME_COUNT=0
[ -n "$SUMMARY" ] && GAME_COUNT=$(printf '%s\n' "$SUMMARY" | grep -c .)
if [ "$GAME_COUNT" -ne "$GAMES" ]; then
    FAILURES="$FAILURES
expected $GAMES games in the PGN, found $GAME_COUNT"
fi

if [ -n "$WARNINGS" ]; then
    echo "warnings:$WARNINGS"
fi
if [ -n "$FAILURES" ]; then
    fail "${FAILURES#?}"
fi

echo "---- PGN ----"
cat -- "$PGN"
echo "PASS: $GAMES games played to a regular result"
STATUS=0
exit 0
