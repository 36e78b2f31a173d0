// Tactics run modes. A position is searched for a fixed time and the move
// found is compared with the accepted answers. The file mode reads EPD lines
// of the form
//   <placement> <side> <castling> <en passant> bm <answers>; id "<name>";
// and keeps a running score.
#include "tactics.h"

#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "board.h"
#include "move.h"
#include "movegen.h"
#include "san.h"
#include "transpositiontable.h"
#include "movechoice.h"

static void eraseFirst(std::string& text, char c) {
    size_t at = text.find(c);
    if (at != std::string::npos) text.erase(at, 1);
}

bool matchesExpectedMoves(ChessBoard* board, const std::string& expectedMoves, Move move) {
    std::string reported = MoveToString(move);
    std::string coordinates = offset_to_string((short)moveFrom(move)) + offset_to_string((short)moveTo(move));
    std::istringstream answers(expectedMoves);
    std::string answer;
    while (answers >> answer) {
        eraseFirst(answer, '+');
        eraseFirst(answer, '#');
        if (answer == reported || answer == coordinates) return true;
        if (readSanMove(board, answer).move == move) return true;
    }
    return false;
}

TacticsModule::TacticsModule(std::string fen, std::string expectedMoves, int timeout, int threads, SearchKind search,
                             const NnueNet* network, bool chess960)
    : fen(fen),
      expectedMoves(expectedMoves),
      successful(false),
      accepted(false),
      timeout(timeout),
      threads(threads),
      search(search),
      network(network),
      chess960(chess960) {}

void TacticsModule::run() {
    successful = false;
    moveString = MoveToString(NO_MOVE);
    std::unique_ptr<ChessBoard> board = newChessBoard();
    // The loader reports a bad FEN or an unplayable position itself; nothing
    // is searched on what it left.
    accepted = loadPlayablePosition(board.get(), fen, chess960);
    if (!accepted) return;
    if (firstLegalMove(board.get()) == 0) {
        std::cerr << "no legal move in this position; nothing to search" << std::endl;
        return;
    }
    search_options options = timedSearchOptions((float)timeout);
    options.threads = threads;
    options.kind = search;
    options.tableMegabytes = transpositionTable.megabytes();
    options.network = network;
    Move move = getMove(board.get(), &options);
    moveString = MoveToString(move);
    successful = matchesExpectedMoves(board.get(), expectedMoves, move);
}

bool TacticsModule::wasSuccessful() { return successful; }

std::string TacticsModule::getMoveString() { return moveString; }

// The fields of an EPD line that make its position.
static const int EPD_POSITION_FIELDS = 4;

// The position before "bm": the text as it is, or where other operations
// come first ("am Rd6; bm Rb6;"), its first four fields.
static std::string epdPosition(const std::string& beforeBestMove) {
    std::istringstream words(beforeBestMove);
    std::string word, position;
    int count = 0;
    while (words >> word) {
        if (++count <= EPD_POSITION_FIELDS) position += word + " ";
    }
    return count > EPD_POSITION_FIELDS ? position : beforeBestMove;
}

TacticsFileModule::TacticsFileModule(std::string fileName, int timeout, int threads, SearchKind search,
                                     const NnueNet* network, bool chess960)
    : fileName(fileName),
      succeeded(0),
      attempted(0),
      failed(0),
      timeout(timeout),
      threads(threads),
      search(search),
      network(network),
      chess960(chess960) {}

void TacticsFileModule::run() {
    std::ifstream in(fileName);
    // A directory opens like a file but cannot be read.
    if (!in || (in.peek(), in.bad())) {
        std::cerr << "error reading file" << std::endl;
        return;
    }
    in.clear();  // an empty file still gets its one (empty) read below
    // Every read is scored, the empty one at the end of the file included.
    while (in.good()) {
        std::string line;
        readTextLine(in, line, fileName);
        size_t bm = line.find("bm");
        if (bm != std::string::npos) {
            size_t semicolon = line.find(';', bm);
            if (semicolon == std::string::npos || semicolon < bm + 3 || semicolon + 6 >= line.size()) {
                std::cerr << "malformed EPD line skipped: " << line << std::endl;
            } else {
                std::string fen = epdPosition(line.substr(0, bm));
                std::string expected = line.substr(bm + 3, semicolon - bm - 3);
                std::string rest = line.substr(semicolon + 6);
                std::string name = rest.substr(0, rest.find("\";"));
                std::cout << name << "\t\t\t" << fen << std::endl;
                std::cout << "expected: " << expected << " ... " << std::endl;
                TacticsModule module(fen, expected, timeout, threads, search, network, chess960);
                module.run();
                attempted++;
                std::cout << "received: " << module.getMoveString();
                if (module.wasSuccessful()) {
                    std::cout << " (SUCCESS)" << std::endl;
                    succeeded++;
                } else {
                    failed++;
                    std::cout << " (FAILURE; Expected: " << expected << ")" << std::endl;
                    incorrectAnswers.push_back(rest.substr(0, rest.size() - 1));
                }
            }
        }
        outputStats();
        if (!incorrectAnswers.empty()) {
            std::cout << "incorrect answers: " << std::endl;
            std::cout << "\t[";
            for (const std::string& entry : incorrectAnswers) std::cout << " " << entry;
            std::cout << " ]" << std::endl;
        }
    }
}

void TacticsFileModule::outputStats() {
    // No position tried yet counts as a rate of nought.
    double rate = attempted > 0 ? 100.0 * succeeded / attempted : 0.0;
    std::cout << std::fixed << std::setprecision(2);
    std::cout << "succeeded " << succeeded << " / " << attempted << " (" << rate << "%)" << std::endl;
}
