/*
 * Checks the tactics mode at three levels. The matcher is called directly with hand-built moves,
 * then single positions go through TacticsModule, and last the engine runs with --tactics on an
 * EPD file and its whole report is compared. The upper levels reuse positions with a forced reply
 * or none, so what they check is matching, counting and error handling rather than how well the
 * search plays. Expected output is compared character by character in two of the file tests, so a
 * change to the report's wording or spacing has to be made here too.
 */
#include <gtest/gtest.h>

#include "e2e.h"
#include "fixtures.h"
#include "move.h"
#include "tactics.h"

namespace {

// White's only legal move is the queen capture on f7.
const char* const ONLY_QXF7 = "k6K/5n2/8/8/8/3b4/8/5Qr1 w - -";

TEST(TacticsAnswers, MatchReportTextWithoutSignsOrPlainCoordinates) {
    // The same piece code, 7, is the moving piece here and the promotion piece in queenPromotion;
    // the 2 is the knight captured on f7.
    Move queenTakes = word(7, "f1", "f7", 2);
    Move queenPromotion = word(1, "e7", "e8", 0, 7);
    Move knightPromotion = word(1, "e7", "e8", 0, 2);
    Move castles = word(3, "e1", "g1");
    struct Case {
        Move move;
        const char* expected;
        bool matches;
    };
    // Expected texts are split at whitespace, and one match among them is enough. A single + or #
    // is ignored, even a leading +, but "Qxf7++" still fails. Plain coordinates carry no promotion
    // piece, so "e7e8" accepts the queen and the knight promotion alike while "e7e8q" matches
    // neither.
    const std::vector<Case> cases = {
        {queenTakes, "Qxf7+", true},
        {queenTakes, "Qxf7#", true},
        {queenTakes, "Qxf7", true},
        {queenTakes, "+Qxf7#", true},
        {queenTakes, "f1f7", true},
        {queenTakes, "Bxf7 Qxf7+", true},
        {queenTakes, "  Rxa1   Qxf7  ", true},
        {queenTakes, "Qxf7++", false},
        {queenTakes, "Qf7", false},
        {queenTakes, "Qfxf7", false},
        {queenTakes, "f7f1", false},
        {queenTakes, "", false},
        {queenPromotion, "e8=Q", true},
        {queenPromotion, "e8=Q+", true},
        {queenPromotion, "e7e8", true},
        {queenPromotion, "e7e8q", false},
        {queenPromotion, "e8=R", false},
        {knightPromotion, "e7e8", true},
        {knightPromotion, "e8=Q", false},
        {castles, "O-O", true},
        {castles, "e1g1", true},
        {castles, "O-O-O", false},
    };
    // None of these moves can be played from the start position, so a row that matches does so
    // through the move word and not through the board.
    auto start = loadBoard("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    for (const Case& t : cases)
        EXPECT_EQ(matchesExpectedMoves(start.get(), t.expected, t.move), t.matches)
            << MoveToString(t.move) << " against \"" << t.expected << "\"";
}

// Where two knights reach a4, the answer names the one that moves: the
// report text (Na4) is the same for both.
TEST(TacticsAnswers, DisambiguatedAnswerMatchesTheMoveItNames) {
    auto board = loadBoard("1n2rr2/1pk3pp/pNn2p2/2N1p3/8/6P1/PP2PPKP/2RR4 w - - 0 1");
    Move fromC5 = findMove(board.get(), "c5a4"), fromB6 = findMove(board.get(), "b6a4");
    EXPECT_TRUE(matchesExpectedMoves(board.get(), "Nca4", fromC5));
    EXPECT_FALSE(matchesExpectedMoves(board.get(), "Nca4", fromB6));
    // Here the rank tells the knights apart, where "Nca4" used the file, and the matching answer
    // is the second in the list.
    EXPECT_TRUE(matchesExpectedMoves(board.get(), "Rd7 N5a4", fromC5));
}

TEST(TacticsPosition, ScoresTheMoveFound) {
    // The move is forced, so the outcome does not hang on search time. The first answer misses and
    // the second hits, and the move is reported without its check sign.
    TacticsModule solved(ONLY_QXF7, "Nd7 Qxf7+", 1);
    solved.run();
    EXPECT_TRUE(solved.wasSuccessful());
    EXPECT_EQ(solved.getMoveString(), "Qxf7");

    // A failed position still reports the move that was played, not an empty result.
    TacticsModule missed(ONLY_QXF7, "Kg8", 1);
    missed.run();
    EXPECT_FALSE(missed.wasSuccessful());
    EXPECT_EQ(missed.getMoveString(), "Qxf7");
}

TEST(TacticsPosition, UnplayablePositionsAreNotSearched) {
    struct Case {
        const char* fen;
        const char* message;
    };
    // In order: an unknown piece letter, a stalemate, a missing white king, and a black king
    // already attacked with White to move. Each must be turned away with its own message.
    const std::vector<Case> cases = {
        {"k7/8/8/8/8/8/8/7X w - -", "couldn't figure out piece for X"},
        {"k7/8/1Q6/8/8/8/8/7K b - -", "no legal move in this position; nothing to search"},
        {"k7/8/8/8/8/8/8/6Q1 w - -", "illegal position: White has not exactly one king"},
        {"k7/8/8/8/8/8/8/Q6K w - -", "illegal position: the side not to move is in check"},
    };
    for (const Case& t : cases) {
        TacticsModule module(t.fen, "Kg2 Ka7", 1);
        // Capture begins after the constructor, so the message has to come from run(). Googletest
        // allows one stderr capture at a time, so each pass must fetch its text before the next
        // begins.
        testing::internal::CaptureStderr();
        module.run();
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(module.wasSuccessful()) << t.fen;
        EXPECT_EQ(module.getMoveString(), "<HT>") << t.fen;
        EXPECT_NE(err.find(t.message), std::string::npos) << err;
        // The search would have printed the board first.
        EXPECT_EQ(err.find("hash key:"), std::string::npos) << err;
    }
}

TEST(TacticsFile, ReportsEveryPositionAndKeepsTheScore) {
    EngineRun run = runEngine({"--tactics", "--file", testDataPath("tactics_answers.epd"), "--timeout", "1"});
    EXPECT_EQ(run.status, 0);
    // The list of failed positions grows and is printed again after every later score, so
    // successes that follow the first failure still show it.
    const std::string wrong = "incorrect answers: \n\t[ wrong answers\" ]\n";
    const std::string both = "incorrect answers: \n\t[ wrong answers\" promotion letter\" ]\n";
    const std::string promotion = "6k1/4P1pp/8/8/8/8/8/K7 w - - ";
    // A score follows each read, whether or not it yielded a position: hence 0 / 0 before the
    // first one and 3 / 5 twice at the end. Three successes out of five give 60.00%.
    const std::string expected =
        "succeeded 0 / 0 (0.00%)\n"
        "only move\t\t\tk6K/5n2/8/8/8/3b4/8/5Qr1 w - - \n"
        "expected: Qxf7+ ... \n"
        "received: Qxf7 (SUCCESS)\n"
        "succeeded 1 / 1 (100.00%)\n"
        "wrong answers\t\t\tk6K/5n2/8/8/8/3b4/8/5Qr1 w - - \n"
        "expected: Kg8 Qg2 ... \n"
        "received: Qxf7 (FAILURE; Expected: Kg8 Qg2)\n"
        "succeeded 1 / 2 (50.00%)\n" +
        wrong + "second answer\t\t\t" + promotion +
        "\n"
        "expected: Kb2 e8=Q# ... \n"
        "received: e8=Q (SUCCESS)\n"
        "succeeded 2 / 3 (66.67%)\n" +
        wrong + "coordinates\t\t\t" + promotion +
        "\n"
        "expected: e7e8 ... \n"
        "received: e8=Q (SUCCESS)\n"
        "succeeded 3 / 4 (75.00%)\n" +
        wrong + "promotion letter\t\t\t" + promotion +
        "\n"
        "expected: e7e8q ... \n"
        "received: e8=Q (FAILURE; Expected: e7e8q)\n"
        "succeeded 3 / 5 (60.00%)\n" +
        both +
        // the empty read at the end of the file
        "succeeded 3 / 5 (60.00%)\n" + both;
    EXPECT_EQ(run.out, expected);
}

// An operation before "bm" (an avoid move) is not part of the position.
TEST(TacticsFile, OperationsBeforeTheBestMove) {
    EngineRun run = runEngine({"--tactics", "--file", testDataPath("tactics_operations.epd"), "--timeout", "1"});
    EXPECT_EQ(run.status, 0);
    // The printed position must stop before the avoid-move operation, right after the castling and
    // en passant fields.
    EXPECT_NE(run.out.find("avoid move first\t\t\tk6K/5n2/8/8/8/3b4/8/5Qr1 w - - \n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("received: Qxf7 (SUCCESS)\n"), std::string::npos) << run.out;
}

TEST(TacticsFile, BadAndMalformedLines) {
    EngineRun run = runEngine({"--tactics", "--file", testDataPath("tactics_unusable.epd"), "--timeout", "1"});
    EXPECT_EQ(run.status, 0);
    const std::string badList = "incorrect answers: \n\t[ bad position\" ]\n";
    const std::string bothList = "incorrect answers: \n\t[ bad position\" stalemate\" ]\n";
    // An unplayable position counts as a failure, so the total rises to 1 and, with the stalemate,
    // to 2. Malformed lines leave it alone but still print the score.
    const std::string expected =
        "bad position\t\t\tk7/8/8/8/8/8/8/7X w - - \n"
        "expected: Kg2 ... \n"
        "received: <HT> (FAILURE; Expected: Kg2)\n"
        "succeeded 0 / 1 (0.00%)\n" +
        badList +
        // the two malformed lines are not counted
        "succeeded 0 / 1 (0.00%)\n" + badList + "succeeded 0 / 1 (0.00%)\n" + badList +
        "stalemate\t\t\tk7/8/1Q6/8/8/8/8/7K b - - \n"
        "expected: Ka7 ... \n"
        "received: <HT> (FAILURE; Expected: Ka7)\n"
        "succeeded 0 / 2 (0.00%)\n" +
        bothList + "succeeded 0 / 2 (0.00%)\n" + bothList;
    EXPECT_EQ(run.out, expected);
    // The first line has no semicolon to close the bm operation; the second closes it but nothing
    // follows.
    for (const char* line : {"k7/8/8/8/8/8/8/7K w - - bm Kg2 with no end", "k7/8/8/8/8/8/8/7K w - - bm Kg2;"})
        EXPECT_NE(run.err.find(std::string("malformed EPD line skipped: ") + line + "\n"), std::string::npos)
            << run.err;
    EXPECT_NE(run.err.find("couldn't figure out piece for X"), std::string::npos) << run.err;
}

TEST(TacticsFile, UnreadableFile) {
    // A missing file and a directory must end alike: no score on standard output, one error on
    // standard error, and exit status 0.
    for (const std::string& path : {std::string("absent.epd"), makeTempDir()}) {
        EngineRun run = runEngine({"--tactics", "--file", path, "--timeout", "1"});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out, "") << path;
        EXPECT_NE(run.err.find("error reading file\n"), std::string::npos) << run.err;
    }
}

}  // namespace
