// A book file through the book loader, then a book probe of the initial
// position and of every playable position the file names; a book move must
// be legal where it is given.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "commonboards.h"
#include "openbook.h"
#include "reference_movegen.h"
#include "xboard.h"

static std::string bookPath;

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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream file(bookPath, std::ios::binary | std::ios::trunc);
        file << text;
    }
    openingBook.clear();
    loadOpeningBook(bookPath);
    static std::unique_ptr<ChessBoard> board = newChessBoard();
    loadBoardFromFEN(board.get(), START_POSITION);
    probe(board.get());
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line))
        if (loadBoardFromFEN(board.get(), line) && isPlayablePosition(board.get())) probe(board.get());
    return 0;
}
