// A book file through the book loader, which tells the format by content,
// then a book probe of the initial position and of every playable position
// the file names. Then the same bytes as polyglot records: each record's key
// replaced by that of one of a few probe positions (picked by the record's
// first byte), sorted by key, so that the moves and weights of the input are
// looked up there. A book move must be legal where it is given.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "commonboards.h"
#include "openbook.h"
#include "polyglot.h"
#include "reference_movegen.h"
#include "xboard.h"

static std::string bookPath;

// Positions for the polyglot records: castling both ways for both sides, en
// passant captures, promotions with and without capture.
static const char* const PROBE_POSITIONS[] = {
    START_POSITION,
    "r3k2r/pppq1ppp/2np1n2/2b1p3/2B1P1b1/2NP1N2/PPPQ1PPP/R3K2R w KQkq - 6 8",
    "r3k2r/pppq1ppp/2np1n2/2b1p3/2B1P1b1/2NP1N2/PPPQ1PPP/R3K2R b KQkq - 6 8",
    "4k3/8/8/2PpP3/8/8/8/4K3 w - d6 0 2",
    "4k3/8/8/8/3pPp2/8/8/4K3 b - e3 0 2",
    "1n2k3/P6P/8/8/8/8/p6p/1N2K3 w - - 0 1",
    "1n2k3/P6P/8/8/8/8/p6p/1N2K3 b - - 0 1",
};
static const size_t PROBE_COUNT = sizeof(PROBE_POSITIONS) / sizeof(PROBE_POSITIONS[0]);

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    bookPath = "/tmp/zorv-fuzz-" + std::to_string(getpid()) + ".book";
    std::atexit([] { std::remove(bookPath.c_str()); });
    return 0;
}

static void probe(ChessBoard* board) {
    Move move = getMoveForPosition(board);
    if (move == NO_MOVE) return;
    std::string text = XboardModule::MoveToXboardString(move);
    if (!isReferenceLegal(board, text)) {
        std::printf("illegal book move %s in %s\n", text.c_str(), boardToFEN(board).c_str());
        std::abort();
    }
}

static void loadBook(const std::string& bytes) {
    {
        std::ofstream file(bookPath, std::ios::binary | std::ios::trunc);
        file << bytes;
    }
    openingBook.clear();
    loadOpeningBook(bookPath);
}

// The input's whole records, keyed by the probe positions and sorted.
static std::string asPolyglotRecords(const uint8_t* data, size_t size, ChessBoard* board) {
    u64 keys[PROBE_COUNT];
    for (size_t k = 0; k < PROBE_COUNT; k++) {
        loadBoardFromFEN(board, PROBE_POSITIONS[k]);
        keys[k] = polyglotKey(board);
    }
    std::vector<PolyglotEntry> records;
    for (size_t at = 0; at + POLYGLOT_RECORD_BYTES <= size; at += POLYGLOT_RECORD_BYTES) {
        PolyglotEntry record = readPolyglotEntry(data + at);
        record.key = keys[data[at] % PROBE_COUNT];
        records.push_back(record);
    }
    std::stable_sort(records.begin(), records.end(),
                     [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
    std::string bytes(records.size() * POLYGLOT_RECORD_BYTES, '\0');
    for (size_t i = 0; i < records.size(); i++)
        writePolyglotEntry(records[i], reinterpret_cast<unsigned char*>(&bytes[i * POLYGLOT_RECORD_BYTES]));
    return bytes;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    static std::unique_ptr<ChessBoard> board = newChessBoard();
    loadBook(text);
    loadBoardFromFEN(board.get(), START_POSITION);
    probe(board.get());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (loadBoardFromFEN(board.get(), line) && isPlayablePosition(board.get())) probe(board.get());

    loadBook(asPolyglotRecords(data, size, board.get()));
    for (const char* fen : PROBE_POSITIONS) {
        loadBoardFromFEN(board.get(), fen);
        probe(board.get());
    }
    return 0;
}
