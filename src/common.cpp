/*
 * Converts between squares, pieces, numbers and text, fills the shared bit tables, and reads lines
 * with a cap on how much of each is stored. Squares are numbered row by row from the top of the
 * board, so 0 is a8 and 63 is h1, and the text conversions rely on that order. The tables stay all
 * zero until initializeMask and initializeFirstOne have run, so both must come before any lookup.
 * The two line readers report the end of input through the stream's own state bits, which lets
 * callers loop on them.
 */
#include "common.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include <log4cplus/fileappender.h>
#include <log4cplus/initializer.h>
#include <log4cplus/layout.h>
#include <log4cplus/logger.h>

u64 MASK[64];
short firstOnePrecomputed[65536];
short lastOnePrecomputed[65536];

// clang-format off
const short offset_vflip_table[64] = {
    56, 57, 58, 59, 60, 61, 62, 63, 48, 49, 50, 51, 52, 53, 54, 55,
    40, 41, 42, 43, 44, 45, 46, 47, 32, 33, 34, 35, 36, 37, 38, 39,
    24, 25, 26, 27, 28, 29, 30, 31, 16, 17, 18, 19, 20, 21, 22, 23,
    8,  9,  10, 11, 12, 13, 14, 15, 0,  1,  2,  3,  4,  5,  6,  7};
// clang-format on

log4cplus::Logger logger;

void initializeMask() {
    // The cast comes before the shift because a plain int cannot hold bits 32 to 63.
    for (int n = 0; n < 64; n++) MASK[n] = (u64)1 << n;
}

// Tabulates the lowest and highest set bit of every 16-bit value, with -1 for zero. For 12 (binary
// 1100) the entries are 2 and 3.
void initializeFirstOne() {
    firstOnePrecomputed[0] = -1;
    lastOnePrecomputed[0] = -1;
    for (int i = 1; i < 65536; i++) {
        for (int bit = 0; bit < 16; bit++)
            if (i & (1 << bit)) {
                firstOnePrecomputed[i] = (short)bit;
                break;
            }
        for (int bit = 15; bit >= 0; bit--)
            if (i & (1 << bit)) {
                lastOnePrecomputed[i] = (short)bit;
                break;
            }
    }
}

int get_offset(int column, int row) { return column + 8 * row; }

short file_to_column(char c) { return (c >= 'a' && c <= 'h') ? (short)(c - 'a') : (short)-1; }

std::string file_to_string(short column) {
    if (column < 0 || column > 7) return "?";
    return std::string(1, (char)('a' + column));
}

std::string offset_to_string(short offset) { return file_to_string(offset % 8) + int_to_string(8 - offset / 8); }

// Inverse of offset_to_string: "e4" gives column 4 and row 8 - 4 = 4, hence 36. Only the length is
// checked here, so the caller must pass a file a to h and a rank 1 to 8. Characters after the
// second are ignored.
short string_to_offset(const std::string& text) {
    if (text.size() < 2) return -1;
    return (short)get_offset(file_to_column(text[0]), 8 - char_to_int(text[1]));
}

std::string item_to_string(short piece) {
    switch (piece) {
        case EMPTY: return ".";
        case WHITE_PAWN: return "P";
        case WHITE_KNIGHT: return "N";
        case WHITE_KING: return "K";
        case WHITE_BISHOP: return "B";
        case WHITE_ROOK: return "R";
        case WHITE_QUEEN: return "Q";
        case BLACK_PAWN: return "p";
        case BLACK_KNIGHT: return "n";
        case BLACK_KING: return "k";
        case BLACK_BISHOP: return "b";
        case BLACK_ROOK: return "r";
        case BLACK_QUEEN: return "q";
        default: return "?";
    }
}

// Letter case carries the colour. Any other character gives EMPTY, so a caller cannot tell an
// unknown letter from an empty square.
short piece_from_char(char c) {
    switch (c) {
        case 'P': return WHITE_PAWN;
        case 'N': return WHITE_KNIGHT;
        case 'K': return WHITE_KING;
        case 'B': return WHITE_BISHOP;
        case 'R': return WHITE_ROOK;
        case 'Q': return WHITE_QUEEN;
        case 'p': return BLACK_PAWN;
        case 'n': return BLACK_KNIGHT;
        case 'k': return BLACK_KING;
        case 'b': return BLACK_BISHOP;
        case 'r': return BLACK_ROOK;
        case 'q': return BLACK_QUEEN;
        default: return EMPTY;
    }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Zero stands both for '0' and for a character that is no digit; is_digit tells them apart.
int char_to_int(char c) { return (c >= '1' && c <= '9') ? c - '0' : 0; }

std::string int_to_string(int value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

int string_to_int(const std::string& text) {
    std::istringstream in(text);
    int value = 0;
    in >> value;  // text without a number leaves 0
    return value;
}

// Prints eight lines with a8 first, the way a board is seen from White's side.
std::string bitboard_to_string(u64 bitboard) {
    std::string text;
    for (int row = 0; row < 8; row++) {
        for (int column = 0; column < 8; column++) text += (bitboard & MASK[row * 8 + column]) ? '1' : '0';
        text += '\n';
    }
    return text;
}

u64 random_int64() {
    u64 low = (u64)random();
    u64 high = (u64)random();
    return low | high << 32;
}

std::istream& readTextLine(std::istream& in, std::string& line, const std::string& fileName, long long* overlongLines) {
    std::string buffer;
    while (true) {
        buffer.resize(MAX_LINE_LENGTH + 1);
        in.getline(&buffer[0], MAX_LINE_LENGTH + 1);
        // getline fails without reaching the end of input both when the buffer fills and when the
        // stream had already failed; the count of bytes read singles out the full buffer.
        bool overLong = in.fail() && !in.eof() && in.gcount() == MAX_LINE_LENGTH;
        if (!overLong) break;
        if (overlongLines) (*overlongLines)++;
        // The failure bit must be cleared first, or ignore would extract nothing.
        in.clear();
        in.ignore(MAX_SKIPPED_LENGTH, '\n');
        bool ended = in.eof() || in.gcount() < MAX_SKIPPED_LENGTH;
        std::cerr << fileName << ": a line longer than " << MAX_LINE_LENGTH << " bytes "
                  << (ended ? "skipped" : "that does not end; reading stopped") << std::endl;
        // With no further line to return, the stream is made to look exhausted so that a caller's
        // read loop stops.
        if (!ended || in.eof()) {
            in.setstate(std::ios::eofbit | std::ios::failbit);  // as a read at the end of input
            line.clear();
            return in;
        }
    }
    // The count includes the line end when one was read.
    std::streamsize stored = in.gcount() - (in.eof() ? 0 : 1);
    // Copying by count keeps NUL bytes inside the line; the clamp covers a failed read, where the
    // count is 0 and stored would be -1.
    line.assign(buffer.data(), (size_t)std::max<std::streamsize>(stored, 0));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return in;
}

std::vector<std::string> splitWords(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

bool readCommandLine(std::istream& in, std::string& line) {
    line.clear();
    std::istream::sentry ready(in, true);
    if (!ready) return false;
    std::streambuf* buffer = in.rdbuf();
    bool overlong = false;
    for (int c = buffer->sbumpc();; c = buffer->sbumpc()) {
        if (c == std::char_traits<char>::eof()) {
            // A last line without a line end still counts as read: the failure bit is set only
            // when nothing came before the end.
            in.setstate(line.empty() && !overlong ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
            break;
        }
        if (c == '\n') break;
        // Storage stops at MAX_COMMAND_LENGTH + 1 bytes, and that one extra byte marks the line as
        // too long.
        if (line.size() <= MAX_COMMAND_LENGTH) line.push_back((char)c);
        else overlong = true;
    }
    if (!isOverlongCommand(line) && !line.empty() && line.back() == '\r') line.pop_back();
    return !in.fail();
}

bool isOverlongCommand(const std::string& line) { return line.size() > MAX_COMMAND_LENGTH; }

std::string commandExcerpt(const std::string& line) {
    const size_t EXCERPT_LENGTH = 40;
    return line.size() <= EXCERPT_LENGTH ? line : line.substr(0, EXCERPT_LENGTH) + "...";
}

void setupLogging(std::string fileName) {
    // Being static, the library's initializer is built on the first call and lives until the
    // program exits, so logging stays usable after this function returns.
    static log4cplus::Initializer initializer;
    log4cplus::SharedAppenderPtr appender(new log4cplus::FileAppender(fileName, std::ios_base::trunc, true));
    appender->setName("fileOutput");
    appender->setLayout(std::unique_ptr<log4cplus::Layout>(new log4cplus::PatternLayout("%-5p (%l) %m%n")));
    logger = log4cplus::Logger::getInstance("logger");
    logger.addAppender(appender);
    logger.setLogLevel(log4cplus::DEBUG_LOG_LEVEL);
}

void abortWith(const std::string& message) {
    std::cerr << message << std::endl;
    std::abort();
}
