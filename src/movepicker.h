// The move order of the modern search, served in stages so that a node that
// ends early generates little: the table's move, checked on the board before
// anything is generated; then the captures and queen promotions, the most
// valuable victim first, those that lose material by the exchange
// evaluation put aside; the two killer moves of the ply and the counter-move
// to the opponent's last move, each checked on the board; the quiet moves,
// generated only now, by their history; last the captures put aside.
// In quiescence: the table's move, the captures and queen promotions, then
// with a check to escape every other move, or at its first ply the quiet
// moves that give check.
#pragma once

#include "board.h"

// The quiet moves' record of success of one thread, which orders quiet moves
// and guides their reductions.
struct MoveHistory {
    // By the mover's colour (1: white), from and to square: how often the
    // move caused a cutoff, weighted by depth, and failed to.
    int butterfly[2][64][64];
    // By the mover's colour, the piece type and target square of the
    // opponent's last move: the quiet move that refuted it last.
    Move counterMoves[2][8][64];
};

// Bounds of a history score.
const int MAX_HISTORY = 16384;
// The most one cutoff moves a history score (depth squared up to depth 32):
// a single deep cutoff must not outweigh what many shallower ones taught.
const int MAX_HISTORY_BONUS = MAX_HISTORY / 16;

// Rough values of the piece types (pawn 1, knight 2, king 3, bishop 5, rook 6,
// queen 7) in the exchanges the modern search weighs. The king's, beyond any
// other, makes every capture by it one the exchange must decide: it can only
// take a man no other defends.
const int PIECE_VALUE[8] = {0, 100, 320, 20000, 0, 330, 500, 900};

// Neither a capture nor a promotion.
bool isQuietMove(Move move);
// A capture of a man worth less than the capturer, which only the exchange
// tells from one that wins material.
bool mayLoseTheCapturer(Move move);

// A quiet move that caused a cutoff at `depth` gains, every quiet move tried
// before it loses; the score stays within MAX_HISTORY.
void rewardHistory(int& score, int depth, bool gained);

class MovePicker {
public:
    // The moves of the board's side to move. `killers` are the ply's two,
    // `counter` the counter-move to the last move, 0 where none.
    MovePicker(ChessBoard* board, const MoveHistory& history, Move tableMove, const Move killers[2], Move counter);
    // The moves of quiescence: the captures, then with `checks` the quiet
    // moves that give check, or with `allMoves` (the side to move is in
    // check) every other move.
    MovePicker(ChessBoard* board, const MoveHistory& history, Move tableMove, bool checks, bool allMoves);

    // The next move by its order, 0 once all are served. Each move the
    // generators give is served once.
    Move next();
    // Whether the move served last is a capture the exchange evaluation says loses.
    bool lastIsLosingCapture() const { return stage == Stage::LosingCaptures; }

private:
    enum class Stage {
        TableMove,
        GenerateCaptures,
        GoodCaptures,
        FirstKiller,
        SecondKiller,
        Counter,
        GenerateQuiets,
        Quiets,
        LosingCaptures,
        GenerateQuiescenceQuiets,
        QuiescenceQuiets,
        Done
    };

    bool isRemembered(Move move) const;
    Move rememberedMove(Move move);
    Move nextGoodCapture();
    Move nextQuiet();
    void scoreCaptures();
    void scoreQuiets();
    // Swaps the best scored move of [current, end) to current and takes it.
    Move takeBest();

    ChessBoard* board;
    const MoveHistory& history;
    Stage stage;
    bool quiescence;
    bool checks;
    bool allMoves;
    Move tableMove;
    Move killers[2];
    Move counter;
    Move moves[MAX_MOVES];
    int scores[MAX_MOVES];
    // moves[0, losingEnd): the captures put aside; [current, end): the moves
    // of the stage not yet served.
    int losingEnd = 0;
    int current = 0;
    int end = 0;
};
