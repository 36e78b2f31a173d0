// The UCI protocol driver: answers the GUI's commands, keeps the position it
// sets, searches within the limits of "go" and reports the search in "info"
// lines, polling standard input meanwhile so that "stop", "isready" and
// "quit" are answered at once.
#include "uci.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>

#include "benchmark.h"
#include "commonboards.h"
#include "movegen.h"
#include "moveprocess.h"
#include "openbook.h"
#include "perft.h"
#include "tablebases.h"
#include "timecontrol.h"
#include "transpositiontable.h"
#include "winrate.h"
#include "xboard.h"

namespace {

const char* const NULL_MOVE_TEXT = "0000";
// A search without a clock runs until "stop", its depth or its node count ends it.
const float NO_TIME_LIMIT = 1e9f;
const double MILLISECONDS_PER_SECOND = 1000.0;
// A search reports the root move it works on, and a score outside its
// window, once it has run this long: GUIs show them in long searches only.
const double PROGRESS_REPORT_SECONDS = 1.0;
const char* const CLEAR_HASH_OPTION = "Clear Hash";
const char* const ANALYSE_MODE_OPTION = "UCI_AnalyseMode";
const char* const CHESS960_OPTION = "UCI_Chess960";
const char* const SHOW_WDL_OPTION = "UCI_ShowWDL";
// The deepest "go perft": deeper counts run for hours.
const int MAX_UCI_PERFT_DEPTH = 8;

// The words of "go" that take a number after them, and those that stand alone.
const char* const NUMERIC_GO_LIMITS[] = {"wtime",    "btime", "winc",  "binc", "movestogo",
                                         "movetime", "depth", "nodes", "mate"};
const char* const FLAG_GO_LIMITS[] = {"infinite", "ponder"};

template <size_t N>
bool isOneOf(const std::string& word, const char* const (&names)[N]) {
    return std::find_if(std::begin(names), std::end(names), [&](const char* name) { return word == name; }) !=
           std::end(names);
}

// The words from `first` up to (not including) `end`, joined by single blanks.
std::string joinWords(const std::vector<std::string>& words, size_t first, size_t end) {
    std::string text;
    for (size_t i = first; i < end; i++) text += (i > first ? " " : "") + words[i];
    return text;
}

std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return (char)std::tolower(c); });
    return text;
}

// A whole decimal number, nothing else; false for anything else or one out of range.
bool parseNumber(const std::string& text, long long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtoll(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

void send(const std::string& line) { std::cout << line << std::endl; }

void sendInfoString(const std::string& text) { send("info string " + text); }

// A score in centipawns, or the distance to mate in moves (negative when the
// side to move is the one mated).
std::string scoreText(int score) {
    if (score > LONGEST_MATE_SCORE) return "mate " + std::to_string((MATE_SCORE - score + 1) / 2);
    if (score < -LONGEST_MATE_SCORE) return "mate -" + std::to_string((MATE_SCORE + score + 1) / 2);
    return "cp " + std::to_string(score);
}

// The moves of a line up to its end or its cut.
std::string lineText(const MoveLinkedList& line) {
    std::string text;
    for (const MoveLinkedListNode* node = line.head; node && node->move != NO_MOVE; node = node->next)
        text += " " + XboardModule::MoveToXboardString(node->move);
    return text;
}

bool sideToMoveInCheck(ChessBoard* board) { return isKingInCheck(board, board->whiteToMove ? WHITE_KING : BLACK_KING); }

// The move that coordinate text names in the position, or NO_MOVE when it is
// not one of the position's legal moves.
Move legalMoveFromText(ChessBoard* board, const std::string& text) {
    bool wellFormed = text.size() == 4 || (text.size() == 5 && promotionPieceOfLetter(text[4]) != 0);
    if (!wellFormed) return NO_MOVE;
    Move move = CoordStringToMove(board, text);
    return move != NO_MOVE && isLegalMove(board, move) ? move : NO_MOVE;
}

}  // namespace

UciModule::UciModule(const std::string& bookFile, int moveOverheadMilliseconds, int threads, SearchKind search,
                     const EvaluationChoice& evaluation)
    : board(newChessBoard()),
      ownBook(true),
      bookFile(bookFile),
      debugMode(false),
      moveOverheadMilliseconds(moveOverheadMilliseconds),
      clockGiven(false),
      clockWhenAsked(0),
      creditAfterMove(0),
      clockRunning(false),
      threads(threads),
      search(search),
      evaluation(evaluation),
      lines(MIN_SEARCH_LINES),
      analyseMode(false),
      chess960(false),
      showWdl(false),
      strengthRandom((u64)randomSeed),
      reportedMove(0),
      reportedReply(0),
      stopRequested(false),
      quitRequested(false),
      waitsForStop(false),
      waitsForStopAfterHit(false),
      pondering(false),
      ponderHitSeconds(0) {
    loadBoardFromFEN(board.get(), START_POSITION);
}

void UciModule::run() {
    std::string line;
    while (nextCommand(line))
        if (!dispatch(line)) return;
}

bool UciModule::nextCommand(std::string& line) {
    if (pendingCommands.empty()) return readCommandLine(std::cin, line);
    line = pendingCommands.front();
    pendingCommands.pop_front();
    return true;
}

bool UciModule::dispatch(const std::string& line) {
    if (isOverlongCommand(line)) {
        sendInfoString("line too long (over " + std::to_string(MAX_COMMAND_LENGTH) +
                       " bytes), ignored: " + commandExcerpt(line));
        return true;
    }
    std::vector<std::string> words = splitWords(line);
    if (words.empty()) return true;
    const std::string& command = words[0];
    if (command == "uci") {
        commandUci();
    } else if (command == "isready") {
        send("readyok");
    } else if (command == "ucinewgame") {
        board = newChessBoard();
        loadBoardFromFEN(board.get(), START_POSITION, chess960);
        modernTable.clear();
    } else if (command == "position") {
        commandPosition(words);
    } else if (command == "go") {
        commandGo(words);
        return !quitRequested;
    } else if (command == "setoption") {
        commandSetOption(words);
    } else if (command == "debug") {
        commandDebug(words);
    } else if (command == "bench") {
        commandBench(words);
    } else if (command == "quit") {
        return false;
    } else if (command == "stop" || command == "ponderhit") {
        // No search is running: nothing to stop.
    } else {
        sendInfoString("unknown command: " + line);
    }
    return true;
}

void UciModule::commandUci() {
    send("id name zorv " ZORV_VERSION);
    send("id author the zorv developers");
    send(std::string("option name OwnBook type check default ") + (ownBook ? "true" : "false"));
    send("option name BookFile type string default " + (bookFile.empty() ? std::string("<empty>") : bookFile));
    send(std::string("option name ") + MOVE_OVERHEAD_OPTION + " type spin default " +
         std::to_string(moveOverheadMilliseconds) + " min 0 max " + std::to_string(MAX_MOVE_OVERHEAD_MILLISECONDS));
    send("option name Hash type spin default " + std::to_string(DEFAULT_HASH_MEGABYTES) + " min " +
         std::to_string(MIN_HASH_MEGABYTES) + " max " + std::to_string(MAX_HASH_MEGABYTES));
    send("option name Threads type spin default " + std::to_string(threads) + " min " +
         std::to_string(MIN_SEARCH_THREADS) + " max " + std::to_string(MAX_SEARCH_THREADS));
    send(std::string("option name ") + SEARCH_OPTION + " type combo default " + searchKindName(search) + " var " +
         CLASSIC_SEARCH_NAME + " var " + MODERN_SEARCH_NAME);
    send(std::string("option name ") + EVALUATION_OPTION + " type combo default " +
         evaluationKindName(evaluation.kind) + " var " + HANDCRAFTED_EVALUATION_NAME + " var " +
         NETWORK_EVALUATION_NAME);
    send(std::string("option name ") + EVAL_FILE_OPTION + " type string default " + evaluation.evalFile);
    send(std::string("option name ") + LINES_OPTION + " type spin default " + std::to_string(lines) + " min " +
         std::to_string(MIN_SEARCH_LINES) + " max " + std::to_string(MAX_SEARCH_LINES));
    send(std::string("option name ") + CLEAR_HASH_OPTION + " type button");
    send(std::string("option name ") + ANALYSE_MODE_OPTION + " type check default false");
    send(std::string("option name ") + CHESS960_OPTION + " type check default false");
    send(std::string("option name ") + SHOW_WDL_OPTION + " type check default false");
    send(std::string("option name ") + TABLEBASE_PATH_OPTION + " type string default " +
         (tablebasePath().empty() ? std::string("<empty>") : tablebasePath()));
    send(std::string("option name ") + TABLEBASE_CACHE_OPTION + " type spin default " +
         std::to_string(tablebaseCacheMegabytes()) + " min " + std::to_string(MIN_TABLEBASE_CACHE_MEGABYTES) + " max " +
         std::to_string(MAX_TABLEBASE_CACHE_MEGABYTES));
    // Tells the GUI that "go ponder" is welcome; pondering is the GUI's to ask for.
    send("option name Ponder type check default false");
    sendStrengthOptions();
    send("uciok");
}

// bench [depth]: the modern search's bench, as on the command line.
void UciModule::commandBench(const std::vector<std::string>& words) {
    int depth = DEFAULT_BENCH_DEPTH;
    if (words.size() > 2 || (words.size() == 2 && !parseBenchDepth(words[1], depth))) {
        sendInfoString("bench takes a depth from 1 to " + std::to_string(MAX_BENCH_DEPTH));
        return;
    }
    benchCommand(depth, searchNetwork(evaluation));
}

void UciModule::commandDebug(const std::vector<std::string>& words) {
    if (words.size() == 2 && (words[1] == "on" || words[1] == "off")) debugMode = words[1] == "on";
    else sendInfoString("debug takes on or off");
}

// position startpos|fen FEN [moves m1 m2 ...]: the position is built apart and
// replaces the current one only when its start is sound; moves are played up
// to the first that is not legal, which is named.
void UciModule::commandPosition(const std::vector<std::string>& words) {
    size_t movesAt = std::find(words.begin(), words.end(), "moves") - words.begin();
    std::string fen;
    if (words.size() > 1 && words[1] == "startpos" && movesAt == 2) {
        fen = START_POSITION;
    } else if (words.size() > 2 && words[1] == "fen") {
        fen = joinWords(words, 2, movesAt);
    } else {
        sendInfoString("position needs startpos or fen FEN, then optionally moves: " +
                       joinWords(words, 0, words.size()));
        return;
    }
    std::unique_ptr<ChessBoard> position = newChessBoard();
    if (!loadBoardFromFEN(position.get(), fen, chess960) || !isPlayablePosition(position.get())) {
        sendInfoString("illegal position, kept the previous one: " + fen);
        return;
    }
    for (size_t i = movesAt + 1; i < words.size(); i++) {
        Move move = legalMoveFromText(position.get(), words[i]);
        if (move == NO_MOVE) {
            sendInfoString("illegal move " + words[i] + ", the position is the one before it");
            break;
        }
        if (position->moveIndex >= MAX_GAME_MOVES) {
            sendInfoString("game too long at move " + words[i] + ", the position is the one before it");
            break;
        }
        processMove(position.get(), move);
    }
    board.swap(position);
}

void UciModule::commandSetOption(const std::vector<std::string>& words) {
    size_t valueAt = std::find(words.begin(), words.end(), "value") - words.begin();
    if (words.size() < 3 || words[1] != "name") {
        sendInfoString("setoption takes name NAME [value VALUE]");
        return;
    }
    std::string name = lowerCase(joinWords(words, 2, std::min(valueAt, words.size())));
    std::string value = valueAt < words.size() ? joinWords(words, valueAt + 1, words.size()) : std::string();
    if (name == "ownbook") {
        if (value == "true" || value == "false") ownBook = value == "true";
        else sendInfoString("OwnBook takes true or false, not " + value);
    } else if (name == "bookfile") {
        setBookFile(value);
    } else if (name == lowerCase(MOVE_OVERHEAD_OPTION)) {
        setMoveOverhead(value);
    } else if (name == "hash") {
        setHash(value);
    } else if (name == "threads") {
        setThreads(value);
    } else if (name == lowerCase(SEARCH_OPTION)) {
        setSearch(value);
    } else if (name == lowerCase(EVALUATION_OPTION)) {
        setEvaluation(value);
    } else if (name == lowerCase(EVAL_FILE_OPTION)) {
        setEvalFile(value);
    } else if (name == "ponder") {
        if (value != "true" && value != "false") sendInfoString("Ponder takes true or false, not " + value);
    } else if (name == lowerCase(LINES_OPTION)) {
        setLines(value);
    } else if (name == lowerCase(CLEAR_HASH_OPTION)) {
        transpositionTable.clear();
        modernTable.clear();
    } else if (name == lowerCase(TABLEBASE_PATH_OPTION)) {
        sendInfoString(setUpTablebases(value == "<empty>" ? std::string() : value, tablebaseCacheMegabytes()));
    } else if (name == lowerCase(TABLEBASE_CACHE_OPTION)) {
        setTablebaseCache(value);
    } else if (name == lowerCase(ANALYSE_MODE_OPTION)) {
        if (value == "true" || value == "false") analyseMode = value == "true";
        else sendInfoString(std::string(ANALYSE_MODE_OPTION) + " takes true or false, not " + value);
    } else if (name == lowerCase(CHESS960_OPTION)) {
        setChess960(value);
    } else if (name == lowerCase(SHOW_WDL_OPTION)) {
        if (value == "true" || value == "false") showWdl = value == "true";
        else sendInfoString(std::string(SHOW_WDL_OPTION) + " takes true or false, not " + value);
    } else if (!setStrengthOption(name, value)) {
        sendInfoString("no such option: " + joinWords(words, 2, std::min(valueAt, words.size())));
    }
}

// The rules change for the positions to come: the GUI sends its position
// after the option; until then the start position stands.
void UciModule::setChess960(const std::string& value) {
    if (value != "true" && value != "false") {
        sendInfoString(std::string(CHESS960_OPTION) + " takes true or false, not " + value);
        return;
    }
    bool wanted = value == "true";
    if (wanted == chess960) return;
    chess960 = wanted;
    board = newChessBoard();
    loadBoardFromFEN(board.get(), START_POSITION, chess960);
}

// A book that cannot be read leaves the one in use; "<empty>" or no value
// means no book file at all.
void UciModule::setBookFile(const std::string& path) {
    if (path.empty() || path == "<empty>") {
        openingBook.clear();
        bookFile.clear();
        return;
    }
    if (!loadOpeningBook(path)) {
        sendInfoString("could not read the opening book " + path + ", kept the previous one");
        return;
    }
    bookFile = path;
}

void UciModule::setMoveOverhead(const std::string& value) {
    long long milliseconds;
    if (parseNumber(value, milliseconds) && milliseconds >= 0 && milliseconds <= MAX_MOVE_OVERHEAD_MILLISECONDS)
        moveOverheadMilliseconds = (int)milliseconds;
    else
        sendInfoString(std::string(MOVE_OVERHEAD_OPTION) + " takes a whole number from 0 to " +
                       std::to_string(MAX_MOVE_OVERHEAD_MILLISECONDS) + ", not " + value);
}

// Options are set between searches (during one they wait for its end), so
// the table is never resized under a search.
void UciModule::setHash(const std::string& value) {
    long long megabytes;
    if (!parseNumber(value, megabytes) || megabytes < MIN_HASH_MEGABYTES || megabytes > MAX_HASH_MEGABYTES) {
        sendInfoString("Hash takes a whole number from " + std::to_string(MIN_HASH_MEGABYTES) + " to " +
                       std::to_string(MAX_HASH_MEGABYTES) + ", not " + value);
        return;
    }
    if (!transpositionTable.resize((int)megabytes))
        sendInfoString("cannot allocate a hash table of " + std::to_string(megabytes) + " MB, kept the one of " +
                       std::to_string(transpositionTable.megabytes()) + " MB");
}

// The tables are set up again with the new cache (between searches, as
// every option).
void UciModule::setTablebaseCache(const std::string& value) {
    long long megabytes;
    if (parseNumber(value, megabytes) && megabytes >= MIN_TABLEBASE_CACHE_MEGABYTES &&
        megabytes <= MAX_TABLEBASE_CACHE_MEGABYTES)
        sendInfoString(setUpTablebases(tablebasePath(), (int)megabytes));
    else
        sendInfoString(std::string(TABLEBASE_CACHE_OPTION) + " takes a whole number from " +
                       std::to_string(MIN_TABLEBASE_CACHE_MEGABYTES) + " to " +
                       std::to_string(MAX_TABLEBASE_CACHE_MEGABYTES) + ", not " + value);
}

void UciModule::setThreads(const std::string& value) {
    long long count;
    if (parseNumber(value, count) && count >= MIN_SEARCH_THREADS && count <= MAX_SEARCH_THREADS) threads = (int)count;
    else
        sendInfoString("Threads takes a whole number from " + std::to_string(MIN_SEARCH_THREADS) + " to " +
                       std::to_string(MAX_SEARCH_THREADS) + ", not " + value);
}

// The value is taken as the combo names it.
void UciModule::setSearch(const std::string& value) {
    if (!parseSearchKind(value, search))
        sendInfoString(std::string(SEARCH_OPTION) + " takes " + CLASSIC_SEARCH_NAME + " or " + MODERN_SEARCH_NAME +
                       ", not " + value);
}

void UciModule::setEvaluation(const std::string& value) {
    if (!parseEvaluationKind(value, evaluation.kind))
        sendInfoString(std::string(EVALUATION_OPTION) + " takes " + HANDCRAFTED_EVALUATION_NAME + " or " +
                       NETWORK_EVALUATION_NAME + ", not " + value);
}

// A file that is not a sound net leaves the net in use; an empty value or
// "<default>" is the built-in net.
void UciModule::setEvalFile(const std::string& path) {
    std::string error;
    if (chooseEvalFile(evaluation, path, error))
        sendInfoString("using the net " + evaluation.evalFile + " (hidden " +
                       std::to_string(chosenNet(evaluation).hidden) + ")");
    else sendInfoString("could not use the net " + error + ", kept " + evaluation.evalFile);
}

void UciModule::setLines(const std::string& value) {
    long long count;
    if (parseNumber(value, count) && count >= MIN_SEARCH_LINES && count <= MAX_SEARCH_LINES) lines = (int)count;
    else
        sendInfoString(std::string(LINES_OPTION) + " takes a whole number from " + std::to_string(MIN_SEARCH_LINES) +
                       " to " + std::to_string(MAX_SEARCH_LINES) + ", not " + value);
}

// The playing strength: a skill level, or with UCI_LimitStrength a rating.
void UciModule::sendStrengthOptions() {
    send(std::string("option name ") + SKILL_LEVEL_OPTION + " type spin default " + std::to_string(MAX_SKILL_LEVEL) +
         " min " + std::to_string(MIN_SKILL_LEVEL) + " max " + std::to_string(MAX_SKILL_LEVEL));
    send(std::string("option name ") + LIMIT_STRENGTH_OPTION + " type check default false");
    send(std::string("option name ") + STRENGTH_ELO_OPTION + " type spin default " + std::to_string(MAX_STRENGTH_ELO) +
         " min " + std::to_string(MIN_STRENGTH_ELO) + " max " + std::to_string(MAX_STRENGTH_ELO));
}

bool UciModule::setStrengthOption(const std::string& name, const std::string& value) {
    if (name == lowerCase(SKILL_LEVEL_OPTION)) {
        setStrengthSpin(SKILL_LEVEL_OPTION, MIN_SKILL_LEVEL, MAX_SKILL_LEVEL, strength.skillLevel, value);
    } else if (name == lowerCase(STRENGTH_ELO_OPTION)) {
        setStrengthSpin(STRENGTH_ELO_OPTION, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO, strength.elo, value);
    } else if (name == lowerCase(LIMIT_STRENGTH_OPTION)) {
        if (value == "true" || value == "false") strength.limitStrength = value == "true";
        else sendInfoString(std::string(LIMIT_STRENGTH_OPTION) + " takes true or false, not " + value);
    } else {
        return false;
    }
    return true;
}

// A number out of range is held at the nearer end of the range, and told.
void UciModule::setStrengthSpin(const char* option, int low, int high, int& setting, const std::string& value) {
    SpinValue read = readSpinValue(value, low, high, setting);
    if (read == SpinValue::Taken) return;
    std::string range = std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                        std::to_string(high) + ", not " + value;
    sendInfoString(read == SpinValue::Clamped ? range + "; set to " + std::to_string(setting) : range);
}

// go perft N: each root move in coordinate notation with the count of its
// tree, a blank line, then the sum.
void UciModule::commandPerft(const std::vector<std::string>& words) {
    long long depth;
    if (words.size() != 3 || !parseNumber(words[2], depth) || depth < 1 || depth > MAX_UCI_PERFT_DEPTH) {
        sendInfoString("go perft takes a depth from 1 to " + std::to_string(MAX_UCI_PERFT_DEPTH));
        return;
    }
    u64 total = 0;
    for (const PerftDivision& division : perftDivide(board.get(), (int)depth)) {
        send(XboardModule::MoveToXboardString(division.move) + ": " + std::to_string(division.nodes));
        total += division.nodes;
    }
    send("");
    send("Nodes searched: " + std::to_string(total));
}

void UciModule::commandGo(const std::vector<std::string>& words) {
    if (words.size() > 1 && words[1] == "perft") {
        commandPerft(words);
        return;
    }
    UciGoLimits limits;
    parseGoLimits(words, limits);
    stopRequested = quitRequested = false;
    bool timed = limits.moveTime || limits.whiteTime || limits.blackTime;
    bool bounded = timed || limits.depth > 0 || limits.nodes > 0 || limits.mate > 0;
    // An infinite search, and one that nothing bounds (it would never end on
    // its own), runs until "stop"; a ponder search until "ponderhit" or
    // "stop", and after the hit as its "go" says without "ponder": an
    // infinite one still until "stop", a mate found or not.
    waitsForStopAfterHit = limits.infinite || !bounded;
    waitsForStop = waitsForStopAfterHit || limits.ponder;
    pondering = limits.ponder;
    noteClockGiven(limits);
    ponderHitSeconds = timed && !limits.infinite ? plannedSeconds(limits) : NO_TIME_LIMIT;
    reportedMove = reportedReply = 0;
    // The book knows no limits on the root's moves, and analysis wants the search.
    bool bookAllowed = ownBook && !analyseMode && limits.searchMoves.empty() && limits.mate == 0;
    Move move = firstLegalMove(board.get()) != 0 ? searchForMove(limits, bookAllowed) : 0;
    if (move == 0) {
        bool mated = sideToMoveInCheck(board.get());
        std::string wdl = showWdl ? (mated ? " wdl 0 0 1000" : " wdl 0 1000 0") : "";
        send(std::string("info depth 0 score ") + (mated ? "mate 0" : "cp 0") + wdl);
    }
    if (waitsForStop && !stopRequested && !quitRequested) waitForStop();
    if (move == 0) {
        send(std::string("bestmove ") + NULL_MOVE_TEXT);
        return;
    }
    std::string answer = "bestmove " + XboardModule::MoveToXboardString(move);
    Move reply = ponderReply(move, bookAllowed);
    if (reply != 0) answer += " ponder " + XboardModule::MoveToXboardString(reply);
    send(answer);
    if (clockRunning && !pondering) noteMoveSent(clockLag, clockWhenAsked, secondsSinceMoveAsked(), creditAfterMove);
}

// The clock of the side to move, as the GUI reports it before each search:
// what the last move cost beyond its thinking is learnt from it. A ponder
// search's clock starts at the hit; an infinite search's never.
void UciModule::noteClockGiven(const UciGoLimits& limits) {
    bool white = board->whiteToMove;
    const std::optional<long long>& clock = white ? limits.whiteTime : limits.blackTime;
    clockRunning = false;
    clockGiven = clock && !limits.infinite;
    if (!clock) return;
    clockWhenAsked = *clock / MILLISECONDS_PER_SECOND;
    creditAfterMove = (white ? limits.whiteIncrement : limits.blackIncrement) / MILLISECONDS_PER_SECOND;
    noteClockReport(clockLag, clockWhenAsked);
    if (clockGiven && !limits.ponder) startMoveClock();
}

void UciModule::startMoveClock() {
    clockRunning = true;
    moveAskedAt = std::chrono::steady_clock::now();
}

double UciModule::secondsSinceMoveAsked() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - moveAskedAt).count();
}

// The reply the best line expects after the move; after a book move (no line
// reported), the book's own answer to it.
Move UciModule::ponderReply(Move move, bool bookAllowed) {
    if (board->moveIndex >= MAX_GAME_MOVES) return 0;
    processMove(board.get(), move);
    Move reply = reportedMove == move ? reportedReply : 0;
    if (reportedMove == 0 && bookAllowed) reply = heaviestBookMove(board.get());
    bool legal = reply != 0 && reply != NO_MOVE && isLegalMove(board.get(), reply);
    unprocessMove(board.get(), move);
    return legal ? reply : 0;
}

void UciModule::parseGoLimits(const std::vector<std::string>& words, UciGoLimits& limits) {
    for (size_t i = 1; i < words.size(); i++) {
        const std::string& word = words[i];
        if (word == "infinite") {
            limits.infinite = true;
            continue;
        }
        if (word == "ponder") {
            limits.ponder = true;
            continue;
        }
        if (word == "searchmoves") {
            // The moves run up to the next word that is a limit.
            while (i + 1 < words.size() && !isOneOf(words[i + 1], NUMERIC_GO_LIMITS) &&
                   !isOneOf(words[i + 1], FLAG_GO_LIMITS) && words[i + 1] != "searchmoves")
                limits.searchMoves.push_back(words[++i]);
            continue;
        }
        if (!isOneOf(word, NUMERIC_GO_LIMITS)) {
            sendInfoString("go does not take " + word + ", ignored");
            continue;
        }
        long long value;
        if (i + 1 >= words.size() || !parseNumber(words[i + 1], value)) {
            sendInfoString("go " + word + " needs a whole number, ignored");
            continue;
        }
        i++;
        if (word == "wtime") limits.whiteTime = value;
        else if (word == "btime") limits.blackTime = value;
        else if (word == "winc") limits.whiteIncrement = value;
        else if (word == "binc") limits.blackIncrement = value;
        else if (word == "movestogo") limits.movesToGo = (int)std::max(0LL, std::min(value, 1000000LL));
        else if (word == "movetime") limits.moveTime = std::max(0LL, value);
        else if (word == "depth") limits.depth = (int)std::max(1LL, std::min(value, 1000LL));
        else if (word == "mate") limits.mate = (int)std::max(1LL, std::min(value, (long long)MAX_MATE_MOVES));
        else limits.nodes = (u64)std::max(1LL, value);
    }
}

// Seconds for the move from the clock of the side to move, or a fixed move
// time. Without a clock for the side to move (only the opponent's was given)
// the search has no time limit, as with no limits at all; a clock at or below
// zero is an empty clock, answered at once.
float UciModule::plannedSeconds(const UciGoLimits& limits) {
    double overhead = plannedOverhead(clockLag, moveOverheadMilliseconds / MILLISECONDS_PER_SECOND);
    if (limits.moveTime) return planFixedMoveSeconds(*limits.moveTime / MILLISECONDS_PER_SECOND, overhead);
    bool white = board->whiteToMove;
    const std::optional<long long>& clock = white ? limits.whiteTime : limits.blackTime;
    long long increment = white ? limits.whiteIncrement : limits.blackIncrement;
    if (!clock) return NO_TIME_LIMIT;
    return planMoveSeconds(*clock / MILLISECONDS_PER_SECOND, increment / MILLISECONDS_PER_SECOND, limits.movesToGo,
                           overhead);
}

// The legal moves of "searchmoves"; the others are named and left out.
std::vector<Move> UciModule::searchMovesOf(const UciGoLimits& limits) {
    std::vector<Move> moves;
    for (const std::string& text : limits.searchMoves) {
        Move move = legalMoveFromText(board.get(), text);
        if (move == NO_MOVE) sendInfoString("searchmoves: " + text + " is not a legal move here, left out");
        else moves.push_back(move);
    }
    if (!limits.searchMoves.empty() && moves.empty())
        sendInfoString("searchmoves: no legal move named, every move is searched");
    return moves;
}

Move UciModule::searchForMove(const UciGoLimits& limits, bool bookAllowed) {
    float seconds = waitsForStop ? NO_TIME_LIMIT : plannedSeconds(limits);
    if (debugMode) sendInfoString("thinking for at most " + std::to_string(seconds) + " seconds");
    search_options options = timedSearchOptions(seconds);
    options.maxDepth = limits.depth;
    if (limits.mate > 0) {
        // A mate search ends by itself once deep enough to have seen the mate.
        options.mateMoves = limits.mate;
        int mateDepth = mateSearchDepth(limits.mate, search);
        options.maxDepth = limits.depth > 0 ? std::min(limits.depth, mateDepth) : mateDepth;
    }
    options.maxNodes = limits.nodes;
    options.threads = threads;
    options.kind = search;
    options.modernTable = &modernTable;
    options.tableMegabytes = transpositionTable.megabytes();
    options.network = searchNetwork(evaluation);
    options.lines = lines;
    options.searchMoves = searchMovesOf(limits);
    options.rootMoveListener = [this](Move move, int number, double seconds) {
        sendCurrentMove(move, number, seconds);
    };
    options.inputHandler = [this](const std::string* line, search_info* info, search_statistics*,
                                  search_options* searchOptions) {
        return answerDuringSearch(line, info, searchOptions);
    };
    options.iterationListener = [this](const IterationReport& report) { sendIteration(report); };
    // Analysis and a mate search want the engine's best; a game gets the set strength.
    bool playsAtStrength = !analyseMode && !limits.infinite && limits.mate == 0;
    Move move =
        chooseMove(board.get(), &options, playsAtStrength ? strength : StrengthSettings(), strengthRandom, bookAllowed);
    // No completed iteration (stopped at once, or a node count too small):
    // any legal move beats none.
    if (move == NO_MOVE || move == 0 || !isLegalMove(board.get(), move)) move = firstLegalMove(board.get());
    return move;
}

// The GUI's lines during a search: true ends the search. Commands that only
// make sense after it wait in pendingCommands.
bool UciModule::answerDuringSearch(const std::string* line, search_info* info, search_options* options) {
    if (!line) {
        quitRequested = true;
        return true;
    }
    if (isOverlongCommand(*line)) {
        // Not a command: answered with those that wait for the search's end.
        pendingCommands.push_back(*line);
        return false;
    }
    std::vector<std::string> words = splitWords(*line);
    if (words.empty()) return false;
    const std::string& command = words[0];
    if (command == "stop") {
        stopRequested = true;
        return true;
    }
    if (command == "quit") {
        quitRequested = true;
        return true;
    }
    if (command == "isready") {
        send("readyok");
    } else if (command == "ponderhit") {
        if (pondering) {
            // The move pondered on was played: from now on the clock counts.
            pondering = false;
            if (clockGiven) startMoveClock();
            waitsForStop = waitsForStopAfterHit;
            startSearchClock(*options, getSecondsSinceSearchStarted(info), ponderHitSeconds);
        }
    } else if (command == "debug") {
        commandDebug(words);
    } else {
        pendingCommands.push_back(*line);
    }
    return false;
}

// An infinite or ponder search that ended on its own keeps its move until the
// GUI asks for it: "stop", or the hit of a ponder search that does not wait
// for "stop" after it.
void UciModule::waitForStop() {
    std::string line;
    while (readCommandLine(std::cin, line)) {
        if (isOverlongCommand(line)) {
            pendingCommands.push_back(line);
            continue;
        }
        std::vector<std::string> words = splitWords(line);
        if (words.empty()) continue;
        if (words[0] == "stop") return;
        if (words[0] == "ponderhit") {
            if (!pondering) continue;
            pondering = false;
            if (clockGiven) startMoveClock();
            if (!waitsForStopAfterHit) return;
            continue;
        }
        if (words[0] == "quit") break;
        if (words[0] == "isready") send("readyok");
        else if (words[0] == "debug") commandDebug(words);
        else pendingCommands.push_back(line);
    }
    quitRequested = true;
}

// A line of a completed iteration, or after the first second, a score outside
// the window; the best line's first moves are kept for "bestmove ... ponder".
void UciModule::sendIteration(const IterationReport& report) {
    bool exact = report.bound == ScoreBound::Exact;
    if (!exact && report.seconds < PROGRESS_REPORT_SECONDS) return;
    if (exact && report.lineNumber == 1) {
        reportedMove = report.line.head ? report.line.head->move : 0;
        reportedReply = report.line.length > 1 ? report.line.head->next->move : 0;
    }
    long long milliseconds = (long long)(report.seconds * MILLISECONDS_PER_SECOND);
    u64 nodesPerSecond = report.stats.nodes * 1000 / (u64)std::max(1LL, milliseconds);
    std::ostringstream info;
    info << "info depth " << report.depth << " seldepth " << std::max(report.depth, report.stats.maxQuiescentPly);
    if (lines > 1) info << " multipv " << report.lineNumber;
    info << " score " << scoreText(report.score);
    if (showWdl) {
        WinDrawLoss chances = winDrawLossOf(report.score, wdlMaterial(board.get()));
        info << " wdl " << chances.win << " " << chances.draw << " " << chances.loss;
    }
    if (!exact) info << (report.bound == ScoreBound::Lower ? " lowerbound" : " upperbound");
    info << " time " << milliseconds << " nodes " << report.stats.nodes << " nps " << nodesPerSecond << " hashfull "
         << hashFullPermille();
    if (exact || report.line.length > 0) info << " pv" << lineText(report.line);
    send(info.str());
}

void UciModule::sendCurrentMove(Move move, int number, double seconds) {
    if (seconds < PROGRESS_REPORT_SECONDS) return;
    send("info currmove " + XboardModule::MoveToXboardString(move) + " currmovenumber " + std::to_string(number));
}

int UciModule::hashFullPermille() const {
    return search == SearchKind::Modern ? modernTable.permilleFull() : transpositionTable.permilleFull();
}
