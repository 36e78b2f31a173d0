// A net file through the loader, as it is; then the same header with the
// rest of the input as its weights, the sizes and checksum made right, so
// that arbitrary weights of arbitrary shapes reach the forward pass. An
// accepted net evaluates a few positions from scratch and along a line of
// moves, and both ways must agree.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "board.h"
#include "commonboards.h"
#include "moveprocess.h"
#include "movegen.h"
#include "nnue.h"
#include "nnueaccumulator.h"
#include "reference_movegen.h"

// Nets wider than this are only loaded, not rebuilt: a fuzzing run stays fast.
static const uint32_t MAX_REBUILT_HIDDEN = 256;

static const char* const POSITIONS[] = {
    START_POSITION,
    "r3k2r/pppq1ppp/2np1n2/2b1p3/2B1P1b1/2NP1N2/PPPQ1PPP/R3K2R w KQkq - 6 8",
    "1n2k3/P6P/8/8/8/8/p6p/1N2K3 w - - 0 1",
};

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    return 0;
}

static uint32_t readU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }

static void writeU32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int k = 0; k < 4; k++) bytes[at + k] = (uint8_t)(value >> (8 * k));
}

// The input's header over weights cycled from the rest of the input, or
// nothing when the header does not describe a small net.
static std::vector<uint8_t> rebuiltNet(const uint8_t* data, size_t size) {
    if (size <= (size_t)NNUE_HEADER_BYTES) return {};
    uint32_t hidden = readU32(data + 16), buckets = readU32(data + 20);
    if (hidden == 0 || hidden > MAX_REBUILT_HIDDEN || buckets == 0 || buckets > (uint32_t)NNUE_MAX_BUCKETS) return {};
    size_t payload = NNUE_INPUTS * 2 * hidden + 2 * hidden + buckets * 4 * hidden + buckets * 4;
    std::vector<uint8_t> bytes(data, data + NNUE_HEADER_BYTES);
    const uint8_t* weights = data + NNUE_HEADER_BYTES;
    size_t weightBytes = size - NNUE_HEADER_BYTES;
    for (size_t i = 0; i < payload; i++) bytes.push_back(weights[i % weightBytes]);
    memcpy(bytes.data(), NNUE_MAGIC, 8);
    writeU32(bytes, 8, NNUE_FORMAT_VERSION);
    writeU32(bytes, 12, NNUE_INPUTS);
    writeU32(bytes, 40, (uint32_t)payload);
    // CRC-32 of the payload, bit by bit: a second reckoning beside the loader's table.
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = NNUE_HEADER_BYTES; i < bytes.size(); i++) {
        crc ^= bytes[i];
        for (int bit = 0; bit < 8; bit++) crc = crc & 1 ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    writeU32(bytes, 44, crc ^ 0xFFFFFFFFu);
    return bytes;
}

// The legal move the byte picks, or 0 when there is none.
static Move pickedMove(ChessBoard* board, uint8_t pick) {
    Move moves[MAX_MOVES];
    Move* end = generateNonCaptures(board, board->whiteToMove, generateCaptures(board, board->whiteToMove, moves));
    std::vector<Move> legal;
    for (Move* m = moves; m < end; m++)
        if (isLegalMove(board, *m)) legal.push_back(*m);
    return legal.empty() ? 0 : legal[pick % legal.size()];
}

// Evaluations from scratch and along a line of moves the input picks must agree.
static void evaluateWith(const NnueNet& net, const uint8_t* data, size_t size) {
    std::unique_ptr<ChessBoard> board = newChessBoard();
    NnueAccumulatorStack stack;
    const int PLIES = 6;
    for (const char* fen : POSITIONS) {
        loadBoardFromFEN(board.get(), fen);
        resetNnueStack(stack, net, PLIES + 1, board.get());
        std::vector<Move> made;
        for (int ply = 1; ply <= PLIES; ply++) {
            Move move = pickedMove(board.get(), size ? data[(size_t)ply * 7 % size] : 0);
            if (move == 0) break;
            recordNnueMove(stack, ply, board.get(), move);
            processMove(board.get(), move);
            made.push_back(move);
            if (evaluateNnueStack(stack, ply, board.get()) != nnueEvaluate(net, board.get())) abort();
        }
        while (!made.empty()) {
            unprocessMove(board.get(), made.back());
            made.pop_back();
        }
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NnueNet net;
    std::string error;
    if (loadNnueNet(data, size, net, error)) evaluateWith(net, data, size);
    else if (error.empty()) abort();
    std::vector<uint8_t> rebuilt = rebuiltNet(data, size);
    if (!rebuilt.empty() && loadNnueNet(rebuilt.data(), rebuilt.size(), net, error)) evaluateWith(net, data, size);
    return 0;
}
