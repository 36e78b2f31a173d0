#include "trainingdata.h"

#include <cstring>
#include <ostream>

#include "board.h"

namespace {

const int OCCUPANCY_BYTE = 0;
const int MEN_BYTE = 8;
const int SCORE_BYTE = 24;
const int RESULT_BYTE = 26;
const int EN_PASSANT_BYTE = 27;
const int HALFMOVE_BYTE = 28;
const int MOVE_NUMBER_BYTE = 29;
const int MAX_MEN = 32;
const int NO_EN_PASSANT = 64;
const int BLACK_TO_MOVE_BIT = 128;
const int MAX_HALFMOVE_CLOCK = 255;
const int MAX_MOVE_NUMBER = 65535;
const int SCORE_LIMIT = 32767;
// The nibbles of the men: a kind (pawn to king, then the rook that may
// castle) and 8 for Black.
const int CASTLING_ROOK_CODE = 6;
const int BLACK_CODE = 8;
const int NO_CODE = 7;
const char* const GAME_MARK_WORD = "GAME";
const int MARK_WORD_BYTE = 8;
const int MARK_SEED_BYTE = 12;
const int MARK_INDEX_BYTE = 16;
const int MARK_POSITIONS_BYTE = 20;
const char* const CODE_LETTERS = "PNBRQKR";
const char* const RESULT_TEXTS[] = {"0.0", "0.5", "1.0"};

void putLittleEndian(TrainingRecord& record, int at, u64 value, int bytes) {
    for (int i = 0; i < bytes; i++) record[at + i] = (unsigned char)(value >> (8 * i));
}

u64 getLittleEndian(const TrainingRecord& record, int at, int bytes) {
    u64 value = 0;
    for (int i = 0; i < bytes; i++) value |= (u64)record[at + i] << (8 * i);
    return value;
}

// The engine numbers squares from a8 = 0; the records from a1 = 0.
int recordSquare(int boardSquare) { return boardSquare ^ 56; }

int kindCode(short piece) {
    switch (piece < 0 ? -piece : piece) {
        case WHITE_PAWN: return 0;
        case WHITE_KNIGHT: return 1;
        case WHITE_BISHOP: return 2;
        case WHITE_ROOK: return 3;
        case WHITE_QUEEN: return 4;
        default: return 5;
    }
}

// The board squares (a8 = 0) of the rooks that hold a castling right.
u64 castlingRookSquares(ChessBoard* board) {
    u64 squares = 0;
    for (int white = 0; white < 2; white++)
        for (int kingside = 0; kingside < 2; kingside++) {
            short rook = castlingRookSquareOf(board, white, kingside);
            if (castlingRightOf(board, white, kingside) &&
                board->boardContents[rook] == (white ? WHITE_ROOK : BLACK_ROOK))
                squares |= 1ULL << rook;
        }
    return squares;
}

std::string squareText(int square) { return std::string(1, (char)('a' + square % 8)) + (char)('1' + square / 8); }

// The castling field from the rooks that may castle, each beside its own
// king: K and Q for rooks on the h- and a-files, the rook's file otherwise.
std::string castlingField(const int codes[64]) {
    std::string field;
    for (int black = 0; black < 2; black++) {
        int backRank = black ? 56 : 0;
        int king = -1;
        for (int file = 0; file < 8; file++)
            if (codes[backRank + file] == 5 + black * BLACK_CODE) king = file;
        std::string kingside, queenside;
        for (int file = 7; file >= 0; file--) {
            if (codes[backRank + file] != CASTLING_ROOK_CODE + black * BLACK_CODE || king < 0) continue;
            bool outer = file == 7 || file == 0;
            char letter = outer ? (file > king ? 'K' : 'Q') : (char)('A' + file);
            (file > king ? kingside : queenside) += black ? (char)(letter - 'A' + 'a') : letter;
        }
        field += kingside + queenside;
    }
    return field.empty() ? "-" : field;
}

std::string boardField(const int codes[64]) {
    std::string field;
    for (int rank = 7; rank >= 0; rank--) {
        int empty = 0;
        for (int file = 0; file < 8; file++) {
            int code = codes[rank * 8 + file];
            if (code < 0) {
                empty++;
                continue;
            }
            if (empty > 0) field += (char)('0' + empty);
            empty = 0;
            char letter = CODE_LETTERS[code % BLACK_CODE];
            field += code >= BLACK_CODE ? (char)(letter - 'A' + 'a') : letter;
        }
        if (empty > 0) field += (char)('0' + empty);
        if (rank > 0) field += '/';
    }
    return field;
}

}  // namespace

TrainingRecord packTrainingRecord(ChessBoard* board, int halfmoveClock, int whiteScore, GameResult result) {
    TrainingRecord record{};
    u64 castlingRooks = castlingRookSquares(board);
    u64 occupancy = 0;
    int codes[64];
    for (int square = 0; square < 64; square++) {
        short piece = board->boardContents[square];
        int at = recordSquare(square);
        codes[at] = -1;
        if (piece == EMPTY) continue;
        occupancy |= 1ULL << at;
        int kind = (castlingRooks >> square) & 1 ? CASTLING_ROOK_CODE : kindCode(piece);
        codes[at] = kind + (piece < 0 ? BLACK_CODE : 0);
    }
    putLittleEndian(record, OCCUPANCY_BYTE, occupancy, 8);
    int man = 0;
    for (int at = 0; at < 64 && man < MAX_MEN; at++) {
        if (codes[at] < 0) continue;
        record[MEN_BYTE + man / 2] |= (unsigned char)(codes[at] << (4 * (man % 2)));
        man++;
    }
    if (whiteScore > SCORE_LIMIT) whiteScore = SCORE_LIMIT;
    if (whiteScore < -SCORE_LIMIT) whiteScore = -SCORE_LIMIT;
    putLittleEndian(record, SCORE_BYTE, (u64)(uint16_t)(int16_t)whiteScore, 2);
    record[RESULT_BYTE] = (unsigned char)result;
    int enPassant = board->enPassantOffset >= 0 ? recordSquare(board->enPassantOffset) : NO_EN_PASSANT;
    record[EN_PASSANT_BYTE] = (unsigned char)(enPassant | (board->whiteToMove ? 0 : BLACK_TO_MOVE_BIT));
    record[HALFMOVE_BYTE] = (unsigned char)(halfmoveClock < 0                    ? 0
                                            : halfmoveClock > MAX_HALFMOVE_CLOCK ? MAX_HALFMOVE_CLOCK
                                                                                 : halfmoveClock);
    int moveNumber = board->fullMoveNumber;
    putLittleEndian(record, MOVE_NUMBER_BYTE,
                    (u64)(moveNumber < 1                 ? 1
                          : moveNumber > MAX_MOVE_NUMBER ? MAX_MOVE_NUMBER
                                                         : moveNumber),
                    2);
    return record;
}

void setTrainingResult(TrainingRecord& record, GameResult result) { record[RESULT_BYTE] = (unsigned char)result; }

TrainingRecord packGameMark(uint32_t seed, uint32_t index, uint32_t positions) {
    TrainingRecord record{};
    std::memcpy(&record[MARK_WORD_BYTE], GAME_MARK_WORD, 4);
    putLittleEndian(record, MARK_SEED_BYTE, seed, 4);
    putLittleEndian(record, MARK_INDEX_BYTE, index, 4);
    putLittleEndian(record, MARK_POSITIONS_BYTE, positions, 4);
    return record;
}

bool isGameMark(const TrainingRecord& record) { return getLittleEndian(record, OCCUPANCY_BYTE, 8) == 0; }

GameMark readGameMark(const TrainingRecord& record) {
    GameMark mark;
    mark.seed = (uint32_t)getLittleEndian(record, MARK_SEED_BYTE, 4);
    mark.index = (uint32_t)getLittleEndian(record, MARK_INDEX_BYTE, 4);
    mark.positions = (uint32_t)getLittleEndian(record, MARK_POSITIONS_BYTE, 4);
    return mark;
}

bool unpackTrainingRecord(const TrainingRecord& record, TrainingPosition& position, std::string& fault) {
    u64 occupancy = getLittleEndian(record, OCCUPANCY_BYTE, 8);
    int codes[64];
    int man = 0;
    for (int at = 0; at < 64; at++) {
        codes[at] = -1;
        if (!((occupancy >> at) & 1)) continue;
        if (man == MAX_MEN) {
            fault = "more than 32 men";
            return false;
        }
        int code = (record[MEN_BYTE + man / 2] >> (4 * (man % 2))) & 15;
        if (code % BLACK_CODE == NO_CODE) {
            fault = "a man code that is none (" + std::to_string(code) + ")";
            return false;
        }
        codes[at] = code;
        man++;
    }
    int result = record[RESULT_BYTE];
    if (result > (int)GameResult::WhiteWins) {
        fault = "a result that is none (" + std::to_string(result) + ")";
        return false;
    }
    int enPassant = record[EN_PASSANT_BYTE] & ~BLACK_TO_MOVE_BIT;
    bool blackToMove = record[EN_PASSANT_BYTE] & BLACK_TO_MOVE_BIT;
    int enPassantRank = blackToMove ? 2 : 5;
    if (enPassant != NO_EN_PASSANT && (enPassant > NO_EN_PASSANT || enPassant / 8 != enPassantRank)) {
        fault = "an en passant square that is none (" + std::to_string(enPassant) + ")";
        return false;
    }
    position.fen = boardField(codes) + (blackToMove ? " b " : " w ") + castlingField(codes) + " " +
                   (enPassant == NO_EN_PASSANT ? "-" : squareText(enPassant)) + " " +
                   std::to_string(record[HALFMOVE_BYTE]) + " " +
                   std::to_string(getLittleEndian(record, MOVE_NUMBER_BYTE, 2));
    position.whiteScore = (int16_t)(uint16_t)getLittleEndian(record, SCORE_BYTE, 2);
    position.result = (GameResult)result;
    return true;
}

std::string trainingTextLine(const TrainingPosition& position) {
    return position.fen + " | " + std::to_string(position.whiteScore) + " | " + RESULT_TEXTS[(int)position.result];
}

TrainingFileSummary convertTrainingRecords(std::istream& in, std::ostream& out, std::ostream& errors) {
    TrainingFileSummary summary;
    TrainingRecord record;
    long long number = 0;
    while (in.read(reinterpret_cast<char*>(record.data()), TRAINING_RECORD_BYTES)) {
        number++;
        if (isGameMark(record)) {
            summary.games++;
            continue;
        }
        TrainingPosition position;
        std::string fault;
        if (!unpackTrainingRecord(record, position, fault)) {
            errors << "record " << number << ": " << fault << "; passed over" << std::endl;
            summary.damaged++;
            continue;
        }
        out << trainingTextLine(position) << '\n';
        summary.positions++;
    }
    summary.trailingBytes = in.gcount();
    out.flush();
    return summary;
}
