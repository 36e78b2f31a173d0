// The book builder's readers: the fuzz input is read as a PGN file and as an
// ECO file. Each skipped game has its message; the book written from what
// was read goes through the engine's book loader, every position of it loads,
// and every stored move, and every move the book offers there, is legal in
// its position by the reference generator.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "bookbuilder.h"
#include "commonboards.h"
#include "openbook.h"
#include "reference_movegen.h"
#include "xboard.h"

namespace {

std::string bookPath;

// `shown` is the book or the messages the fault is in.
[[noreturn]] void fail(const std::string& what, const std::string& shown) {
    std::printf("%s:\n%s\n", what.c_str(), shown.c_str());
    std::abort();
}

size_t lineCount(const std::string& text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    return lines;
}

// Each line of the book file: a position, then its moves; "#END#" last.
void checkBook(const std::string& book, const WriteSummary& written) {
    {
        std::ofstream file(bookPath, std::ios::binary | std::ios::trunc);
        file << book;
    }
    openingBook.clear();
    if (!loadOpeningBook(bookPath)) fail("the book cannot be loaded", book);
    if ((int)openingBook.size() != written.moves) fail("the loader holds another number of moves", book);
    static std::unique_ptr<ChessBoard> board = newChessBoard();
    std::istringstream lines(book);
    std::string fen, moves;
    while (std::getline(lines, fen) && fen != "#END#") {
        std::getline(lines, moves);
        std::memset(static_cast<void*>(board.get()), 0, sizeof(ChessBoard));
        if (!loadBoardFromFEN(board.get(), fen) || !isPlayablePosition(board.get()))
            fail("unplayable book position " + fen, book);
        std::vector<Coord> entries = getBookEntries(board->zobristHashKey);
        std::istringstream tokens(moves);
        if (entries.size() !=
            (size_t)std::distance(std::istream_iterator<std::string>(tokens), std::istream_iterator<std::string>()))
            fail("the loader holds other moves for " + fen, book);
        for (const Coord& entry : entries) {
            std::string text = XboardModule::MoveToXboardString(entry.move);
            if (entry.weight < 1 || !isReferenceLegal(board.get(), text))
                fail("illegal book move " + text + " in " + fen, book);
        }
        Move offered = getMoveForPosition(board.get());
        if (offered != NO_MOVE && !isReferenceLegal(board.get(), XboardModule::MoveToXboardString(offered)))
            fail("the book offers an illegal move in " + fen, book);
    }
}

void readAndCheck(const std::string& text, GameTextFormat format) {
    BookCounts counts;
    std::ostringstream messages, book;
    ReadSummary read = addGames(text, format, "games", counts, messages);
    if ((size_t)read.skipped != lineCount(messages.str())) fail("a skipped game without its message", messages.str());
    WriteSummary written = writeBook(counts, 1, book);
    checkBook(book.str(), written);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    bookPath = "/tmp/zorv-fuzz-pgn-" + std::to_string(getpid()) + ".book";
    std::atexit([] { std::remove(bookPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    readAndCheck(text, GameTextFormat::Pgn);
    readAndCheck(text, GameTextFormat::Eco);
    return 0;
}
