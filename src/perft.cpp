/*
 * Counts the positions reached by legal play to a given depth, by making and unmaking moves on a
 * single board. The run method loads the position and counts afresh for each depth from 0 up,
 * printing time and count; perftDivide instead splits one count by root move on the caller's
 * board. Both rely on the recursive perft, which generates moves, makes each one and drops those
 * that leave the mover's king in check. Each make is paired with an unmake, so the board is
 * restored for the next move or depth.
 */
#include "perft.h"

#include <iomanip>
#include <iostream>
#include <sys/time.h>

#include "movegen.h"
#include "moveprocess.h"
#include "searchclock.h"

PerftModule::PerftModule(std::string fen, int depth, bool verbose, bool divide, bool chess960)
    : fen(fen),
      depth(depth),
      verbose(verbose),
      divide(divide),
      chess960(chess960),
      accepted(false),
      movegenTime(0),
      processTime(0),
      unprocessTime(0) {}

// Runs `step`, adding the time it takes to `total`.
template <typename Step>
static inline void timeStep(double& total, Step step) {
    timeval before, after;
    gettimeofday(&before, nullptr);
    step();
    gettimeofday(&after, nullptr);
    total += getSecondsDiff(&before, &after);
}

void PerftModule::run() {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    accepted = loadPlayablePosition(board.get(), fen, chess960);
    if (!accepted) return;
    std::cout << std::fixed << std::setprecision(4);
    for (int d = 0; d <= depth; d++) {
        // The recursion adds to these totals, so they are cleared to keep each printed line to its
        // own depth.
        movegenTime = processTime = unprocessTime = 0;
        timeval start, end;
        gettimeofday(&start, nullptr);
        // The depth is passed twice so that perft can recognise the root, the one level where both
        // values agree.
        u64 count = verbose ? perft<true>(board.get(), d, d, divide) : perft<false>(board.get(), d, d, divide);
        gettimeofday(&end, nullptr);
        std::cout << d << "   " << getSecondsDiff(&start, &end) << "   " << count;
        if (verbose)
            std::cout << " (movegen: " << movegenTime << ", process: " << processTime
                      << ", unprocess: " << unprocessTime << ")";
        std::cout << std::endl;
    }
}

// Making and unmaking, timed when `timed`. Untimed, the bodies of make and
// unmake are compiled into the loops of the count.
template <bool timed>
static inline __attribute__((always_inline)) void makeMove(double& time, ChessBoard* board, Move move) {
    // The timed build goes through processMove, so its clock readings cover that call as well.
    if constexpr (timed) timeStep(time, [&] { processMove(board, move); });
    else makeunmake::make(board, move);
}

template <bool timed>
static inline __attribute__((always_inline)) void unmakeMove(double& time, ChessBoard* board, Move move) {
    if constexpr (timed) timeStep(time, [&] { unprocessMove(board, move); });
    else makeunmake::unmake(board, move);
}

template <bool timed>
u64 PerftModule::perft(ChessBoard* board, int depth, int startDepth, bool divide) {
    if (depth == 0) return 1;
    Move moves[MAX_MOVES];
    Move* end = moves;
    bool white = board->whiteToMove;
    // Captures are written first and the other moves follow from the pointer returned, so one
    // array holds both and end lies just past the last move.
    auto generate = [&] { end = generateNonCaptures(board, white, generateCaptures(board, white, moves)); };
    if constexpr (timed) timeStep(movegenTime, generate);
    else generate();
    // Fixed before any move is made: the check test concerns the side that moved.
    short king = white ? WHITE_KING : BLACK_KING;
    bool printsDivide = divide && depth == startDepth;
    u64 total = 0;
    // Counting here saves a call per leaf. A divided count of depth 1 takes the general loop
    // instead, since its moves must be printed.
    if (depth == 1 && !printsDivide) {
        // The last ply: every legal move counts one.
        for (Move* m = moves; m < end; m++) {
            makeMove<timed>(processTime, board, *m);
            total += !isKingInCheck(board, king);
            unmakeMove<timed>(unprocessTime, board, *m);
        }
        return total;
    }
    for (Move* m = moves; m < end; m++) {
        makeMove<timed>(processTime, board, *m);
        if (!isKingInCheck(board, king)) {
            u64 n = depth == 1 ? 1 : perft<timed>(board, depth - 1, startDepth, divide);
            if (printsDivide)
                std::cerr << offset_to_string((short)moveFrom(*m)) << offset_to_string((short)moveTo(*m)) << " " << n
                          << std::endl;
            total += n;
        }
        // Outside the legality test, because a rejected move has been made too and must be taken
        // back.
        unmakeMove<timed>(unprocessTime, board, *m);
    }
    return total;
}

// The depth must be at least 1, since perft ends its recursion only at exactly 0.
std::vector<PerftDivision> perftDivide(ChessBoard* board, int depth) {
    // Only lends its perft method: run is not called, and the counting uses the caller's board.
    PerftModule counter(boardToFEN(board), depth, false, false, board->chess960);
    std::vector<PerftDivision> divisions;
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    short king = white ? WHITE_KING : BLACK_KING;
    for (Move* m = moves; m < end; m++) {
        processMove(board, *m);
        if (!isKingInCheck(board, king))
            divisions.push_back({*m, depth == 1 ? 1 : counter.perft<false>(board, depth - 1, depth - 1, false)});
        unprocessMove(board, *m);
    }
    return divisions;
}

// The template's body is visible only here, so both forms are instantiated for callers that
// include just the header.
template u64 PerftModule::perft<true>(ChessBoard*, int, int, bool);
template u64 PerftModule::perft<false>(ChessBoard*, int, int, bool);
