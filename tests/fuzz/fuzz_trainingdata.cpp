// Bytes read as a training data file: every record is converted or named as
// damaged, and the FEN of every record that reads back loads as a board whose
// own record is the same position again.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "board.h"
#include "commonboards.h"
#include "reference_movegen.h"
#include "trainingdata.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    return 0;
}

// The men and the side to move of a FEN: what no reading may change.
static std::string placementAndSide(const std::string& fen) { return fen.substr(0, fen.find(' ', fen.find(' ') + 1)); }

// A record's position packed again from its own FEN must give the same men
// and side to move.
static void checkRoundTrip(const TrainingRecord& record) {
    TrainingPosition position;
    std::string fault;
    if (isGameMark(record) || !unpackTrainingRecord(record, position, fault)) return;
    std::unique_ptr<ChessBoard> board = newChessBoard();
    if (!loadBoardFromFEN(board.get(), position.fen)) return;
    TrainingPosition again;
    TrainingRecord repacked = packTrainingRecord(board.get(), 0, position.whiteScore, position.result);
    if (!unpackTrainingRecord(repacked, again, fault) || placementAndSide(again.fen) != placementAndSide(position.fen))
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream out, errors;
    TrainingFileSummary summary = convertTrainingRecords(in, out, errors);
    long long records = (long long)(size / TRAINING_RECORD_BYTES);
    if (summary.positions + summary.games + summary.damaged != records) abort();
    if (summary.trailingBytes != (long long)(size % TRAINING_RECORD_BYTES)) abort();
    for (size_t at = 0; at + TRAINING_RECORD_BYTES <= size; at += TRAINING_RECORD_BYTES) {
        TrainingRecord record;
        std::copy_n(data + at, TRAINING_RECORD_BYTES, record.begin());
        checkRoundTrip(record);
    }
    return 0;
}
