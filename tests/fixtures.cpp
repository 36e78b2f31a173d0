#include "fixtures.h"

#include <fstream>

#include <gtest/gtest.h>

#include "e2e.h"

std::unique_ptr<ChessBoard> loadBoard(const std::string& fen) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    EXPECT_TRUE(loadBoardFromFEN(board.get(), fen)) << fen;
    return board;
}

short sq(const char* name) { return string_to_offset(name); }

std::vector<std::string> perftFens() {
    std::vector<std::string> fens;
    std::ifstream in(testDataPath("perft.epd"));
    std::string line;
    while (std::getline(in, line))
        if (!line.empty()) fens.push_back(line.substr(0, line.find(" ;")));
    return fens;
}
