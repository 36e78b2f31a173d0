// Building an opening book from games: reading PGN files and ECO files
// (records of a code, a quoted name and a line of moves ending in "*"),
// counting the moves played from each position of the first plies, and
// writing the book in the engine's format or in the polyglot format.
#pragma once

#include <iosfwd>
#include <map>
#include <string>

struct BookCounts {
    int maxPly = 16;  // moves recorded from each game: those of plies 1 to maxPly
    // Position (the first four FEN fields) -> move in coordinate notation -> games that played it.
    std::map<std::string, std::map<std::string, long long>> moves;
};

struct ReadSummary {
    int games = 0;    // games or lines added to the counts
    int skipped = 0;  // games or lines that could not be read
};

enum class GameTextFormat { Pgn, Eco };

// Adds every game of the text to the counts. A game that cannot be read is
// reported on `messages` as "source:line: ..." and leaves the counts untouched.
ReadSummary addGames(const std::string& text, GameTextFormat format, const std::string& source, BookCounts& counts,
                     std::ostream& messages);

struct WriteSummary {
    int positions = 0;
    int moves = 0;
};

// Writes the book: positions in text order, each with its moves played at
// least minCount times, most played first, weighted by the count; then "#END#".
WriteSummary writeBook(const BookCounts& counts, long long minCount, std::ostream& out);

// Writes the book in the polyglot format: a record for each move played at
// least minCount times, sorted by key and move. The weights are the counts,
// scaled down in a position whose most played move was played more than
// 65535 times so that it gets 65535; a counted move never gets weight 0.
WriteSummary writePolyglotBook(const BookCounts& counts, long long minCount, std::ostream& out);
