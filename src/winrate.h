// The chances of a win, a draw and a loss that a score gives, from a model
// fitted to the engine's own games (scripts/fit-wdl.py).
#pragma once

#include "board.h"

// Per mille, from the side of the score's player; they sum to 1000.
struct WinDrawLoss {
    int win, draw, loss;
};

// Both sides' men counted as pawn 1, knight and bishop 3, rook 5, queen 9.
int wdlMaterial(ChessBoard* board);
// A score in centipawns (mate scores too) with the material on the board.
WinDrawLoss winDrawLossOf(int score, int material);
