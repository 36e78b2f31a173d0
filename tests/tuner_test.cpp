// The tuner: the score and error it minimises, the fit of K, the descent on
// positions made from known weights, reading data lines, and zorv-tune.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <thread>

#include "e2e.h"
#include "tuner.h"

namespace {

// TRUE_WEIGHTS and START_WEIGHTS must both hold this many weights, as the slots of the synthetic
// positions index them.
const int SYNTHETIC_SLOTS = 3;
const std::vector<TunedWeight> TRUE_WEIGHTS = {{100, 160}, {320, 280}, {-40, 25}};
const double TRUE_K = 1.3;

// Positions whose results are drawn, win or loss, with the odds the
// logistic of TRUE_K gives their score under TRUE_WEIGHTS.
TuningSet syntheticSet(int count, unsigned seed) {
    // The seed fixes the whole set, so a test sees the same positions and results on each run with
    // one standard library.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coefficient(-2, 2), phase(0, MODERN_PHASE_MAX), fixed(-30, 30);
    std::uniform_real_distribution<double> draw(0, 1);
    TuningSet set;
    set.slotCount = SYNTHETIC_SLOTS;
    for (int i = 0; i < count; i++) {
        int coefficients[SYNTHETIC_SLOTS];
        for (int& c : coefficients) c = coefficient(random);
        // Every fourth position has its endgame scaled by half, so the fit and the descent are
        // also tried on scaled positions.
        PositionParts parts{phase(random), i % 4 == 0 ? MODERN_SCALE_NORMAL / 2 : MODERN_SCALE_NORMAL, fixed(random),
                            fixed(random)};
        // The result is a placeholder. The score depends on the terms stored in the set, so the
        // position has to be added before its result can be drawn.
        addTuningPosition(set, coefficients, parts, 0);
        double score = positionScore(set, set.positions.back(), TRUE_WEIGHTS);
        // Results are kept in half points, 2 for a win and 0 for a loss. A position expected to
        // score 0.7 is thus a win in about seven draws of ten; no draws are made.
        set.positions.back().resultHalves = draw(random) < expectedResult(score, TRUE_K) ? 2 : 0;
    }
    return set;
}

// Takes each list as one vector of all its middlegame and endgame values and gives the cosine of
// the angle between the two. The length drops out, which matters because K and the size of the
// weights can stand in for each other. Both lists need the same length, and neither may be all
// zeros, or the division is 0 by 0.
double cosine(const std::vector<TunedWeight>& a, const std::vector<TunedWeight>& b) {
    double dot = 0, normA = 0, normB = 0;
    for (size_t i = 0; i < a.size(); i++) {
        dot += a[i].middlegame * b[i].middlegame + a[i].endgame * b[i].endgame;
        normA += a[i].middlegame * a[i].middlegame + a[i].endgame * a[i].endgame;
        normB += b[i].middlegame * b[i].middlegame + b[i].endgame * b[i].endgame;
    }
    return dot / std::sqrt(normA * normB);
}

// Weights that point elsewhere than TRUE_WEIGHTS.
const std::vector<TunedWeight> START_WEIGHTS = {{50, 50}, {50, 50}, {50, 50}};

}  // namespace

TEST(TunerScore, BlendsTheTermsByPhaseAndScalesTheEndgame) {
    struct Case {
        PositionParts parts;
        double score;
    };
    // Weights {10, 20} and {3, -5}; coefficients 2 and -1, so middlegame
    // 2 * 10 - 3 = 17 plus the fixed part, endgame 2 * 20 + 5 = 45 plus its own.
    const std::vector<TunedWeight> weights = {{10, 20}, {3, -5}};
    // With half the phase and fixed parts 7 and -5, the middlegame is 17 + 7 = 24 and the endgame
    // 45 - 5 = 40, so the blend is 32. In the last case a scale of 0 wipes out the whole endgame,
    // its fixed 100 included, and leaves a quarter of 17. The 22.5 shows that scores are not
    // rounded.
    const Case cases[] = {
        {{MODERN_PHASE_MAX, MODERN_SCALE_NORMAL, 0, 0}, 17},
        {{0, MODERN_SCALE_NORMAL, 0, 0}, 45},
        {{0, MODERN_SCALE_NORMAL / 2, 0, 0}, 22.5},
        {{MODERN_PHASE_MAX / 2, MODERN_SCALE_NORMAL, 7, -5}, (24 + 40) / 2.0},
        {{MODERN_PHASE_MAX / 4, 0, 0, 100}, 17 / 4.0},
    };
    for (const Case& c : cases) {
        TuningSet set;
        // The slot count is set before the position is added and matches the length of the
        // coefficient array.
        set.slotCount = 2;
        const int coefficients[] = {2, -1};
        addTuningPosition(set, coefficients, c.parts, 1);
        EXPECT_DOUBLE_EQ(positionScore(set, set.positions[0], weights), c.score) << "phase " << c.parts.phase;
    }
}

// The terms of all positions lie in one shared list, and a zero coefficient leaves no term there.
// The first position adds slots 1 and 3, the second nothing, so the list ends with two terms and
// the second position has a term count of 0.
TEST(TunerScore, KeepsOnlyTheSlotsThatCount) {
    TuningSet set;
    set.slotCount = 4;
    const int first[] = {0, 3, 0, -2}, second[] = {0, 0, 0, 0};
    addTuningPosition(set, first, {0, MODERN_SCALE_NORMAL, 0, 0}, 0.5);
    addTuningPosition(set, second, {0, MODERN_SCALE_NORMAL, 0, 0}, 1);
    ASSERT_EQ(set.terms.size(), 2u);
    EXPECT_EQ(set.terms[0].slot, 1);
    EXPECT_EQ(set.terms[1].slot, 3);
    EXPECT_EQ(set.terms[1].coefficient, -2);
    EXPECT_EQ(set.positions[1].termCount, 0);
    EXPECT_EQ(positionResult(set.positions[0]), 0.5);
    EXPECT_EQ(positionResult(set.positions[1]), 1.0);
}

TEST(TunerError, IsTheMeanSquaredMissOfTheLogistic) {
    EXPECT_DOUBLE_EQ(expectedResult(0, 1), 0.5);
    EXPECT_DOUBLE_EQ(expectedResult(400, 1), 10.0 / 11);
    EXPECT_DOUBLE_EQ(expectedResult(200, 2), 10.0 / 11);
    TuningSet set;
    set.slotCount = 1;
    const int one[] = {1};
    addTuningPosition(set, one, {MODERN_PHASE_MAX, MODERN_SCALE_NORMAL, 0, 0}, 1);
    addTuningPosition(set, one, {MODERN_PHASE_MAX, MODERN_SCALE_NORMAL, 0, 0}, 0);
    // Both positions score 400, as their phase is all middlegame. The win misses its expected
    // 10/11 by 1/11 and the loss by 10/11, so the mean of the squares is (1 + 100) / 242, about
    // 0.417.
    double miss = 1.0 / 11;
    EXPECT_DOUBLE_EQ(tuningError(set, {{400, 0}}, 1), (miss * miss + (1 - miss) * (1 - miss)) / 2);
}

TEST(TunerFit, FindsTheScaleConstantOfTheResults) {
    // The results are random draws, so the fit finds TRUE_K only nearly; the large set keeps the
    // sampling noise within the tolerance.
    TuningSet set = syntheticSet(20000, 1);
    EXPECT_NEAR(fitScaleConstant(set, TRUE_WEIGHTS), TRUE_K, 0.1);
    // Weights of half the size need twice the constant.
    std::vector<TunedWeight> half = TRUE_WEIGHTS;
    // Only the weights are halved. The fixed parts, up to 30 either way, stay as they were, so
    // doubling the constant makes up for it only nearly, and the tolerance is wider.
    for (TunedWeight& w : half) w.middlegame /= 2, w.endgame /= 2;
    EXPECT_NEAR(fitScaleConstant(set, half), 2 * TRUE_K, 0.2);
}

TEST(TunerDescent, LowersTheErrorAndFindsTheWeightsDirection) {
    TuningSet set = syntheticSet(5000, 2);
    std::vector<TunedWeight> weights = START_WEIGHTS;
    // K is fitted once, to the starting weights, and then held while the weights move. The tuned
    // weights may therefore settle at another size than TRUE_WEIGHTS, which is why only their
    // direction is compared below.
    double k = fitScaleConstant(set, weights);
    double before = tuningError(set, weights, k);
    std::ostringstream epochs;
    double after = tuneWeights(set, k, TuningSettings{300, 5}, weights, epochs);
    EXPECT_LT(after, before - 0.01);
    // The weights are changed in place, and the error returned must belong to the weights left
    // behind, not to those of an earlier epoch.
    EXPECT_DOUBLE_EQ(after, tuningError(set, weights, k));
    EXPECT_GT(cosine(weights, TRUE_WEIGHTS), 0.98);
    // The start has a cosine of about 0.74 with the true weights, so the 0.98 above has to come
    // from the descent.
    EXPECT_LT(cosine(START_WEIGHTS, TRUE_WEIGHTS), 0.8);
    // One line an epoch, the error before and after it.
    EXPECT_EQ(epochs.str().rfind("epoch 1: error ", 0), 0u) << epochs.str();
    EXPECT_NE(epochs.str().find("\nepoch 300: error "), std::string::npos);
}

TEST(TunerDescent, TheSameRunGivesTheSameWeights) {
    TuningSet set = syntheticSet(3000, 3);
    // Each run needs its own copy of the start, because tuneWeights overwrites the list it is
    // given.
    std::vector<TunedWeight> first = START_WEIGHTS, second = START_WEIGHTS;
    std::ostringstream firstLines, secondLines;
    tuneWeights(set, 1, TuningSettings{50, 2}, first, firstLines);
    tuneWeights(set, 1, TuningSettings{50, 2}, second, secondLines);
    for (size_t i = 0; i < first.size(); i++) {
        // The values are compared exactly, without a tolerance: even a different order of summing,
        // which changes the last bits of a double, would show up here.
        EXPECT_EQ(first[i].middlegame, second[i].middlegame);
        EXPECT_EQ(first[i].endgame, second[i].endgame);
    }
    EXPECT_EQ(firstLines.str(), secondLines.str());
}

TEST(TunerData, ReadsTheResultForms) {
    const std::string fen = "8/8/8/4k3/8/8/4K3/8 w - - 0 1";
    struct Case {
        std::string line;
        double result;
    };
    // The forms cover decimal, game-score and bare-digit results, a tab before the bracket, blanks
    // after it, and the c9 operation, which may follow a full FEN or one without its two counters.
    const Case cases[] = {
        {fen + " [1.0]", 1},  {fen + " [0.5]", 0.5},     {fen + " [0.0]", 0},
        {fen + " [1-0]", 1},  {fen + " [1/2-1/2]", 0.5}, {fen + " [0-1]", 0},
        {fen + "\t[1]  ", 1}, {fen + " c9 \"1-0\";", 1}, {"8/8/8/4k3/8/8/4K3/8 w - - c9 \"0-1\";", 0},
    };
    for (const Case& c : cases) {
        std::string readFen, fault;
        // No valid result is -1, so one that was never written fails the comparison.
        double result = -1;
        ASSERT_TRUE(parseTuningLine(c.line, readFen, result, fault)) << c.line << ": " << fault;
        EXPECT_EQ(result, c.result) << c.line;
        // Only the 19 characters of piece placement are compared, since the fields after them
        // differ between the forms.
        EXPECT_EQ(readFen.substr(0, 19), "8/8/8/4k3/8/8/4K3/8") << c.line;
    }
}

TEST(TunerData, SkipsAndReportsMalformedLines) {
    std::istringstream data(
        "8/8/8/4k3/8/8/4K3/8 w - - 0 1 [1.0]\n"
        "\n"
        "8/8/8/4k3/8/8/4K3/8 w - - 0 1\n"
        "8/8/8/4k3/8/8/4K3/8 w - - 0 1 [2.0]\n"
        "[0.5]\n"
        "8/8/8/4k3/8/8/4K3 w - - 0 1 [0.5]\r\n"
        "8/8/8/4k3/8/8/4K2Q/8 w - - 0 1 [0.0]\n"
        "8/8/8/4k3/8/8/3QK3/8 w - - 0 1 [0.0]\n");
    TuningSet set;
    std::ostringstream messages;
    LoadSummary summary = loadTuningData(data, "data.txt", set, messages);
    EXPECT_EQ(summary.positions, 2);
    EXPECT_EQ(summary.skipped, 5);
    EXPECT_EQ(set.positions.size(), 2u);
    // The set came in empty; loading gives it the slot count of the engine's real weights.
    EXPECT_EQ(set.slotCount, MODERN_WEIGHT_COUNT);
    EXPECT_EQ(positionResult(set.positions[1]), 0.0);
    const std::string expected =
        "data.txt:3: no result at the end of the line (expected [1.0], [0.5] or [0.0]); line skipped\n"
        "data.txt:4: unknown result \"2.0\" (expected 1.0, 0.5 or 0.0); line skipped\n"
        "data.txt:5: no FEN before the result; line skipped\n"
        "data.txt:6: error in FEN notation!  fewer than eight ranks; line skipped\n"
        "data.txt:7: illegal position: ";
    EXPECT_EQ(messages.str().substr(0, expected.size()), expected) << messages.str();
}

TEST(TunerData, ReportsOnlyTheFirstMalformedLines) {
    std::string text;
    for (int i = 0; i < MAX_REPORTED_LINES + 5; i++) text += "not a position\n";
    std::istringstream data(text);
    TuningSet set;
    std::ostringstream messages;
    LoadSummary summary = loadTuningData(data, "bad.txt", set, messages);
    EXPECT_EQ(summary.skipped, MAX_REPORTED_LINES + 5);
    const std::string reported = messages.str();
    // Past the limit the lines are still counted but no longer named: one message for each of the
    // first MAX_REPORTED_LINES, then one line for the remaining five.
    EXPECT_EQ(std::count(reported.begin(), reported.end(), '\n'), MAX_REPORTED_LINES + 1);
    EXPECT_NE(reported.find("bad.txt: 5 more lines skipped\n"), std::string::npos) << reported;
}

// A line longer than the engine's bound is passed over and counted, and the
// lines after it keep their numbers; a line that never ends ends the file.
TEST(TunerData, PassesOverOverlongLines) {
    // Ten bytes over the bound, yet with a line end further on, so reading can pick up again after
    // it.
    std::string overlong(MAX_LINE_LENGTH + 10, 'x');
    std::istringstream data("8/8/8/4k3/8/8/4K3/8 w - - 0 1 [1.0]\n" + overlong + "\n" + overlong +
                            "\nnot a position\n8/8/8/4k3/8/8/4K3/8 w - - 0 1 [0.0]\n");
    TuningSet set;
    std::ostringstream messages;
    LoadSummary summary = loadTuningData(data, "long.txt", set, messages);
    EXPECT_EQ(summary.positions, 2);
    EXPECT_EQ(summary.overlong, 2);
    EXPECT_EQ(summary.skipped, 1);
    EXPECT_EQ(messages.str().rfind("long.txt:4: ", 0), 0u) << messages.str();

    // /dev/zero gives bytes without end and never a newline, so the search for the line's end has
    // to stop by itself. No position is loaded, hence status 1, and the endless line counts as one
    // overlong line.
    EngineRun endless = runProgram(ZORV_TUNER, {"/dev/zero", "--out", makeTempDir() + "/w.cpp"});
    EXPECT_EQ(endless.status, 1);
    EXPECT_NE(endless.err.find("/dev/zero: a line longer than 65536 bytes that does not end; reading stopped\n"),
              std::string::npos)
        << endless.err;
    EXPECT_NE(endless.err.find("zorv-tune: 1 lines longer than 65536 bytes passed over\n"), std::string::npos);
}

TEST(TunerWeights, ThoseBeyondTheRangeAreNamed) {
    std::vector<TunedWeight> weights = tunedWeightsFrom(MODERN_WEIGHTS, MODERN_WEIGHT_COUNT);
    // An empty string means that all weights are in range, as the engine's own are.
    EXPECT_EQ(weightOutOfRange(weights), "");
    // The limit itself is allowed and one centipawn beyond it is not, on either side. NaN needs
    // its own case because every ordered comparison with it is false, so a plain test for too
    // large or too small would let it through.
    const struct {
        int slot;
        bool middlegame;
        double value;
        std::string named;
    } cases[] = {
        {0, true, MAX_TUNED_WEIGHT + 1, modernWeightName(0) + " middlegame 10001"},
        {3, false, -MAX_TUNED_WEIGHT - 1, modernWeightName(3) + " endgame -10001"},
        {5, true, std::numeric_limits<double>::quiet_NaN(), modernWeightName(5) + " middlegame nan"},
        {7, false, MAX_TUNED_WEIGHT, ""},
    };
    for (const auto& c : cases) {
        // A fresh copy for each case leaves just one weight out of range, so the name can only be
        // that weight's.
        std::vector<TunedWeight> changed = weights;
        (c.middlegame ? changed[c.slot].middlegame : changed[c.slot].endgame) = c.value;
        EXPECT_EQ(weightOutOfRange(changed), c.named);
    }
}

// A few thousand positions of the engine's own quick games, labelled with
// their games' results: the real evaluation's trace must give its scores,
// and the epochs must lower the error.
TEST(TunerSample, EpochsLowerTheErrorOnRealPositions) {
    std::ifstream in(testDataPath("tuning-sample.epd"));
    ASSERT_TRUE(in);
    TuningSet set;
    std::ostringstream messages;
    LoadSummary summary = loadTuningData(in, "tuning-sample.epd", set, messages);
    EXPECT_EQ(summary.skipped, 0) << messages.str();
    EXPECT_EQ(summary.mismatched, 0);
    // Guards against a sample that loads almost nothing, with which the checks around it would
    // mean little.
    ASSERT_GT(summary.positions, 2000);
    // The descent starts from the weights the engine plays with, so lowering the error means
    // improving on them for this sample.
    std::vector<TunedWeight> weights = tunedWeightsFrom(MODERN_WEIGHTS, MODERN_WEIGHT_COUNT);
    double k = fitScaleConstant(set, weights);
    double before = tuningError(set, weights, k);
    std::ostringstream epochs;
    EXPECT_LT(tuneWeights(set, k, TuningSettings{5, 1}, weights, epochs), before);
}

TEST(TunerProgram, WritesTheSameWeightsFileEachRun) {
    std::string dir = makeTempDir();
    std::string data = testDataPath("tuning-sample.epd");
    std::string texts[2];
    // Both runs write to the same path, so the second must replace the first one's file, and each
    // text is read before the next run starts.
    for (std::string& text : texts) {
        EngineRun run = runProgram(ZORV_TUNER, {data, "--out", dir + "/weights.cpp", "--epochs", "3"});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\nK = "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("\nepoch 3: error "), std::string::npos) << run.out;
        // The file holds whole centipawns, so the error is reported again for the rounded weights.
        EXPECT_NE(run.out.find("\nerror with the weights rounded to centipawns: "), std::string::npos) << run.out;
        text = readFile(dir + "/weights.cpp");
    }
    // Two empty files would be equal as well.
    EXPECT_FALSE(texts[0].empty());
    EXPECT_EQ(texts[0], texts[1]);
}

TEST(TunerProgram, RefusesBadCommandsAndFiles) {
    std::string dir = makeTempDir();
    std::string empty = dir + "/empty.txt";
    // The file can be read but holds only a blank line, so a run gets past opening it and fails
    // for want of positions.
    std::ofstream(empty) << "\n";
    std::string out = dir + "/weights.cpp";
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    // Faults in the command give status 2, faults of files or data status 1. The unwritable output
    // is paired with the empty data file and is still what gets reported, so the output is tried
    // before the lack of positions ends the run.
    const Case cases[] = {
        {{"--out", out}, 2, "zorv-tune: no data; name the files of positions (see --help)\n"},
        {{empty}, 2, "zorv-tune: no output; name the weights file with --out (see --help)\n"},
        {{empty, "--out", out, "--epochs", "-1"}, 2, "zorv-tune: --epochs must be 0 or more (see --help)\n"},
        {{empty, "--out", out, "--rate", "0"}, 2, "zorv-tune: --rate must be a number above 0 (see --help)\n"},
        {{empty, "--out", out, "--epochs", "many"},
         2,
         "zorv-tune: the argument ('many') for option '--epochs' is invalid (see --help)\n"},
        {{dir + "/missing.txt", "--out", out}, 1, "zorv-tune: cannot read " + dir + "/missing.txt\n"},
        {{empty, "--out", dir + "/no/such/dir.cpp"}, 1, "zorv-tune: cannot write " + dir + "/no/such/dir.cpp\n"},
        {{empty, "--out", out}, 1, "zorv-tune: no positions to tune on\n"},
    };
    for (const Case& c : cases) {
        EngineRun run = runProgram(ZORV_TUNER, c.args);
        EXPECT_EQ(run.status, c.status) << c.err;
        // The whole error output is compared, so a run must name its one fault and print nothing
        // else there.
        EXPECT_EQ(run.err, c.err);
    }
    // The last case had a writable output and failed only afterwards, so this also shows that such
    // a failure cleans up.
    EXPECT_FALSE(fileExists(out)) << "no weights file after a failed run";
    EXPECT_FALSE(fileExists(out + ".tmp"));
    EngineRun help = runProgram(ZORV_TUNER, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Help is asked for, not a fault, so it goes to standard output with status 0.
    EXPECT_EQ(help.out.rfind("Usage: zorv-tune DATA ... --out FILE [options]\n", 0), 0u) << help.out;
}

namespace {

// A directory is listed in no particular order, so the names are sorted to be compared with a
// fixed list.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

// The output goes through a fresh file beside it: a file of the user's that
// has the old temporary name is neither emptied nor removed, whether it is
// data or not, and nothing else is left beside the weights.
TEST(TunerProgram, TheTemporaryFileIsFreshAndNeverLeftBehind) {
    std::string dir = makeTempDir();
    std::string sample = readFile(testDataPath("tuning-sample.epd"));
    // This file is the run's data and also has the old temporary name, so a program that wrote to
    // that name would destroy its own input.
    std::ofstream(dir + "/weights.cpp.tmp") << sample;
    std::ofstream(dir + "/weights.cpp.XXXXXX") << "mine\n";
    EngineRun run = runProgram(ZORV_TUNER, {dir + "/weights.cpp.tmp", "--out", dir + "/weights.cpp", "--epochs", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(readFile(dir + "/weights.cpp.tmp"), sample);
    EXPECT_EQ(readFile(dir + "/weights.cpp.XXXXXX"), "mine\n");
    EXPECT_EQ(filesIn(dir), (std::vector<std::string>{"weights.cpp", "weights.cpp.XXXXXX", "weights.cpp.tmp"}));
    // The mask can only be read by setting it, so it is set to 0 and put back at once.
    mode_t mask = umask(0);
    umask(mask);
    struct stat status;
    ASSERT_EQ(stat((dir + "/weights.cpp").c_str(), &status), 0);
    // The weights must end up with the mode of an ordinary new file, 0644 under a mask of 022,
    // rather than a temporary file's narrower one.
    EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask);

    // Wild weights are refused by name, and nothing is written.
    std::string wildDir = makeTempDir();
    EngineRun wild = runProgram(
        ZORV_TUNER, {dir + "/weights.cpp.tmp", "--out", wildDir + "/weights.cpp", "--epochs", "3", "--rate", "1e9"});
    // Weights out of range have a status of their own, apart from 1 for files and 2 for the
    // command.
    EXPECT_EQ(wild.status, 3);
    EXPECT_NE(wild.err.find("zorv-tune: the weight "), std::string::npos) << wild.err;
    EXPECT_NE(wild.err.find(" lies beyond 10000 centipawns either way; nothing written"), std::string::npos);
    EXPECT_EQ(filesIn(wildDir), std::vector<std::string>{});
}

// An interrupted run takes its temporary file with it and dies by the signal.
TEST(TunerProgram, AnInterruptRemovesTheTemporaryFile) {
    std::string dir = makeTempDir();
    std::string data = testDataPath("tuning-sample.epd");
    std::string out = dir + "/weights.cpp";
    for (int sig : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(sig);
        // A million epochs keep the program busy until the signal arrives; a run that finished
        // first would leave its weights file and exit normally.
        std::vector<std::string> args{ZORV_TUNER, data, "--out", out, "--epochs", "1000000"};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so they are taken once that list is
        // complete, and it must stay unchanged until the spawn. The null pointer ends the list, as
        // posix_spawn requires.
        for (std::string& arg : args) argv.push_back(&arg[0]);
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output is thrown away, or its epoch lines would flood the test's
        // own.
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        pid_t child;
        ASSERT_EQ(posix_spawn(&child, ZORV_TUNER, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        auto started = std::chrono::steady_clock::now();
        // The first file to appear in the directory shows that the temporary file exists, so the
        // signal cannot come too early to test its removal. The wait polls every 10 ms and gives
        // up after 20 seconds.
        while (filesIn(dir).empty() && std::chrono::steady_clock::now() - started < std::chrono::seconds(20))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_EQ(filesIn(dir).size(), 1u);
        kill(child, sig);
        int status = 0;
        // The directory is checked only after the child has ended and been reaped, when it can no
        // longer change anything there.
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // The child must die by the signal itself, not exit with a status after cleaning up, so
        // that whoever started it can tell it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        // The next signal's turn relies on this too: its wait takes any file in the directory for
        // the new child's.
        EXPECT_EQ(filesIn(dir), std::vector<std::string>{});
    }
}
