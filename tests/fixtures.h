// Small helpers shared by the unit tests.
#pragma once

#include <functional>
#include <initializer_list>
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

// The bitboard of the named squares.
u64 squares(std::initializer_list<const char*> names);
// A move word from square names.
Move word(int piece, const char* from, const char* to, int captured = 0, int promotion = 0);

// The side to move's legal moves, in the generators' order.
std::vector<Move> legalMoves(ChessBoard* board);
// Calls `visit` at every position of the legal move tree of the board to
// the given depth, the root included; the board comes back unchanged.
void forEachPositionInTree(ChessBoard* board, int depth, const std::function<void(ChessBoard*)>& visit);
// Tree positions with every kind of move: castling, en passant, promotions
// and underpromotions, checks, and several queens a side.
std::vector<std::string> variedTreeFens();
// The generated move from one square to another (with that promotion), or
// NO_MOVE and a test failure when there is none.
Move findMove(ChessBoard* board, const char* from, const char* to, int promotion = 0);
// The same from coordinate text such as "g1f3" (no promotion letter).
Move findMove(ChessBoard* board, const std::string& coordinates);

struct CastlingRights {
    bool wk, wq, bk, bq;
};
CastlingRights castlingRightsOf(ChessBoard* board);
// The key from scratch: the men, the side, and each castling key whose right
// still has the value it had when the position was loaded.
u64 keyFromScratch(ChessBoard* board, CastlingRights loaded);
// The same for a board whose rights are those it was loaded with.
u64 keyFromScratch(ChessBoard* board);

struct search_options;
// A benchmark position with the move and node count a fixed-depth search of
// it is pinned to.
struct SignatureCase {
    const char* fen;
    const char* move;
    u64 nodes;
};
// Searches every case with `options` under the benchmark's hash seed (the
// keys decide which positions share a table slot, so the tree depends on
// the seed; the tests' seed is back after) and expects its move and node
// count, and `total` nodes in all.
void expectSearchSignature(const std::vector<SignatureCase>& cases, u64 total, const search_options& options);
