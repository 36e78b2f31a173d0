// The evaluation network: the file format and its refusals, the integer
// forward pass against the format's own arithmetic, the SIMD paths against
// the plain one, and the incremental accumulators against a refresh.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "fixtures.h"
#include "board.h"
#include "e2e.h"
#include "moveprocess.h"
#include "nnue.h"
#include "nnueaccumulator.h"
#include "nnuekernels.h"
#include "movechoice.h"

namespace {

// A net of random weights; output weights small enough for the 16-bit path
// unless `wideOutput` (still far from filling 32 bits).
NnueNet randomNet(int hidden, int buckets, NnueActivation activation, unsigned seed, bool wideOutput = false) {
    // The seed fixes every weight, so the same arguments give the same net and a failing case can
    // be rerun.
    std::mt19937 random(seed);
    auto draw = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    NnueNet net;
    net.hidden = hidden;
    net.buckets = buckets;
    net.activation = activation;
    net.qa = 255;
    net.qb = 64;
    net.scale = 400;
    // Each input owns a row of `hidden` consecutive weights. With 32 men a neuron stays between
    // -60 - 32 * 40 = -1340 and 160 + 32 * 40 = 1440: far inside 16 bits, yet wide enough to cross
    // both ends of the clamp, 0 and QA.
    for (int i = 0; i < NNUE_INPUTS * hidden; i++) net.featureWeights.push_back((int16_t)draw(-40, 40));
    for (int i = 0; i < hidden; i++) net.featureBias.push_back((int16_t)draw(-60, 160));
    // A clamped value is at most 255, and 255 * 127 = 32385 still fits a signed 16-bit product,
    // while 255 * 300 = 76500 does not.
    int outputLimit = wideOutput ? 300 : 127;
    // Each bucket holds two runs of `hidden` weights, first for the side to move, then for the
    // opponent; referenceEvaluation indexes them in that order.
    for (int i = 0; i < buckets * 2 * hidden; i++)
        net.outputWeights.push_back((int16_t)draw(-outputLimit, outputLimit));
    for (int i = 0; i < buckets; i++) net.outputBias.push_back(draw(-100000, 100000));
    return net;
}

// Passes a net through the file writer and the loader. randomNet leaves outputFitsSixteenBits
// unset, so tests that depend on it need a net that came out of the loader.
NnueNet reloaded(const NnueNet& net) {
    std::vector<unsigned char> file = nnueNetFile(net);
    NnueNet loaded;
    std::string error;
    // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and this
    // function returns a net.
    EXPECT_TRUE(loadNnueNet(file.data(), file.size(), loaded, error)) << error;
    return loaded;
}

// The forward pass as the format describes it, in wide integers, man by man.
int referenceEvaluation(const NnueNet& net, ChessBoard* board) {
    int n = net.hidden;
    // acc[0] is White's perspective, acc[1] Black's. Sums are kept in 64 bits so that nothing
    // wraps here, whatever the engine's narrower types do.
    std::vector<long long> acc[2];
    for (int side = 0; side < 2; side++) {
        acc[side].assign(net.featureBias.begin(), net.featureBias.end());
        for (int s = 0; s < 64; s++) {
            short piece = board->boardContents[s];
            if (piece == EMPTY) continue;
            // One man switches on a different input in each perspective, so the feature is looked
            // up once per side and its row of n weights added to that side's sums.
            int feature = nnueFeature(side == 0, piece, (short)s);
            for (int i = 0; i < n; i++) acc[side][i] += net.featureWeights[(size_t)feature * n + i];
        }
    }
    int men = 0;
    for (int s = 0; s < 64; s++) men += board->boardContents[s] != EMPTY;
    // Rounded up, so that the buckets together cover all 32 men. Eight buckets give 39 / 8 = 4 men
    // each: 5 men fall in (5 - 2) / 4 = 0, 6 men in bucket 1. The cap below keeps the index valid
    // if the count runs higher.
    int divisor = (32 + net.buckets - 1) / net.buckets;
    int bucket = std::min((men - 2) / divisor, net.buckets - 1);
    // The order depends on who is to move, not on colour: the mover's accumulator meets the first
    // half of the bucket's weights, and the score comes out in the mover's view.
    const std::vector<long long>& us = acc[board->whiteToMove ? 0 : 1];
    const std::vector<long long>& them = acc[board->whiteToMove ? 1 : 0];
    long long sum = 0;
    for (int i = 0; i < 2 * n; i++) {
        long long c = std::clamp(i < n ? us[i] : them[i - n], 0LL, (long long)net.qa);
        // Squaring leaves the sum with one factor of QA too many. The division after the loop
        // takes it out before the bias is added, since the bias is in units of QA * QB for both
        // activations.
        if (net.activation == NnueActivation::SquaredClippedRelu) c *= c;
        sum += c * net.outputWeights[(size_t)bucket * 2 * n + i];
    }
    // Dividing the finished sum once, not each term, is part of the result: integer division
    // truncates, so dividing term by term would give other integers.
    if (net.activation == NnueActivation::SquaredClippedRelu) sum /= net.qa;
    sum += net.outputBias[bucket];
    // Multiplies before dividing to keep precision. With QA 255, QB 64 and scale 400, a sum of
    // 16320 is exactly 400.
    return (int)(sum * net.scale / ((long long)net.qa * net.qb));
}

TEST(NnueFile, WrittenNetReadsBackAsItWas) {
    NnueNet net = randomNet(32, 8, NnueActivation::SquaredClippedRelu, 1);
    NnueNet loaded = reloaded(net);
    EXPECT_EQ(loaded.hidden, 32);
    EXPECT_EQ(loaded.buckets, 8);
    EXPECT_EQ(loaded.activation, NnueActivation::SquaredClippedRelu);
    EXPECT_EQ(loaded.qa, 255);
    EXPECT_EQ(loaded.qb, 64);
    EXPECT_EQ(loaded.scale, 400);
    EXPECT_EQ(loaded.featureWeights, net.featureWeights);
    EXPECT_EQ(loaded.featureBias, net.featureBias);
    EXPECT_EQ(loaded.outputWeights, net.outputWeights);
    EXPECT_EQ(loaded.outputBias, net.outputBias);
    EXPECT_TRUE(loaded.outputFitsSixteenBits);
    // Writing the loaded net again must give the same bytes, which also covers whatever the file
    // holds beyond the fields compared above.
    EXPECT_EQ(nnueNetFile(loaded), nnueNetFile(net));
}

// Overwrites four bytes in place, lowest byte first: 512 becomes 00 02 00 00. The vector must
// already reach at + 4, as there is no bounds check.
void putU32(std::vector<unsigned char>& file, size_t at, uint32_t value) {
    for (int k = 0; k < 4; k++) file[at + k] = (unsigned char)(value >> (8 * k));
}

// One way to spoil a sound file: `damage` edits the bytes in place, `message` is a fragment the
// loader's error must contain, and `what` names the case in a failure.
struct BadFile {
    const char* what;
    std::function<void(std::vector<unsigned char>&)> damage;
    const char* message;
};

TEST(NnueFile, DamagedOrForeignFilesAreRefusedWithTheReason) {
    // The edits do not repair the stored payload size or checksum, so a bad header field must be
    // reported by its own message and not as a checksum error. In the last case two buckets are a
    // legal count, but the payload was written for one, and that mismatch has to be noticed.
    std::vector<BadFile> cases = {
        {"empty", [](auto& f) { f.clear(); }, "truncated"},
        {"header cut short", [](auto& f) { f.resize(40); }, "truncated"},
        {"wrong magic", [](auto& f) { f[0] = 'X'; }, "not a network file"},
        {"version 2", [](auto& f) { putU32(f, 8, 2); }, "format version 2"},
        {"512 inputs", [](auto& f) { putU32(f, 12, 512); }, "512 inputs"},
        {"hidden 24", [](auto& f) { putU32(f, 16, 24); }, "hidden size 24"},
        {"hidden 0", [](auto& f) { putU32(f, 16, 0); }, "hidden size 0"},
        {"hidden 8192", [](auto& f) { putU32(f, 16, 8192); }, "hidden size 8192"},
        {"no bucket", [](auto& f) { putU32(f, 20, 0); }, "0 output buckets"},
        {"17 buckets", [](auto& f) { putU32(f, 20, 17); }, "17 output buckets"},
        {"activation 2", [](auto& f) { putU32(f, 24, 2); }, "activation code 2"},
        {"QA 0", [](auto& f) { putU32(f, 28, 0); }, "quantization"},
        {"negative QB", [](auto& f) { putU32(f, 32, (uint32_t)-64); }, "quantization"},
        {"scale 0", [](auto& f) { putU32(f, 36, 0); }, "scale 0"},
        {"payload size off", [](auto& f) { putU32(f, 40, 1000); }, "payload of 1000"},
        {"checksum off", [](auto& f) { f[44] ^= 1; }, "checksum"},
        {"a weight changed", [](auto& f) { f[100] ^= 0x40; }, "checksum"},
        {"reserved byte set", [](auto& f) { f[60] = 1; }, "reserved"},
        {"last byte missing", [](auto& f) { f.pop_back(); }, "truncated"},
        {"trailing byte", [](auto& f) { f.push_back(0); }, "1 bytes after"},
        {"a second buckets' worth", [](auto& f) { putU32(f, 20, 2); }, "payload"},
    };
    NnueNet original = randomNet(16, 1, NnueActivation::ClippedRelu, 2);
    for (const BadFile& bad : cases) {
        // A fresh file for each case, so that damages do not add up and every error has a single
        // cause.
        std::vector<unsigned char> file = nnueNetFile(original);
        bad.damage(file);
        // Starts from a filled net instead of an empty one, so that a refused load which had
        // already overwritten the weights would show in the comparison below.
        NnueNet net = original;
        std::string error;
        EXPECT_FALSE(loadNnueNet(file.data(), file.size(), net, error)) << bad.what;
        EXPECT_NE(error.find(bad.message), std::string::npos) << bad.what << ": " << error;
        EXPECT_EQ(net.featureWeights, original.featureWeights) << bad.what << ": the net in hand stays";
    }
}

TEST(NnueFile, FilesThatCannotBeNetsAreRefusedByName) {
    std::string directory = testing::TempDir();
    std::string path = directory + "/nnue_test_net.nnue";
    std::vector<unsigned char> bytes = nnueNetFile(randomNet(16, 1, NnueActivation::ClippedRelu, 3));
    // One byte short. The temporary stream is destroyed at the end of the statement, which flushes
    // and closes the file before anything reads it.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size() - 1);
    struct Case {
        std::string path, message;
    };
    // A short file, a directory and a missing path each need their own reason, and the error must
    // also contain the path so that a user can tell which file was meant.
    for (const Case& c : {Case{path, "truncated"}, Case{directory, "is not a file"},
                          Case{directory + "/no such net.nnue", "cannot open"}}) {
        NnueNet net;
        std::string error;
        EXPECT_FALSE(loadNnueNetFile(c.path, net, error)) << c.path;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    // Opening for output empties the file first, so the same path now holds the complete net. That
    // it loads shows the earlier refusal came from the missing byte alone.
    std::ofstream(path, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    NnueNet net;
    std::string error;
    EXPECT_TRUE(loadNnueNetFile(path, net, error)) << error;
    std::remove(path.c_str());
}

TEST(NnueFile, TheBuiltInNetLoads) {
    const NnueNet& net = embeddedNnueNet();
    // Only a lower limit is asked for, so a built-in net of another size passes too. The
    // evaluation is compared with the reference on the same net, which checks loading and
    // arithmetic, not how good the net is.
    EXPECT_GE(net.hidden, NNUE_MIN_HIDDEN);
    auto board = loadBoard(START_POSITION);
    EXPECT_EQ(nnueEvaluate(net, board.get()), referenceEvaluation(net, board.get()));
}

// The trainer's fixture nets: the engine's integers are the trainer's
// quantized forward pass, position by position ("FEN | eval" lines, the side
// to move's view).
TEST(NnueOutput, FixtureNetsGiveTheTrainersEvaluations) {
    for (const char* name : {"fixture-crelu", "fixture-screlu"}) {
        NnueNet net;
        std::string error;
        // Stops the test here, because without the net every line below would fail for the same
        // reason.
        ASSERT_TRUE(loadNnueNetFile(testDataPath(std::string("nnue/") + name + ".nnue"), net, error)) << error;
        std::ifstream expected(testDataPath(std::string("nnue/") + name + ".expected"));
        int lines = 0;
        for (std::string line; std::getline(expected, line); lines++) {
            // Splits at the last separator; the number starts three characters later, past the
            // space, the bar and the space.
            size_t bar = line.rfind(" | ");
            ASSERT_NE(bar, std::string::npos) << line;
            auto board = loadBoard(line.substr(0, bar));
            EXPECT_EQ(nnueEvaluate(net, board.get()), std::stoi(line.substr(bar + 3))) << name << ": " << line;
        }
        // A missing or empty list would leave the loop without a single comparison and the test
        // would pass, so a minimum number of lines is required.
        EXPECT_GT(lines, 40) << name;
    }
}

// Both activations, one bucket and eight, and output weights too wide for
// the 16-bit path of the squared activation.
TEST(NnueOutput, MatchesTheFormatsArithmeticOnVariedPositions) {
    struct NetCase {
        int hidden, buckets;
        NnueActivation activation;
        bool wideOutput;
    };
    // Three buckets do not divide 32 evenly, so that case depends on the width being rounded up:
    // 34 / 3 = 11 men each.
    for (const NetCase& c :
         {NetCase{16, 1, NnueActivation::ClippedRelu, false}, NetCase{64, 8, NnueActivation::ClippedRelu, true},
          NetCase{48, 1, NnueActivation::SquaredClippedRelu, false},
          NetCase{32, 8, NnueActivation::SquaredClippedRelu, false},
          NetCase{32, 3, NnueActivation::SquaredClippedRelu, true}}) {
        NnueNet net =
            reloaded(randomNet(c.hidden, c.buckets, c.activation, (unsigned)c.hidden + c.buckets, c.wideOutput));
        // The flag follows from the weights and not from the activation: the clipped net with wide
        // weights is expected to have it off as well.
        EXPECT_EQ(net.outputFitsSixteenBits, !c.wideOutput);
        for (const std::string& fen : variedTreeFens()) {
            auto board = loadBoard(fen);
            forEachPositionInTree(board.get(), 1, [&](ChessBoard* position) {
                EXPECT_EQ(nnueEvaluate(net, position), referenceEvaluation(net, position))
                    << boardToFEN(position) << " hidden " << c.hidden << " buckets " << c.buckets;
            });
        }
    }
}

TEST(NnueOutput, BucketsFollowTheCountOfMen) {
    // Only the bucket count is filled in; no weights are needed to choose a bucket.
    NnueNet net;
    struct Case {
        int buckets, men, bucket;
    };
    // The pairs sit on either side of a border. Three buckets are 11 men wide, so 12 men give 10 /
    // 11 = 0 and 13 give 11 / 11 = 1; sixteen are 2 wide, so 3 men give 0 and 4 give 1. The 33 men
    // are more than a real game has, and the index must still stay in range.
    for (const Case& c : {Case{1, 32, 0}, Case{8, 2, 0}, Case{8, 5, 0}, Case{8, 6, 1}, Case{8, 32, 7}, Case{8, 33, 7},
                          Case{3, 12, 0}, Case{3, 13, 1}, Case{3, 32, 2}, Case{16, 3, 0}, Case{16, 4, 1}}) {
        net.buckets = c.buckets;
        EXPECT_EQ(nnueBucket(net, c.men), c.bucket) << c.buckets << " buckets, " << c.men << " men";
    }
}

// Every path the build and processor have gives the plain path's integers,
// extremes that wrap included.
TEST(NnueKernels, SimdPathsGiveThePlainIntegers) {
    const NnueKernels& plain = *plainNnueKernels();
    std::vector<const NnueKernels*> paths;
    // A path that is not available comes back as null and is left out, so the test compares
    // whatever this machine can run.
    for (const NnueKernels* path : {sse2NnueKernels(), avx2NnueKernels()})
        if (path) paths.push_back(path);
    if (paths.empty()) GTEST_SKIP() << "no SIMD path on this build";
    std::mt19937 random(7);
    auto draw = [&random](int low, int high) { return (int16_t)std::uniform_int_distribution<int>(low, high)(random); };
    // All sizes are multiples of 16, but 16 and 48 are not multiples of 32, so a loop that takes
    // 32 values at a time cannot cover them evenly.
    for (int n : {16, 48, 256, 1024}) {
        std::vector<int16_t> in(n), columns[4], x(n), w(n), narrow(n);
        for (int i = 0; i < n; i++) {
            in[i] = draw(-32768, 32767);
            // Every seventh value is an extreme, the lowest at even positions and the highest at
            // odd ones (-32768 at 0, 32767 at 7). The rest spread below 0, inside the clamp and
            // above 255.
            x[i] = i % 7 == 0 ? (int16_t)(i % 2 ? 32767 : -32768) : draw(-300, 600);
            w[i] = draw(-32768, 32767);
            // Kept to 128 because 255 * 128 = 32640 is still a 16-bit product. The squared dot
            // product is given these and not the full-range `w`.
            narrow[i] = draw(-128, 128);
        }
        for (auto& column : columns) {
            column.resize(n);
            // Full-range values make many of the column sums overflow 16 bits; the paths must then
            // wrap to the same value, so saturating additions would be caught.
            for (auto& value : column) value = draw(-32768, 32767);
        }
        const int16_t* added[2] = {columns[0].data(), columns[1].data()};
        const int16_t* removed[2] = {columns[2].data(), columns[3].data()};
        for (const NnueKernels* path : paths) {
            // Always two columns in all: two removed, one of each, or two added.
            for (int count = 0; count <= 2; count++) {
                std::vector<int16_t> expected(n), got(n);
                plain.updateColumns(expected.data(), in.data(), added, count, removed, 2 - count, n);
                path->updateColumns(got.data(), in.data(), added, count, removed, 2 - count, n);
                EXPECT_EQ(got, expected) << path->name << " n " << n;
            }
            // With 32767 the upper clamp changes nothing, so the highest extremes go into the
            // product whole, while negative values still become 0.
            for (int qa : {255, 181, 32767}) {
                EXPECT_EQ(path->clippedDot(x.data(), w.data(), n, qa), plain.clippedDot(x.data(), w.data(), n, qa))
                    << path->name << " n " << n << " qa " << qa;
            }
            // Only QA 255 is tried, since the limit on the narrow weights was worked out for it; a
            // larger QA would push the products past 16 bits.
            EXPECT_EQ(path->squaredClippedDot(x.data(), narrow.data(), n, 255),
                      plain.squaredClippedDot(x.data(), narrow.data(), n, 255))
                << path->name << " n " << n;
        }
    }
}

// Tallies of what the random games really played. The game test ends by requiring each to be above
// zero, so it cannot pass without having met every kind.
struct MoveKindCounts {
    int captures = 0, castlesShort = 0, castlesLong = 0, enPassant = 0, promotions = 0, underPromotions = 0,
        nullMoves = 0;
};

// Must run before the move is made on the board, because en passant is recognised by a destination
// that is still empty.
void countKind(ChessBoard* board, Move move, MoveKindCounts& counts) {
    int type = movePiece(move), from = moveFrom(move), to = moveTo(move);
    counts.captures += moveCaptured(move) != 0;
    // An ordinary king step changes the square number by 1, 7, 8 or 9, so a difference of 2 can
    // only be castling; the sign tells the wing.
    counts.castlesShort += type == WHITE_KING && to == from + 2;
    counts.castlesLong += type == WHITE_KING && to == from - 2;
    // In an ordinary capture the captured man stands on the destination. A captured pawn with
    // nothing there means it was taken in passing.
    counts.enPassant += type == WHITE_PAWN && moveCaptured(move) == WHITE_PAWN && board->boardContents[to] == EMPTY;
    counts.promotions += movePromotion(move) != 0;
    counts.underPromotions += movePromotion(move) != 0 && movePromotion(move) != WHITE_QUEEN;
}

// Checks both perspectives of one ply against accumulators computed from nothing, then the
// evaluation built on them. The board must stand at the position of `ply`. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void expectStackMatchesRefresh(NnueAccumulatorStack& stack, int ply, ChessBoard* board, const std::string& context) {
    const NnueNet& net = *stack.net;
    std::vector<int16_t> fresh(net.hidden);
    for (bool white : {true, false}) {
        refreshNnueAccumulator(net, board, white, fresh.data());
        const int16_t* kept = nnueStackValues(stack, ply, board, white);
        ASSERT_TRUE(std::equal(fresh.begin(), fresh.end(), kept)) << context << (white ? " white" : " black");
    }
    EXPECT_EQ(evaluateNnueStack(stack, ply, board), nnueEvaluate(net, board)) << context;
}

// Random games from positions rich in special moves, down and up again as a
// search goes: each ply is looked at only now and then, so that the
// accumulators catch up over several moves or are computed afresh, and a
// null move now and then.
TEST(NnueAccumulator, IncrementalAccumulatorsEqualARefreshOverRandomGames) {
    NnueNet net = reloaded(randomNet(32, 1, NnueActivation::ClippedRelu, 11));
    const int PLIES = 48;
    std::mt19937 random(5);
    MoveKindCounts counts;
    NnueAccumulatorStack stack;
    std::vector<std::string> fens = variedTreeFens();
    fens.push_back(START_POSITION);
    for (const std::string& fen : fens) {
        for (int game = 0; game < 12; game++) {
            auto board = loadBoard(fen);
            // One entry more than the plies, because entry 0 belongs to the starting position.
            resetNnueStack(stack, net, PLIES + 1, board.get());
            std::vector<Move> made;
            // Backing up takes moves off again, so a game gets up to 96 steps to reach 48 plies
            // and still ends if it never does.
            for (int step = 0; step < 2 * PLIES && (int)made.size() < PLIES; step++) {
                int ply = (int)made.size();
                std::vector<Move> moves = legalMoves(board.get());
                if (moves.empty()) break;
                // Passing while in check would leave the king to be captured, so null moves are
                // kept to positions without check.
                if (random() % 10 == 0 && !sideToMoveIsInCheck(board.get())) {
                    recordNnueNullMove(stack, ply + 1);
                    processNullMove(board.get());
                    // Zero stands for the null move in the list, which is how the way back knows
                    // which kind of undo to call.
                    made.push_back(0);
                    counts.nullMoves++;
                } else {
                    // Special moves are favoured, so that every kind comes up often.
                    Move move = moves[random() % moves.size()];
                    // Each special move replaces the choice so far with a chance of one in three,
                    // so later ones win. With two of them, the second is played in 1/3 of the
                    // cases, the first in 2/9, and the plain random pick stays in 4/9.
                    for (Move m : moves)
                        if ((moveCaptured(m) || movePromotion(m) || movePiece(m) == WHITE_KING) && random() % 3 == 0)
                            move = m;
                    countKind(board.get(), move, counts);
                    // Recorded before the move is made: the call takes the board as it was, and
                    // writes to the ply the move leads to.
                    recordNnueMove(stack, ply + 1, board.get(), move);
                    processMove(board.get(), move);
                    made.push_back(move);
                }
                std::string context = fen + " after " + std::to_string(step + 1) + " steps";
                // Some games look seldom, so that a ply far from the last one
                // computed is computed afresh.
                if (random() % (game % 4 == 0 ? 20 : 3) == 0)
                    expectStackMatchesRefresh(stack, (int)made.size(), board.get(), context);
                // Now and then back up a few plies, as a search returns.
                if (random() % 8 == 0) {
                    // Goes back one to three plies but not past the start. The stack is not told:
                    // the smaller ply number alone selects the older entry, and the next recorded
                    // move overwrites the one above it.
                    for (int back = 1 + (int)(random() % 3); back > 0 && !made.empty(); back--) {
                        if (made.back() == 0) unprocessNullMove(board.get());
                        else unprocessMove(board.get(), made.back());
                        made.pop_back();
                    }
                    expectStackMatchesRefresh(stack, (int)made.size(), board.get(), context + ", backed up");
                }
            }
        }
    }
    EXPECT_GT(counts.captures, 0);
    EXPECT_GT(counts.castlesShort, 0);
    EXPECT_GT(counts.castlesLong, 0);
    EXPECT_GT(counts.enPassant, 0);
    EXPECT_GT(counts.promotions, 0);
    EXPECT_GT(counts.underPromotions, 0);
    EXPECT_GT(counts.nullMoves, 0);
}

// Chess960 castling in every geometry: the king and the rook side by side,
// the rook on the king's destination, the king already there.
TEST(NnueAccumulator, Chess960CastlingUpdatesLikeARefresh) {
    NnueNet net = reloaded(randomNet(32, 1, NnueActivation::ClippedRelu, 11));
    NnueAccumulatorStack stack;
    int castlings = 0;
    // In the first two, castling towards the h-file leaves the king on the g-file and moves only
    // the rook. In the third and fourth the rook starts on the square the king goes to. In the
    // last the king stands beside the a-file rook.
    for (const char* fen :
         {"1r4kr/8/8/8/8/8/8/1R4KR w BHbh - 0 1", "1r4kr/8/8/8/8/8/8/1R4KR b BHbh - 0 1",
          "4k3/8/8/8/8/8/8/4K1R1 w G - 0 1", "4k3/8/8/8/8/8/8/2R2K2 w C - 0 1", "rk5r/8/8/8/8/8/8/4K3 b ah - 0 1"}) {
        auto board = newChessBoard();
        ASSERT_TRUE(loadBoardFromFEN(board.get(), fen, true)) << fen;
        for (Move move : legalMoves(board.get())) {
            // These castlings carry a piece code of their own, so ordinary king moves are passed
            // over.
            if (movePiece(move) != CASTLING_KING) continue;
            resetNnueStack(stack, net, 2, board.get());
            recordNnueMove(stack, 1, board.get(), move);
            processMove(board.get(), move);
            expectStackMatchesRefresh(stack, 1, board.get(), fen);
            unprocessMove(board.get(), move);
            castlings++;
        }
    }
    // Two in each of the first two positions, one each in the third and fourth, two in the last.
    // An exact count shows that no geometry was silently skipped.
    EXPECT_EQ(castlings, 8);
}

// A net that counts material, a neuron per kind and side of the
// perspective: a pawn 100 centipawns, a knight 300, a queen 900.
NnueNet materialNet() {
    const int VALUES[5] = {100, 300, 300, 500, 900};
    const int TENTH = 26;  // a man adds about a tenth of QA to its neuron
    // Taken only for its shape and constants; everything random in it is cleared below.
    NnueNet net = randomNet(16, 1, NnueActivation::ClippedRelu, 0);
    std::fill(net.featureWeights.begin(), net.featureWeights.end(), 0);
    std::fill(net.featureBias.begin(), net.featureBias.end(), 0);
    std::fill(net.outputWeights.begin(), net.outputWeights.end(), 0);
    net.outputBias[0] = 0;
    for (int side = 0; side < 2; side++)
        for (int kind = 0; kind < 5; kind++) {
            // Each side has 384 inputs, 64 per kind for six kinds. The loop covers five, so the
            // sixth keeps weight 0 and kings count for nothing. Neurons 0 to 4 count the mover's
            // own men, 5 to 9 the opponent's.
            for (int square = 0; square < 64; square++)
                net.featureWeights[(size_t)(side * 384 + kind * 64 + square) * 16 + side * 5 + kind] = TENTH;
            // Inverts the evaluation formula so that one man is worth its value: a rook gets 500 *
            // 16320 / 10400 = 784, a queen 1412. Only the first half of the output weights is set,
            // so the opponent's perspective adds nothing.
            int weight = VALUES[kind] * net.qa * net.qb / (net.scale * TENTH);
            net.outputWeights[side * 5 + kind] = (int16_t)(side ? -weight : weight);
        }
    return reloaded(net);
}

// The modern search, helpers and all, evaluates with the net it is given:
// with a net that sees only material it takes the queen left en prise, and
// its score is the material the net counts.
TEST(NnueSearch, TheModernSearchEvaluatesWithTheNetItIsGiven) {
    NnueNet net = materialNet();
    auto board = loadBoard("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1");
    // By the numbers: 26 * 784 - 26 * 1412 = -16328, times 400 over 16320 gives -400 after
    // truncation.
    EXPECT_EQ(nnueEvaluate(net, board.get()), -400);  // a rook against a queen
    for (int threads : {1, 3}) {
        search_options options = fixedDepthSearchOptions(5);
        options.kind = SearchKind::Modern;
        options.threads = threads;
        // The options hold a pointer, so the net must outlive the search.
        options.network = &net;
        int score = 0;
        // Each report overwrites the last, leaving the score of the final one.
        options.iterationListener = [&](const IterationReport& report) { score = report.score; };
        search_statistics statistics;
        Move move = searchWithStatistics(board.get(), &options, &statistics);
        EXPECT_EQ(move, findMove(board.get(), "d2d5")) << threads << " threads";
        // With the queen gone White is a rook up, which this net counts as 499 after rounding, so
        // the limit sits a little lower.
        EXPECT_GT(score, 400) << threads << " threads";
        // The search works on the caller's board and must hand it back in the position it was
        // given.
        EXPECT_EQ(boardToFEN(board.get()), boardToFEN(loadBoard("4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1").get()));
    }
}

// A net written to a file of a fresh folder, and a copy cut short.
struct NetFiles {
    std::string sound, truncated;
    NnueNet net;
};

NetFiles writeNetFiles() {
    NetFiles files;
    std::string directory = makeTempDir();
    files.sound = directory + "/sound.nnue";
    files.truncated = directory + "/truncated.nnue";
    files.net = reloaded(randomNet(32, 8, NnueActivation::SquaredClippedRelu, 21));
    std::vector<unsigned char> bytes = nnueNetFile(files.net);
    std::ofstream(files.sound, std::ios::binary).write((const char*)bytes.data(), (std::streamsize)bytes.size());
    // Enough bytes for the whole header, so the refusal has to come from the length and not from a
    // bad field.
    std::ofstream(files.truncated, std::ios::binary).write((const char*)bytes.data(), 1000);
    return files;
}

// Takes the word after the last "bestmove ", up to a space or line end: "bestmove e7e5 ponder"
// gives "e7e5". Without one the result is empty.
std::string bestMoveOf(const std::string& out) {
    size_t at = out.rfind("bestmove ");
    return at == std::string::npos ? "" : out.substr(at + 9, out.find_first_of(" \n", at + 9) - at - 9);
}

// The count after the last " nodes "; the conversion stops at the first character that is not a
// digit. Zero means none was printed.
u64 lastNodesOf(const std::string& out) {
    size_t at = out.rfind(" nodes ");
    return at == std::string::npos ? 0 : std::stoull(out.substr(at + 7));
}

TEST(NnueOptions, UciLoadsANetAndKeepsTheOneInUseWhenAFileIsRefused) {
    NetFiles files = writeNetFiles();
    // Shared by all three runs. With the same seed, position and depth, the node counts can be
    // compared to tell whether the same evaluation was at work.
    const std::string search = "setoption name Search value modern\nposition startpos moves e2e4\ngo depth 6\n";
    EngineRun run = runEngine({"--random", "5"}, "uci\nsetoption name EvalFile value " + files.truncated +
                                                     "\nsetoption name EvalFile value " + files.sound +
                                                     "\nsetoption name EvalFile value /no/such/net.nnue\n"
                                                     "setoption name Evaluation value neural\n"
                                                     "setoption name Evaluation value network\n" +
                                                     search + "quit\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("info string could not use the net " + files.truncated + ": truncated"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("info string using the net " + files.sound + " (hidden 32)\n"), std::string::npos);
    // By now the sound net is loaded, so this refusal must name it as the one kept.
    EXPECT_NE(
        run.out.find("info string could not use the net cannot open /no/such/net.nnue, kept " + files.sound + "\n"),
        std::string::npos);
    EXPECT_NE(run.out.find("info string Evaluation takes handcrafted or network, not neural\n"), std::string::npos);
    auto board = loadBoard(START_POSITION);
    processMove(board.get(), findMove(board.get(), "e2e4"));
    findMove(board.get(), bestMoveOf(run.out));  // a legal move, or the test fails
    // The net steers the search: its tree is not the handcrafted evaluation's.
    EngineRun handcrafted = runEngine({"--random", "5"}, "uci\n" + search + "quit\n");
    // This run sets neither a net file nor an evaluation, so equal counts would mean that the
    // options had no effect.
    EXPECT_NE(lastNodesOf(run.out), lastNodesOf(handcrafted.out));
    EngineRun fromCommandLine = runEngine({"--random", "5", "--evaluation", "network", "--eval-file", files.sound},
                                          "uci\n" + search + "quit\n");
    // The same net chosen on the command line must search the same tree as when chosen by
    // setoption.
    EXPECT_EQ(lastNodesOf(fromCommandLine.out), lastNodesOf(run.out));
}

TEST(NnueOptions, XboardOffersBothOptionsAndNamesARefusedFile) {
    NetFiles files = writeNetFiles();
    EngineRun run = runEngine({"--random", "5"}, "xboard\nprotover 2\noption EvalFile=" + files.truncated +
                                                     "\noption EvalFile=" + files.sound +
                                                     "\noption Evaluation=neural\noption Evaluation=network\n"
                                                     "option Search=modern\nnew\nsd 4\ngo\nquit\n");
    EXPECT_EQ(run.status, 0);
    // In this protocol "///" separates the choices of a combo and the star marks the one
    // preselected.
    EXPECT_NE(run.out.find("feature option=\"Evaluation -combo handcrafted /// *network\"\n"), std::string::npos);
    EXPECT_NE(run.out.find("feature option=\"EvalFile -file <default>\"\n"), std::string::npos);
    EXPECT_NE(run.out.find("tellusererror zorv could not use the net " + files.truncated + ": truncated"),
              std::string::npos)
        << run.out;
    // The truncated file comes before the sound one, so the net kept is still the default.
    EXPECT_NE(run.out.find("; kept <default>\nError (bad option value): option EvalFile="), std::string::npos);
    EXPECT_NE(run.out.find("Error (bad option value): option Evaluation=neural\n"), std::string::npos);
    // After all the refusals the engine still has to play; which move it plays is not checked.
    EXPECT_NE(run.out.find("\nmove "), std::string::npos) << run.out;
}

TEST(NnueOptions, CommandLinePrintsTheChosenNetsTotalAndRefusesAnUnknownEvaluation) {
    NetFiles files = writeNetFiles();
    const std::string fen = "r3k2r/pppq1ppp/2n2n2/3pp3/1b1PP3/2N2N2/PPPQ1PPP/R3KB1R b KQkq - 3 8";
    auto board = loadBoard(fen);
    // Black is to move in this position and nnueEvaluate takes the mover's view, so the sign is
    // turned to compare with the printed total, which is White's.
    int white = -nnueEvaluate(files.net, board.get());
    EngineRun run = runEngine({"--eval", "--search", "modern", "--fen", fen, "--eval-file", files.sound});
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("\nmodern total: "), std::string::npos);
    EXPECT_NE(run.out.find("\nnetwork total: " + std::to_string(white) + "\n"), std::string::npos) << run.out;
    EngineRun refused = runEngine({"--eval", "--search", "modern", "--fen", fen, "--eval-file", files.truncated});
    // A refused net file is not fatal: the reason goes to the error stream and the total printed
    // is the built-in net's, as checked below.
    EXPECT_EQ(refused.status, 0);
    EXPECT_NE(
        refused.err.find("zorv: could not use the net " + files.truncated + ": truncated: 1000 bytes, the net needs "),
        std::string::npos)
        << refused.err;
    int builtIn = nnueEvaluate(embeddedNnueNet(), board.get());
    EXPECT_NE(refused.out.find("\nnetwork total: " + std::to_string(-builtIn) + "\n"), std::string::npos);
    EngineRun unknown = runEngine({"--evaluation", "neural", "bench", "1"});
    // An unknown evaluation name, unlike a refused file, ends the run with status 2.
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("the argument for option '--evaluation' must be handcrafted or network"),
              std::string::npos);
}

}  // namespace
