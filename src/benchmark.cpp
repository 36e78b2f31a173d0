/*
 * Runs the modern search over a fixed list of positions at one depth and adds up the nodes and the
 * time. runBench swaps the session's endgame tables and hash keys for fixed ones, loads each
 * position, searches it with a table of its own, and puts the session's state back at the end. The
 * keys are globals that loading a board reads, so they have to be in place before the first
 * position is loaded. benchCommand prints the totals, and parseBenchDepth checks the depth typed
 * by a user.
 */
#include "benchmark.h"

#include <chrono>
#include <cstring>
#include <iostream>
#include <memory>

#include "board.h"
#include "commonboards.h"
#include "move.h"
#include "moderntable.h"
#include "movechoice.h"
#include "tablebases.h"

namespace {

// Openings, middlegames rich in tactics, endgames, mates to find and
// promotions to make.
const char* const BENCH_POSITIONS[] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
    "rnbqkb1r/pp1p1ppp/2p5/4P3/2B5/8/PPP1NnPP/RNBQK2R w KQkq - 0 6",
    "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "2r3k1/pp3ppp/2n1p3/3pP3/3P4/P1R2N2/5PPP/6K1 w - - 0 1",
    "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3",
    "rnbqkb1r/pp2pppp/3p1n2/8/3NP3/8/PPP2PPP/RNBQKB1R w KQkq - 1 5",
    "rnbqk2r/ppp1ppbp/3p1np1/8/2PPP3/2N5/PP3PPP/R1BQKBNR w KQkq - 1 5",
    "r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQ - 1 6",
    "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3",
    "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
    "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8",
    "1k1r4/pp1b1R2/3q2pp/4p3/2B5/4Q3/PPP2B2/2K5 b - - 0 1",
    "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
    "2q1rr1k/3bbnnp/p2p1pp1/2pPp3/PpP1P1P1/1P2BNNP/2BQ1PRK/7R b - - 0 1",
    "rnbqkb1r/p3pppp/1p6/2ppP3/3N4/2P5/PPP1QPPP/R1B1KB1R w KQkq - 0 1",
    "r1b2rk1/2q1b1pp/p2ppn2/1p6/3QP3/1BN1B3/PPP3PP/R4RK1 w - - 0 1",
    "2r3k1/pppR1pp1/4p3/4P1P1/5P2/1P4K1/P1P5/8 w - - 0 1",
    "1nk1r1r1/pp2n1pp/4p3/q2pPp1N/b1pP1P2/B1P2R2/2P1B1PP/R2Q2K1 w - - 0 1",
    "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1",
    "2kr1bnr/pbpq4/2n1pp2/3p3p/3P1P1B/2N2N1Q/PPP3PP/2KR1B1R w - - 0 1",
    "3rr1k1/pp3pp1/1qn2np1/8/3p4/PP1R1P2/2P1NQPP/R1B3K1 b - - 0 1",
    "2r1nrk1/p2q1ppp/bp1p4/n1pPp3/P1P1P3/2PBB1N1/4QPPP/R4RK1 w - - 0 1",
    "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1",
    "r2q1rk1/4bppp/p2p4/2pP4/3pP3/3Q4/PP1B1PPP/R3R1K1 w - - 0 1",
    "rnb2r1k/pp2p2p/2pp2p1/q2P1p2/8/1Pb2NP1/PB2PPBP/R2Q1RK1 w - - 0 1",
    "2r3k1/1p2q1pp/2b1pr2/p1pp4/6Q1/1P1PP1R1/P1PN2PP/5RK1 w - - 0 1",
    "r1bqkb1r/4npp1/p1p4p/1p1pP1B1/8/1B6/PPPN1PPP/R2Q1RK1 w kq - 0 1",
    "r2q1rk1/1ppnbppp/p2p1nb1/3Pp3/2P1P1P1/2N2N1P/PPB1QP2/R1B2RK1 b - - 0 1",
    "r1bq1rk1/pp2ppbp/2np2p1/2n5/P3PP2/N1P2N2/1PB3PP/R1B1QRK1 b - - 0 1",
    "3rr3/2pq2pk/p2p1pnp/8/2QBPP2/1P6/P5PP/4RRK1 b - - 0 1",
    "r4k2/pb2bp1r/1p1qp2p/3pNp2/3P1P2/2N3P1/PPP1Q2P/2KRR3 w - - 0 1",
    "3rn2k/ppb2rpp/2ppqp2/5N2/2P1P3/1P5Q/PB3PPP/3RR1K1 w - - 0 1",
    "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1",
    "8/k7/3p4/p2P1p2/P2P1P2/8/8/K7 w - - 0 1",
    "1K1k4/1P6/8/8/8/8/r7/2R5 w - - 0 1",
    "6k1/5p2/6p1/8/7p/8/6PP/6K1 b - - 0 1",
    "8/8/1k6/8/8/8/4P3/4K3 w - - 0 1",
    "8/8/8/4k3/8/8/8/R3K3 w - - 0 1",
    "8/8/8/8/8/3k4/8/3KQ3 w - - 0 1",
    "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
    "2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1",
    "r1b1kb1r/pppp1ppp/5q2/4n3/3KP3/2N3PN/PPP4P/R1BQ1B1R b kq - 0 1",
    "1k5r/pP3ppp/3p2b1/1BN1n3/1Q2P3/P1B5/KP3P1P/7q w - - 0 1",
    "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
    "8/2P5/8/8/8/8/5pk1/K7 w - - 0 1",
};

// The bench searches with these, whatever the session's own.
const int BENCH_SEED = 1;
// The table's size decides which entries get overwritten, and through that how many nodes are
// searched, so changing it changes the bench's count.
const int BENCH_TABLE_MEGABYTES = 16;

// Every key of the position hash, so that the bench can search under its
// own and give the session's back.
struct HashKeys {
    // Copied to and from zobristArray with sizeof this array, 12 * 64 keys, so both must keep the
    // same shape.
    u64 pieces[12][64];
    u64 whiteToMove;
    // In the order white kingside, white queenside, black kingside, black queenside; hashKeysInUse
    // and useHashKeys both rely on it.
    u64 castling[4];
};

HashKeys hashKeysInUse() {
    HashKeys keys;
    std::memcpy(keys.pieces, zobristArray, sizeof keys.pieces);
    keys.whiteToMove = zobristWhiteToMove;
    keys.castling[0] = zobristWhiteCanCastleKingside;
    keys.castling[1] = zobristWhiteCanCastleQueenside;
    keys.castling[2] = zobristBlackCanCastleKingside;
    keys.castling[3] = zobristBlackCanCastleQueenside;
    return keys;
}

// Changes only the global keys. A board loaded earlier still holds a hash made from the old ones,
// so it has to be loaded again before it is searched under the new keys.
void useHashKeys(const HashKeys& keys) {
    std::memcpy(zobristArray, keys.pieces, sizeof keys.pieces);
    zobristWhiteToMove = keys.whiteToMove;
    zobristWhiteCanCastleKingside = keys.castling[0];
    zobristWhiteCanCastleQueenside = keys.castling[1];
    zobristBlackCanCastleKingside = keys.castling[2];
    zobristBlackCanCastleQueenside = keys.castling[3];
}

// initializeZobristArray writes straight into the global keys and draws on randomSeed. The
// session's keys and seed are therefore saved first, the bench's keys are generated and copied
// out, and both are put back before returning; the caller decides when to put the result to use.
HashKeys benchHashKeys() {
    HashKeys session = hashKeysInUse();
    int sessionSeed = randomSeed;
    randomSeed = BENCH_SEED;
    initializeZobristArray();
    randomSeed = sessionSeed;
    HashKeys bench = hashKeysInUse();
    useHashKeys(session);
    return bench;
}

// The bench searches without endgame tables, so that its count does not
// depend on the tables installed; those of the session come back afterwards.
class TablebasesSetAside {
public:
    // An empty path means that no tables were set up; constructor and destructor then both do
    // nothing.
    TablebasesSetAside() : path(tablebasePath()), cacheMegabytes(tablebaseCacheMegabytes()) {
        if (!path.empty()) setUpTablebases("", cacheMegabytes);
    }
    // Runs when runBench is left, after its result has been made, and sets the same path and cache
    // size up again.
    ~TablebasesSetAside() {
        if (!path.empty()) setUpTablebases(path, cacheMegabytes);
    }

private:
    std::string path;
    int cacheMegabytes;
};

}  // namespace

BenchResult runBench(int depth, std::ostream& progress, const NnueNet* network) {
    TablebasesSetAside noTablebases;
    HashKeys session = hashKeysInUse();
    // Has to come before the loop: loadBoardFromFEN builds the board's hash from the keys in use
    // at that moment.
    useHashKeys(benchHashKeys());
    BenchResult result;
    std::unique_ptr<ChessBoard> board = newChessBoard();
    int number = 0, count = (int)(sizeof BENCH_POSITIONS / sizeof BENCH_POSITIONS[0]);
    for (const char* fen : BENCH_POSITIONS) {
        loadBoardFromFEN(board.get(), fen);
        // A table of its own for each position, so that each count stands alone.
        ModernTable table;
        search_options options = fixedDepthSearchOptions(depth);
        options.kind = SearchKind::Modern;
        options.modernTable = &table;
        options.tableMegabytes = BENCH_TABLE_MEGABYTES;
        options.network = network;
        search_statistics statistics;
        // The clock runs only around the search call, so loading the position and printing its
        // line do not count in the nodes per second.
        auto start = std::chrono::steady_clock::now();
        Move move = searchWithStatistics(board.get(), &options, &statistics);
        result.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        result.nodes += statistics.nodes;
        progress << "position " << ++number << "/" << count << ": " << MoveToString(move) << " " << statistics.nodes
                 << " nodes" << std::endl;
    }
    useHashKeys(session);
    return result;
}

// At most two digits are let through, so stoi can neither throw nor overflow. "8" and "08" both
// give 8; "0", "65" and "013" are refused. For a two-digit number out of range, such as "99",
// depth has already been written when false comes back, so a caller should use it only on true.
bool parseBenchDepth(const std::string& text, int& depth) {
    if (text.empty() || text.size() > 2 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    depth = std::stoi(text);
    return depth >= 1 && depth <= MAX_BENCH_DEPTH;
}

void benchCommand(int depth, const NnueNet* network) {
    BenchResult result = runBench(depth, std::cerr, network);
    std::cout << result.nodes << " nodes " << result.nodesPerSecond() << " nps" << std::endl;
}
