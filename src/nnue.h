// The evaluation network: a perspective net (768 -> N) x 2 -> 1 with output
// buckets by the count of men, its file format and loader, the net built
// into the binary, and the output layer in integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "board.h"

// Inputs: side (own men 0, the other side's 1) * 384 + kind * 64 + square,
// the square numbered a1 = 0 .. h8 = 63 from White's side and flipped
// vertically from Black's.
const int NNUE_INPUTS = 768;
const int NNUE_HIDDEN_STEP = 16;
const int NNUE_MIN_HIDDEN = 16;
const int NNUE_MAX_HIDDEN = 4096;
const int NNUE_MAX_BUCKETS = 16;
// The bucket divisor counts the men from 2 to 32.
const int NNUE_MAX_MEN = 32;

const int NNUE_HEADER_BYTES = 64;
const uint32_t NNUE_FORMAT_VERSION = 1;
const char* const NNUE_MAGIC = "ZORVNNUE";
// The quantization factors and the scale a file may carry: positive, and
// small enough that no product of the integer forward pass leaves 32 bits.
const int NNUE_MAX_QUANTIZATION = 32767;
const int NNUE_MAX_SCALE = 65535;

enum class NnueActivation : uint32_t { ClippedRelu = 0, SquaredClippedRelu = 1 };

struct NnueNet {
    int hidden = 0;
    int buckets = 0;
    NnueActivation activation = NnueActivation::ClippedRelu;
    int qa = 0, qb = 0, scale = 0;
    // int16[768][hidden], feature-major.
    std::vector<int16_t> featureWeights;
    std::vector<int16_t> featureBias;
    // int16[buckets][2 * hidden]: the side to move's half, then the other's.
    std::vector<int16_t> outputWeights;
    std::vector<int32_t> outputBias;
    // Every output weight times QA fits in 16 bits, which lets the squared
    // activation multiply in 16-bit lanes without changing the result.
    bool outputFitsSixteenBits = false;
};

// Reads a net from the bytes of a file; false, with the reason in `error`,
// for anything the format does not allow. `net` is left alone then.
bool loadNnueNet(const unsigned char* data, size_t size, NnueNet& net, std::string& error);
bool loadNnueNetFile(const std::string& path, NnueNet& net, std::string& error);

// The file of a net, for tests and tools that write one.
std::vector<unsigned char> nnueNetFile(const NnueNet& net);

// The net built into the binary from nets/default.nnue.
const NnueNet& embeddedNnueNet();

// The column of a man for the perspective of `whitePerspective`; the square
// is the board's own (a8 = 0 .. h1 = 63), the piece a piece code.
inline int nnueFeature(bool whitePerspective, short piece, short square) {
    // Piece code by absolute value (1 pawn, 2 knight, 3 king, 5 bishop, 6 rook, 7 queen) to kind.
    static const int KIND_OF_TYPE[8] = {0, 0, 1, 5, 0, 2, 3, 4};
    bool whiteMan = piece > 0;
    int kind = KIND_OF_TYPE[whiteMan ? piece : -piece];
    int ownSquare = whitePerspective ? square ^ 56 : square;
    return (whiteMan == whitePerspective ? 0 : 384) + kind * 64 + ownSquare;
}

// The output bucket of a position with `men` men, kings included.
int nnueBucket(const NnueNet& net, int men);

// The evaluation in centipawns from the side to move's view, given the side
// to move's accumulator and the other's.
int nnueOutput(const NnueNet& net, const int16_t* us, const int16_t* them, int men);

// The accumulator of one perspective computed from the board.
void refreshNnueAccumulator(const NnueNet& net, ChessBoard* board, bool whitePerspective, int16_t* values);

// The net's evaluation of a board from scratch, side to move's view.
int nnueEvaluate(const NnueNet& net, ChessBoard* board);
