/*
 * Builds boards, moves and hash keys for the tests out of FEN strings and square names, and checks
 * searches against pinned results. Moves are tried on the caller's own board with processMove and
 * taken back with unprocessMove, so the two must stay paired. The key and search helpers read the
 * global Zobrist tables, which reseed sets up again; a board should be loaded after the seed it is
 * to be used with.
 */
#include "fixtures.h"

#include <fstream>

#include <gtest/gtest.h>

#include "commonboards.h"
#include "e2e.h"
#include "move.h"
#include "movegen.h"
#include "moveprocess.h"
#include "movechoice.h"

// A FEN that fails to load is recorded as a test failure, but the board is still returned, so the
// caller goes on running with it.
std::unique_ptr<ChessBoard> loadBoard(const std::string& fen) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    EXPECT_TRUE(loadBoardFromFEN(board.get(), fen)) << fen;
    return board;
}

short sq(const char* name) { return string_to_offset(name); }

u64 squares(std::initializer_list<const char*> names) {
    u64 b = 0;
    for (const char* n : names) b |= MASK[sq(n)];
    return b;
}

Move word(int piece, const char* from, const char* to, int captured, int promotion) {
    return makeMoveWord(piece, sq(from), sq(to), captured, promotion);
}

std::vector<Move> legalMoves(ChessBoard* board) {
    Move moves[MAX_MOVES];
    bool white = board->whiteToMove;
    // The captures are written first and the pointer to their end is where the other moves start,
    // so both share one array.
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, moves));
    std::vector<Move> legal;
    // Taken from the side to move before any move is made: the check test below asks about the
    // mover's king, not the opponent's.
    short king = white ? WHITE_KING : BLACK_KING;
    for (Move* m = moves; m < end; m++) {
        processMove(board, *m);
        if (!isKingInCheck(board, king)) legal.push_back(*m);
        unprocessMove(board, *m);
    }
    return legal;
}

void forEachPositionInTree(ChessBoard* board, int depth, const std::function<void(ChessBoard*)>& visit) {
    visit(board);
    if (depth == 0) return;
    // Each level holds its own list, so deeper calls cannot disturb it. From the initial position,
    // depth 2 makes 1 + 20 + 400 = 421 visits.
    for (Move move : legalMoves(board)) {
        processMove(board, move);
        forEachPositionInTree(board, depth - 1, visit);
        unprocessMove(board, move);
    }
}

std::vector<std::string> variedTreeFens() {
    return {
        "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
        "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
        "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
        "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
        "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
        "1q2k1q1/3p4/8/8/8/8/4P3/Q2QK2Q w - - 0 1",
    };
}

Move findMove(ChessBoard* board, const char* from, const char* to, int promotion) {
    Move moves[MAX_MOVES];
    Move* end = generateNonCaptures(board, board->whiteToMove, generateCaptures(board, board->whiteToMove, moves));
    // No check test is made here, so a move that leaves the king in check can be returned. The
    // promotion must match exactly: with the default of 0, a promoting move is not found.
    for (Move* m = moves; m < end; m++)
        if (moveFrom(*m) == sq(from) && moveTo(*m) == sq(to) && movePromotion(*m) == promotion) return *m;
    ADD_FAILURE() << "no move " << from << to << " in " << boardToFEN(board);
    return NO_MOVE;
}

Move findMove(ChessBoard* board, const std::string& coordinates) {
    return findMove(board, coordinates.substr(0, 2).c_str(), coordinates.substr(2, 2).c_str());
}

CastlingRights castlingRightsOf(ChessBoard* board) {
    return {board->whiteCanCastleKingside, board->whiteCanCastleQueenside, board->blackCanCastleKingside,
            board->blackCanCastleQueenside};
}

// A castling key goes in when the right is unchanged, even if it was absent both times: loaded
// without wk and still without it, the white kingside key is included. Only a right that has
// changed since loading leaves its key out.
u64 keyFromScratch(ChessBoard* board, CastlingRights loaded) {
    u64 key = board->whiteToMove ? 0 : zobristWhiteToMove;
    for (int s = 0; s < 64; s++)
        if (board->boardContents[s]) key ^= zobristArray[getZobristOffsetForContents(board->boardContents[s])][s];
    if (board->whiteCanCastleKingside == loaded.wk) key ^= zobristWhiteCanCastleKingside;
    if (board->whiteCanCastleQueenside == loaded.wq) key ^= zobristWhiteCanCastleQueenside;
    if (board->blackCanCastleKingside == loaded.bk) key ^= zobristBlackCanCastleKingside;
    if (board->blackCanCastleQueenside == loaded.bq) key ^= zobristBlackCanCastleQueenside;
    return key;
}

u64 keyFromScratch(ChessBoard* board) { return keyFromScratch(board, castlingRightsOf(board)); }

std::vector<std::string> perftFens() {
    std::vector<std::string> fens;
    std::ifstream in(testDataPath("perft.epd"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) fens.push_back(line.substr(0, line.find(" ;")));
    return fens;
}

namespace {

const int BENCH_SEED = 1;
const int TEST_SEED = 12345;

void reseed(int seed) {
    randomSeed = seed;
    initialize_common_boards();
}

}  // namespace

void expectSearchSignature(const std::vector<SignatureCase>& cases, u64 total, const search_options& options) {
    reseed(BENCH_SEED);
    u64 searched = 0;
    for (const SignatureCase& c : cases) {
        std::unique_ptr<ChessBoard> board = loadBoard(c.fen);
        // The search takes a non-const pointer, so each case gets a fresh copy and starts from the
        // same options.
        search_options copy = options;
        search_statistics statistics;
        Move move = searchWithStatistics(board.get(), &copy, &statistics);
        EXPECT_EQ(MoveToString(move), c.move) << c.fen;
        EXPECT_EQ(statistics.nodes, c.nodes) << c.fen;
        searched += statistics.nodes;
    }
    EXPECT_EQ(searched, total);
    // Reached after mismatches too, because EXPECT_EQ does not leave the function.
    reseed(TEST_SEED);
}
