// Evaluation weights, the static evaluation with its verbose breakdown, the
// evaluation run mode, and the repetition test.
#pragma once

#include <ostream>
#include <string>

#include "board.h"
#include "scores.h"

namespace EvalParameters {
extern const int PawnScore, KnightScore, BishopScore, RookScore, QueenScore;
extern const int middlegameKingCornerBonus, endgameCentralizedKingBonus, noPawnCoverBonus, cannotCastleBonus;
extern const int passedPawnBonus, doubledPawnPenalty;
extern const int knight_onOriginalSquareBonus, bishop_onOriginalSquareBonus, rook_onOriginalSquareBonus;
extern const int whitePassedPawnRankScale[8], blackPassedPawnRankScale[8];
extern const int PawnSquareValue[64], KnightSquareValue[64], BishopSquareValue[64], RookSquareValue[64],
    QueenSquareValue[64];
extern const int KingSquareValue_Middlegame[64], KingSquareValue_Endgame[64];
extern const int middlegameKingPositionalBonusScale[64], endgameKingPositionalBonusScale[64];
extern const int whiteCenterControlScale[64], blackCenterControlScale[64];
}  // namespace EvalParameters

template <bool verbose>
int evaluateBoard(ChessBoard* board, std::ostream* out = nullptr);
template <bool verbose>
int do_evaluateBoard(ChessBoard* board, std::ostream* out);
template <bool verbose>
int getPositionScore(ChessBoard* board, std::ostream* out);

void preprocessEvalInformation(ChessBoard* board);
int getMaterialScore(ChessBoard* board);
int getWhiteMaterialScore(ChessBoard* board);
int getBlackMaterialScore(ChessBoard* board);
int getCenterControlScore(ChessBoard* board, bool whiteView);
int getPassedPawnScore(ChessBoard* board, bool white);
int getKingPlacementScore(ChessBoard* board, bool white);
int getKingPawnPlacementScore(ChessBoard* board, bool white);
int getDevelopmentScore(ChessBoard* board, bool white);
int getDoubledPawnPenalty(ChessBoard* board, bool white);
// The slot of a pawn structure in the board's pawn cache.
int pawnCacheIndex(u64 whitePawns, u64 blackPawns);
// The pawn-only terms of the board's pawn structure, from the cache or
// computed and stored there.
const PawnStructureEntry& pawnStructureTerms(ChessBoard* board);
int getElementScore(short pieceCode, short offset);

bool checkForRepetition(ChessBoard* board);

class EvalModule {
public:
    explicit EvalModule(std::string fen);
    int run();
    // False when the FEN was refused: nothing was evaluated.
    bool positionAccepted() const { return accepted; }

private:
    std::string fen;
    bool accepted;
};
