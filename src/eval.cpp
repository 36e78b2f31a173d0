#include "eval.h"

#include <algorithm>
#include <iostream>
#include <memory>

#include "commonboards.h"

namespace EvalParameters {
const int PawnScore = 100;
const int KnightScore = 325;
const int BishopScore = 325;
const int RookScore = 500;
const int QueenScore = 900;
const int middlegameKingCornerBonus = 15;
const int endgameCentralizedKingBonus = 15;
const int noPawnCoverBonus = -20;
const int cannotCastleBonus = -50;
const int passedPawnBonus = 50;
const int doubledPawnPenalty = 30;
const int knight_onOriginalSquareBonus = -10;
const int bishop_onOriginalSquareBonus = -8;
const int rook_onOriginalSquareBonus = -2;

const int whitePassedPawnRankScale[8] = {0, 1, 1, 1, 2, 3, 8, 0};
const int blackPassedPawnRankScale[8] = {0, 8, 3, 2, 1, 1, 1, 0};

const int PawnSquareValue[64] = {
    0,  0,  0,  0,  0,  0,  0,  0,
    15, 30, 30, 60, 60, 30, 30, 15,
    10, 20, 20, 50, 50, 20, 20, 10,
    0,  10, 10, 40, 40, 10, 10, 0,
    0,  5,  5,  30, 30, 5,  5,  0,
    0,  0,  0,  15, 15, 0,  0,  0,
    -5, -5, -5, -5, -5, -5, -5, 0,
    0,  0,  0,  0,  0,  0,  0,  0};

const int KnightSquareValue[64] = {
    5,   10,  10,  10,  10,  10,  10,  5,
    15,  30,  30,  30,  30,  30,  30,  15,
    20,  35,  50,  70,  70,  50,  35,  20,
    10,  20,  20,  50,  50,  20,  20,  10,
    5,   20,  30,  40,  40,  30,  20,  5,
    0,   10,  20,  30,  30,  20,  10,  0,
    -5,  -5,  -5,  0,   0,   -5,  -5,  -5,
    -10, -10, -10, -10, -10, -10, -10, -10};

const int BishopSquareValue[64] = {
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    10, 10, 10,  10,  10,  10,  10, 10,
    5,  10, 5,   5,   5,   5,   10, 5,
    5,  0,  -10, -10, -10, -10, 0,  5};

const int RookSquareValue[64] = {
    10, 10, 10, 10, 10, 10, 10, 10,
    50, 50, 50, 50, 50, 50, 50, 50,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    -5, 5,  5,  5,  5,  5,  5,  -5};

const int QueenSquareValue[64] = {
    10, 10, 10, 10, 10, 10, 10, 10,
    20, 20, 20, 20, 20, 20, 20, 20,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10,
    10, 10, 10, 15, 10, 10, 10, 10,
    10, 10, 10, 15, 15, 10, 10, 10,
    -5, -5, -5, -5, -5, -5, -5, -5};

const int KingSquareValue_Middlegame[64] = {
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -50, -50, -50, -50, -50, -50, -50, -50,
    -30, -30, -30, -30, -30, -30, -30, -30,
    5,   10,  -10, -20, -20, -10, 10,  5,
    10,  20,  10,  -20, -20, 10,  20,  10};

const int KingSquareValue_Endgame[64] = {
    -50, -30, -20, -20, -20, -20, -30, -50,
    -30, -20, -10, -10, -10, -10, -20, -30,
    -20, -10, 0,   5,   5,   0,   -10, -20,
    -15, -5,  10,  15,  15,  10,  5,   -15,
    -10, 0,   20,  30,  30,  20,  0,   -10,
    -15, -5,  10,  15,  15,  10,  5,   -15,
    -30, -20, -10, -10, -10, -10, -20, -30,
    -50, -30, -20, -20, -20, -20, -30, -50};

const int middlegameKingPositionalBonusScale[64] = {
    1,  2,  1,  -1, -1, -1, 2,  1,
    1,  1,  -1, -2, -2, -2, 1,  1,
    -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2,
    -2, -2, -2, -2, -2, -2, -2, -2,
    1,  1,  -1, -2, -2, -2, 1,  1,
    1,  2,  1,  -1, -1, -1, 2,  1};

const int endgameKingPositionalBonusScale[64] = {
    -1, -1, -1, -1, -1, -1, -1, -1,
    -1, 0,  1,  1,  1,  1,  0,  -1,
    -1, 0,  2,  2,  2,  2,  0,  -1,
    -1, 1,  2,  3,  3,  2,  1,  -1,
    -1, 1,  2,  3,  3,  2,  1,  -1,
    -1, 0,  2,  2,  2,  2,  0,  -1,
    -1, 0,  1,  1,  1,  1,  0,  -1,
    -1, -1, -1, -1, -1, -1, -1, -1};

const int whiteCenterControlScale[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 4, 4, 4, 4, 0, 0,
    0, 0, 3, 3, 3, 3, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};

const int blackCenterControlScale[64] = {
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 1, 1, 1, 1, 0, 0,
    0, 0, 2, 2, 2, 2, 0, 0,
    0, 0, 3, 3, 3, 3, 0, 0,
    0, 0, 4, 4, 4, 4, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0};
}  // namespace EvalParameters

using namespace EvalParameters;

// One evaluation runs at a time; every evaluation refills this record.
static EvalInformation evalScratch;

static void resetEvalInformation(EvalInformation* info) {
    info->whiteMaterial = info->blackMaterial = info->whitePieceMaterial = info->blackPieceMaterial = 0;
    for (PieceList* list = &info->whitePawnList; list <= &info->blackQueenList; list++) list->count = 0;
}

template <bool verbose>
int evaluateBoard(ChessBoard* board, std::ostream* out) {
    board->evalInfo = &evalScratch;
    resetEvalInformation(board->evalInfo);
    preprocessEvalInformation(board);
    return do_evaluateBoard<verbose>(board, out);
}

static void fillList(PieceList* list, u64 men) {
    for (; men; men &= men - 1) list->offsets[list->count++] = FirstOne(men);
}

void preprocessEvalInformation(ChessBoard* board) {
    EvalInformation* info = board->evalInfo;
    fillList(&info->whitePawnList, board->whitePawns);
    fillList(&info->whiteKnightList, board->whiteKnights);
    fillList(&info->whiteBishopList, board->whiteBishops);
    fillList(&info->whiteRookList, board->whiteRooks);
    fillList(&info->whiteQueenList, board->whiteQueens);
    fillList(&info->blackPawnList, board->blackPawns);
    fillList(&info->blackKnightList, board->blackKnights);
    fillList(&info->blackBishopList, board->blackBishops);
    fillList(&info->blackRookList, board->blackRooks);
    fillList(&info->blackQueenList, board->blackQueens);
    info->whitePieceMaterial = info->whiteKnightList.count * KnightScore + info->whiteBishopList.count * BishopScore +
                               info->whiteRookList.count * RookScore + info->whiteQueenList.count * QueenScore;
    info->whiteMaterial = info->whitePieceMaterial + info->whitePawnList.count * PawnScore;
    info->blackPieceMaterial = info->blackKnightList.count * KnightScore + info->blackBishopList.count * BishopScore +
                               info->blackRookList.count * RookScore + info->blackQueenList.count * QueenScore;
    info->blackMaterial = info->blackPieceMaterial + info->blackPawnList.count * PawnScore;
    setGamePhase(board);
}

template <bool verbose>
int do_evaluateBoard(ChessBoard* board, std::ostream* out) {
    int material = getMaterialScore(board);
    if (verbose) *out << "material score: " << material << std::endl;
    int position = getPositionScore<verbose>(board, out);
    if (verbose) *out << "position score: " << position << std::endl;
    switch (getGameResult(board)) {
        case WHITE_MATES: return board->whiteToMove ? MATE_SCORE : -MATE_SCORE;
        case BLACK_MATES: return board->whiteToMove ? -MATE_SCORE : MATE_SCORE;
        case STALEMATE:
        case INSUFFICIENT_MATERIAL: return 0;
        default: break;
    }
    if (verbose) *out << "total board score: " << material + position << std::endl;
    return material + position;
}

int getMaterialScore(ChessBoard* board) {
    int white = getWhiteMaterialScore(board), black = getBlackMaterialScore(board);
    return board->whiteToMove ? white - black : black - white;
}

// Piece values plus square values of one list; black men read the mirrored square.
static int listScore(const PieceList& list, int value, const int* table, bool white) {
    int sum = 0;
    for (int i = 0; i < list.count; i++) {
        short square = (short)list.offsets[i];
        sum += value + table[white ? square : offset_vflip(square)];
    }
    return sum;
}

static int kingSquareScore(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return 0;
    const int* table = board->gamePhase == ENDGAME_PHASE ? KingSquareValue_Endgame : KingSquareValue_Middlegame;
    return table[white ? king : offset_vflip(king)];
}

int getWhiteMaterialScore(ChessBoard* board) {
    EvalInformation* info = board->evalInfo;
    return listScore(info->whitePawnList, PawnScore, PawnSquareValue, true) +
           listScore(info->whiteKnightList, KnightScore, KnightSquareValue, true) +
           listScore(info->whiteBishopList, BishopScore, BishopSquareValue, true) +
           listScore(info->whiteRookList, RookScore, RookSquareValue, true) +
           listScore(info->whiteQueenList, QueenScore, QueenSquareValue, true) + kingSquareScore(board, true);
}

int getBlackMaterialScore(ChessBoard* board) {
    EvalInformation* info = board->evalInfo;
    return listScore(info->blackPawnList, PawnScore, PawnSquareValue, false) +
           listScore(info->blackKnightList, KnightScore, KnightSquareValue, false) +
           listScore(info->blackBishopList, BishopScore, BishopSquareValue, false) +
           listScore(info->blackRookList, RookScore, RookSquareValue, false) +
           listScore(info->blackQueenList, QueenScore, QueenSquareValue, false) + kingSquareScore(board, false);
}

static const char* phaseName(short phase) {
    switch (phase) {
        case OPENING_PHASE: return "opening";
        case MIDDLEGAME_PHASE: return "middlegame";
        case ENDGAME_PHASE: return "endgame";
        default: return "";
    }
}

template <bool verbose>
static int sideScore(ChessBoard* board, bool white, std::ostream* out) {
    const char* label = white ? "(white): " : "(black): ";
    int passed = getPassedPawnScore(board, white);
    if (verbose) *out << "\tpassed pawns " << label << passed << std::endl;
    int king = getKingPlacementScore(board, white);
    if (verbose) *out << "\tking placement " << label << king << std::endl;
    int development = getDevelopmentScore(board, white);
    if (verbose) *out << "\tdevelopment " << label << development << std::endl;
    int doubled = getDoubledPawnPenalty(board, white);
    if (verbose) *out << "\tdoubled pawns " << label << "-" << doubled << std::endl;
    return passed + king + development - doubled;
}

template <bool verbose>
int getPositionScore(ChessBoard* board, std::ostream* out) {
    if (verbose) *out << "\tgame phase: " << phaseName(board->gamePhase) << std::endl;
    int center = getCenterControlScore(board, board->whiteToMove);
    if (verbose) *out << "\tcenter control: " << center << std::endl;
    int white = sideScore<verbose>(board, true, out);
    int black = sideScore<verbose>(board, false, out);
    return board->whiteToMove ? center + white - black : center + black - white;
}

int getCenterControlScore(ChessBoard* board, bool whiteView) {
    int whiteTotal = 0, blackTotal = 0;
    for (u64 squares = centerSquares; squares; squares &= squares - 1) {
        short square = FirstOne(squares);
        u64 attackers = get_attacksto_bitboard(board, square);
        int w = NumOnes(attackers & board->whitePieces), b = NumOnes(attackers & board->blackPieces);
        if (board->boardContents[square] > 0) w += 2;
        if (board->boardContents[square] < 0) b += 2;
        whiteTotal += w * whiteCenterControlScale[square];
        blackTotal += b * blackCenterControlScale[square];
    }
    return whiteView ? whiteTotal - blackTotal : blackTotal - whiteTotal;
}

int getPassedPawnScore(ChessBoard* board, bool white) {
    u64 own = pawnsOf(board, white);
    u64 enemy = pawnsOf(board, !white);
    const u64* passedMask = white ? whitePassedPawnMask : blackPassedPawnMask;
    const u64* doubledMask = white ? whiteDoubledPawnMask : blackDoubledPawnMask;
    const int* rankScale = white ? whitePassedPawnRankScale : blackPassedPawnRankScale;
    int sum = 0;
    for (u64 pawns = own; pawns; pawns &= pawns - 1) {
        short square = FirstOne(pawns);
        if (passedMask[square] & enemy) continue;
        if (doubledMask[square] & own) continue;
        int scale = rankScale[7 - square / 8];
        if (board->gamePhase == ENDGAME_PHASE) sum += scale * passedPawnBonus;
        else sum = (int)(sum + passedPawnBonus * 0.25 * scale);
    }
    return sum;
}

int getKingPlacementScore(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return 0;
    if (board->gamePhase == ENDGAME_PHASE) return endgameKingPositionalBonusScale[king] * endgameCentralizedKingBonus;
    int score = middlegameKingPositionalBonusScale[king] * middlegameKingCornerBonus +
                getKingPawnPlacementScore(board, white);
    bool castled = hasCastledOf(board, white);
    bool anyRight = white ? board->whiteCanCastleKingside || board->whiteCanCastleQueenside
                          : board->blackCanCastleKingside || board->blackCanCastleQueenside;
    if (!castled && !anyRight) score += cannotCastleBonus;
    return score;
}

int getKingPawnPlacementScore(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    if (king < 0) return 0;
    int cover = NumOnes(kingMoves[king] & pawnsOf(board, white));
    return cover >= 3 ? 0 : noPawnCoverBonus * (3 - cover);
}

int getDevelopmentScore(ChessBoard* board, bool white) {
    ChessBoard* start = &defaultStartingBoard;
    u64 bishops = bishopsOf(board, white) & bishopsOf(start, white);
    u64 knights = knightsOf(board, white) & knightsOf(start, white);
    u64 rooks = rooksOf(board, white) & rooksOf(start, white);
    return NumOnes(bishops) * bishop_onOriginalSquareBonus + NumOnes(knights) * knight_onOriginalSquareBonus +
           NumOnes(rooks) * rook_onOriginalSquareBonus;
}

int getDoubledPawnPenalty(ChessBoard* board, bool white) {
    u64 own = pawnsOf(board, white);
    const u64* doubledMask = white ? whiteDoubledPawnMask : blackDoubledPawnMask;
    int sum = 0;
    for (u64 pawns = own; pawns; pawns &= pawns - 1)
        sum += NumOnes(doubledMask[FirstOne(pawns)] & own) * doubledPawnPenalty;
    return sum;
}

int getElementScore(short pieceCode, short) {
    switch (pieceCode) {
        case WHITE_PAWN: return PawnScore;
        case WHITE_KNIGHT: return KnightScore;
        case WHITE_BISHOP: return BishopScore;
        case WHITE_ROOK: return RookScore;
        case WHITE_QUEEN: return QueenScore;
        case BLACK_PAWN: return -PawnScore;
        case BLACK_KNIGHT: return -KnightScore;
        case BLACK_BISHOP: return -BishopScore;
        case BLACK_ROOK: return -RookScore;
        case BLACK_QUEEN: return -QueenScore;
        default: return 0;
    }
}

// The key of the position after `index` moves. A null move leaves its history
// slot unwritten, so the key after one is that of the position before it with
// the other side to move (a null move changes nothing else the key covers).
static u64 historyKey(ChessBoard* board, int index) {
    if (index == board->moveIndex) return board->zobristHashKey;
    u64 sideToggle = 0;
    while (index > 0 && board->moveHistory[index - 1] == 0) {
        sideToggle ^= zobristWhiteToMove;
        index--;
    }
    return board->zobristKeyHistory[index] ^ sideToggle;
}

// True when some position since the last capture or pawn move, the present
// one included, has occurred three times.
bool checkForRepetition(ChessBoard* board) {
    u64 window[HISTORY_SIZE];
    int n = 0;
    window[n++] = historyKey(board, board->moveIndex);
    for (int i = board->moveIndex - 1; i >= 0; i--) {
        window[n++] = historyKey(board, i);
        Move m = board->moveHistory[i];
        if (moveCaptured(m) != 0 || movePiece(m) == WHITE_PAWN) break;
    }
    if (n < 3) return false;
    std::sort(window, window + n);
    for (int i = 2; i < n; i++)
        if (window[i] == window[i - 2]) return true;
    return false;
}

EvalModule::EvalModule(std::string fen) : fen(fen), accepted(false) {}

int EvalModule::run() {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    accepted = loadPlayablePosition(board.get(), fen);
    if (!accepted) return 0;
    board->whiteHasCastled = true;
    board->blackHasCastled = true;
    return evaluateBoard<true>(board.get(), &std::cout);
}

template int evaluateBoard<true>(ChessBoard*, std::ostream*);
template int evaluateBoard<false>(ChessBoard*, std::ostream*);
template int do_evaluateBoard<true>(ChessBoard*, std::ostream*);
template int do_evaluateBoard<false>(ChessBoard*, std::ostream*);
template int getPositionScore<true>(ChessBoard*, std::ostream*);
template int getPositionScore<false>(ChessBoard*, std::ostream*);
