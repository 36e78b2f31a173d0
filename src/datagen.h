// The data generator: self-play games of the modern search at a small fixed
// node budget a move, from varied openings, written as training positions in
// one of two forms:
// - text, for the tuner: up to MAX_POSITIONS_PER_GAME of a game's quiet
//   positions, one a line: the FEN, a blank and the game's result from
//   White's side in brackets ("[1.0]", "[0.5]", "[0.0]"); the file is
//   written anew;
// - binary, for the network: every quiet position from MIN_BINARY_PLY on,
//   with the search's score, as 32-byte records (trainingdata.h), each game
//   followed by its end mark. A run appends to the file and goes on after
//   the last game its seed finished there, so that a stopped run resumes and
//   runs of several seeds share one file.
// Every game draws its opening from its own generator, seeded by the run's
// seed and the game's number, and searches alone on a table of its own, so
// that the same seed writes the same file whatever the number of threads.
#pragma once

#include <string>

#include "zorv.h"

class ModernTable;
struct NnueNet;

// The budget of a move's search, in nodes.
const int DEFAULT_DATAGEN_NODES = 5000;
const int MIN_DATAGEN_NODES = 1;
const int MAX_DATAGEN_NODES = 1000000000;
// The most positions written of one game, so that no game weighs much more
// than another.
const int MAX_POSITIONS_PER_GAME = 20;
// The first ply whose position the binary form keeps: the opening's random
// moves are behind it.
const int MIN_BINARY_PLY = 16;

enum class DatagenFormat { Text, Binary };
// Where the games start: the standard array (with the book's moves), a
// Chess960 array, or a double Chess960 one (each side's array drawn on its
// own); the games are then played under Chess960 rules.
enum class DatagenOpenings { Standard, Chess960, DoubleChess960 };
const char* const DATAGEN_STANDARD_NAME = "standard";
const char* const DATAGEN_CHESS960_NAME = "chess960";
const char* const DATAGEN_DOUBLE_CHESS960_NAME = "double-chess960";
const char* const DATAGEN_TEXT_NAME = "text";
const char* const DATAGEN_BINARY_NAME = "binary";

struct DatagenSettings {
    std::string fileName;
    int games = 0;
    // Games played at once, each searching on one thread.
    int threads = 1;
    int seed = 0;
    int nodes = DEFAULT_DATAGEN_NODES;
    DatagenFormat format = DatagenFormat::Text;
    // The net the searches evaluate with; null for the handcrafted evaluation.
    const NnueNet* network = nullptr;
    DatagenOpenings openings = DatagenOpenings::Standard;
};

// What one game leaves: its lines or records, ready to write.
struct DatagenGame {
    std::string output;
    int positions = 0;
};

// The size of the table each game searches on.
const int DATAGEN_TABLE_MEGABYTES = 16;

// Plays game number `index` of a run seeded by `seed`, every search limited
// to `nodes`, on `table` (of DATAGEN_TABLE_MEGABYTES, emptied first), with
// the evaluation of `network` (the handcrafted one for null), and gives it in
// `format`. The same arguments give the same game.
DatagenGame playDatagenGame(int seed, int index, int nodes, ModernTable& table,
                            DatagenFormat format = DatagenFormat::Text, const NnueNet* network = nullptr,
                            DatagenOpenings openings = DatagenOpenings::Standard);

// Where a binary run of `seed` goes on in `fileName`: the number of the game
// after the last one of that seed finished there, and the length the file is
// cut to, after its last finished game of any seed (a run stopped while
// writing leaves part of a game behind it).
struct ResumePoint {
    int nextGame = 0;
    long long keptBytes = 0;
    long long keptPositions = 0;
};
ResumePoint findResumePoint(const std::string& fileName, int seed);

// The run mode: plays the games, writes them to the file in the order of
// their numbers, each as soon as those before it are written, with progress
// on standard error and a summary on standard output.
class DatagenModule : public Module {
public:
    explicit DatagenModule(const DatagenSettings& settings) : settings(settings) {}
    void run() override;
    // Whether every game was written.
    bool completed() const { return done; }

private:
    DatagenSettings settings;
    bool done = false;
};
