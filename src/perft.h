// Perft: counts the leaves of the legal move tree to each depth, with per-move
// counts (divide) and timing of generation, making and unmaking (verbose).
#pragma once

#include <string>
#include <vector>

#include "board.h"
#include "zorv.h"

// One root move of a perft count and the leaves below it.
struct PerftDivision {
    Move move;
    u64 nodes;
};
// The legal root moves in the order generated, each with its count to the depth.
std::vector<PerftDivision> perftDivide(ChessBoard* board, int depth);

class PerftModule : public Module {
public:
    // With `chess960`, the position is read and counted under Chess960 rules.
    PerftModule(std::string fen, int depth, bool verbose, bool divide, bool chess960 = false);
    void run() override;
    // False when the FEN was refused: nothing was counted.
    bool positionAccepted() const { return accepted; }

    template <bool timed>
    u64 perft(ChessBoard* board, int depth, int startDepth, bool divide);

private:
    std::string fen;
    int depth;
    bool verbose;
    bool divide;
    bool chess960;
    bool accepted;
    double movegenTime;
    double processTime;
    double unprocessTime;
};
