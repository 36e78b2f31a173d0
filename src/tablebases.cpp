// The endgame tables, read through Debian's Gaviota library: the one place
// that calls it. A build without the library (ZORV_TABLEBASES off) keeps the
// same functions, which say so and never answer.
#include "tablebases.h"

#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "movegen.h"
#include "moveprocess.h"
#include "searchclock.h"
#include "searchlines.h"
#include "tablefiles.h"

#ifdef ZORV_TABLEBASES
#include <gtb-probe.h>
#endif

namespace {

// The engine's own record of the tables in use; the library's state is the
// process's, by its design, and follows this record.
struct TablebaseSetup {
    std::string path;
    int cacheMegabytes = DEFAULT_TABLEBASE_CACHE_MEGABYTES;
    int men = 0;
    // The folder list the library reads from, kept until the library is done
    // with it: it walks the folders again for a table it did not open at start.
    const char** libraryPaths = nullptr;
};
TablebaseSetup setup;

#ifdef ZORV_TABLEBASES

bool isDirectory(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The compression the engine reads: the library's recommended scheme, the
// one every published set comes in.
const int COMPRESSION = tb_CP4;
// Debian's package gaviotatb has one folder a compression scheme.
const char* const DEBIAN_TABLES = "/usr/share/gaviotatb/gtb4";
// Men of a position, both kings included, and one more for the list's end.
const int MAX_TABLE_MEN = 5;
// The longest line reported along the tables' best moves.
const int MAX_REPORTED_LINE = 2 * MAX_PLY;
// Share of the cache, in per cent, kept for win, draw and loss answers.
const int WDL_CACHE_PERCENT = 96;
// The library builds a file's name from its folder in a buffer of
// tb_MAXPATHLEN bytes: longer folder names, and very long lists, are refused.
const size_t MAX_FOLDER_LENGTH = tb_MAXPATHLEN - 32;
const size_t MAX_FOLDERS = 64;

// The folders of a path list, separated by ';' or ':', empty ones left out.
std::vector<std::string> foldersOf(const std::string& path) {
    std::vector<std::string> folders;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find_first_of(";:", start);
        if (end == std::string::npos) end = path.size();
        if (end > start) folders.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

// A position as the library reads it: a1 is square 0, and each side's list
// of squares and men ends with tb_NOSQUARE and tb_NOPIECE.
struct TablePosition {
    unsigned sideToMove, enPassant;
    unsigned whiteSquares[MAX_TABLE_MEN + 1], blackSquares[MAX_TABLE_MEN + 1];
    unsigned char whiteMen[MAX_TABLE_MEN + 1], blackMen[MAX_TABLE_MEN + 1];
};

// The engine counts squares from a8; the library from a1.
unsigned tableSquare(int offset) { return (unsigned)(offset ^ 56); }

unsigned char tableMan(short piece) {
    switch (piece < 0 ? -piece : piece) {
        case WHITE_PAWN: return tb_PAWN;
        case WHITE_KNIGHT: return tb_KNIGHT;
        case WHITE_BISHOP: return tb_BISHOP;
        case WHITE_ROOK: return tb_ROOK;
        case WHITE_QUEEN: return tb_QUEEN;
        default: return tb_KING;
    }
}

bool hasCastlingRights(const ChessBoard* board) {
    return board->whiteCanCastleKingside || board->whiteCanCastleQueenside || board->blackCanCastleKingside ||
           board->blackCanCastleQueenside;
}

// False for a position the tables cannot hold: too many men, or castling
// rights, which they leave out.
bool describe(ChessBoard* board, TablePosition& position) {
    if (NumOnes(board->occupied) > setup.men || hasCastlingRights(board)) return false;
    position.sideToMove = board->whiteToMove ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE;
    position.enPassant = board->enPassantOffset < 0 ? (unsigned)tb_NOSQUARE : tableSquare(board->enPassantOffset);
    int white = 0, black = 0;
    for (u64 men = board->occupied; men; men &= men - 1) {
        int offset = __builtin_ctzll(men);
        short piece = board->boardContents[offset];
        if (piece > 0) {
            position.whiteSquares[white] = tableSquare(offset);
            position.whiteMen[white++] = tableMan(piece);
        } else {
            position.blackSquares[black] = tableSquare(offset);
            position.blackMen[black++] = tableMan(piece);
        }
    }
    position.whiteSquares[white] = position.blackSquares[black] = tb_NOSQUARE;
    position.whiteMen[white] = position.blackMen[black] = tb_NOPIECE;
    return true;
}

// The outcome for the side to move: +1 a win, 0 a draw, -1 a loss.
int outcomeForSideToMove(unsigned info, const ChessBoard* board) {
    if (info == tb_DRAW) return 0;
    return (info == tb_WMATE) == board->whiteToMove ? 1 : -1;
}

bool isOutcome(unsigned info) { return info == tb_DRAW || info == tb_WMATE || info == tb_BMATE; }

// A position's value from the disk if need be, for the side to move: a mate
// score counted from this position, or 0 for a draw. Bare kings are a draw
// the tables do not hold.
bool probeDistance(ChessBoard* board, int& score) {
    if (NumOnes(board->occupied) == 2) {
        score = 0;
        return true;
    }
    TablePosition p;
    unsigned info, plies;
    if (!describe(board, p) ||
        !tb_probe_hard(p.sideToMove, p.enPassant, tb_NOCASTLE, p.whiteSquares, p.blackSquares, p.whiteMen, p.blackMen,
                       &info, &plies) ||
        !isOutcome(info))
        return false;
    int outcome = outcomeForSideToMove(info, board);
    score = outcome == 0 ? 0 : outcome * (MATE_SCORE - (int)plies);
    return true;
}

struct RankedMove {
    Move move;
    int score;  // for the side that plays it, counted from before it
};

// Every one of `moves` with its value from the tables, best first; false
// when the tables do not know them all.
bool rankMoves(ChessBoard* board, const std::vector<Move>& moves, std::vector<RankedMove>& ranked,
               search_statistics& stats) {
    for (Move move : moves) {
        processMove(board, move);
        int childScore;
        bool known = probeDistance(board, childScore);
        unprocessMove(board, move);
        stats.nodes++;
        if (!known) return false;
        // One ply further from the mate, seen from the other side.
        int score = childScore > 0 ? -(childScore - 1) : childScore < 0 ? -(childScore + 1) : 0;
        ranked.push_back(RankedMove{move, score});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const RankedMove& a, const RankedMove& b) { return a.score > b.score; });
    return !ranked.empty();
}

// The line after `first` along the tables' best moves, to the mate; a drawn
// line is the move alone.
MoveLinkedList tableLine(ChessBoard* board, Move first, int score, search_statistics& stats) {
    MoveLinkedList line;
    line.add(first);
    if (score == 0) return line;
    int played = 0;
    processMove(board, first);
    played++;
    while (played < MAX_REPORTED_LINE && board->moveIndex < MAX_GAME_MOVES) {
        std::vector<RankedMove> ranked;
        if (!rankMoves(board, legalRootMoves(board), ranked, stats)) break;
        line.add(ranked.front().move);
        processMove(board, ranked.front().move);
        played++;
    }
    stats.maxQuiescentPly = std::max(stats.maxQuiescentPly, played);
    for (int i = 0; i < played; i++) unprocessMove(board, board->moveHistory[board->moveIndex - 1]);
    return line;
}

std::string menText(int men) { return std::to_string(men) + "-man"; }

// Ends the library's use of its cache, its tables and then its folder list.
void endLibrary() {
    if (tb_is_initialized()) {
        tbcache_done();
        tb_done();
    }
    if (setup.libraryPaths) tbpaths_done(setup.libraryPaths);
    setup.libraryPaths = nullptr;
}

#endif

}  // namespace

#ifdef ZORV_TABLEBASES

bool tablebasesSupported() { return true; }

std::string defaultTablebasePath() { return isDirectory(DEBIAN_TABLES) ? DEBIAN_TABLES : ""; }

// The library's paths and cache are set up once and then restarted; an
// empty path ends them.
std::string setUpTablebases(const std::string& path, int cacheMegabytes) {
    setup.path = path;
    setup.cacheMegabytes = cacheMegabytes;
    setup.men = 0;
    endLibrary();
    if (path.empty())
        return "tablebases: none, no path set (--gtb-path or the " + std::string(TABLEBASE_PATH_OPTION) +
               " option names their folders)";
    std::vector<std::string> folders = foldersOf(path);
    bool overlong = std::any_of(folders.begin(), folders.end(),
                                [](const std::string& folder) { return folder.size() > MAX_FOLDER_LENGTH; });
    if (overlong || folders.size() > MAX_FOLDERS)
        return "tablebases: none, the path may name at most " + std::to_string(MAX_FOLDERS) + " folders of at most " +
               std::to_string(MAX_FOLDER_LENGTH) + " characters";
    std::string passedOver;
    setup.libraryPaths = tbpaths_init();
    for (const std::string& folder : folders) {
        std::string damaged = firstDamagedTableIn(folder);
        if (damaged.empty()) setup.libraryPaths = tbpaths_add(setup.libraryPaths, folder.c_str());
        else passedOver += "; passed over the folder " + folder + " for " + damaged;
    }
    tb_init(0, COMPRESSION, setup.libraryPaths);
    tbcache_init((size_t)cacheMegabytes * 1024 * 1024, WDL_CACHE_PERCENT);
    unsigned available = tb_availability();
    setup.men = available & 16 ? 5 : available & 4 ? 4 : available & 1 ? 3 : 0;
    if (setup.men == 0) {
        endLibrary();
        return "tablebases: none found in " + path + ", searching without them" + passedOver;
    }
    bool complete = available & (setup.men == 5 ? 32 : setup.men == 4 ? 8 : 2);
    return "tablebases: " + std::string(complete ? "" : "some ") + "tables of up to " + menText(setup.men) +
           " positions in " + path + ", cache " + std::to_string(cacheMegabytes) + " MB" + passedOver;
}

bool tablebaseScore(ChessBoard* board, int ply, int& score) {
    TablePosition p;
    unsigned info;
    if (!describe(board, p) || !tb_probe_WDL_soft(p.sideToMove, p.enPassant, tb_NOCASTLE, p.whiteSquares,
                                                  p.blackSquares, p.whiteMen, p.blackMen, &info))
        return false;
    if (!isOutcome(info)) return false;
    int outcome = outcomeForSideToMove(info, board);
    Move last = board->moveIndex > 0 ? board->moveHistory[board->moveIndex - 1] : 0;
    bool freshFiftyMoves = last != 0 && !isNotPawnMoveOrCapture(last);
    if (outcome != 0 && !freshFiftyMoves) return false;
    score = outcome * (TABLEBASE_WIN_SCORE - ply);
    return true;
}

Move tablebaseRootMove(ChessBoard* board, search_options* options, search_statistics* statistics) {
    if (setup.men == 0 || NumOnes(board->occupied) > setup.men) return 0;
    timeval start;
    getCurrentTime(&start);
    search_statistics stats;
    std::vector<RankedMove> ranked;
    if (!rankMoves(board, searchableRootMoves(board, *options), ranked, stats)) return 0;
    std::vector<SearchLine> lines;
    for (size_t i = 0; i < ranked.size() && (int)i < std::max(1, options->lines); i++)
        lines.push_back(SearchLine{ranked[i].score, tableLine(board, ranked[i].move, ranked[i].score, stats)});
    timeval now;
    getCurrentTime(&now);
    double seconds = getSecondsDiff(&start, &now);
    reportLines(board, lines, 1, stats, seconds, seconds, options);
    *statistics = stats;
    return ranked.front().move;
}

#else

bool tablebasesSupported() { return false; }

std::string defaultTablebasePath() { return ""; }

std::string setUpTablebases(const std::string& path, int cacheMegabytes) {
    setup.path = path;
    setup.cacheMegabytes = cacheMegabytes;
    return "tablebases: none, this build of zorv has no tablebase support";
}

bool tablebaseScore(ChessBoard*, int, int&) { return false; }

Move tablebaseRootMove(ChessBoard*, search_options*, search_statistics*) { return 0; }

#endif

const std::string& tablebasePath() { return setup.path; }

int tablebaseCacheMegabytes() { return setup.cacheMegabytes; }

int tablebaseMen() { return setup.men; }
