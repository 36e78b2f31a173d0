// Small helpers shared by the unit tests.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "board.h"

// A board loaded from a FEN that must load.
std::unique_ptr<ChessBoard> loadBoard(const std::string& fen);
// A square from its name ("e4").
short sq(const char* name);
// The positions of the perft suite (the FEN part of each line).
std::vector<std::string> perftFens();
