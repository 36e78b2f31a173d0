// The book builder: games and ECO records in, the engine's book format out.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "bookbuilder.h"
#include "e2e.h"

namespace {

// Gathers the results of one build so that a test can check the book text, the messages about
// skipped games and the tallies from a single call.
struct Built {
    std::string book;
    std::string messages;
    ReadSummary read;
};

// Runs the builder in memory: addGames fills the counts from the text, then writeBook turns them
// into book text. The ply limit travels inside the counts, while the minimum count is handed over
// at writing, so the default of 1 keeps a move that was seen once. The source name opens the
// expected messages, as in "games.pgn:1:".
Built build(const std::string& text, GameTextFormat format, int maxPly, long long minCount = 1,
            const std::string& source = "games.pgn") {
    BookCounts counts;
    counts.maxPly = maxPly;
    std::ostringstream messages, book;
    Built built;
    built.read = addGames(text, format, source, counts, messages);
    writeBook(counts, minCount, book);
    built.book = book.str();
    built.messages = messages.str();
    return built;
}

// These are paths, not contents: the in-memory tests read them with readFile, while the program
// tests pass them on as arguments.
const std::string GAMES = testDataPath("builder_games.pgn");
const std::string LINES = testDataPath("builder_lines.eco");

}  // namespace

TEST(BookBuilder, ReadsPgnWithCommentsVariationsGlyphsAndExportQuirks) {
    Built built = build(readFile(GAMES), GameTextFormat::Pgn, 20, 1, "builder_games.pgn");
    // Main lines only, every SAN form of the fixture read, the en-passant
    // capture kept, the disambiguated Nbd7 at ply 20 still in.
    EXPECT_EQ(built.book, readFile(testDataPath("builder_games_ply20.dat")));
    EXPECT_EQ(
        built.messages,
        "builder_games.pgn:32: cannot read move \"Ke3\": no legal move matches; game starting at line 29 skipped\n"
        "builder_games.pgn:35: cannot read move \"Nd2\": ambiguous; game starting at line 34 skipped\n"
        "builder_games.pgn:37: comment not closed; game starting at line 37 skipped\n");
    // The two tallies do not overlap: a skipped game is missing from games, so the fixture gives 5
    // read and 3 skipped.
    EXPECT_EQ(built.read.games, 5);
    EXPECT_EQ(built.read.skipped, 3);
}

TEST(BookBuilder, CountsEcoLinesUpToTheMaximumPlyAndDropsRareMoves) {
    std::string text = readFile(LINES);
    // A book key is a FEN without its two move counters, ended by a newline. The en-passant field
    // stays "-" after e2e4, as no black pawn stands ready to take on e3.
    const std::string START = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -\n";
    const std::string AFTER_E4 = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq -\n";
    const std::string AFTER_E4_E5 = "rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq -\n";
    const std::string AFTER_D4 = "rnbqkbnr/pppppppp/8/8/3P4/8/PPP1PPPP/RNBQKBNR b KQkq -\n";
    // With a limit of 3 the last move counted is the third, g1f3, which is filed under the
    // position after e4 e5.
    Built shallow = build(text, GameTextFormat::Eco, 3, 1, "lines.eco");
    // The expected order is fixed. Positions follow the byte order of their text, so "pppp1ppp"
    // comes before "pppppppp" because '1' sorts before 'p'. Moves run from the highest count down,
    // as e7e5{4} before c7c5{1}, and the tie between d7d5 and g8f6 stands in text order. "#END#"
    // closes the book.
    EXPECT_EQ(shallow.book, AFTER_E4_E5 + "g1f3{3}\n" + AFTER_D4 + "d7d5{1} g8f6{1}\n" + AFTER_E4 +
                                "e7e5{4} c7c5{1}\n" + START + "e2e4{6} d2d4{2}\n#END#\n");
    EXPECT_EQ(shallow.messages,
              "lines.eco:14: cannot read move \"Nf4\": no legal move matches; record starting at line 14 skipped\n"
              "lines.eco:17: record does not end with \"*\"; record starting at line 16 skipped\n");
    // The counts at the start position add up to 6 + 2 = 8, one less than the 9 records read, so
    // an accepted record need not add to them.
    EXPECT_EQ(shallow.read.games, 9);

    // The record that runs over two lines reaches ply 9; moves seen once go.
    Built deep = build(text, GameTextFormat::Eco, 16, 2, "lines.eco");
    // A minimum of 2 removes c7c5{1} from its position. Both replies to d2d4 had a count of 1, so
    // that position loses its last move and is left out altogether instead of standing there
    // empty.
    EXPECT_EQ(deep.book,
              "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq -\nf1b5{2}\n"
              "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq -\nb8c6{2}\n" +
                  AFTER_E4_E5 + "g1f3{3}\n" + AFTER_E4 + "e7e5{4}\n" + START + "e2e4{6} d2d4{2}\n#END#\n");
    // Eight plies lead to this position, the last of them a knight capture on e4, and d2d4 is the
    // ninth. White has castled, so only "kq" is left of the rights. The move was seen once, so it
    // shows up with the default minimum and is missing from the deep book above.
    EXPECT_NE(build(text, GameTextFormat::Eco, 16)
                  .book.find("r1bqkb1r/pppp1ppp/2n5/1B2p3/4n3/5N2/PPPP1PPP/RNBQ1RK1 w kq -\nd2d4{1}\n"),
              std::string::npos);
}

TEST(BookBuilder, AGameEndsAtTheNextTagsWhenItsResultIsMissingAndInputOrderDoesNotMatter) {
    // The tag value holds a "]" and escaped quotes, so a reader that ended the tag at the first
    // "]" would take the rest of the line for moves.
    std::string first = "[Event \"a ] \\\"b\\\"\"]\n1. e4 e5\n";  // [Event "a ] \"b\""]
    std::string second = "[Event \"b\"]\n1. d4 d5 2. c4 *\n";
    Built together = build(first + second, GameTextFormat::Pgn, 16);
    EXPECT_EQ(together.read.games, 2);
    EXPECT_EQ(together.messages, "");
    // Swapping the texts also puts the game without a result last, where the end of the input has
    // to close it instead of a following tag.
    EXPECT_EQ(together.book, build(second + first, GameTextFormat::Pgn, 16).book);
}

TEST(BookBuilder, BrokenStructureSkipsOnlyItsOwnGame) {
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"1. e4 (1. d4 e5 *\n\n[Event \"next\"]\n1. c4 *\n",
         "games.pgn:1: variation not closed; game starting at line 1 skipped\n"},
        {"1. e4 ) e5 *\n1. c4 *\n", "games.pgn:1: \")\" without its \"(\"; game starting at line 1 skipped\n"},
        {"[Event \"x\n1. e4 *\n1. c4 *\n", "games.pgn:1: tag not closed; game starting at line 1 skipped\n"},
        {"1. e4 } e5 *\n1. c4 *\n", "games.pgn:1: stray \"}\"; game starting at line 1 skipped\n"},
        {"[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 *\n1. c4 *\n",
         "games.pgn:1: unusable FEN tag \"8/8/8/8/8/8/8/8 w - - 0 1\"; game starting at line 1 skipped\n"},
    };
    // Each text puts a good game with 1. c4 behind the broken one, so c2c4{1} in the book shows
    // that reading picked up again. In the first text the "*" falls inside the open variation, and
    // the good game there begins with a tag.
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();  // the FEN loader's own complaint
        Built built = build(c.text, GameTextFormat::Pgn, 16);
        // The text is dropped, but the call is needed: GoogleTest allows one capture of standard
        // error at a time, and the next round starts another.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(built.messages, c.message) << c.text;
        EXPECT_EQ(built.read.skipped, 1) << c.text;
        EXPECT_NE(built.book.find("c2c4{1}"), std::string::npos) << c.text;
    }
}

TEST(BookBuilder, AControlCharacterSkipsItsGameAndTheReadGoesOn) {
    // Built from a count and a character, because a string made from the literal "\0" would end at
    // once and be empty.
    const std::string NUL(1, '\0');
    struct Case {
        // A std::string and not a char pointer, so that a zero byte in the middle does not cut the
        // text short.
        std::string text;
        GameTextFormat format;
        const char* message;
        // Games still read besides the skipped one. It is 0 where the text is nothing but the
        // control character, and the search for c2c4 is then left out, as there is no good game to
        // find.
        int games;
    } cases[] = {
        {NUL, GameTextFormat::Pgn, "games.pgn:1: control character 0x00; game starting at line 1 skipped\n", 0},
        {NUL, GameTextFormat::Eco, "games.pgn:1: control character 0x00; record starting at line 1 skipped\n", 0},
        {"1. e4 e5" + NUL + " 2. Nf3 *\n1. c4 *\n", GameTextFormat::Pgn,
         "games.pgn:1: control character 0x00; game starting at line 1 skipped\n", 1},
        {"[Event \"x\"]\n1. d4\x1B d5 *\n\n[Event \"y\"]\n1. c4 *\n", GameTextFormat::Pgn,
         "games.pgn:2: control character 0x1B; game starting at line 1 skipped\n", 1},
        {"A00 \"x\" 1. e4" + NUL + "e5 *\nA10 \"y\" 1. c4 *\n", GameTextFormat::Eco,
         "games.pgn:1: control character 0x00; record starting at line 1 skipped\n", 1},
    };
    for (const Case& c : cases) {
        Built built = build(c.text, c.format, 16);
        EXPECT_EQ(built.messages, c.message) << c.text;
        EXPECT_EQ(built.read.skipped, 1) << c.text;
        EXPECT_EQ(built.read.games, c.games) << c.text;
        if (c.games) {
            EXPECT_NE(built.book.find("c2c4{1}"), std::string::npos) << c.text;
        }
    }
}

TEST(ZorvBook, WritesTheSameBytesOnEveryRunAndReportsWhatItDid) {
    std::string dir = makeTempDir();
    // Options stand both before and after the input file, so the program must accept them in mixed
    // order.
    std::vector<std::string> args = {"--max-ply", "20", GAMES, "--output", dir + "/book.dat"};
    EngineRun run = runProgram(ZORV_BOOK_BUILDER, args);
    EXPECT_EQ(run.status, 0) << run.err;
    // The same expected file serves the in-memory test above, which ties the program's output to
    // that of the library calls.
    EXPECT_EQ(readFile(dir + "/book.dat"), readFile(testDataPath("builder_games_ply20.dat")));
    EXPECT_FALSE(fileExists(dir + "/book.dat.tmp"));
    EXPECT_NE(run.err.find("zorv-book: read 5 games and lines, skipped 3; wrote 47 positions with 50 moves to " + dir +
                           "/book.dat\n"),
              std::string::npos)
        << run.err;

    // Without --output the book goes to standard output. The limit is given in its "=" form here,
    // and the minimum count is left to its default, which must agree with the 1 used by build.
    EngineRun toStandardOutput = runProgram(ZORV_BOOK_BUILDER, {"--eco", LINES, "--max-ply=3"});
    EXPECT_EQ(toStandardOutput.status, 0);
    EXPECT_EQ(toStandardOutput.out, build(readFile(LINES), GameTextFormat::Eco, 3).book);
}

TEST(ZorvBook, AFileOfOneNulByteIsReportedAndTheRunEnds) {
    std::string path = makeTempDir() + "/nul.pgn";
    // The temporary stream is closed at the end of this statement, so the byte is in the file
    // before the program is started.
    std::ofstream(path, std::ios::binary) << '\0';
    // The first element spells out its type because the list's type is deduced from it; the plain
    // braces of the second then convert to the same type.
    for (const std::vector<std::string>& args : {std::vector<std::string>{path}, {"--eco", path}}) {
        EngineRun run = runProgram(ZORV_BOOK_BUILDER, args);
        // A skipped game is no failure: the status stays 0 and the result is an empty book that
        // still carries its end mark.
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out, "#END#\n");
        // The search stops at "; " because the next word differs between the two runs, "game" for
        // PGN and "record" for ECO.
        EXPECT_NE(run.err.find(path + ":1: control character 0x00; "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("zorv-book: read 0 games and lines, skipped 1; wrote 0 positions with 0 moves to "
                               "standard output\n"),
                  std::string::npos)
            << run.err;
    }
}

// Status 2 stands for a command line that cannot be used, status 1 for a file that cannot be read
// or written. A null err leaves the wording unchecked; the status and the empty standard output
// are still compared.
TEST(ZorvBook, CommandLineAndFileErrors) {
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* err;
    } cases[] = {
        {{}, 2, "zorv-book: no input; name PGN files or an ECO file with --eco (see --help)\n"},
        {{"--min-count", "0", "x.pgn"},
         2,
         "zorv-book: --max-ply must be 0 or more and --min-count 1 or more (see --help)\n"},
        {{"--max-ply", "many", "x.pgn"}, 2, nullptr},
        {{"--bogus"}, 2, nullptr},
        {{"/nonexistent/games.pgn"}, 1, "zorv-book: cannot read /nonexistent/games.pgn\n"},
        {{GAMES, "-o", "/nonexistent/book.dat"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        EngineRun run = runProgram(ZORV_BOOK_BUILDER, c.args);
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.err) {
            EXPECT_EQ(run.err, c.err);
        }
        EXPECT_EQ(run.out, "");
    }
    // This text is searched and not compared whole, since reading GAMES also reports its skipped
    // games on standard error.
    EngineRun cannotWrite = runProgram(ZORV_BOOK_BUILDER, {GAMES, "-o", "/nonexistent/book.dat"});
    EXPECT_NE(cannotWrite.err.find("zorv-book: cannot write /nonexistent/book.dat\n"), std::string::npos);

    EngineRun help = runProgram(ZORV_BOOK_BUILDER, {"--help"});
    EXPECT_EQ(help.status, 0);
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // help begins.
    EXPECT_EQ(help.out.rfind("Usage: zorv-book [options] [PGN file ...]\n", 0), 0u) << help.out;
    for (const char* option : {"--eco FILE", "-o [ --output ] FILE", "--max-ply N (=16)", "--min-count N (=1)"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
}
