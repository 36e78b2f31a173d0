// The data generator: self-play games of the modern search at a small fixed
// node budget a move, from varied openings, written as training positions.
// Each game gives up to MAX_POSITIONS_PER_GAME of its quiet positions, one a
// line: the FEN, a blank and the game's result from White's side in brackets
// ("[1.0]", "[0.5]", "[0.0]"). Every game draws its opening from its own
// generator, seeded by the run's seed and the game's number, and searches
// alone on a table of its own, so that the same seed writes the same file
// whatever the number of threads.
#pragma once

#include <string>

#include "zorv.h"

class ModernTable;

// The budget of a move's search, in nodes.
const int DEFAULT_DATAGEN_NODES = 5000;
const int MIN_DATAGEN_NODES = 1;
const int MAX_DATAGEN_NODES = 1000000000;
// The most positions written of one game, so that no game weighs much more
// than another.
const int MAX_POSITIONS_PER_GAME = 20;

struct DatagenSettings {
    std::string fileName;
    int games = 0;
    // Games played at once, each searching on one thread.
    int threads = 1;
    int seed = 0;
    int nodes = DEFAULT_DATAGEN_NODES;
};

// What one game leaves: its lines, ready to write.
struct DatagenGame {
    std::string lines;
    int positions = 0;
};

// The size of the table each game searches on.
const int DATAGEN_TABLE_MEGABYTES = 16;

// Plays game number `index` of a run seeded by `seed`, every search limited
// to `nodes`, on `table` (of DATAGEN_TABLE_MEGABYTES, emptied first). The
// same arguments give the same game.
DatagenGame playDatagenGame(int seed, int index, int nodes, ModernTable& table);

// The run mode: plays the games, writes them to the file (created anew) in
// the order of their numbers, each as soon as those before it are written,
// with progress on standard error and a summary on standard output.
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
