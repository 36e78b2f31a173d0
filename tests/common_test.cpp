// Squares, piece codes, move words, bit scans and the text conversions.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "common.h"

namespace {

// A plain loop as the reference, independent of the tables under test. It answers -1 for a word
// without bits, the value the tables hold at index 0.
short naiveFirst(u64 b) {
    for (int i = 0; i < 64; i++)
        if (b & ((u64)1 << i)) return (short)i;
    return -1;
}

short naiveLast(u64 b) {
    for (int i = 63; i >= 0; i--)
        if (b & ((u64)1 << i)) return (short)i;
    return -1;
}

}  // namespace

TEST(Common, MaskHoldsOneBitPerSquareAcrossTheWholeWord) {
    for (int n = 0; n < 64; n++) EXPECT_EQ(MASK[n], (u64)1 << n) << n;
    // The literals check the upper half without using a shift: a mask computed in 32 bits would go
    // wrong from square 32 on.
    EXPECT_EQ(MASK[63], 0x8000000000000000ULL);
    EXPECT_EQ(MASK[32], 0x100000000ULL);
}

TEST(Common, BitScanTablesGiveLowestAndHighestBitOfEverySixteenBitValue) {
    EXPECT_EQ(firstOnePrecomputed[0], -1);
    EXPECT_EQ(lastOnePrecomputed[0], -1);
    // Covers each index but 0. ASSERT stops at the first wrong entry, where EXPECT could print
    // thousands of failures.
    for (int i = 1; i < 65536; i++) {
        ASSERT_EQ(firstOnePrecomputed[i], naiveFirst((u64)i)) << i;
        ASSERT_EQ(lastOnePrecomputed[i], naiveLast((u64)i)) << i;
    }
    EXPECT_EQ(firstOnePrecomputed[0x8000], 15);
    EXPECT_EQ(lastOnePrecomputed[1], 0);
    EXPECT_EQ(firstOnePrecomputed[0xFFFF], 0);
    EXPECT_EQ(lastOnePrecomputed[0xFFFF], 15);
}

TEST(Common, BitScansAndCount) {
    struct Case {
        u64 bits;
        short first, last;
        int count;
    };
    // The three bits lie in different 16-bit parts of the word, so a scan has to pass over a part
    // to reach the right end.
    const u64 b4_17_60 = ((u64)1 << 4) | ((u64)1 << 17) | ((u64)1 << 60);
    const Case cases[] = {
        {(u64)1 << 63, 63, 63, 1}, {1, 0, 0, 1},
        {b4_17_60, 4, 60, 3},      {~(u64)0, 0, 63, 64},
        {(u64)1 << 16, 16, 16, 1},  // chunk boundaries
        {(u64)1 << 47, 47, 47, 1}, {((u64)1 << 31) | ((u64)1 << 32), 31, 32, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FirstOne(c.bits), c.first) << std::hex << c.bits;
        EXPECT_EQ(LastOne(c.bits), c.last) << std::hex << c.bits;
        EXPECT_EQ(NumOnes(c.bits), c.count) << std::hex << c.bits;
    }
    // A word without bits is allowed here and gives -1 and 0.
    EXPECT_EQ(LastOne(0), -1);
    EXPECT_EQ(NumOnes(0), 0);

    std::mt19937_64 rng(99);
    for (int i = 0; i < 20000; i++) {
        u64 b = rng() & rng();  // sparse as well as dense words
        // Moves the highest bit down, which would otherwise stay close to 63. At i = 63, for
        // example, at most bit 0 is left.
        if (i % 3 == 0) b >>= (i % 64);
        // A large shift can leave nothing, and the compiler-independent loops below are meant for
        // words with at least one bit.
        if (!b) continue;
        ASSERT_EQ(FirstOne(b), naiveFirst(b)) << std::hex << b;
        ASSERT_EQ(LastOne(b), naiveLast(b)) << std::hex << b;
        ASSERT_EQ(NumOnes(b), (int)__builtin_popcountll(b));
    }
}

TEST(Common, SquareNamesAndOffsets) {
    // Squares are numbered row by row from a8, as 8 * row + column with row 0 at the top: e4 is
    // row 4, column 4, so 36, and d6 is row 2, column 3, so 19.
    const struct {
        short offset;
        const char* name;
    } squares[] = {{0, "a8"}, {7, "h8"}, {56, "a1"}, {63, "h1"}, {36, "e4"}, {52, "e2"}, {19, "d6"}};
    for (const auto& s : squares) {
        EXPECT_EQ(offset_to_string(s.offset), s.name);
        EXPECT_EQ(string_to_offset(s.name), s.offset) << s.name;
    }
    for (short s = 0; s < 64; s++) EXPECT_EQ(string_to_offset(offset_to_string(s)), s);
    EXPECT_EQ(string_to_offset("e2e4"), 52);  // only the first two characters count
    EXPECT_EQ(offset_to_string(-1).substr(0, 1), "?");
    // The column comes first: 6 * 8 + 4 = 52, which is e2.
    EXPECT_EQ(get_offset(4, 6), 52);
}

TEST(Common, FilesAndColumns) {
    for (short c = 0; c < 8; c++) {
        std::string letter(1, (char)('a' + c));
        EXPECT_EQ(file_to_string(c), letter);
        EXPECT_EQ(file_to_column(letter[0]), c);
    }
    // Capital letters are no files either; whatever lies outside 'a' to 'h' gives -1.
    for (char c : {'i', 'A', 'H', '1', ' ', '\0'}) EXPECT_EQ(file_to_column(c), -1) << (int)c;
    for (short c : {-1, 8, 100}) EXPECT_EQ(file_to_string(c), "?") << c;
}

TEST(Common, PieceLettersAndCodes) {
    const struct {
        short code;
        char letter;
    } pieces[] = {{WHITE_PAWN, 'P'}, {WHITE_KNIGHT, 'N'}, {WHITE_KING, 'K'}, {WHITE_BISHOP, 'B'},
                  {WHITE_ROOK, 'R'}, {WHITE_QUEEN, 'Q'},  {BLACK_PAWN, 'p'}, {BLACK_KNIGHT, 'n'},
                  {BLACK_KING, 'k'}, {BLACK_BISHOP, 'b'}, {BLACK_ROOK, 'r'}, {BLACK_QUEEN, 'q'}};
    for (const auto& p : pieces) {
        EXPECT_EQ(item_to_string(p.code), std::string(1, p.letter));
        EXPECT_EQ(piece_from_char(p.letter), p.code);
    }
    EXPECT_EQ(item_to_string(EMPTY), ".");
    // The code 4 would fit into the three bits of a move word but stands for no piece, so it must
    // not print as one.
    for (short code : {4, -4, 8, -8, 100}) EXPECT_EQ(item_to_string(code), "?") << code;
    // An unknown letter gives EMPTY, just as '.' does, so a caller cannot tell the two apart by
    // the answer.
    for (char c : {'x', '.', '1', ' ', 'E'}) EXPECT_EQ(piece_from_char(c), EMPTY) << c;
}

TEST(Common, DigitsAndNumbers) {
    EXPECT_TRUE(is_digit('0'));
    EXPECT_TRUE(is_digit('9'));
    EXPECT_FALSE(is_digit('a'));
    // '/' and ':' are the direct neighbours of '0' and '9' in ASCII, which catches a range that is
    // one too wide.
    EXPECT_FALSE(is_digit('/'));
    EXPECT_FALSE(is_digit(':'));
    EXPECT_EQ(char_to_int('0'), 0);
    EXPECT_EQ(char_to_int('1'), 1);
    EXPECT_EQ(char_to_int('9'), 9);
    // A character that is no digit gives 0, the same as '0', so is_digit has to be asked first
    // where the difference matters.
    EXPECT_EQ(char_to_int('x'), 0);

    EXPECT_EQ(int_to_string(0), "0");
    EXPECT_EQ(int_to_string(-42), "-42");
    EXPECT_EQ(int_to_string(2147483647), "2147483647");

    // Leading blanks are passed over and reading stops at the first character that is no digit.
    // Text without a number gives 0 and not an error.
    const struct {
        const char* text;
        int value;
    } numbers[] = {{"42", 42}, {"  17 rest", 17}, {"-5", -5}, {"12abc", 12}, {"", 0}, {"abc", 0}, {" ", 0}, {"-", 0}};
    for (const auto& n : numbers) EXPECT_EQ(string_to_int(n.text), n.value) << '"' << n.text << '"';
}

TEST(Common, BitboardText) {
    std::string eightZeros = "00000000\n";
    std::string rest;
    for (int i = 0; i < 7; i++) rest += eightZeros;
    EXPECT_EQ(bitboard_to_string(1), "10000000\n" + rest);
    EXPECT_EQ(bitboard_to_string((u64)1 << 63), rest + "00000001\n");
    // Bit 0 is printed first, at the top left. Bit 36 is row 4, column 4, so it appears as the
    // fifth character of the fifth line.
    EXPECT_EQ(bitboard_to_string((u64)1 << 36),
              eightZeros + eightZeros + eightZeros + eightZeros + "00001000\n" + eightZeros + eightZeros + eightZeros);
}

TEST(Common, VerticalMirror) {
    EXPECT_EQ(offset_vflip(0), 56);
    EXPECT_EQ(offset_vflip(63), 7);
    // The row is mirrored and the column kept: 36 is row 4, column 4, which becomes row 3, so 3 *
    // 8 + 4 = 28.
    EXPECT_EQ(offset_vflip(36), 28);  // e4 -> e5
    for (short s = 0; s < 64; s++) {
        EXPECT_EQ(offset_vflip(offset_vflip(s)), s);
        EXPECT_EQ(offset_vflip(s) % 8, s % 8);
    }
}

TEST(Common, MoveWordLayout) {
    // From the lowest bit up, the word holds the piece in three bits, the origin in six and the
    // target in six. Captured piece and promotion are zero when left out.
    EXPECT_EQ(makeMoveWord(1, 52, 36), 1 | 52 << 3 | 36 << 9);
    EXPECT_EQ(makeMoveWord(3, 4, 6), 3 | 4 << 3 | 6 << 9);
    // From b7 (9) to a8 (0) with captured code 6 and promotion code 7. The target 0 is a real
    // square, so a zero field does not mean that it is unset.
    Move b7xa8 = makeMoveWord(1, 9, 0, 6, 7);
    EXPECT_EQ(b7xa8, 1 | 9 << 3 | 0 << 9 | 6 << 15 | 7 << 19);
    EXPECT_EQ(movePiece(b7xa8), 1);
    EXPECT_EQ(moveFrom(b7xa8), 9);
    EXPECT_EQ(moveTo(b7xa8), 0);
    EXPECT_EQ(moveCaptured(b7xa8), 6);
    EXPECT_EQ(movePromotion(b7xa8), 7);
    // Bit 18 lies between the captured piece, bits 15 to 17, and the promotion, bits 19 to 21. It
    // has to stay clear, as do the bits from 22 up.
    EXPECT_EQ(b7xa8 & (1 << 18), 0);
    EXPECT_EQ(b7xa8 >> 22, 0);
    // Every field reads back independently of the others.
    Move all = makeMoveWord(7, 63, 63, 7, 7);
    EXPECT_EQ(movePiece(all), 7);
    EXPECT_EQ(moveFrom(all), 63);
    EXPECT_EQ(moveTo(all), 63);
    EXPECT_EQ(moveCaptured(all), 7);
    EXPECT_EQ(movePromotion(all), 7);
}

TEST(Common, RandomWordsAreTwoDrawsAndFollowTheSeed) {
    srandom(2024);
    long first = random(), second = random();
    srandom(2024);
    u64 word = random_int64();
    // The first draw fills the low half and the second the high half. Swapping them would change
    // the keys that a given seed produces.
    EXPECT_EQ(word, (u64)first | (u64)second << 32);
    srandom(2024);
    for (int i = 0; i < 1000; i++) {
        u64 r = random_int64();
        // random() yields 31 bits, so the top bit of each half, 31 and 63, is never set.
        ASSERT_EQ(r & ((u64)1 << 31), 0u);
        ASSERT_EQ(r & ((u64)1 << 63), 0u);
    }
}
