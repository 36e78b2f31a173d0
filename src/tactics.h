// Tactics run modes: one position from the command line, or every "bm"
// position of an EPD file, searched and scored against the expected moves.
#pragma once

#include <list>
#include <string>

#include "board.h"
#include "common.h"
#include "searchrecords.h"
#include "zorv.h"

// Whether the move, played in the position, is one of the accepted answers
// (white-space separated): an answer in standard algebraic notation that
// names it (Nca4 where two knights reach a4), or its report text with check
// and mate signs allowed, or its from- and to-square coordinates.
bool matchesExpectedMoves(ChessBoard* board, const std::string& expectedMoves, Move move);

class TacticsModule : public Module {
public:
    // `network`: the net the modern search evaluates with, null for its handcrafted evaluation;
    // with `chess960`, the position is read and searched under Chess960 rules.
    TacticsModule(std::string fen, std::string expectedMoves, int timeout, int threads = 1,
                  SearchKind search = SearchKind::Classic, const NnueNet* network = nullptr, bool chess960 = false);
    void run() override;
    bool wasSuccessful();
    std::string getMoveString();
    // False when the FEN was refused: nothing was searched.
    bool positionAccepted() const { return accepted; }

private:
    std::string fen;
    std::string expectedMoves;
    bool successful;
    bool accepted;
    std::string moveString;
    int timeout;
    int threads;
    SearchKind search;
    const NnueNet* network;
    bool chess960;
};

class TacticsFileModule : public Module {
public:
    TacticsFileModule(std::string fileName, int timeout, int threads = 1, SearchKind search = SearchKind::Classic,
                      const NnueNet* network = nullptr, bool chess960 = false);
    void run() override;
    void outputStats();

private:
    std::string fileName;
    int succeeded;
    int attempted;
    int failed;
    int timeout;
    int threads;
    SearchKind search;
    const NnueNet* network;
    bool chess960;
    std::list<std::string> incorrectAnswers;
};
