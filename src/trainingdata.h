// The training data of the evaluation network: one 32-byte record a position,
// little-endian, squares numbered a1 = 0 to h8 = 63 (docs/training-data.md):
//
//   bytes  0-7   occupancy: bit s set where a man stands on square s
//   bytes  8-23  the men in the order of the occupancy's set bits, from the
//                lowest, a nibble each, the low nibble first: 0 to 5 a white
//                pawn, knight, bishop, rook, queen, king, 8 to 13 the same of
//                Black; 6 (14 for Black) a rook that holds a castling right
//   bytes 24-25  the search's score in centipawns, from White's side (int16)
//   byte  26     the game's result: 0 Black won, 1 drawn, 2 White won
//   byte  27     the en passant square (64 for none), plus 128 when Black moves
//   byte  28     the halfmove clock (255 at most)
//   bytes 29-30  the move number (uint16)
//   byte  31     zero
//
// A record whose occupancy is zero holds no position but marks the end of a
// game of the generator (bytes 8-11 "GAME", then the run's seed, the game's
// number and its positions as uint32), so that a stopped run goes on from its
// last whole game. Readers pass over the marks; files join by concatenation.
#pragma once

#include <array>
#include <cstdint>
#include <istream>
#include <string>

struct ChessBoard;

const int TRAINING_RECORD_BYTES = 32;
typedef std::array<unsigned char, TRAINING_RECORD_BYTES> TrainingRecord;

enum class GameResult { BlackWins = 0, Draw = 1, WhiteWins = 2 };

// The record of a position with its halfmove clock, its score (White's side)
// and its game's result.
TrainingRecord packTrainingRecord(ChessBoard* board, int halfmoveClock, int whiteScore, GameResult result);

// Sets the game's result of a record packed before the game ended.
void setTrainingResult(TrainingRecord& record, GameResult result);

// The end-of-game mark of game `index` of the run seeded by `seed`.
TrainingRecord packGameMark(uint32_t seed, uint32_t index, uint32_t positions);

// What an end-of-game mark says.
struct GameMark {
    uint32_t seed = 0;
    uint32_t index = 0;
    uint32_t positions = 0;
};

bool isGameMark(const TrainingRecord& record);
GameMark readGameMark(const TrainingRecord& record);

// What a position record says, or why it cannot be a position (a man code
// that is none, more men than nibbles, a result or square out of range).
struct TrainingPosition {
    std::string fen;
    int whiteScore = 0;
    GameResult result = GameResult::Draw;
};

// Reads a position record; false, with the fault in `fault`, for a damaged one.
bool unpackTrainingRecord(const TrainingRecord& record, TrainingPosition& position, std::string& fault);

// The text form of a position: "FEN | score | result", the score from White's
// side and the result 1.0, 0.5 or 0.0.
std::string trainingTextLine(const TrainingPosition& position);

// Counts of a file's reading.
struct TrainingFileSummary {
    long long positions = 0;
    long long games = 0;
    long long damaged = 0;
    // Bytes after the last whole record (a run stopped while writing).
    long long trailingBytes = 0;
};

// Writes the text form of every position of the records read from `in` to
// `out`; damaged records are counted and named on `errors`.
TrainingFileSummary convertTrainingRecords(std::istream& in, std::ostream& out, std::ostream& errors);
