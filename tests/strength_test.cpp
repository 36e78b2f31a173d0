// Playing strength: the option values, the levels' budgets, the choice among
// the best lines, and the moves a level plays.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "fixtures.h"
#include "movegen.h"
#include "movechoice.h"
#include "strength.h"

namespace {

SearchLine lineOf(int score, Move move) {
    SearchLine line{score, MoveLinkedList()};
    line.moves.add(move);
    return line;
}

StrengthSettings skill(int level) {
    StrengthSettings settings;
    settings.skillLevel = level;
    return settings;
}

// How often each line is chosen in `draws` draws from a seeded source.
std::vector<int> choiceCounts(const std::vector<SearchLine>& lines, double level, int draws) {
    std::mt19937_64 random(7);
    std::vector<int> counts(lines.size());
    for (int i = 0; i < draws; i++) counts[chooseLine(lines, strengthBudget(level), random)]++;
    return counts;
}

}  // namespace

TEST(StrengthOptions, SpinValuesAreTakenClampedOrRefused) {
    struct Case {
        const char* text;
        SpinValue read;
        int value;
    };
    const Case cases[] = {
        {"0", SpinValue::Taken, 0},     {"20", SpinValue::Taken, 20},  {"7", SpinValue::Taken, 7},
        {"21", SpinValue::Clamped, 20}, {"-1", SpinValue::Clamped, 0}, {"99999999999999999999", SpinValue::Clamped, 20},
        {"", SpinValue::Refused, 5},    {"-", SpinValue::Refused, 5},  {"7.5", SpinValue::Refused, 5},
        {"ten", SpinValue::Refused, 5}, {" 7", SpinValue::Refused, 5}, {"+7", SpinValue::Refused, 5},
    };
    for (const Case& c : cases) {
        int value = 5;
        EXPECT_EQ(readSpinValue(c.text, MIN_SKILL_LEVEL, MAX_SKILL_LEVEL, value), c.read) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// The rating decides when the strength is limited, the skill level otherwise;
// the rating's range runs from the weakest rated level to the strongest below
// full, each level's rating gives that level and one between two gives a
// level between them.
TEST(StrengthOptions, TheRatingDecidesWhenTheStrengthIsLimited) {
    StrengthSettings settings = skill(3);
    EXPECT_EQ(strengthLevel(settings), 3);
    EXPECT_TRUE(limitsStrength(settings));
    EXPECT_FALSE(limitsStrength(StrengthSettings()));
    settings.limitStrength = true;
    settings.elo = MIN_STRENGTH_ELO - 1;
    EXPECT_EQ(strengthLevel(settings), WEAKEST_RATED_LEVEL);
    settings.elo = MAX_STRENGTH_ELO + 1;
    settings.skillLevel = MAX_SKILL_LEVEL;
    EXPECT_EQ(strengthLevel(settings), MAX_SKILL_LEVEL - 1);
    EXPECT_TRUE(limitsStrength(settings));
    for (int rated = 0; rated < RATED_LEVELS; rated++) {
        int level = WEAKEST_RATED_LEVEL + rated;
        settings.elo = LEVEL_ELO[rated];
        EXPECT_NEAR(strengthLevel(settings), level, 1e-9) << level;
        if (rated + 1 == RATED_LEVELS) break;
        EXPECT_LT(LEVEL_ELO[rated], LEVEL_ELO[rated + 1]) << level;
        settings.elo = (LEVEL_ELO[rated] + LEVEL_ELO[rated + 1]) / 2;
        EXPECT_GT(strengthLevel(settings), level) << level;
        EXPECT_LT(strengthLevel(settings), level + 1) << level;
    }
}

// A stronger level searches at least as deep and as far, chooses among no
// more lines, and strays less far from the best; no level strays past a
// minor piece.
TEST(StrengthBudgets, GrowWithTheLevel) {
    for (int level = MIN_SKILL_LEVEL; level < MAX_SKILL_LEVEL - 1; level++) {
        StrengthBudget weaker = strengthBudget(level), stronger = strengthBudget(level + 1);
        EXPECT_GE(weaker.depth, 1);
        EXPECT_LE(weaker.maxLoss, 300);
        EXPECT_GE(stronger.depth, weaker.depth) << level;
        EXPECT_GT(stronger.nodes, weaker.nodes) << level;
        EXPECT_LE(stronger.lines, weaker.lines) << level;
        EXPECT_LT(stronger.spread, weaker.spread) << level;
        EXPECT_LE(stronger.maxLoss, weaker.maxLoss) << level;
    }
    EXPECT_GT(strengthBudget(MAX_SKILL_LEVEL - 1).depth, strengthBudget(0).depth);
}

// Lines that lose a mate, or more than the level's cap, are never chosen;
// the best is chosen most often, and the weaker the level the more often
// another.
TEST(StrengthChoice, FavoursTheBestAndNeverStraysPastTheCap) {
    Move a = 1001, b = 1002, c = 1003, d = 1004, e = 1005;
    const std::vector<SearchLine> lines{lineOf(40, a), lineOf(20, b), lineOf(-20, c), lineOf(-400, d),
                                        lineOf(-MATE_SCORE + 3, e)};
    const int draws = 2000;
    std::vector<int> weakest = choiceCounts(lines, 0, draws), level10 = choiceCounts(lines, 10, draws);
    std::vector<int> strongest = choiceCounts(lines, MAX_SKILL_LEVEL - 1, draws);
    for (const std::vector<int>* counts : {&weakest, &level10, &strongest}) {
        EXPECT_EQ((*counts)[3], 0);
        EXPECT_EQ((*counts)[4], 0);
        EXPECT_GT((*counts)[0], (*counts)[1]);
        EXPECT_GE((*counts)[1], (*counts)[2]);
    }
    EXPECT_GT(weakest[2], level10[2]);
    EXPECT_GT(level10[2], 0);
    // 20 centipawns is past the strongest level's cap.
    EXPECT_EQ(strongest[0], draws);

    // The best line need not be the first: a further line searched apart can score above it.
    const std::vector<SearchLine> mates{lineOf(0, a), lineOf(MATE_SCORE - 3, b)};
    EXPECT_EQ(choiceCounts(mates, 0, 100)[1], 100);
}

TEST(StrengthChoice, TheSameSeedDrawsTheSameLines) {
    const std::vector<SearchLine> lines{lineOf(0, 1), lineOf(-10, 2), lineOf(-20, 3), lineOf(-30, 4)};
    std::mt19937_64 one(3), again(3), other(4);
    std::vector<size_t> first, second, third;
    for (int i = 0; i < 50; i++) {
        first.push_back(chooseLine(lines, strengthBudget(0), one));
        second.push_back(chooseLine(lines, strengthBudget(0), again));
        third.push_back(chooseLine(lines, strengthBudget(0), other));
    }
    EXPECT_EQ(first, second);
    EXPECT_NE(first, third);
}

// Every level answers with a legal move in positions with every kind of
// move, also where the level's lines outnumber the legal moves.
TEST(StrengthPlay, EveryLevelPlaysLegalMoves) {
    std::mt19937_64 random(11);
    std::vector<std::string> fens = variedTreeFens();
    fens.push_back("7k/8/6K1/8/8/8/8/Q7 w - - 0 1");
    fens.push_back("k7/8/1K6/8/8/8/8/8 w - - 0 1");
    for (int level : {0, 4, 10}) {
        for (const std::string& fen : fens) {
            std::unique_ptr<ChessBoard> board = loadBoard(fen);
            if (firstLegalMove(board.get()) == 0) continue;
            search_options options = fixedDepthSearchOptions(0);
            Move move = chooseMove(board.get(), &options, skill(level), random, false);
            EXPECT_TRUE(move != 0 && isLegalMove(board.get(), move)) << "level " << level << ": " << fen;
        }
    }
}

// A queen attacked by a pawn: no level up to 10 leaves it there, whatever the seed.
TEST(StrengthPlay, NoLevelHangsTheQueen) {
    std::unique_ptr<ChessBoard> board = loadBoard("rnbqkbnr/pppp1ppp/8/4p3/3Q4/8/PPP1PPPP/RNB1KBNR w KQkq - 0 3");
    for (int level : {0, 5, 10}) {
        for (unsigned seed = 1; seed <= 8; seed++) {
            std::mt19937_64 random(seed);
            search_options options = fixedDepthSearchOptions(0);
            Move move = chooseMove(board.get(), &options, skill(level), random, false);
            EXPECT_EQ(movePiece(move), WHITE_QUEEN) << "level " << level << ", seed " << seed;
        }
    }
}

// Full strength is the search the options choose, untouched: the same move
// and the same tree, and no draw taken from the random source.
TEST(StrengthPlay, FullStrengthIsTheSearchAsItIs) {
    for (SearchKind kind : {SearchKind::Classic, SearchKind::Modern}) {
        std::unique_ptr<ChessBoard> board =
            loadBoard("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
        std::vector<std::string> plain, levelled;
        search_options options = fixedDepthSearchOptions(5);
        options.kind = kind;
        options.iterationListener = [&](const IterationReport& r) { plain.push_back(r.line.toString()); };
        Move expected = getMoveWithoutBook(board.get(), &options);
        options.iterationListener = [&](const IterationReport& r) { levelled.push_back(r.line.toString()); };
        std::mt19937_64 random(5), untouched(5);
        EXPECT_EQ(chooseMove(board.get(), &options, skill(MAX_SKILL_LEVEL), random, false), expected);
        EXPECT_EQ(levelled, plain);
        EXPECT_EQ(random(), untouched());
    }
}

// A rating between two levels searches some moves to the depth of the one
// below and some to the depth of the one above, the nearer the more often.
TEST(StrengthPlay, ARatingBetweenTwoLevelsSearchesToTheDepthOfEither) {
    std::unique_ptr<ChessBoard> board =
        loadBoard("r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4");
    StrengthSettings settings;
    settings.limitStrength = true;
    settings.elo = LEVEL_ELO[0] + (LEVEL_ELO[1] - LEVEL_ELO[0]) / 4;
    int lower = strengthBudget(WEAKEST_RATED_LEVEL).depth, upper = strengthBudget(WEAKEST_RATED_LEVEL + 1).depth;
    ASSERT_LT(lower, upper);
    std::map<int, int> moves;
    for (unsigned seed = 1; seed <= 24; seed++) {
        std::mt19937_64 random(seed);
        search_options options = fixedDepthSearchOptions(0);
        int deepest = 0;
        options.iterationListener = [&](const IterationReport& r) { deepest = std::max(deepest, r.depth); };
        chooseMove(board.get(), &options, settings, random, false);
        moves[deepest]++;
    }
    EXPECT_GT(moves[lower], moves[upper]);
    EXPECT_GT(moves[upper], 0);
    EXPECT_EQ(moves[lower] + moves[upper], 24);
}
