#!/usr/bin/env bash
# A match of zorv against another engine in the real xboard GUI, on a
# private virtual display (Xvfb), in game pairs: each pair is one xboard
# playing two games with colours reversed, zorv White in the first, from the
# same opening when an openings file is given. Prints every game (or, in an
# SPRT, every pair as it ends), the wins, draws and losses, the score with an
# Elo difference and its 95% error margin, the pentanomial counts of the
# pairs with the Elo estimate and its 95% interval from them, every game that
# ended by a time forfeit, an illegal move or a crash, zorv's worst overrun
# of its planned thinking time and the lowest its clock went, one line of
# zorv's time per move against its plan (with pondering on, apart for ponder
# hits and misses) with its lowest clock, and with pondering on, how often
# zorv's guess of its opponent's reply was right (ponder hits).
#
# usage: match.sh [options]
#   -n, --games N         games to play (default 10; with --sprt, until the
#                         test decides); pairs already in a resumed log count
#   --opponent COMMAND    the other engine, an xboard engine: a program name
#                         or path with any arguments (default fairymax)
#   --opponent-uci COMMAND  the other engine is a UCI engine, which xboard
#                         runs through the polyglot adapter
#   --opponent-options OPTIONS  options xboard sets in the opponent, e.g.
#                         "Skill Level=3" (comma-separated NAME=VALUE)
#   --engine PATH         the zorv binary (default build/zorv of this tree)
#   --engine-options OPTIONS  options xboard sets in zorv, e.g.
#                         "Skill Level=5" (comma-separated NAME=VALUE)
#   --engine-args ARGS    arguments for zorv, e.g. "--search modern" (zorv
#                         runs in a directory of its own: give absolute paths)
#   --openings FILE       play each pair from the next opening of FILE, PGN
#                         games (their moves) or EPD positions; zorv, and an
#                         opponent that is a zorv build, then play without a
#                         book of their own (--book /dev/null) unless their
#                         arguments name one
#   --seed N              take the openings in an order shuffled with seed N
#                         instead of the file's order
#   --sprt ELO0 ELO1      a sequential probability ratio test of H0 (zorv is
#                         ELO0 stronger) against H1 (ELO1 stronger), logistic
#                         Elo, after every pair; the match ends once it
#                         decides. Openings: bench/openings.pgn unless given
#   --alpha A, --beta B   the test's error rates (default 0.05 each)
#   --concurrency N       N pairs at once, each in its own xboard, pinned to
#                         a processor of its own (taskset) when N > 1
#   --log FILE            write every finished pair to FILE, one line each
#   --resume FILE         go on with the match logged in FILE: its pairs
#                         count, the next openings follow, new pairs go there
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
# A missing opponent that a Debian package provides (gnuchess, gnuchessu,
# glaurung, toga2, phalanx, fairymax, stockfish) is installed with apt-get.
# Exit status: 0 when the match was played (whatever its result, or until
# the SPRT decided), 1 when it could not be played to its end, 2 for a usage
# error or a missing tool. ZORV_GUI_KEEP=1 keeps the working directory with
# xboard's protocol logs.

set -u

HERE=$(dirname -- "${BASH_SOURCE[0]}")
. "$HERE/../tests/gui/xboard_lib.sh"

GAMES=""
OPPONENT="fairymax"
OPPONENT_UCI=0
OPPONENT_OPTIONS=""
ENGINE_OPTIONS=""
ENGINE="$HERE/../build/zorv"
ENGINE_ARGUMENTS=""
OPENINGS=""
SEED=""
SPRT_ELO0=""
SPRT_ELO1=""
ALPHA=0.05
BETA=0.05
CONCURRENCY=1
LOG=""
RESUME=0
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
DEFAULT_OPENINGS="$HERE/openings.pgn"
# Next to no pause between the games of a pair: xboard waits for the engines
# to answer "ping" (zorv, the polyglot adapter and Debian's xboard engines
# take it), which is all an engine needs between games. (xboard takes a
# pause of 0 or 1 milliseconds for its default of 10 seconds.)
GUI_MATCH_PAUSE=100
# A book the engine reads as empty: it then searches every move.
NO_BOOK="/dev/null"
# The Debian packages of the engines the match can install.
declare -A DEBIAN_PACKAGE=([gnuchess]=gnuchess [gnuchessu]=gnuchess [glaurung]=glaurung [toga2]=toga2
    [phalanx]=phalanx [fairymax]=fairymax [stockfish]=stockfish)

usage() {
    sed -n 's/^# \{0,1\}//; /^usage:/,/^$/p' "${BASH_SOURCE[0]}" | sed '$d' >&2
    exit 2
}

while [ $# -gt 0 ]; do
    [ $# -ge 2 ] || usage
    case "$1" in
        -n|--games) GAMES=$2 ;;
        --opponent) OPPONENT=$2; OPPONENT_UCI=0 ;;
        --opponent-uci) OPPONENT=$2; OPPONENT_UCI=1 ;;
        --opponent-options) OPPONENT_OPTIONS=$2 ;;
        --engine) ENGINE=$2 ;;
        --engine-args) ENGINE_ARGUMENTS=$2 ;;
        --engine-options) ENGINE_OPTIONS=$2 ;;
        --openings) OPENINGS=$2 ;;
        --seed) SEED=$2 ;;
        --sprt) [ $# -ge 3 ] || usage; SPRT_ELO0=$2; SPRT_ELO1=$3; shift ;;
        --alpha) ALPHA=$2 ;;
        --beta) BETA=$2 ;;
        --concurrency) CONCURRENCY=$2 ;;
        --log) LOG=$2 ;;
        --resume) LOG=$2; RESUME=1 ;;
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

SPRT=0
[ -z "$SPRT_ELO0" ] || SPRT=1
# Without a number of games an SPRT goes on until it decides (0: no limit).
[ -n "$GAMES" ] || GAMES=$([ "$SPRT" -eq 1 ] && echo 0 || echo 10)
[[ "$GAMES" =~ ^[0-9]+$ ]] && { [ "$GAMES" -gt 0 ] || [ "$SPRT" -eq 1 ]; } || usage
[[ "$RESIGN_SCORE" =~ ^[0-9]+$ && "$CONCURRENCY" =~ ^[1-9][0-9]*$ && "$SEED" =~ ^[0-9]*$ ]] || usage
for cores in "$ENGINE_CORES" "$OPPONENT_CORES"; do [[ "$cores" =~ ^([1-9][0-9]*)?$ ]] || usage; done
SPRT_ARGUMENTS=()
if [ "$SPRT" -eq 1 ]; then
    SPRT_ARGUMENTS=(--sprt "$SPRT_ELO0" "$SPRT_ELO1" --alpha "$ALPHA" --beta "$BETA")
    [ -n "$OPENINGS" ] || OPENINGS=$DEFAULT_OPENINGS
fi
gui_find_tool python3 >/dev/null
STATISTICS=(python3 "$HERE/sprt.py")
"${STATISTICS[@]}" "${SPRT_ARGUMENTS[@]}" 0 0 0 0 0 >/dev/null || usage
ENGINE=$(realpath -e -- "$ENGINE" 2>/dev/null) || { echo "engine not found (build it with make)" >&2; exit 2; }
if [ -n "$GUI_BOOK" ]; then
    GUI_BOOK=$(realpath -e -- "$GUI_BOOK" 2>/dev/null) || { echo "GUI book not found" >&2; exit 2; }
fi

# The full path of a program; a missing one that a Debian package provides
# is installed first.
findOrInstall() {
    local name=$1 package=${DEBIAN_PACKAGE[$(basename -- "$1")]:-} sudo=""
    if [ -n "$package" ] && ! command -v "$name" >/dev/null 2>&1; then
        [ "$(id -u)" -eq 0 ] || sudo=sudo
        echo "$name is missing: installing the Debian package $package" >&2
        $sudo apt-get update -qq >&2 && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "$package" >&2 ||
            { echo "could not install $package" >&2; exit 2; }
    fi
    gui_find_tool "$name"
}

read -r OPPONENT_PROGRAM OPPONENT_ARGUMENTS <<<"$OPPONENT"
OPPONENT_ARGUMENTS=${OPPONENT_ARGUMENTS:-}
OPPONENT_PATH=$(findOrInstall "$OPPONENT_PROGRAM") || exit 2
OPPONENT_PATH=$(realpath -e -- "$OPPONENT_PATH")
gui_find_tool xboard >/dev/null

# Openings: the file's kind (PGN games or EPD positions) and how many it holds.
OPENING_COUNT=0
if [ -n "$OPENINGS" ]; then
    OPENINGS=$(realpath -e -- "$OPENINGS" 2>/dev/null) || { echo "openings file not found" >&2; exit 2; }
    if grep -q '^\[' "$OPENINGS"; then
        OPENINGS_KIND=pgn
        # A game starts with the first tag after anything else.
        OPENING_COUNT=$(awk '/^\[/ { if (!tags) n++; tags = 1; next } /[^ \t\r]/ { tags = 0 } END { print n + 0 }' "$OPENINGS")
    else
        OPENINGS_KIND=epd
        OPENING_COUNT=$(grep -c '[^ \t\r]' "$OPENINGS")
    fi
    [ "$OPENING_COUNT" -gt 0 ] || { echo "no opening in $OPENINGS" >&2; exit 2; }
    # Openings come from the file, not from a zorv's own book.
    withoutBook() { if [[ " $1 " == *" --book "* ]]; then echo "$1"; else echo "${1:+$1 }--book $NO_BOOK"; fi; }
    ENGINE_ARGUMENTS=$(withoutBook "$ENGINE_ARGUMENTS")
    # A zorv build by its name or by the name it gives xboard.
    if [[ "$(basename -- "$OPPONENT_PROGRAM")" == *zorv* ]] || grep -qa 'myname="zorv ' "$OPPONENT_PATH"; then
        OPPONENT_ARGUMENTS=$(withoutBook "$OPPONENT_ARGUMENTS")
    fi
fi

DESCRIPTION="zorv${ENGINE_ARGUMENTS:+ $ENGINE_ARGUMENTS}${ENGINE_OPTIONS:+ ($ENGINE_OPTIONS)}${ENGINE_CORES:+ (cores $ENGINE_CORES)} vs\
 $OPPONENT_PROGRAM${OPPONENT_ARGUMENTS:+ $OPPONENT_ARGUMENTS}$([ "$OPPONENT_UCI" -eq 0 ] || echo " (UCI)")\
${OPPONENT_CORES:+ (cores $OPPONENT_CORES)},\
 $(gui_describe_time_control "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME"),\
 pondering $([ "$GUI_PONDER" = true ] && echo on || echo off)\
${OPENINGS:+, openings $OPENINGS}${SEED:+ shuffled with seed $SEED}"

# The log: one line a pair, "pair P opening O results R1 R2 zorv POINTS",
# R1 the result of the game zorv played White, R2 of the one it played
# Black ("-" when the match ended after one game of the pair).
LOG_HEADER="# zorv game pairs: $DESCRIPTION"
PAIRS_LOGGED=0
LAST_LOGGED_PAIR=0
if [ -n "$LOG" ]; then
    if [ "$RESUME" -eq 1 ]; then
        [ -f "$LOG" ] || { echo "no log to resume: $LOG" >&2; exit 2; }
        grep -qxF -- "$LOG_HEADER" "$LOG" || echo "note: the log was written by a match with other settings:" \
            "$(grep -m 1 '^# zorv game pairs' "$LOG")"
    elif grep -q '^pair ' "$LOG" 2>/dev/null; then
        echo "$LOG already holds pairs: --resume $LOG goes on with that match" >&2
        exit 2
    fi
    grep -qxF -- "$LOG_HEADER" "$LOG" 2>/dev/null || echo "$LOG_HEADER" >>"$LOG" || exit 2
    PAIRS_LOGGED=$(grep -c '^pair ' "$LOG")
    LAST_LOGGED_PAIR=$(awk '/^pair / && $2 > last { last = $2 } END { print last + 0 }' "$LOG")
fi
PAIRS_WANTED=$(((GAMES + 1) / 2))   # 0: no limit
[ "$GAMES" -eq 0 ] || [ "$PAIRS_LOGGED" -lt "$PAIRS_WANTED" ] || {
    echo "the log already holds $PAIRS_LOGGED pairs of the $PAIRS_WANTED asked for"
    exit 0
}

# The processors a pair may be pinned to, from this script's own affinity.
CPUS=()
if [ "$CONCURRENCY" -gt 1 ]; then
    gui_find_tool taskset >/dev/null
    for range in $(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status | tr ',' ' '); do
        CPUS+=($(seq "${range%-*}" "${range#*-}"))
    done
    [ "$CONCURRENCY" -le "${#CPUS[@]}" ] ||
        echo "note: $CONCURRENCY pairs at once on ${#CPUS[@]} processors; some pairs share one"
fi

gui_init zorv-match
if ! gui_start_display; then
    echo "$GUI_ERROR" >&2
    exit 1
fi
gui_add_engine first "$ENGINE" "$ENGINE_ARGUMENTS" zorv
gui_add_engine second "$OPPONENT_PATH" "$OPPONENT_ARGUMENTS" opponent
[ "$OPPONENT_UCI" -eq 0 ] || gui_second_engine_speaks_uci
[ -z "$ENGINE_OPTIONS" ] || XBOARD_ARGS+=(-firstOptions "$ENGINE_OPTIONS")
[ -z "$OPPONENT_OPTIONS" ] || XBOARD_ARGS+=(-secondOptions "$OPPONENT_OPTIONS")
gui_add_time_control "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME"
# Engines are taken to have books of their own unless told otherwise.
[ -z "$GUI_BOOK" ] || XBOARD_ARGS+=(-usePolyglotBook true -polyglotBook "$GUI_BOOK" -bookDepth "$GUI_BOOK_DEPTH"
    -firstHasOwnBookUCI false -secondHasOwnBookUCI false)
# xboard sends every engine that takes "cores" the same number, before the
# string that starts each game; a number of an engine's own follows it there.
coresAtGameStart() { echo "new\nrandom\ncores $1\n"; }
[ -z "$ENGINE_CORES" ] || XBOARD_ARGS+=(-firstInitString "$(coresAtGameStart "$ENGINE_CORES")")
[ -z "$OPPONENT_CORES" ] || XBOARD_ARGS+=(-secondInitString "$(coresAtGameStart "$OPPONENT_CORES")")
XBOARD_ARGS+=(-firstPlaysBlack false -adjudicateDrawMoves "$MAX_MOVES" -adjudicateLossThreshold "$((-RESIGN_SCORE))")
GAME_SECONDS=$(gui_game_seconds_bound "$TIME_CONTROL" "$INCREMENT" "$MOVES_PER_SESSION" "$SEARCH_TIME" "$MAX_MOVES")

# The order of the openings: the file's, or shuffled with the seed.
if [ -n "$OPENINGS" ] && [ -n "$SEED" ]; then
    python3 -c 'import random, sys
count, seed = int(sys.argv[1]), int(sys.argv[2])
print("\n".join(map(str, random.Random(seed).sample(range(1, count + 1), count))))' \
        "$OPENING_COUNT" "$SEED" >"$WORK/opening-order"
fi
openingOfPair() {
    local index=$((($1 - 1) % OPENING_COUNT + 1))
    if [ -n "$SEED" ]; then sed -n "${index}p" "$WORK/opening-order"; else echo "$index"; fi
}

# What the match has played, this run and in the resumed log: one line per
# game (number, zorv's colour, its points or "?", result, moves, reason) and
# the pentanomial counts of the pairs.
GAME_TABLE="$WORK/games.tsv"
: >"$GAME_TABLE"
PENTANOMIAL=(0 0 0 0 0)
# The protocol log lines the summaries read, of every pair, and xboard's messages.
ALL_DEBUG_LOG="$WORK/all.debug"
ALL_XBOARD_OUT="$WORK/all.out"
: >"$ALL_DEBUG_LOG"
: >"$ALL_XBOARD_OUT"

pointsOf() {  # RESULT COLOUR: zorv's points
    case "$1/$2" in
        1-0/white|0-1/black) echo 1 ;;
        1/2-1/2/*) echo 0.5 ;;
        1-0/black|0-1/white) echo 0 ;;
        *) echo "?" ;;
    esac
}

# Counts a finished pair: RESULT_WHITE RESULT_BLACK (zorv's colours; "-" for
# a game not played).
countPair() {
    local white=$1 black=$2
    [ "$black" != - ] || return 0
    local points
    points=$(awk -v a="$(pointsOf "$white" white)" -v b="$(pointsOf "$black" black)" 'BEGIN { print (a + b) * 2 }')
    PENTANOMIAL[points]=$((PENTANOMIAL[points] + 1))
}

if [ "$PAIRS_LOGGED" -gt 0 ]; then
    while read -r _ pair _ _ _ white black _; do
        printf '%d\twhite\t%s\t%s\t0\tearlier run\n' $((2 * pair - 1)) "$(pointsOf "$white" white)" "$white" >>"$GAME_TABLE"
        [ "$black" = - ] ||
            printf '%d\tblack\t%s\t%s\t0\tearlier run\n' $((2 * pair)) "$(pointsOf "$black" black)" "$black" >>"$GAME_TABLE"
        countPair "$white" "$black"
    done < <(grep '^pair ' "$LOG")
fi

statistics() { "${STATISTICS[@]}" "${SPRT_ARGUMENTS[@]}" "${PENTANOMIAL[@]}"; }

# The pairs being played, by slot: xboard's process, the pair, its start.
SLOT_PID=()
SLOT_PAIR=()
SLOT_START=()
NEXT_PAIR=$((LAST_LOGGED_PAIR + 1))
PAIRS_DONE=$PAIRS_LOGGED
PAIR_SECONDS=0   # the wall time of the pairs played, added up
STOPPING=0
FAILED=0
DECISION=""

pairDirectory() { echo "$WORK/pair$1"; }

# Points xboard's files (the globals of the library) to those of a pair.
usePairFiles() {
    local directory
    directory=$(pairDirectory "$1")
    PGN="$directory/games.pgn"
    DEBUG_LOG="$directory/xboard.debug"
    XBOARD_OUT="$directory/xboard.out"
}

gamesOfPair() {
    if [ "$GAMES" -gt 0 ] && [ $((2 * $1)) -gt "$GAMES" ]; then echo 1; else echo 2; fi
}

startPair() {
    local slot=$1 pair=$2 openingArguments=()
    mkdir -p "$(pairDirectory "$pair")"
    usePairFiles "$pair"
    if [ -n "$OPENINGS" ]; then
        local opening
        opening=$(openingOfPair "$pair")
        if [ "$OPENINGS_KIND" = pgn ]; then
            openingArguments=(-loadGameFile "$OPENINGS" -loadGameIndex "$opening")
        else
            openingArguments=(-loadPositionFile "$OPENINGS" -loadPositionIndex "$opening")
        fi
    fi
    GUI_CPU=""
    [ "${#CPUS[@]}" -eq 0 ] || GUI_CPU=${CPUS[slot % ${#CPUS[@]}]}
    gui_start_xboard -matchGames "$(gamesOfPair "$pair")" "${openingArguments[@]}"
    SLOT_PID[slot]=$XBOARD_PID
    SLOT_PAIR[slot]=$pair
    SLOT_START[slot]=$EPOCHREALTIME
    XBOARD_PID=""
    XBOARD_PGID=""
}

stopSlot() {
    XBOARD_PID=${SLOT_PID[$1]}
    XBOARD_PGID=$XBOARD_PID
    gui_stop_xboard
    SLOT_PID[$1]=""
}

stopAllSlots() {
    local slot
    for slot in "${!SLOT_PID[@]}"; do
        [ -z "${SLOT_PID[slot]}" ] || stopSlot "$slot"
    done
}

matchCleanup() {
    stopAllSlots
    gui_cleanup
}
trap matchCleanup EXIT

# The protocol log lines of a pair that the summaries read, its games
# numbered as in the whole match.
keepProtocolLines() {
    local offset=$1
    grep -aE '^New game \(|^[0-9]+ >first *: ([a-h][1-8][a-h][1-8][qrbn]?|go|time -?[0-9]+)$|^[0-9]+ <first *: *(ponder hit$|pondering (on|ended by) |searching for |move |Illegal move)|Sanitizer|runtime error:|first chess program' \
        "$DEBUG_LOG" | awk -v offset="$offset" "$GUI_GAME_NUMBER_AWK"'
            /^New game \(/ { sub(/^New game \([0-9]+\)/, "New game (" gameNumber($0) + offset ")") } { print }' \
        >>"$ALL_DEBUG_LOG"
    cat -- "$XBOARD_OUT" >>"$ALL_XBOARD_OUT"
}

# A pair's xboard has exited: its games are counted, logged and reported,
# or, when a game lacks a result, the match stops.
finishPair() {
    local slot=$1 pair=${SLOT_PAIR[$1]} seconds summary expected played opening="-"
    seconds=$(awk -v a="${SLOT_START[slot]}" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
    SLOT_PID[slot]=""
    usePairFiles "$pair"
    [ -e "$PGN" ] || : >"$PGN"
    [ -z "$OPENINGS" ] || opening=$(openingOfPair "$pair")
    expected=$(gamesOfPair "$pair")
    summary=$(gui_game_summary)
    played=$(printf '%s\n' "$summary" | awk -F '\t' '$4 ~ /^(1-0|0-1|1\/2-1\/2)$/' | grep -c .)
    if [ "$played" -ne "$expected" ]; then
        echo "pair $pair (opening $opening) was not played to its end ($played of $expected games with a result);" \
            "not counted; its logs: $(pairDirectory "$pair")"
        ZORV_GUI_KEEP=1
        FAILED=1
        STOPPING=1
        return
    fi
    local offset=$((2 * (pair - 1))) white black="-" points
    printf '%s\n' "$summary" | while IFS=$'\t' read -r number _ _ result _ moves reason; do
        local colour=white
        [ "$number" -eq 1 ] || colour=black
        printf '%d\t%s\t%s\t%s\t%s\t%s\n' $((number + offset)) "$colour" "$(pointsOf "$result" "$colour")" "$result" \
            "$moves" "$reason"
    done >>"$GAME_TABLE"
    white=$(printf '%s\n' "$summary" | awk -F '\t' 'NR == 1 { print $4 }')
    [ "$expected" -eq 1 ] || black=$(printf '%s\n' "$summary" | awk -F '\t' 'NR == 2 { print $4 }')
    countPair "$white" "$black"
    PAIRS_DONE=$((PAIRS_DONE + 1))
    PAIR_SECONDS=$(awk -v a="$PAIR_SECONDS" -v b="$seconds" 'BEGIN { print a + b }')
    points=$(awk -v a="$(pointsOf "$white" white)" -v b="$(pointsOf "$black" black)" 'BEGIN { print a + (b == "?" ? 0 : b) }')
    [ -z "$LOG" ] || echo "pair $pair opening $opening results $white $black zorv $points" >>"$LOG"
    [ -z "$PGN_COPY" ] || cat -- "$PGN" >>"$PGN_COPY"
    keepProtocolLines "$offset"
    local line="pair $pair (opening $opening): $white with zorv white"
    [ "$black" = - ] || line="$line, $black with zorv black"
    line="$line: zorv $points of $expected, $seconds s"
    if [ "$SPRT" -eq 1 ]; then
        local report
        report=$(statistics)
        line="$line; $(grep '^LLR' <<<"$report")"
        DECISION=$(grep 'accepted$' <<<"$report")
    fi
    echo "$line"
    [ "${ZORV_GUI_KEEP:-0}" = 1 ] || rm -rf -- "$(pairDirectory "$pair")"
    if [ -n "$DECISION" ]; then
        STOPPING=1
        stopAllSlots
    fi
}

morePairsWanted() {
    [ "$STOPPING" -eq 0 ] && { [ "$PAIRS_WANTED" -eq 0 ] || [ "$NEXT_PAIR" -le "$((LAST_LOGGED_PAIR + PAIRS_WANTED - PAIRS_LOGGED))" ]; }
}

echo "match: $DESCRIPTION, $([ "$GAMES" -eq 0 ] && echo "until the SPRT decides" || echo "$GAMES games")" \
    "in pairs$([ "$CONCURRENCY" -eq 1 ] || echo ", $CONCURRENCY at once")"
[ "$SPRT" -eq 0 ] || echo "SPRT: H0 Elo $SPRT_ELO0, H1 Elo $SPRT_ELO1, alpha $ALPHA, beta $BETA"
[ "$PAIRS_LOGGED" -eq 0 ] || echo "resumed: $PAIRS_LOGGED pairs in $LOG; $(statistics | tail -n +2 | paste -sd ';' | sed 's/;/; /g')"
[ "$RESIGN_SCORE" -eq 0 ] || echo "a game is lost once both engines score it $RESIGN_SCORE centipawns or more against the same side for 6 plies"
[ -z "$GUI_BOOK" ] || echo "xboard plays both sides from the book $GUI_BOOK to move $GUI_BOOK_DEPTH"

START_TIME=$EPOCHREALTIME
POLLS=0
while :; do
    for ((slot = 0; slot < CONCURRENCY; slot++)); do
        [ -z "${SLOT_PID[slot]:-}" ] && morePairsWanted || continue
        startPair "$slot" "$NEXT_PAIR"
        NEXT_PAIR=$((NEXT_PAIR + 1))
    done
    busy=0
    for ((slot = 0; slot < CONCURRENCY; slot++)); do
        pid=${SLOT_PID[slot]:-}
        [ -n "$pid" ] || continue
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"
            finishPair "$slot"
            continue
        fi
        busy=1
        usePairFiles "${SLOT_PAIR[slot]}"
        deadline=$(($(gamesOfPair "${SLOT_PAIR[slot]}") * (GAME_SECONDS + PAUSE_AND_START_SECONDS)))
        if [ $((POLLS % 10)) -eq 9 ] && gui_engine_failed_to_start; then
            GUI_ERROR="xboard could not start an engine"
        elif awk -v a="${SLOT_START[slot]}" -v b="$EPOCHREALTIME" -v d="$deadline" 'BEGIN { exit !(b - a > d) }'; then
            GUI_ERROR="pair ${SLOT_PAIR[slot]} did not finish within $deadline seconds"
        else
            continue
        fi
        echo "the match stops: $GUI_ERROR"
        stopSlot "$slot"
        finishPair "$slot"
    done
    if [ "$busy" -eq 0 ]; then
        morePairsWanted || break
        continue
    fi
    POLLS=$((POLLS + 1))
    sleep 0.1
done
WALL_SECONDS=$(awk -v a="$START_TIME" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.0f", b - a }')
PAIRS_PLAYED=$((PAIRS_DONE - PAIRS_LOGGED))

# The summaries read the protocol lines of all pairs together.
DEBUG_LOG=$ALL_DEBUG_LOG
XBOARD_OUT=$ALL_XBOARD_OUT
sort -n -o "$GAME_TABLE" "$GAME_TABLE"

if [ "$SPRT" -eq 0 ]; then
    echo "---- games ----"
    awk -F '\t' 'NF { printf "game %d: zorv %s, %s (%d moves) {%s}\n", $1, $2, $4, $5, $6 }' "$GAME_TABLE"
fi

echo "---- result ----"
read -r WINS DRAWS LOSSES UNFINISHED < <(awk -F '\t' '
    $3 == "1" { w++ } $3 == "0.5" { d++ } $3 == "0" { l++ } $3 == "?" { u++ }
    END { print w + 0, d + 0, l + 0, u + 0 }' "$GAME_TABLE")
printf 'zorv: %d wins, %d draws, %d losses' "$WINS" "$DRAWS" "$LOSSES"
[ "$UNFINISHED" -eq 0 ] || printf ', %d without a result' "$UNFINISHED"
printf '\n'
"${STATISTICS[@]}" --games "$WINS" "$DRAWS" "$LOSSES"

echo "---- game pairs ----"
statistics
if [ "$SPRT" -eq 1 ] && [ -z "$DECISION" ]; then
    echo "no decision yet: --resume ${LOG:-LOG} goes on${LOG:+ with this match}"
fi
if [ "$PAIRS_PLAYED" -gt 0 ]; then
    echo "$PAIRS_PLAYED pairs in $WALL_SECONDS s, $CONCURRENCY at once;" \
        "a pair took $(awk -v s="$PAIR_SECONDS" -v p="$PAIRS_PLAYED" 'BEGIN { printf "%.1f", s / p }') s on average"
fi

echo "---- irregular endings (time forfeit, illegal move, crash) ----"
IRREGULAR=$(awk -F '\t' -v bad="$GUI_BAD_ENDING" '
    NF && tolower($6) ~ bad { printf "game %d: zorv %s, %s {%s}, %s\n", $1, $2, $4, $6, $3 == "0" ? "zorv lost" : "zorv did not lose" }' \
    "$GAME_TABLE")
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

if [ "$FAILED" -eq 0 ]; then GUI_STATUS=0; fi
exit "$FAILED"
