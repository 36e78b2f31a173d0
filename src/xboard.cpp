// The xboard protocol driver: reads commands from the interface, keeps the
// game position, answers moves with the engine's own, runs analysis and
// thinks on the opponent's time. Every search listens to the interface.
#include "xboard.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "commonboards.h"
#include "san.h"
#include "eval.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "movechoice.h"
#include "tablebases.h"
#include "timecontrol.h"
#include "transpositiontable.h"

ChessBoard xboardBoard;

namespace {

// Analysis runs until a command arrives; this limit is never reached in practice.
const float ANALYSIS_TIME_LIMIT = 2147483648.0f;
// The limit of every move while the interface has sent no clock at all.
const float DEFAULT_SECONDS_PER_MOVE = 10.0f;
// Without a "level", the clock is shared over periods of this many moves.
const int DEFAULT_PERIOD_MOVES = 41;
const int SECONDS_PER_MINUTE = 60;

bool startsWith(const std::string& line, const char* prefix) { return line.compare(0, strlen(prefix), prefix) == 0; }

bool isFileLetter(char c) { return c >= 'a' && c <= 'h'; }

// The text after the line's first blank, or nothing when it has none.
std::string afterFirstBlank(const std::string& line) {
    size_t blank = line.find(' ');
    return blank == std::string::npos ? std::string() : line.substr(blank + 1);
}

bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A whole number and nothing else, with an optional minus sign; a value
// beyond an int is held at the int's bound.
bool readWholeNumber(const std::string& word, int& value) {
    bool negative = !word.empty() && word[0] == '-';
    std::string digits = negative ? word.substr(1) : word;
    if (!allDigits(digits)) return false;
    long long magnitude = 0;
    for (char c : digits) magnitude = std::min(magnitude * 10 + (c - '0'), (long long)INT_MAX);
    value = (int)(negative ? -magnitude : magnitude);
    return true;
}

bool readNonNegativeWholeNumber(const std::string& word, int& value) {
    return allDigits(word) && readWholeNumber(word, value);
}

// Digits with an optional fraction ("0.5"); nothing else.
bool readNonNegativeDecimal(const std::string& word, double& value) {
    size_t point = word.find('.');
    std::string whole = word.substr(0, point);
    std::string fraction = point == std::string::npos ? "0" : word.substr(point + 1);
    if (!allDigits(whole) || !allDigits(fraction)) return false;
    value = std::strtod(word.c_str(), nullptr);  // too many digits give infinity, not an exception
    return true;
}

// A clock figure in centiseconds, the only word of the text; anything else reads as 0.
int clockCentiseconds(const std::string& text) {
    std::vector<std::string> found = splitWords(text);
    int value = 0;
    if (found.size() != 1 || !readWholeNumber(found[0], value)) return 0;
    return value;
}

// The base time of "level": minutes ("5", "0.5") or minutes and seconds
// ("0:30"). The clock itself comes with "time" before every move.
bool isBaseTime(const std::string& word) {
    size_t colon = word.find(':');
    double minutes = 0;
    if (colon == std::string::npos) return readNonNegativeDecimal(word, minutes);
    int wholeMinutes = 0, seconds = 0;
    return readNonNegativeWholeNumber(word.substr(0, colon), wholeMinutes) &&
           readNonNegativeWholeNumber(word.substr(colon + 1), seconds) && seconds < SECONDS_PER_MINUTE;
}

// A float the way a fresh stream writes it (six significant digits).
std::string floatText(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

// The choices of the Search option as a combo offers them, the one in force
// marked with a star.
std::string searchChoices(SearchKind current) {
    std::string text;
    for (SearchKind kind : {SearchKind::Classic, SearchKind::Modern})
        text += std::string(text.empty() ? "" : " /// ") + (kind == current ? "*" : "") + searchKindName(kind);
    return text;
}

// The choices of the Evaluation option, the one in force marked.
std::string evaluationChoices(EvaluationKind current) {
    std::string text;
    for (EvaluationKind kind : {EvaluationKind::Handcrafted, EvaluationKind::Network})
        text += std::string(text.empty() ? "" : " /// ") + (kind == current ? "*" : "") + evaluationKindName(kind);
    return text;
}

// Nothing has been loaded into the zero-filled record before "new" or "setboard".
bool hasPosition(ChessBoard* board) { return board->whiteKing != 0 && board->blackKing != 0; }

// Whether the game's history has room for another move.
bool gameHasRoom(ChessBoard* board) { return board->moveIndex < MAX_GAME_MOVES; }

}  // namespace

namespace {

struct PromotionLetter {
    char letter;
    int piece;
};
const PromotionLetter PROMOTION_LETTERS[] = {
    {'q', WHITE_QUEEN}, {'r', WHITE_ROOK}, {'b', WHITE_BISHOP}, {'n', WHITE_KNIGHT}};

}  // namespace

int promotionPieceOfLetter(char letter) {
    for (const PromotionLetter& p : PROMOTION_LETTERS)
        if (p.letter == letter) return p.piece;
    return 0;
}

char promotionLetterOfPiece(int piece) {
    for (const PromotionLetter& p : PROMOTION_LETTERS)
        if (p.piece == piece) return p.letter;
    return 0;
}

// With Chess960 rules, the king's move onto its own rook is castling; so is
// its move onto the square castling takes it to, from further than a king's
// step. NO_MOVE for any other move.
static Move chess960CastlingOf(ChessBoard* board, short from, short to) {
    bool white = board->whiteToMove;
    if (board->boardContents[to] == (white ? WHITE_ROOK : BLACK_ROOK)) return makeMoveWord(CASTLING_KING, from, to);
    for (bool kingside : {true, false})
        if (to == castledKingSquare(white, kingside) && std::abs(to - from) > 1 &&
            castlingRightOf(board, white, kingside))
            return makeMoveWord(CASTLING_KING, from, castlingRookSquareOf(board, white, kingside));
    return NO_MOVE;
}

Move CoordStringToMove(ChessBoard* board, std::string text) {
    if (text.size() < 4) return NO_MOVE;
    for (int i = 0; i < 4; i += 2)
        if (!isFileLetter(text[i]) || text[i + 1] < '1' || text[i + 1] > '8') return NO_MOVE;
    short from = string_to_offset(text.substr(0, 2));
    short to = string_to_offset(text.substr(2, 2));
    int promotion = text.size() > 4 ? promotionPieceOfLetter(text[4]) : 0;
    int sign = board->whiteToMove ? 1 : -1;
    int piece = sign * board->boardContents[from];
    int captured = -sign * board->boardContents[to];
    if (piece == WHITE_PAWN && to == board->enPassantOffset) captured = WHITE_PAWN;
    if (board->chess960 && piece == WHITE_KING && promotion == 0) {
        Move castling = chess960CastlingOf(board, from, to);
        if (castling != NO_MOVE) return castling;
    }
    // A man of the wrong colour gives negative fields; the word is then built
    // bit for bit as two's complement and matches no generated move.
    unsigned word = (unsigned)piece | (unsigned)from << 3 | (unsigned)to << 9 | (unsigned)captured << 15 |
                    (unsigned)promotion << 19;
    return (Move)word;
}

XboardModule::XboardModule(int moveOverheadMilliseconds, int threads, SearchKind search,
                           const EvaluationChoice& evaluation)
    : forceMode(true),
      chess960Game(false),
      analyzing(false),
      secondsPerMove(DEFAULT_SECONDS_PER_MOVE),
      engineTime(0),
      opponentTime(0),
      analysisIdle(false),
      clockReceived(false),
      levelReceived(false),
      movesPerPeriod(0),
      incrementSeconds(0),
      fixedTimeReceived(false),
      fixedSecondsPerMove(0),
      maxDepth(0),
      moveOverheadMilliseconds(moveOverheadMilliseconds),
      clockWhenAsked(0),
      threads(threads),
      search(search),
      evaluation(evaluation),
      analysisLines(MIN_SEARCH_LINES),
      strengthRandom((u64)randomSeed),
      quitRequested(false),
      ponderEnabled(false),
      pondering(false),
      ponderHit(false),
      ponderMove(0),
      expectedReply(0) {}

static bool isCastlingText(const std::string& text) {
    return text == "O-O" || text == "O-O-O" || text == "0-0" || text == "0-0-0";
}

Move XboardModule::moveOfText(ChessBoard* board, const std::string& text) {
    if (isCastlingText(text)) return readSanMove(board, text).move;
    return CoordStringToMove(board, text);
}

std::string XboardModule::moveText(Move move) const {
    return chess960Game && movePiece(move) == CASTLING_KING ? MoveToString(move) : MoveToXboardString(move);
}

std::string XboardModule::MoveToXboardString(Move move) {
    std::string text = offset_to_string((short)moveFrom(move)) + offset_to_string((short)moveTo(move));
    char promotion = promotionLetterOfPiece(movePromotion(move));
    if (promotion) text += promotion;
    return text;
}

void XboardModule::run() {
    std::string line;
    while (nextCommand(line))
        if (!dispatch(line)) return;
}

// Lines queued during an analysis search come before those of the game
// search that one of them started.
bool XboardModule::nextCommand(std::string& line) {
    while (true) {
        line.clear();
        if (!analysisMessages.empty()) {
            line = analysisMessages.front();
            analysisMessages.pop_front();
        } else if (!pendingCommands.empty()) {
            line = pendingCommands.front();
            pendingCommands.pop_front();
        } else if (!analyzing) {
            if (!std::cin.good()) return false;
            readCommandLine(std::cin, line);  // at the end of input the line stays empty
        } else if (!analysisIdle) {
            protocolAnalyze();
            continue;
        } else if (!waitForAnalysisCommand(line)) {
            return false;
        }
        return true;
    }
}

bool XboardModule::waitForAnalysisCommand(std::string& line) {
    analysisIdle = false;
    while (readCommandLine(std::cin, line)) {
        // No search is running to report on, empty lines mean nothing, and a
        // ping needs no new search either.
        if (startsWith(line, "ping ")) protocolPing(line);
        else if (!line.empty() && line != ".") return true;
    }
    return false;
}

bool XboardModule::dispatch(const std::string& line) {
    if (isOverlongCommand(line)) {
        std::cout << "Error (line too long): " << commandExcerpt(line) << std::endl;
    } else if (startsWith(line, "xboard")) {
        std::cout << std::endl;
    } else if (startsWith(line, "protover 2")) {
        protocolProtover2();
    } else if (line == "new") {
        protocolNew();
    } else if (startsWith(line, "quit")) {
        return false;
    } else if (line == "random") {
        protocolRandom();
    } else if (line == "force") {
        protocolForce();
    } else if (line == "go") {
        protocolGo();
    } else if (line == "playother") {
    } else if (line == "analyze") {
        protocolAnalyze();
    } else if (line == "exit") {
        analyzing = false;
    } else if (isMoveString(line)) {
        protocolMove(line);
    } else if (startsWith(line, "variant")) {
        protocolVariant(line);
    } else if (startsWith(line, "usermove")) {
    } else if (startsWith(line, "time")) {
        protocolTime(line);
    } else if (startsWith(line, "otim")) {
        protocolOtime(line);
    } else if (line == "?") {
    } else if (startsWith(line, "ping ")) {
        protocolPing(line);
    } else if (line == "hard" || line == "easy") {
        ponderEnabled = line == "hard";
    } else if (line == "eval") {
        protocolEval();
    } else if (line == "draw") {
    } else if (startsWith(line, "result")) {
    } else if (startsWith(line, "setboard")) {
        protocolSetBoard(line);
    } else if (startsWith(line, "edit")) {
    } else if (startsWith(line, "hint")) {
    } else if (startsWith(line, "undo")) {
        protocolUndo();
    } else if (startsWith(line, "white")) {
    } else if (startsWith(line, "black")) {
    } else if (startsWith(line, "st")) {
        protocolSt(line);
    } else if (startsWith(line, "remove")) {
        protocolRemove();
    } else if (line == "level" || startsWith(line, "level ")) {
        protocolLevel(line);
    } else if (line == "sd" || startsWith(line, "sd ")) {
        protocolSd(line);
    } else if (startsWith(line, "option ")) {
        protocolOption(line);
    } else if (line == "memory" || startsWith(line, "memory ")) {
        protocolMemory(line);
    } else if (line == "cores" || startsWith(line, "cores ")) {
        protocolCores(line);
    } else if (startsWith(line, "exclude ") || startsWith(line, "include ")) {
        protocolExclude(line, startsWith(line, "exclude "));
    } else {
        std::cout << "didn't understand " << line << std::endl;
    }
    return !quitRequested;
}

void XboardModule::protocolNew() {
    memset(&xboardBoard, 0, sizeof(xboardBoard));
    loadBoardFromFEN(&xboardBoard, START_POSITION);
    std::cerr << board_to_string(&xboardBoard) << std::endl;
    forceMode = false;
    chess960Game = false;
    secondsPerMove = DEFAULT_SECONDS_PER_MOVE;
    maxDepth = 0;  // a depth limit holds for one game
    modernTable.clear();
    resetRootMoves();
    // The clock is set anew: the next report is not compared with the last move.
    clockLag.expectedClock = -1;
}

// "variant fischerandom" (sent after "new") plays the game under Chess960
// rules from the standard array, until the position's "setboard"; "variant
// normal" is standard chess. The game's moves so far are dropped.
void XboardModule::protocolVariant(const std::string& line) {
    std::string name = afterFirstBlank(line);
    if (name != "normal" && name != "fischerandom") {
        std::cout << "Error (unsupported variant): " << commandExcerpt(name) << std::endl;
        return;
    }
    chess960Game = name == "fischerandom";
    memset(&xboardBoard, 0, sizeof(xboardBoard));
    loadBoardFromFEN(&xboardBoard, START_POSITION, chess960Game);
    resetRootMoves();
}

void XboardModule::protocolProtover2() {
    std::cout << "feature option=\"" << MOVE_OVERHEAD_OPTION << " -spin " << moveOverheadMilliseconds << " 0 "
              << MAX_MOVE_OVERHEAD_MILLISECONDS << "\"" << std::endl;
    std::cout << "feature option=\"" << SEARCH_OPTION << " -combo " << searchChoices(search) << "\"" << std::endl;
    std::cout << "feature option=\"" << EVALUATION_OPTION << " -combo " << evaluationChoices(evaluation.kind) << "\""
              << std::endl;
    std::cout << "feature option=\"" << EVAL_FILE_OPTION << " -file " << evaluation.evalFile << "\"" << std::endl;
    std::cout << "feature option=\"" << LINES_OPTION << " -spin " << analysisLines << " " << MIN_SEARCH_LINES << " "
              << MAX_SEARCH_LINES << "\"" << std::endl;
    sendStrengthFeatures();
    std::cout << "feature option=\"" << TABLEBASE_PATH_OPTION << " -path " << tablebasePath() << "\"" << std::endl;
    std::cout << "feature option=\"" << TABLEBASE_CACHE_OPTION << " -spin " << tablebaseCacheMegabytes() << " "
              << MIN_TABLEBASE_CACHE_MEGABYTES << " " << MAX_TABLEBASE_CACHE_MEGABYTES << "\"" << std::endl;
    std::cout << "feature "
              << "myname=\"zorv " ZORV_VERSION "\" "
              << "setboard=1 "
              << "variants=\"normal,fischerandom\" "
              << "ping=1 "
              << "memory=1 "
              << "smp=1 "
              << "exclude=1 "
              << "sigint=0 "
              << "sigterm=0 "
              << "done=1 " << std::endl;
}

void XboardModule::protocolRandom() {}

// Every earlier command is done by now; a search that is still running is
// a ponder search or analysis, which do not count.
void XboardModule::protocolPing(const std::string& line) { std::cout << "pong " << afterFirstBlank(line) << std::endl; }

void XboardModule::protocolForce() { forceMode = true; }

void XboardModule::protocolGo() {
    forceMode = false;
    searchForMove(&xboardBoard);
}

void XboardModule::protocolAnalyze() {
    analyzing = true;
    analyzeBoard(&xboardBoard);
    analysisIdle = analysisMessages.empty();
    std::cout << board_to_string(&xboardBoard) << std::endl;
}

void XboardModule::protocolEval() {
    std::cout << board_to_string(&xboardBoard) << std::endl;
    int total = evaluateBoard<true>(&xboardBoard, &std::cout);
    std::cout << "total: " << total << std::endl;
}

void XboardModule::protocolUndo() {
    if (xboardBoard.moveIndex == 0) return;
    std::cerr << "got undo -- " << xboardBoard.moveIndex << std::endl;
    Move last = xboardBoard.moveHistory[xboardBoard.moveIndex - 1];
    unprocessMove(&xboardBoard, last);
    resetRootMoves();
    std::cerr << "now: " << std::endl;
    std::cerr << "undid " << MoveToString(last) << std::endl;
    std::cerr << board_to_string(&xboardBoard) << std::endl;
}

void XboardModule::protocolRemove() {
    protocolUndo();
    protocolUndo();
}

void XboardModule::protocolMove(std::string line) {
    if (playOpponentMove(line) && getGameResult(&xboardBoard) == GAME_GOES_ON) searchForMove(&xboardBoard);
}

bool XboardModule::playOpponentMove(const std::string& line) {
    Move move = moveOfText(&xboardBoard, line);
    if (!validateMove(&xboardBoard, move)) {
        std::cout << "Illegal move: " << line << std::endl;
        return false;
    }
    if (!gameHasRoom(&xboardBoard)) {
        std::cout << "Error (game too long): " << line << std::endl;
        return false;
    }
    processMove(&xboardBoard, move);
    resetRootMoves();
    internalConsistencyCheck(&xboardBoard, nullptr);
    std::cerr << board_to_string(&xboardBoard) << std::endl;
    sendBoardInformation(&xboardBoard);
    return true;
}

void XboardModule::protocolSetBoard(std::string line) {
    // The position is checked on a scratch record, so that a bad one leaves
    // the game as it was.
    std::unique_ptr<ChessBoard> scratch = newChessBoard();
    std::string fen = afterFirstBlank(line);
    if (!loadPlayablePosition(scratch.get(), fen, chess960Game)) {
        std::cout << "tellusererror Illegal position" << std::endl;
        return;
    }
    memcpy(&xboardBoard, scratch.get(), sizeof(xboardBoard));
    resetRootMoves();
    std::cout << board_to_string(&xboardBoard) << std::endl;
}

void XboardModule::protocolTime(std::string line) {
    engineTime = clockCentiseconds(afterFirstBlank(line));
    clockReceived = true;
    noteClockReport(clockLag, engineTime / 100.0);
}

void XboardModule::protocolOtime(std::string line) { opponentTime = clockCentiseconds(afterFirstBlank(line)); }

// Only a positive number of seconds sets a fixed time per move; anything else
// ("stop" too) is answered alike and leaves the clock as it was.
void XboardModule::protocolSt(std::string line) {
    int seconds = string_to_int(line.size() > 3 ? line.substr(3) : std::string());
    secondsPerMove = (float)seconds;
    if (seconds > 0) {
        fixedTimeReceived = true;
        fixedSecondsPerMove = seconds;
    }
    std::cout << "got st " << floatText(secondsPerMove) << std::endl;
}

void XboardModule::protocolLevel(std::string line) {
    std::vector<std::string> fields = splitWords(afterFirstBlank(line));
    int moves = 0;
    double increment = 0;
    if (fields.size() != 3 || !readNonNegativeWholeNumber(fields[0], moves) || !isBaseTime(fields[1]) ||
        !readNonNegativeDecimal(fields[2], increment)) {
        std::cout << "didn't understand " << line << std::endl;
        return;
    }
    levelReceived = true;
    movesPerPeriod = moves;
    incrementSeconds = increment;
    fixedTimeReceived = false;
}

void XboardModule::protocolSd(std::string line) {
    std::vector<std::string> fields = splitWords(afterFirstBlank(line));
    int depth = 0;
    if (fields.size() != 1 || !readNonNegativeWholeNumber(fields[0], depth) || depth == 0) {
        std::cout << "didn't understand " << line << std::endl;
        return;
    }
    maxDepth = depth;
}

// "option NAME=VALUE" sets one of the options the feature lines offered.
void XboardModule::protocolOption(const std::string& line) {
    std::string setting = afterFirstBlank(line);
    size_t equals = setting.find('=');
    std::string name = setting.substr(0, equals);
    if (name != MOVE_OVERHEAD_OPTION && name != SEARCH_OPTION && name != LINES_OPTION && name != SKILL_LEVEL_OPTION &&
        name != LIMIT_STRENGTH_OPTION && name != STRENGTH_ELO_OPTION && name != TABLEBASE_PATH_OPTION &&
        name != TABLEBASE_CACHE_OPTION && name != EVALUATION_OPTION && name != EVAL_FILE_OPTION) {
        std::cout << "Error (unknown option): " << commandExcerpt(name) << std::endl;
        return;
    }
    std::string value = equals == std::string::npos ? std::string() : setting.substr(equals + 1);
    bool taken = false;
    if (equals == std::string::npos) taken = false;
    else if (name == SEARCH_OPTION) taken = parseSearchKind(value, search);
    else if (name == LINES_OPTION) taken = setAnalysisLines(value);
    else if (name == EVALUATION_OPTION) taken = parseEvaluationKind(value, evaluation.kind);
    else if (name == EVAL_FILE_OPTION) taken = setEvalFile(value);
    else if (name == MOVE_OVERHEAD_OPTION) taken = setMoveOverhead(value);
    else if (name == TABLEBASE_PATH_OPTION) taken = setTablebases(value, tablebaseCacheMegabytes());
    else if (name == TABLEBASE_CACHE_OPTION) taken = setTablebaseCache(value);
    else taken = setStrengthOption(name, value);
    if (!taken) std::cout << "Error (bad option value): " << commandExcerpt(line) << std::endl;
}

// The tables are set up anew; standard error tells what the search has.
bool XboardModule::setTablebases(const std::string& path, int cacheMegabytes) {
    std::cerr << setUpTablebases(path, cacheMegabytes) << std::endl;
    return true;
}

bool XboardModule::setTablebaseCache(const std::string& value) {
    int megabytes = 0;
    if (!readNonNegativeWholeNumber(value, megabytes) || megabytes < MIN_TABLEBASE_CACHE_MEGABYTES ||
        megabytes > MAX_TABLEBASE_CACHE_MEGABYTES)
        return false;
    return setTablebases(tablebasePath(), megabytes);
}

// A file that is not a sound net leaves the net in use, and the user is
// told why; an empty value or "<default>" is the built-in net.
bool XboardModule::setEvalFile(const std::string& path) {
    std::string error;
    if (chooseEvalFile(evaluation, path, error)) return true;
    std::cout << "tellusererror zorv could not use the net " << error << "; kept " << evaluation.evalFile << std::endl;
    return false;
}

bool XboardModule::setAnalysisLines(const std::string& value) {
    int count = 0;
    if (!readNonNegativeWholeNumber(value, count) || count < MIN_SEARCH_LINES || count > MAX_SEARCH_LINES) return false;
    analysisLines = count;
    return true;
}

// The playing strength: a skill level, or with UCI_LimitStrength a rating;
// each spin shows the value in force.
void XboardModule::sendStrengthFeatures() {
    std::cout << "feature option=\"" << SKILL_LEVEL_OPTION << " -spin " << strength.skillLevel << " " << MIN_SKILL_LEVEL
              << " " << MAX_SKILL_LEVEL << "\"" << std::endl;
    std::cout << "feature option=\"" << LIMIT_STRENGTH_OPTION << " -check " << (strength.limitStrength ? 1 : 0) << "\""
              << std::endl;
    std::cout << "feature option=\"" << STRENGTH_ELO_OPTION << " -spin " << strength.elo << " " << MIN_STRENGTH_ELO
              << " " << MAX_STRENGTH_ELO << "\"" << std::endl;
}

bool XboardModule::setStrengthOption(const std::string& name, const std::string& value) {
    if (name == SKILL_LEVEL_OPTION)
        return setStrengthSpin(SKILL_LEVEL_OPTION, MIN_SKILL_LEVEL, MAX_SKILL_LEVEL, strength.skillLevel, value);
    if (name == STRENGTH_ELO_OPTION)
        return setStrengthSpin(STRENGTH_ELO_OPTION, MIN_STRENGTH_ELO, MAX_STRENGTH_ELO, strength.elo, value);
    if (value != "0" && value != "1") return false;
    strength.limitStrength = value == "1";
    return true;
}

// A number out of range is held at the nearer end of the range, and the
// user is told.
bool XboardModule::setStrengthSpin(const char* option, int low, int high, int& setting, const std::string& value) {
    SpinValue read = readSpinValue(value, low, high, setting);
    if (read == SpinValue::Clamped)
        std::cout << "tellusererror zorv takes a " << option << " from " << low << " to " << high << ", not "
                  << commandExcerpt(value) << "; set to " << setting << std::endl;
    return read != SpinValue::Refused;
}

// "exclude MOVE", "include MOVE", "exclude all", "include all": the root moves
// of the game's position that searches leave out. A running analysis gets
// the command as one it does not know, ends, and starts again on the moves
// left.
void XboardModule::protocolExclude(const std::string& line, bool exclude) {
    std::string word = afterFirstBlank(line);
    if (word == "all") {
        excludedMoves.clear();
        if (exclude && hasPosition(&xboardBoard)) excludedMoves = legalRootMoves(&xboardBoard);
        return;
    }
    Move move = moveOfText(&xboardBoard, word);
    if (!isMoveString(word) || !validateMove(&xboardBoard, move)) {
        std::cout << "Error (illegal move): " << commandExcerpt(line) << std::endl;
        return;
    }
    auto found = std::find(excludedMoves.begin(), excludedMoves.end(), move);
    if (exclude && found == excludedMoves.end()) excludedMoves.push_back(move);
    if (!exclude && found != excludedMoves.end()) excludedMoves.erase(found);
}

bool XboardModule::admittedRootMoves(std::vector<Move>& moves) {
    moves.clear();
    if (excludedMoves.empty()) return true;
    for (Move move : legalRootMoves(&xboardBoard))
        if (std::find(excludedMoves.begin(), excludedMoves.end(), move) == excludedMoves.end()) moves.push_back(move);
    return !moves.empty();
}

bool XboardModule::setMoveOverhead(const std::string& value) {
    int milliseconds = 0;
    if (!readNonNegativeWholeNumber(value, milliseconds) || milliseconds > MAX_MOVE_OVERHEAD_MILLISECONDS) return false;
    moveOverheadMilliseconds = milliseconds;
    return true;
}

// The one whole number that "memory N" and "cores N" take, as written and as
// a value; anything else gets "didn't understand" and false.
static bool readCommandNumber(const std::string& line, std::string& written, int& value) {
    std::vector<std::string> fields = splitWords(afterFirstBlank(line));
    if (fields.size() == 1 && readNonNegativeWholeNumber(fields[0], value)) {
        written = fields[0];
        return true;
    }
    std::cout << "didn't understand " << line << std::endl;
    return false;
}

// "memory N": the transposition table gets N megabytes (between searches;
// during one the command waits for its end).
void XboardModule::protocolMemory(const std::string& line) {
    std::string written;
    int megabytes = 0;
    if (!readCommandNumber(line, written, megabytes)) return;
    std::string kept = "kept the one of " + std::to_string(transpositionTable.megabytes()) + " MB";
    if (megabytes < MIN_HASH_MEGABYTES || megabytes > MAX_HASH_MEGABYTES)
        std::cout << "tellusererror zorv takes a hash table of " << MIN_HASH_MEGABYTES << " to " << MAX_HASH_MEGABYTES
                  << " MB, not " << written << "; " << kept << std::endl;
    else if (!transpositionTable.resize(megabytes))
        std::cout << "tellusererror zorv cannot allocate a hash table of " << megabytes << " MB, " << kept << std::endl;
}

// "cores N": the searches from now on run on N threads.
void XboardModule::protocolCores(const std::string& line) {
    std::string written;
    int count = 0;
    if (!readCommandNumber(line, written, count)) return;
    if (count < MIN_SEARCH_THREADS || count > MAX_SEARCH_THREADS)
        std::cout << "tellusererror zorv searches on " << MIN_SEARCH_THREADS << " to " << MAX_SEARCH_THREADS
                  << " cores, not " << written << "; kept " << threads << std::endl;
    else threads = count;
}

bool XboardModule::isMoveString(std::string line) {
    if (isCastlingText(line)) return true;
    if (line.size() < 4) return false;
    auto isRankDigit = [](char c) { return c >= '1' && c <= '9'; };
    return isFileLetter(line[0]) && isRankDigit(line[1]) && isFileLetter(line[2]) && isRankDigit(line[3]);
}

bool XboardModule::validateMove(ChessBoard* board, Move move) {
    return move != NO_MOVE && hasPosition(board) && isLegalMove(board, move);
}

void XboardModule::searchForMove(ChessBoard* board) {
    noteMoveAsked();
    setTimeoutValue(board);
    if (forceMode) {
        std::cerr << "not in force move, not searching for move" << std::endl;
        return;
    }
    if (!hasPosition(board)) {
        std::cerr << "no position loaded, not searching for move" << std::endl;
        return;
    }
    if (getGameResult(board) != GAME_GOES_ON) {
        sendBoardInformation(board);
        return;
    }
    if (!gameHasRoom(board)) {
        std::cerr << "game too long, not searching for move" << std::endl;
        return;
    }
    Move move = thinkAbout(board);
    if (quitRequested) return;
    playEngineMove(board, move);
    while (shouldPonder()) {
        move = ponder();
        if (!ponderHit || quitRequested) return;
        playEngineMove(board, move);
    }
}

search_options XboardModule::gameSearchOptions(float seconds) {
    search_options options = timedSearchOptions(seconds);
    options.maxDepth = maxDepth;
    options.threads = threads;
    chooseSearch(options);
    options.inputHandler = [this](const std::string* line, search_info* info, search_statistics*,
                                  search_options* searchOptions) {
        return answerDuringSearch(line, info, searchOptions);
    };
    expectedReply = 0;
    options.iterationListener = [this](const IterationReport& report) {
        if (report.bound != ScoreBound::Exact || report.lineNumber != 1) return;
        expectedReply = report.line.length > 1 ? report.line.head->next->move : 0;
    };
    return options;
}

void XboardModule::chooseSearch(search_options& options) {
    options.kind = search;
    options.modernTable = &modernTable;
    options.tableMegabytes = transpositionTable.megabytes();
    options.network = searchNetwork(evaluation);
}

// A game search leaves out the excluded moves unless that leaves none; the
// book does not know of them, so then it is not asked.
Move XboardModule::thinkAbout(ChessBoard* board) {
    search_options options = gameSearchOptions(secondsPerMove);
    admittedRootMoves(options.searchMoves);
    return chooseMove(board, &options, strength, strengthRandom, options.searchMoves.empty());
}

// No completed iteration (or an answer that does not fit the position): any
// legal move beats none.
void XboardModule::playEngineMove(ChessBoard* board, Move move) {
    if (!validateMove(board, move)) move = firstLegalMove(board);
    if (move == 0) return;
    std::cout << "move " << moveText(move) << std::endl;
    if (clockReceived) noteMoveSent(clockLag, clockWhenAsked / 100.0, secondsSinceMoveAsked(), clockCreditAfterMove());
    doMove(board, move);
}

// The interface's clock started when it sent the command this move answers.
void XboardModule::noteMoveAsked() {
    moveAskedAt = std::chrono::steady_clock::now();
    clockWhenAsked = engineTime;
}

double XboardModule::secondsSinceMoveAsked() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - moveAskedAt).count();
}

// The increment the clock gets after the engine's move.
double XboardModule::clockCreditAfterMove() const { return levelReceived ? incrementSeconds : 0; }

bool XboardModule::answerDuringSearch(const std::string* line, search_info* info, search_options* options) {
    if (line && isOverlongCommand(*line)) return queueAfterSearch(*line);
    if (!line || startsWith(*line, "quit")) {
        quitRequested = true;
        return true;
    }
    if (line->empty() || *line == ".") return false;
    if (pondering) return answerWhilePondering(*line, info, options);
    if (*line == "?") return true;
    if (*line != "hard" && *line != "easy") return queueAfterSearch(*line);
    ponderEnabled = *line == "hard";
    return false;
}

// A command for after the search: the engine's own search goes on until its
// move, a ponder search ends at once.
bool XboardModule::queueAfterSearch(const std::string& line) {
    pendingCommands.push_back(line);
    if (!pondering) return false;
    std::cerr << "pondering ended by " << commandExcerpt(line) << std::endl;
    pondering = false;
    return true;
}

// Only the clock, ping and the expected move leave a ponder search running;
// any other command ends it and is then handled as when the engine waits.
bool XboardModule::answerWhilePondering(const std::string& line, search_info* info, search_options* options) {
    if (line == "?" || line == "hard") return false;
    if (startsWith(line, "ping ")) {
        protocolPing(line);
    } else if (startsWith(line, "time")) {
        protocolTime(line);
    } else if (startsWith(line, "otim")) {
        protocolOtime(line);
    } else if (isMoveString(line) && moveOfText(&xboardBoard, line) == ponderMove) {
        takePonderHit(info, options);
    } else {
        return queueAfterSearch(line);
    }
    return false;
}

// The opponent played the move pondered on: the game gets it, and the search
// from now on has the time planned for this move, on top of what it has
// already spent.
void XboardModule::takePonderHit(search_info* info, search_options* options) {
    pondering = false;
    ponderHit = true;
    std::cerr << "ponder hit" << std::endl;
    noteMoveAsked();
    playOpponentMove(moveText(ponderMove));
    setTimeoutValue(&xboardBoard);
    if (options) startSearchClock(*options, getSecondsSinceSearchStarted(info), secondsPerMove);
}

// Pondering needs a game the engine plays and waits in, a legal expected
// reply after which the game goes on, and room in the history for that
// reply and the answer to it.
bool XboardModule::shouldPonder() {
    if (!ponderEnabled || forceMode || analyzing || quitRequested || !pendingCommands.empty()) return false;
    if (getGameResult(&xboardBoard) != GAME_GOES_ON || xboardBoard.moveIndex + 2 > MAX_GAME_MOVES) return false;
    if (expectedReply == 0 || !validateMove(&xboardBoard, expectedReply)) return false;
    std::unique_ptr<ChessBoard> after = newChessBoard();
    memcpy(after.get(), &xboardBoard, sizeof(xboardBoard));
    processMove(after.get(), expectedReply);
    return getGameResult(after.get()) == GAME_GOES_ON;
}

Move XboardModule::ponder() {
    ponderMove = expectedReply;
    std::unique_ptr<ChessBoard> game = newChessBoard();
    memcpy(game.get(), &xboardBoard, sizeof(xboardBoard));
    processMove(game.get(), ponderMove);
    std::cerr << "pondering on " << MoveToString(ponderMove) << std::endl;
    pondering = true;
    ponderHit = false;
    search_options options = gameSearchOptions(ANALYSIS_TIME_LIMIT);
    Move move = chooseMove(game.get(), &options, strength, strengthRandom, true);
    // A search that ended on its own (its depth, a mate) keeps its move for a hit.
    if (pondering && !quitRequested) waitWhilePondering();
    pondering = false;
    return move;
}

void XboardModule::waitWhilePondering() {
    std::string line;
    while (pondering) {
        bool read = readCommandLine(std::cin, line);
        if (answerDuringSearch(read ? &line : nullptr, nullptr, nullptr)) return;
    }
}

void XboardModule::doMove(ChessBoard* board, Move move) {
    processMove(board, move);
    sendBoardInformation(board);
    internalConsistencyCheck(board, nullptr);
    std::cerr << board_to_string(board) << std::endl;
    std::cerr << "ready to wait for another move now " << std::endl;
}

void XboardModule::analyzeBoard(ChessBoard* board) {
    if (!hasPosition(board)) return;
    search_options options;
    // With every move excluded there is nothing to analyse until one is included.
    if (!admittedRootMoves(options.searchMoves)) return;
    options.analysisMode = true;
    options.threads = threads;
    options.lines = analysisLines;
    chooseSearch(options);
    // A ping is answered at once: analysis, like pondering, does not count as
    // an unfinished command.
    options.inputHandler = [this](const std::string* line, search_info* info, search_statistics* stats,
                                  search_options* searchOptions) {
        if (line && startsWith(*line, "ping ")) {
            protocolPing(*line);
            return false;
        }
        // The analysis starts again on the root moves the command leaves.
        if (line && (startsWith(*line, "exclude ") || startsWith(*line, "include "))) {
            analysisMessages.push_back(*line);
            return true;
        }
        return answerAnalysisLine(line, info, stats, searchOptions);
    };
    options.printStatistics = true;
    options.printRootMoves = true;
    options.timeLimit = ANALYSIS_TIME_LIMIT;
    // Analysis shows the search's view: the book is not asked.
    getMoveWithoutBook(board, &options);
}

void XboardModule::setTimeoutValue(ChessBoard* board) {
    secondsPerMove = plannedSeconds(board);
    std::cerr << "searching for " << floatText(secondsPerMove) << " seconds..." << std::endl;
}

// A fixed time per move wins over the clock; with neither, every move gets
// the default limit. Periods count the moves of the game: for 40 moves a
// period, moves 1-40, 41-80 and so on.
float XboardModule::plannedSeconds(ChessBoard* board) const {
    double overhead = plannedOverhead(clockLag, moveOverheadMilliseconds / 1000.0);
    if (fixedTimeReceived) return planFixedMoveSeconds(fixedSecondsPerMove, overhead);
    if (!clockReceived) return DEFAULT_SECONDS_PER_MOVE;
    double clock = engineTime / 100.0;
    int moveNumber = std::max(1, board->fullMoveNumber);
    if (!levelReceived)
        return planMoveSeconds(clock, 0, DEFAULT_PERIOD_MOVES - moveNumber % DEFAULT_PERIOD_MOVES, overhead);
    int movesToGo = movesPerPeriod > 0 ? movesPerPeriod - (moveNumber - 1) % movesPerPeriod : 0;
    return planMoveSeconds(clock, incrementSeconds, movesToGo, overhead);
}

void XboardModule::sendBoardInformation(ChessBoard* board) {
    switch (getGameResult(board)) {
        case WHITE_MATES: std::cout << "result 1-0 {White mates}" << std::endl; break;
        case BLACK_MATES: std::cout << "result 0-1 {Black mates}" << std::endl; break;
        case STALEMATE: std::cout << "result 1/2-1/2 {Draw}" << std::endl; break;
        case INSUFFICIENT_MATERIAL:
            std::cout << "result 1/2-1/2 {Lack of material to force checkmate}" << std::endl;
            break;
        default: break;
    }
}
