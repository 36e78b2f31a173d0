// The xboard protocol driver (version 2): the command loop, the game board,
// the clock, analysis mode and thinking on the opponent's time.
#pragma once

#include <chrono>

#include <deque>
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

extern ChessBoard xboardBoard;

// Coordinate notation (e2e4, e7e8q) into a move word for the position; text
// that names no two squares on the board gives NO_MOVE.
Move CoordStringToMove(ChessBoard* board, std::string text);
// The piece (white code) a promotion letter of coordinate notation names, 0
// for any other character; and the letter of a promotion piece, 0 for none.
int promotionPieceOfLetter(char letter);
char promotionLetterOfPiece(int piece);

class XboardModule : public Module {
public:
    explicit XboardModule(int moveOverheadMilliseconds = DEFAULT_MOVE_OVERHEAD_MILLISECONDS, int threads = 1,
                          SearchKind search = SearchKind::Classic,
                          const EvaluationChoice& evaluation = EvaluationChoice());
    void run() override;
    // Handles one command line; false when the run is to end.
    bool dispatch(const std::string& line);

    static std::string MoveToXboardString(Move move);

    void protocolNew();
    void protocolProtover2();
    void protocolRandom();
    void protocolForce();
    void protocolGo();
    void protocolAnalyze();
    void protocolEval();
    void protocolUndo();
    void protocolRemove();
    void protocolMove(std::string line);
    void protocolSetBoard(std::string line);
    void protocolTime(std::string line);
    void protocolOtime(std::string line);
    void protocolSt(std::string line);
    void protocolLevel(std::string line);
    void protocolSd(std::string line);
    void protocolOption(const std::string& line);
    void protocolMemory(const std::string& line);
    void protocolCores(const std::string& line);
    void protocolExclude(const std::string& line, bool exclude);

    bool isMoveString(std::string line);
    // The move a text of the interface names: coordinates, or castling as
    // O-O and O-O-O (also 0-0 and 0-0-0).
    static Move moveOfText(ChessBoard* board, const std::string& text);
    // The engine's move as the interface reads it in the game's variant.
    std::string moveText(Move move) const;
    void protocolVariant(const std::string& line);
    bool validateMove(ChessBoard* board, Move move);
    void searchForMove(ChessBoard* board);
    void doMove(ChessBoard* board, Move move);
    void analyzeBoard(ChessBoard* board);
    void setTimeoutValue(ChessBoard* board);
    void sendBoardInformation(ChessBoard* board);

private:
    void noteMoveAsked();
    double secondsSinceMoveAsked() const;
    double clockCreditAfterMove() const;

    bool forceMode;
    // The game is played under Chess960 rules ("variant fischerandom", until
    // the next "new"): castling is sent as O-O and O-O-O.
    bool chess960Game;
    bool analyzing;
    float secondsPerMove;
    int engineTime;
    int opponentTime;
    // The last analysis search ended on its own (book move, mate, no move):
    // the loop waits for a command before searching again.
    bool analysisIdle;
    // Whether the interface has sent a "time" since the start.
    bool clockReceived;
    // The last well-formed "level": moves per period (0: the clock is the
    // whole game) and seconds added after each move.
    bool levelReceived;
    int movesPerPeriod;
    double incrementSeconds;
    // A fixed time per move from "st", which holds until the next "level".
    bool fixedTimeReceived;
    double fixedSecondsPerMove;
    // Deepest iteration of a move search from "sd"; 0 for none.
    int maxDepth;
    // The time each move costs besides its search (option "Move Overhead").
    int moveOverheadMilliseconds;
    // What the interface's clock charged the engine's moves beyond their
    // thinking, and when the move being thought about was asked for (with
    // the clock then, in centiseconds).
    ClockLag clockLag;
    std::chrono::steady_clock::time_point moveAskedAt;
    int clockWhenAsked;
    // Threads of each search ("cores").
    int threads;
    // The search that finds the moves (option "Search"), and the table the
    // modern one keeps from move to move of a game.
    SearchKind search;
    ModernTable modernTable;
    // The modern search's evaluation and net (options "Evaluation", "EvalFile").
    EvaluationChoice evaluation;
    // Best lines an analysis reports (option "MultiPV").
    int analysisLines;
    // The strength of the engine's moves, pondering included (options
    // "Skill Level", "UCI_LimitStrength", "UCI_Elo"), and the draws of its
    // choices, from the session's seed.
    StrengthSettings strength;
    std::mt19937_64 strengthRandom;
    // The root moves of the game's position left out by "exclude"; every
    // new position starts with none.
    std::vector<Move> excludedMoves;
    // Commands that arrived while the engine thought about its move; they are
    // handled in order once the move is sent.
    std::deque<std::string> pendingCommands;
    // "quit" or the end of input arrived during a search: the run ends.
    bool quitRequested;
    // Thinking on the opponent's time ("hard"/"easy").
    bool ponderEnabled;
    // A ponder search runs on the game with `ponderMove` made, the reply the
    // last search expected; once that move arrives (a ponder hit) the search
    // goes on under the clock and `ponderHit` is set.
    bool pondering;
    bool ponderHit;
    Move ponderMove;
    // The reply the principal variation of the last completed iteration expects.
    Move expectedReply;

    // The next command: queued ones first, then standard input; false when
    // the run is to end.
    bool nextCommand(std::string& line);
    // Blocks for the next command line while analysis has nothing to search;
    // false at the end of input.
    bool waitForAnalysisCommand(std::string& line);
    void protocolPing(const std::string& line);
    // A Move Overhead option value; false when it is not one.
    bool setMoveOverhead(const std::string& value);
    // A MultiPV option value; false when it is not one.
    bool setAnalysisLines(const std::string& value);
    bool setEvalFile(const std::string& path);
    void sendStrengthFeatures();
    // A strength option's value; false when it is not one.
    bool setStrengthOption(const std::string& name, const std::string& value);
    bool setStrengthSpin(const char* option, int low, int high, int& setting, const std::string& value);
    bool setTablebases(const std::string& path, int cacheMegabytes);
    bool setTablebaseCache(const std::string& value);
    // Plays the interface's move on the game; false when it is refused.
    bool playOpponentMove(const std::string& line);
    // The search for the engine's move, listening to the interface meanwhile.
    Move thinkAbout(ChessBoard* board);
    void playEngineMove(ChessBoard* board, Move move);
    search_options gameSearchOptions(float seconds);
    // Hands the chosen search and its table to a search.
    void chooseSearch(search_options& options);
    // The root moves of the game's position a search chooses from: those not
    // excluded (none named: all of them); false when every move is excluded.
    bool admittedRootMoves(std::vector<Move>& moves);
    void resetRootMoves() { excludedMoves.clear(); }
    // The lines that arrive during a game search: true ends the search.
    bool answerDuringSearch(const std::string* line, search_info* info, search_options* options);
    bool answerWhilePondering(const std::string& line, search_info* info, search_options* options);
    bool queueAfterSearch(const std::string& line);
    void takePonderHit(search_info* info, search_options* options);
    bool shouldPonder();
    // Thinks on the expected reply until the opponent moves or another
    // command ends it; the move found, to be played when `ponderHit` is set.
    Move ponder();
    void waitWhilePondering();
    // Seconds to plan for the engine's move in the position, from the time
    // control and the clock.
    float plannedSeconds(ChessBoard* board) const;
};
