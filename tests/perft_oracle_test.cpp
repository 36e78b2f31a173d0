// Perft against an independent move generator: stockfish's "go perft" on a
// few hundred positions from random legal games (a fixed seed), each root
// move's count compared with ours. The games lean towards the moves a move
// generator gets wrong: rooks taken on their corners, promotions and
// under-promotions, en passant, castling and checks; some go on long enough
// to reach the endgame.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "board.h"
#include "e2e.h"
#include "fixtures.h"
#include "moveprocess.h"
#include "perft.h"
#include "xboard.h"

namespace {

const unsigned GAME_SEED = 52;
const size_t POSITIONS_WANTED = 400;
// The games end after these many plies in turn (or at a mate or stalemate).
const int GAME_PLIES[] = {16, 40, 80, 240};
// Every position of a game is kept at this interval, and the positions on
// both sides of a move of an unusual kind.
const int PLIES_BETWEEN_KEPT = 8;

// The games start from these: the start position, and positions with rooks
// on open corners, pawns about to promote and both sides able to castle.
const char* const GAME_STARTS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
    "r3k2r/1b4q1/8/8/8/8/1B4Q1/R3K2R w KQkq - 0 1",
    "4k2r/7r/6N1/8/8/8/8/4K3 w k - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r1bq1rk1/pp1nbppp/2p1pn2/3p4/2PP4/2N1PN2/PPQ2PPP/R1B1KB1R w KQ - 0 8",
};

const int CORNERS[] = {0, 7, 56, 63};  // a8, h8, a1, h1

struct OraclePosition {
    std::string fen;
    int depth;
};

bool isCorner(int square) {
    for (int corner : CORNERS)
        if (square == corner) return true;
    return false;
}

bool isCastle(Move move) { return movePiece(move) == WHITE_KING && std::abs(moveTo(move) - moveFrom(move)) == 2; }

bool isEnPassant(ChessBoard* board, Move move) {
    return movePiece(move) == WHITE_PAWN && moveCaptured(move) != 0 && board->boardContents[moveTo(move)] == EMPTY;
}

bool givesCheck(ChessBoard* board, Move move) {
    processMove(board, move);
    bool check = sideToMoveIsInCheck(board);
    unprocessMove(board, move);
    return check;
}

bool isUnusual(ChessBoard* board, Move move) {
    return (moveCaptured(move) == WHITE_ROOK && isCorner(moveTo(move))) || movePromotion(move) != 0 || isCastle(move) ||
           isEnPassant(board, move) || givesCheck(board, move);
}

// How much more likely a move is than a plain one.
int weightOf(ChessBoard* board, Move move) {
    int weight = 1;
    if (moveCaptured(move) == WHITE_ROOK && isCorner(moveTo(move))) weight += 40;
    if (movePromotion(move) != 0 || isCastle(move) || isEnPassant(board, move)) weight += 25;
    if (movePiece(move) == WHITE_PAWN) weight += 4;
    if (moveCaptured(move) != 0) weight += 1;
    if (givesCheck(board, move)) weight += 2;
    return weight;
}

// Shallower where the tree is wide, deeper in the endgame.
int depthFor(ChessBoard* board) {
    int men = __builtin_popcountll(board->occupied);
    int depth = men > 12 ? 3 : men > 6 ? 4 : 5;
    return getenv("ZORV_SANITIZED") ? depth - 1 : depth;
}

std::vector<OraclePosition> positionsFromRandomGames() {
    std::mt19937 random(GAME_SEED);
    std::vector<OraclePosition> positions;
    for (size_t game = 0; positions.size() < POSITIONS_WANTED; game++) {
        std::unique_ptr<ChessBoard> board = loadBoard(GAME_STARTS[game % std::size(GAME_STARTS)]);
        int plies = GAME_PLIES[game / std::size(GAME_STARTS) % std::size(GAME_PLIES)];
        for (int ply = 0; ply < plies && positions.size() < POSITIONS_WANTED; ply++) {
            std::vector<Move> moves = legalMoves(board.get());
            if (moves.empty()) break;
            std::vector<int> weights;
            for (Move move : moves) weights.push_back(weightOf(board.get(), move));
            Move chosen = moves[std::discrete_distribution<size_t>(weights.begin(), weights.end())(random)];
            bool unusual = isUnusual(board.get(), chosen);
            if (unusual) positions.push_back({boardToFEN(board.get()), depthFor(board.get())});
            processMove(board.get(), chosen);
            if (unusual || ply % PLIES_BETWEEN_KEPT == 0)
                positions.push_back({boardToFEN(board.get()), depthFor(board.get())});
            // A fresh board from the FEN keeps the game history short.
            board = loadBoard(boardToFEN(board.get()));
        }
    }
    positions.resize(POSITIONS_WANTED);
    return positions;
}

// Each root move's count, named in coordinates with the promotion letter.
std::map<std::string, u64> ourDivide(const std::string& fen, int depth) {
    std::unique_ptr<ChessBoard> board = loadBoard(fen);
    PerftModule module("", 0, false, false);
    std::map<std::string, u64> counts;
    for (Move move : legalMoves(board.get())) {
        processMove(board.get(), move);
        counts[XboardModule::MoveToXboardString(move)] = module.perft<false>(board.get(), depth - 1, depth - 1, false);
        unprocessMove(board.get(), move);
    }
    return counts;
}

std::string stockfishPath() {
    if (const char* chosen = getenv("STOCKFISH")) return chosen;
    if (fileExists("/usr/games/stockfish")) return "/usr/games/stockfish";
    FILE* found = popen("command -v stockfish", "r");
    if (!found) return "";
    char path[4096] = "";
    if (!fgets(path, sizeof(path), found)) path[0] = '\0';
    pclose(found);
    std::string text = path;
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// One stockfish run for all positions: the "move: count" lines of each,
// closed by its "Nodes searched: N" line.
std::vector<std::map<std::string, u64>> stockfishDivides(const std::string& stockfish,
                                                         const std::vector<OraclePosition>& positions) {
    std::string dir = makeTempDir();
    {
        std::ofstream commands(dir + "/commands");
        for (const OraclePosition& p : positions)
            commands << "position fen " << p.fen << "\ngo perft " << p.depth << "\n";
        commands << "quit\n";
    }
    std::string command = "'" + stockfish + "' < '" + dir + "/commands' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    std::vector<std::map<std::string, u64>> divides;
    if (!pipe) return divides;
    std::map<std::string, u64> current;
    char buffer[512];
    while (fgets(buffer, sizeof(buffer), pipe)) {
        std::string line = buffer;
        if (line.rfind("Nodes searched:", 0) == 0) {
            divides.push_back(current);
            current.clear();
            continue;
        }
        size_t colon = line.find(": ");
        if (colon == std::string::npos || colon < 4 || colon > 5) continue;
        current[line.substr(0, colon)] = std::stoull(line.substr(colon + 2));
    }
    pclose(pipe);
    return divides;
}

}  // namespace

TEST(PerftOracle, EveryRootMoveCountsAsStockfishCountsIt) {
    std::string stockfish = stockfishPath();
    ASSERT_TRUE(!stockfish.empty() && fileExists(stockfish))
        << "stockfish is missing: the perft comparison needs it (scripts/install-deps.sh check installs it)";
    std::vector<OraclePosition> positions = positionsFromRandomGames();
    ASSERT_EQ(positions.size(), POSITIONS_WANTED);
    std::vector<std::map<std::string, u64>> theirs = stockfishDivides(stockfish, positions);
    for (size_t i = 0; i < theirs.size() && i < positions.size(); i++) {
        const OraclePosition& p = positions[i];
        std::map<std::string, u64> ours = ourDivide(p.fen, p.depth);
        for (const auto& [move, count] : theirs[i]) {
            auto found = ours.find(move);
            ASSERT_NE(found, ours.end()) << p.fen << ": stockfish plays " << move << ", zorv does not";
            ASSERT_EQ(found->second, count) << p.fen << ": " << move << " to depth " << p.depth;
        }
        for (const auto& entry : ours)
            ASSERT_TRUE(theirs[i].count(entry.first))
                << p.fen << ": zorv plays " << entry.first << ", stockfish does not";
    }
    ASSERT_EQ(theirs.size(), positions.size())
        << "stockfish (" << stockfish << ") stopped answering at "
        << (theirs.size() < positions.size() ? positions[theirs.size()].fen : "the end");
}

// The games reach what the comparison is for.
TEST(PerftOracle, TheGamesHoldEveryKindOfMove) {
    std::vector<OraclePosition> positions = positionsFromRandomGames();
    int withRights = 0, withEnPassant = 0, endgames = 0, inCheck = 0, promoting = 0, takingCorners = 0;
    for (const OraclePosition& p : positions) {
        std::unique_ptr<ChessBoard> board = loadBoard(p.fen);
        bool promotes = false, takesCorner = false;
        for (Move move : legalMoves(board.get())) {
            promotes |= movePromotion(move) != 0;
            takesCorner |= moveCaptured(move) == WHITE_ROOK && isCorner(moveTo(move));
        }
        promoting += promotes;
        takingCorners += takesCorner;
        withRights += board->whiteCanCastleKingside || board->whiteCanCastleQueenside ||
                      board->blackCanCastleKingside || board->blackCanCastleQueenside;
        withEnPassant += board->enPassantOffset >= 0;
        endgames += __builtin_popcountll(board->occupied) <= 6;
        inCheck += sideToMoveIsInCheck(board.get());
    }
    EXPECT_GE(withRights, 50);
    EXPECT_GE(withEnPassant, 8);
    EXPECT_GE(endgames, 50);
    EXPECT_GE(inCheck, 50);
    EXPECT_GE(promoting, 20);
    EXPECT_GE(takingCorners, 30);
}
