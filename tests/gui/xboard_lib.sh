# shellcheck shell=bash
# Shared parts of the scripts that play zorv against another engine in the
# real xboard GUI on a private virtual display (Xvfb): finding the programs,
# the display, running a match with a deadline, reading the saved games and
# the protocol log, and cleaning up. Sourced by tests/gui/xboard_match.sh and
# bench/match.sh; it runs nothing by itself.
#
# A script that sources it calls, in order:
#   gui_init NAME                 make a working directory and install the clean-up
#   gui_start_display             start Xvfb
#   gui_add_engine ...            (twice) the first and the second program
#   gui_add_time_control ...      the clock
#   gui_play_match DEADLINE ARGS  play the match; ARGS are further xboard options
#   gui_game_summary              one line per saved game
# and sets GUI_STATUS=0 when it succeeded (the working directory is then
# removed unless ZORV_GUI_KEEP=1; it is kept and printed otherwise).
#
# The xboard options gather in XBOARD_ARGS. Engines speak the xboard protocol
# (version 2), unless gui_first_engine_speaks_uci follows the first engine.
# GUI_PONDER=true before gui_play_match lets both engines think on their
# opponent's time (xboard's default); it is off unless set.

# Debian's engines live in /usr/games, which is not always on PATH (root's
# lacks it), and some start their siblings by name (gnuchessu runs
# "gnuchess --uci"): the scripts and the engines xboard starts find them there.
case ":$PATH:" in
    *:/usr/games:*) ;;
    *) export PATH="$PATH:/usr/games" ;;
esac

# The working directory and what runs in it.
WORK=""
XVFB_PID=""
XBOARD_PID=""
XBOARD_PGID=""
GUI_STATUS=1
DISPLAY_NUMBER=""
PGN=""
DEBUG_LOG=""
# The adapter's log of the UCI conversation, when the first engine speaks UCI.
POLYGLOT_LOG=""
XBOARD_OUT=""
XBOARD_STATUS=""
GUI_ERROR=""
XBOARD_ARGS=()
GUI_PONDER=false
# xboard's own default: long enough for an engine that takes no "ping" to
# have sent its last move before the next game starts.
GUI_MATCH_PAUSE=10000

# The full path of a program, /usr/games included (above). Exits with status 2
# when missing.
gui_find_tool() {
    local name=$1 path
    path=$(command -v "$name" 2>/dev/null) || {
        echo "required program not found: $name (scripts/install-deps.sh installs it)" >&2
        exit 2
    }
    echo "$path"
}

# Ends one process we started and waits for it: TERM first, KILL if it is
# still there after a grace period.
gui_stop_pid() {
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
gui_stop_xboard() {
    local pid
    gui_stop_pid "$XBOARD_PID"
    XBOARD_PID=""
    [ -n "$XBOARD_PGID" ] || return 0
    for pid in $(pgrep -g "$XBOARD_PGID" 2>/dev/null); do
        gui_stop_pid "$pid"
    done
    XBOARD_PGID=""
}

gui_cleanup() {
    gui_stop_xboard
    gui_stop_pid "$XVFB_PID"
    [ -n "$WORK" ] || return 0
    if [ "$GUI_STATUS" -eq 0 ] && [ "${ZORV_GUI_KEEP:-0}" != 1 ]; then
        rm -rf -- "$WORK"
    else
        echo "working directory kept: $WORK" >&2
    fi
}

# Makes the working directory (its name starts with NAME) and arranges that
# everything started here ends with the script.
gui_init() {
    local name=$1
    WORK=$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX") || { echo "cannot create a temporary directory" >&2; exit 2; }
    PGN="$WORK/games.pgn"
    DEBUG_LOG="$WORK/xboard.debug"
    XBOARD_OUT="$WORK/xboard.out"
    mkdir -p "$WORK/home" "$WORK/bin"
    trap gui_cleanup EXIT
    trap 'exit 1' INT TERM HUP
}

# Xvfb chooses a free display number itself and writes it to the descriptor
# given with -displayfd once it accepts connections, so parallel runs on a
# shared machine never race for the same display. Sets GUI_ERROR and returns
# 1 when it does not start.
gui_start_display() {
    local xvfb
    xvfb=$(gui_find_tool Xvfb)
    "$xvfb" -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$WORK/display" >"$WORK/xvfb.log" 2>&1 &
    XVFB_PID=$!
    for _ in $(seq 1 100); do
        DISPLAY_NUMBER=$(tr -dc '0-9' <"$WORK/display" 2>/dev/null)
        [ -n "$DISPLAY_NUMBER" ] && return 0
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    cat -- "$WORK/xvfb.log" >&2
    GUI_ERROR="Xvfb did not start"
    return 1
}

# The time control: TC (minutes[:seconds]), INC (seconds added per move,
# empty for none), MPS (moves per period, 0 for the whole game) and ST
# (seconds per move, which replaces the clock; empty for none).
gui_add_time_control() {
    local tc=$1 inc=$2 mps=$3 st=$4
    if [ -n "$st" ]; then
        XBOARD_ARGS+=(-searchTime "0:$st")
    elif [ -n "$inc" ]; then
        XBOARD_ARGS+=(-timeControl "$tc" -timeIncrement "$inc")
    elif [ "$mps" -eq 0 ]; then
        XBOARD_ARGS+=(-timeControl "$tc" -timeIncrement 0)
    else
        XBOARD_ARGS+=(-timeControl "$tc" -movesPerSession "$mps")
    fi
}

# A short description of the time control, for the reports.
gui_describe_time_control() {
    local tc=$1 inc=$2 mps=$3 st=$4
    if [ -n "$st" ]; then
        echo "$st seconds a move"
    elif [ -n "$inc" ]; then
        echo "$tc per side plus $inc seconds a move"
    elif [ "$mps" -eq 0 ]; then
        echo "$tc per side for the whole game"
    else
        echo "$mps moves in $tc per side, repeating"
    fi
}

# The seconds a game can last at most at a time control, both clocks
# together, when no game goes past MAX_MOVES moves (or a generous number of
# moves when that is 0).
gui_game_seconds_bound() {
    local tc=$1 inc=$2 mps=$3 st=$4 max_moves=$5
    awk -v tc="$tc" -v inc="${inc:-0}" -v mps="$mps" -v st="$st" -v moves="$max_moves" 'BEGIN {
        if (moves == 0) moves = 200
        n = split(tc, part, ":"); base = part[1] * 60 + (n > 1 ? part[2] : 0)
        if (st != "") side = st * moves
        else if (mps > 0 && inc == 0) side = base * int((moves + mps - 1) / mps)
        else side = base + inc * moves
        printf "%d\n", 2 * side + 1
    }'
}

# One engine: WHICH is "first" or "second", then the program (the path of an
# executable, run through a link with a plain name so that unusual characters
# in the real path stay out of xboard's command parsing) with any arguments
# it takes, and a name for its working directory. Each engine runs in a
# directory of its own: zorv writes zorv.log there and looks for its opening
# book there.
gui_add_engine() {
    local which=$1 path=$2 arguments=$3 name=$4
    local dir="$WORK/$name"
    mkdir -p "$dir"
    ln -sf "$path" "$WORK/bin/$name"
    local command="$WORK/bin/$name${arguments:+ $arguments}"
    case "$which" in
        first) XBOARD_ARGS+=(-fcp "$command" -fd "$dir" -firstProtocolVersion 2) ;;
        second) XBOARD_ARGS+=(-scp "$command" -sd "$dir" -secondProtocolVersion 2) ;;
    esac
}

# Makes the first program a UCI engine: xboard runs it through Debian's
# polyglot adapter, which speaks xboard to the GUI and UCI to the engine.
# xboard replaces %fcp and %fd with the first engine's command and directory.
gui_first_engine_speaks_uci() {
    local polyglot
    polyglot=$(gui_find_tool polyglot)
    POLYGLOT_LOG="$WORK/polyglot.log"
    XBOARD_ARGS+=(-fUCI -adapterCommand "$polyglot -noini -log true -lf \"$POLYGLOT_LOG\" -ec \"%fcp\" -ed \"%fd\"")
}

# Makes the second program a UCI engine, through the polyglot adapter as
# above (xboard gives the adapter the second engine's command and directory
# for %fcp and %fd), without the adapter's log.
gui_second_engine_speaks_uci() {
    local polyglot
    polyglot=$(gui_find_tool polyglot)
    XBOARD_ARGS+=(-sUCI -adapterCommand "$polyglot -noini -ec \"%fcp\" -ed \"%fd\"")
}

# Starts xboard with XBOARD_ARGS, the given options and the common ones below,
# in the background: it saves its games to PGN, its protocol log to DEBUG_LOG
# and its own messages to XBOARD_OUT, and runs in the directory that holds
# PGN, on the processor GUI_CPU when that is set (taskset; its engines
# inherit it). Sets XBOARD_PID, which is also its process group.
#
# HOME points into the working directory so that no personal ~/.xboardrc
# changes the settings, and nothing is saved back. Move animation is off: on a
# busy machine the virtual display makes each animated move cost a tenth of a
# second, which xboard charges to the clock of the side to move. Sound and
# pop-ups are off, as nobody is there to hear or close them. xboard calls
# flags itself, checks every move for legality and writes every game to the
# PGN file. Between the games of a match xboard waits GUI_MATCH_PAUSE
# milliseconds (-matchPause) after a game that ended normally, besides waiting
# for every engine that takes "ping" to answer it. The engines get "memory 64":
# xboard's default adds a 4 MB table cache to its 64 MB of hash, and fairymax
# crashes on a size that is not a power of two (after 1. d4, for one). Nor
# is either engine told "computer" (its opponent is a program), which
# fairymax answers as an unknown command and then often crashes. Nor is an
# engine sent the endgame table folders of xboard's own configuration
# (-egtFormats ""): Debian's ethereal-chess dies when it is given a Syzygy
# path, and every engine here finds its own tables.
gui_start_xboard() {
    local xboard pin=()
    xboard=$(gui_find_tool xboard)
    [ -z "${GUI_CPU:-}" ] || pin=(taskset -c "$GUI_CPU")
    local common=(
        -matchPause "$GUI_MATCH_PAUSE" -defaultHashSize 64 -defaultCacheSizeEGTB 0 -egtFormats ""
        -firstComputerString "" -secondComputerString ""
        -animateMoving false -ponderNextMove "$GUI_PONDER" -autoCallFlag true -testLegality true
        -saveGameFile "$PGN"
        -debugMode true -nameOfDebugFile "$DEBUG_LOG"
        -popupExitMessage false -popupMoveErrors false
        -saveSettingsOnExit false
        -soundMove "" -soundRoar "" -soundTell "" -soundChallenge "" -soundIcsAlarm ""
    )
    (cd "$(dirname -- "$PGN")" && HOME="$WORK/home" DISPLAY=":$DISPLAY_NUMBER" exec "${pin[@]}" setsid "$xboard" \
        "${XBOARD_ARGS[@]}" "$@" "${common[@]}") </dev/null >"$XBOARD_OUT" 2>&1 &
    XBOARD_PID=$!
    XBOARD_PGID=$XBOARD_PID
}

# Whether xboard is waiting on an error dialog because a program could not
# be started; there is nothing to wait for then.
gui_engine_failed_to_start() {
    grep -q -s "Failed to start" "$XBOARD_OUT" "$DEBUG_LOG"
}

# Plays the match: starts xboard (gui_start_xboard) with the given options and
# waits until it exits or DEADLINE seconds have passed. Returns 1 with
# GUI_ERROR set when the match could not be played to its end.
gui_play_match() {
    local deadline=$1 start polls=0
    shift
    start=$SECONDS
    gui_start_xboard "$@"
    while :; do
        if ! kill -0 "$XBOARD_PID" 2>/dev/null; then
            wait "$XBOARD_PID"
            XBOARD_STATUS=$?
            XBOARD_PID=""
            break
        fi
        # The logs are read once a second; xboard's end is seen at once.
        if [ $((polls++ % 10)) -eq 9 ] && gui_engine_failed_to_start; then
            GUI_ERROR="xboard could not start an engine"
            return 1
        fi
        if [ $((SECONDS - start)) -ge "$deadline" ]; then
            GUI_ERROR="the match did not finish within $deadline seconds"
            return 1
        fi
        sleep 0.1
    done
    echo "xboard exited with status $XBOARD_STATUS after $((SECONDS - start)) seconds"
    # xboard saves a game when it ends; when an engine dies, xboard may stop
    # before saving anything, which counts as missing games.
    [ -e "$PGN" ] || : >"$PGN"
}

# One line per saved game: number, white, black, result tag, final result
# token, number of moves, and the comment xboard wrote in front of the final
# result (the reason the game ended), separated by tabs.
gui_game_summary() {
    awk '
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
    ' "$PGN"
}

# Endings that are not chess: the loser did something wrong, or something
# went wrong around it.
GUI_BAD_ENDING='illegal|invalid|forfeit|on time|flag|false .*claim|error|exited|unexpected|disconnect|crash|abort|killed|stuck|time ?out|not respond'

# Whether the first program won game NUMBER with RESULT; it plays white in the
# odd games, as the colours alternate from game to game.
gui_first_won() {
    local number=$1 result=$2
    if [ $((number % 2)) -eq 1 ]; then [ "$result" = 1-0 ]; else [ "$result" = 0-1 ]; fi
}

# The last "ping N" xboard sent to the program ("first" or "second") when that
# program never answered it with "pong N"; nothing when every ping was answered.
gui_unanswered_ping() {
    local which=$1
    awk -v which="$which" '
        match($0, "^[0-9]+ >" which " *: ping ") { last = $NF; answered = 0 }
        match($0, "^[0-9]+ <" which " *: pong ") { if ($NF == last) answered = 1 }
        END { if (last != "" && !answered) print "ping " last }
    ' "$DEBUG_LOG"
}

# What the protocol log shows of the first program's faults, one paragraph
# each: a sanitizer report, a legal move from the GUI rejected as illegal
# (xboard checks every move it sends), or its process going away in the
# middle of the match (xboard notices it on the next write or read and stops
# the whole match; the game in progress may be saved with a time forfeit or
# not at all). Empty when there is none.
gui_first_program_faults() {
    local sanitizer='ERROR: (Address|Leak|Memory|Thread)Sanitizer|runtime error:'
    local died='first chess program.*(exited unexpectedly|broken pipe)|error (writing to|reading from) first chess program'
    if grep -qE "$sanitizer" "$DEBUG_LOG" "$XBOARD_OUT" 2>/dev/null; then
        echo "sanitizer report from the engine:"
        grep -hE -A 15 "$sanitizer" "$DEBUG_LOG" "$XBOARD_OUT" 2>/dev/null | head -n 40
    fi
    if grep -qE '^[0-9]+ <first *: *Illegal move' "$DEBUG_LOG" 2>/dev/null; then
        echo "the engine rejected moves as illegal:"
        grep -E '^[0-9]+ <first *: *Illegal move' "$DEBUG_LOG" | head -n 5
    fi
    if grep -qiE "$died" "$XBOARD_OUT" "$DEBUG_LOG" 2>/dev/null; then
        echo "the engine's process died or closed its connection during the match:"
        grep -hiE "$died" "$XBOARD_OUT" "$DEBUG_LOG" | sort -u | head -n 5
    fi
}

# The protocol log holds both engines' output, the engine's standard error
# included; the engine's board diagrams are left out.
gui_protocol_log() {
    grep -vE '<first *: [.pnbrqkPNBRQK]{8}$' -- "$DEBUG_LOG"
}

# The protocol log of game NUMBER up to the moment xboard ended it.
gui_game_end_context() {
    local game=$1
    [ -s "$DEBUG_LOG" ] || return 0
    echo "---- protocol log of game $game up to its end ----"
    gui_protocol_log | awk -v game="$game" '
        /^New game \(/ { n++ }
        n == game { print }
        n == game && /^GameEnds\([0-9]+, [^(]/ { exit }' | tail -n 30
}

# The saved games, the end of the named games' logs, and the ends of the
# protocol log and of xboard's own messages.
gui_diagnostics() {
    local game
    if [ -s "$PGN" ]; then
        echo "---- PGN written by xboard ----"
        cat -- "$PGN"
    fi
    for game in "$@"; do
        gui_game_end_context "$game"
    done
    if [ -s "$DEBUG_LOG" ]; then
        echo "---- end of the xboard protocol log $DEBUG_LOG ----"
        gui_protocol_log | tail -n 40
    fi
    if [ -s "$XBOARD_OUT" ]; then
        echo "---- xboard's own messages ----"
        grep -v -E 'ALSA lib|aplay' -- "$XBOARD_OUT" | tail -n 20
    fi
}

# The number of the game that xboard's line "New game (N): ..." starts, for
# the awk programs that read the protocol log.
GUI_GAME_NUMBER_AWK='function gameNumber(line) { sub(/^New game \(/, "", line); return line + 0 }'

# The first program's thinking time on each of its searched moves, as xboard
# saw it: from the last line xboard sent it (the opponent's move or "go") to
# its "move" line, against the limit it announced on standard error
# ("searching for N seconds..."). One line per move: game, planned seconds,
# seconds taken, overrun (taken less planned), and how the search met the
# opponent's move: "hit" (it had pondered on that move), "miss" (it had
# pondered on another) or "-" (it had not pondered, or a command other than
# a move ended its pondering).
gui_think_times() {
    awk "$GUI_GAME_NUMBER_AWK"'
        /^New game \(/ { game = gameNumber($0); planned = ""; sent = ""; ponder = "-" }
        match($0, /^[0-9]+ >first *: /) {
            text = substr($0, RLENGTH + 1)
            if (text ~ /^([a-h][1-8][a-h][1-8][qrbn]?|go)$/) sent = $1
            next
        }
        /^[0-9]+ <first *: ponder hit$/ { ponder = "hit"; next }
        /^[0-9]+ <first *: pondering ended by [a-h][1-8][a-h][1-8]/ { ponder = "miss"; next }
        match($0, /^[0-9]+ <first *: searching for [0-9.e+-]+ seconds/) {
            planned = $0; sub(/.*searching for /, "", planned); sub(/ seconds.*/, "", planned)
            next
        }
        match($0, /^[0-9]+ <first *: move /) {
            if (planned != "" && sent != "")
                printf "%d\t%s\t%.3f\t%.3f\t%s\n", game, planned, ($1 - sent) / 1000, ($1 - sent) / 1000 - planned, ponder
            planned = ""; sent = ""; ponder = "-"
        }
    ' "$DEBUG_LOG"
}

# The lowest clock xboard gave the first program ("time N", in hundredths of
# a second) as one line of text, or nothing when it sent none.
gui_lowest_clock() {
    awk "$GUI_GAME_NUMBER_AWK"'
        /^New game \(/ { game = gameNumber($0) }
        match($0, /^[0-9]+ >first *: time -?[0-9]+$/) {
            clock = $NF + 0
            if (lowest == "" || clock < lowest) { lowest = clock; at = game }
        }
        END { if (lowest != "") printf "lowest clock %.2f s (game %d)\n", lowest / 100, at }
    ' "$DEBUG_LOG"
}

# How often the first program pondered and how often the opponent played
# the move it pondered on, as one line of text, or nothing when it never
# pondered.
gui_ponder_hits() {
    awk '
        /^[0-9]+ <first *: pondering on / { pondered++ }
        /^[0-9]+ <first *: ponder hit$/ { hits++ }
        END { if (pondered) printf "pondered %d times, %d ponder hits (%.0f%%)\n", pondered, hits, 100 * hits / pondered }
    ' "$DEBUG_LOG"
}

# The first program's time per searched move at a glance, as one line of
# text: the average taken and the average planned, over all moves and over
# ponder hits, misses and moves not pondered on, and the lowest clock;
# nothing when no searched move was seen.
gui_think_summary() {
    local lowest
    lowest=$(gui_lowest_clock)
    gui_think_times | awk -F '\t' -v lowest="$lowest" '
        function part(kind, label) {
            if (!n[kind]) return ""
            return sprintf("; %s %d: %.2f s of %.2f s", label, n[kind], taken[kind] / n[kind], planned[kind] / n[kind])
        }
        { n[$5]++; taken[$5] += $3; planned[$5] += $2; all++; allTaken += $3; allPlanned += $2 }
        END {
            if (!all) exit
            printf "time per move: %.2f s of %.2f s planned (%d moves)", allTaken / all, allPlanned / all, all
            printf "%s%s%s", part("hit", "ponder hits"), part("miss", "misses"), part("-", "not pondered")
            printf "%s\n", lowest == "" ? "" : "; " lowest
        }'
}

# The worst overrun of gui_think_times as one line of text, or nothing when
# no searched move was seen.
gui_worst_overrun() {
    gui_think_times | sort -t $'\t' -k4,4 -g | tail -n 1 | awk -F '\t' '{
        printf "worst overrun %.3f s (planned %s s, took %.3f s, game %d)\n", $4, $2, $3, $1 }'
}
