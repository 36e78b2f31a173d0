// The UCI protocol driver: the command loop, the position, the search with
// its limits and reports, and the engine's options.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "board.h"
#include "evaluationchoice.h"
#include "moderntable.h"
#include "movechoice.h"
#include "searchclock.h"
#include "strength.h"
#include "timecontrol.h"
#include "zorv.h"

// The longest mate "go mate" searches for.
const int MAX_MATE_MOVES = 100;

// What one "go" command asks for; times in milliseconds. A clock may be
// negative: the GUI's figure for an engine that has overrun.
struct UciGoLimits {
    std::optional<long long> whiteTime, blackTime;
    long long whiteIncrement = 0, blackIncrement = 0;
    int movesToGo = 0;
    std::optional<long long> moveTime;
    int depth = 0;
    u64 nodes = 0;
    bool infinite = false;
    bool ponder = false;
    // The root moves of "searchmoves", as the GUI wrote them.
    std::vector<std::string> searchMoves;
    // Moves of the mate searched for; 0 for none.
    int mate = 0;
};

class UciModule : public Module {
public:
    // `bookFile` is the book already loaded, shown as the BookFile default.
    explicit UciModule(const std::string& bookFile, int moveOverheadMilliseconds = DEFAULT_MOVE_OVERHEAD_MILLISECONDS,
                       int threads = 1, SearchKind search = SearchKind::Classic,
                       const EvaluationChoice& evaluation = EvaluationChoice());
    void run() override;
    // Handles one command line; false when the run is to end.
    bool dispatch(const std::string& line);
    // The position the next search starts from (and the last one searched from).
    const ChessBoard* position() const { return board.get(); }

private:
    std::unique_ptr<ChessBoard> board;
    bool ownBook;
    std::string bookFile;
    bool debugMode;
    // The time each move costs besides its search (option "Move Overhead").
    int moveOverheadMilliseconds;
    // What the GUI's clock charged the engine's moves beyond their thinking;
    // for the move being thought about, the clock the GUI gave, the moment
    // that clock started running (the "go", or the hit of a ponder search),
    // and whether it runs.
    ClockLag clockLag;
    bool clockGiven;
    double clockWhenAsked;
    double creditAfterMove;
    std::chrono::steady_clock::time_point moveAskedAt;
    bool clockRunning;
    // Threads of each search (option "Threads").
    int threads;
    // The search that finds the moves (option "Search"), and the table the
    // modern one keeps from move to move of a game.
    SearchKind search;
    ModernTable modernTable;
    // The modern search's evaluation and net (options "Evaluation", "EvalFile").
    EvaluationChoice evaluation;
    // Best lines each search reports (option "MultiPV").
    int lines;
    // The GUI analyses rather than plays (option "UCI_AnalyseMode"): no book moves.
    bool analyseMode;
    // Chess960 rules (option "UCI_Chess960"): any array, castling as the king
    // taking its own rook.
    bool chess960;
    // The chances of a win, a draw and a loss in every line with a score
    // (option "UCI_ShowWDL").
    bool showWdl;
    // The playing strength (options "Skill Level", "UCI_LimitStrength",
    // "UCI_Elo") and the draws of its choices, from the session's seed.
    StrengthSettings strength;
    std::mt19937_64 strengthRandom;
    // The first two moves of the best line the running search last reported:
    // the move and the reply to ponder on.
    Move reportedMove;
    Move reportedReply;
    // Commands that arrived during a search and wait for its end.
    std::deque<std::string> pendingCommands;
    // The running search: how it was asked to end, and what ponderhit turns it into.
    bool stopRequested;
    bool quitRequested;
    bool waitsForStop;
    bool waitsForStopAfterHit;
    bool pondering;
    float ponderHitSeconds;

    bool nextCommand(std::string& line);
    void commandUci();
    void commandPosition(const std::vector<std::string>& words);
    void commandGo(const std::vector<std::string>& words);
    void commandSetOption(const std::vector<std::string>& words);
    void commandBench(const std::vector<std::string>& words);
    void commandDebug(const std::vector<std::string>& words);
    void commandPerft(const std::vector<std::string>& words);
    void setChess960(const std::string& value);

    void parseGoLimits(const std::vector<std::string>& words, UciGoLimits& limits);
    float plannedSeconds(const UciGoLimits& limits);
    void noteClockGiven(const UciGoLimits& limits);
    void startMoveClock();
    double secondsSinceMoveAsked() const;
    Move searchForMove(const UciGoLimits& limits, bool bookAllowed);
    std::vector<Move> searchMovesOf(const UciGoLimits& limits);
    // The reply to ponder on after the search's move, or 0 for none.
    Move ponderReply(Move move, bool bookAllowed);
    bool answerDuringSearch(const std::string* line, search_info* info, search_options* options);
    void waitForStop();
    void sendIteration(const IterationReport& report);
    void sendCurrentMove(Move move, int number, double seconds);
    int hashFullPermille() const;
    void setBookFile(const std::string& path);
    void setMoveOverhead(const std::string& value);
    void setHash(const std::string& value);
    void setThreads(const std::string& value);
    void setTablebaseCache(const std::string& value);
    void setSearch(const std::string& value);
    void setEvaluation(const std::string& value);
    void setEvalFile(const std::string& path);
    void setLines(const std::string& value);
    void sendStrengthOptions();
    // False when the name is none of the strength options.
    bool setStrengthOption(const std::string& name, const std::string& value);
    void setStrengthSpin(const char* option, int low, int high, int& setting, const std::string& value);
};
