#include "datagen.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <numeric>
#include <random>
#include <system_error>
#include <thread>
#include <vector>

#include "board.h"
#include "commonboards.h"
#include "eval.h"
#include "moderntable.h"
#include "moveprocess.h"
#include "openbook.h"
#include "movechoice.h"
#include "searchclock.h"
#include "searchlines.h"
#include "trainingdata.h"

namespace {

// The opening: book moves for at most MAX_BOOK_PLIES plies, then a few
// random legal moves, so that games seldom meet. An opening whose first
// search gives either side more than OPENING_MAX_SCORE is drawn again: a
// game decided from the start teaches little.
const int MAX_BOOK_PLIES = 8;
const int MIN_RANDOM_PLIES = 4;
const int MAX_RANDOM_PLIES = 8;
const int OPENING_MAX_SCORE = 200;
// A win is called when both sides' searches agree on it: WIN_PLIES plies in
// a row with a score of WIN_SCORE or more for the same side.
const int WIN_SCORE = 1000;
const int WIN_PLIES = 4;
// A draw is called from DRAW_MIN_PLY on, after DRAW_PLIES plies in a row that
// score within DRAW_SCORE of equality, and at MAX_GAME_PLIES.
const int DRAW_SCORE = 10;
const int DRAW_PLIES = 10;
const int DRAW_MIN_PLY = 80;
const int MAX_GAME_PLIES = 400;
// The least time between two progress lines.
const double PROGRESS_SECONDS = 5;
const double SECONDS_PER_MINUTE = 60;

const char* outcomeText(GameResult outcome) {
    switch (outcome) {
        case GameResult::WhiteWins: return "[1.0]";
        case GameResult::Draw: return "[0.5]";
        default: return "[0.0]";
    }
}

typedef std::mt19937_64 GameRandom;

GameRandom gameRandom(int seed, int index) {
    std::seed_seq sequence{(unsigned)seed, (unsigned)index};
    return GameRandom(sequence);
}

// A number below `count`. The plain remainder keeps the games the same with
// any standard library; for counts this small its bias is far below notice.
u64 drawBelow(GameRandom& random, u64 count) { return random() % count; }

struct SearchedMove {
    Move move;
    int score;  // for the side to move
};

// How a game's moves are searched: the table, the budget and the evaluation.
struct MoveSearch {
    ModernTable& table;
    int nodes;
    const NnueNet* network;
};

// The modern search of the position within the budget, silent, on one thread.
SearchedMove searchPosition(ChessBoard* board, const MoveSearch& how) {
    search_options options = fixedDepthSearchOptions(0);
    options.kind = SearchKind::Modern;
    options.modernTable = &how.table;
    options.tableMegabytes = DATAGEN_TABLE_MEGABYTES;
    options.maxNodes = (u64)how.nodes;
    options.network = how.network;
    int score = 0;
    options.iterationListener = [&score](const IterationReport& report) {
        if (report.bound == ScoreBound::Exact && report.lineNumber == 1) score = report.score;
    };
    Move move = getMoveWithoutBook(board, &options);
    if (move == 0) {
        // The budget ran out within the first iteration: that one is finished.
        options.maxNodes = 0;
        options.maxDepth = 1;
        move = getMoveWithoutBook(board, &options);
    }
    if (move == 0) abortWith("the search found no move in a position that has one");
    return SearchedMove{move, score};
}

// The board field with each run of empty squares as one digit, as FEN is
// shared; the engine's own writer gives every empty square its own "1".
std::string mergeEmptySquares(const std::string& board) {
    std::string merged;
    int empty = 0;
    for (char c : board) {
        if (c >= '1' && c <= '8') {
            empty += c - '0';
            continue;
        }
        if (empty > 0) merged += (char)('0' + empty);
        empty = 0;
        merged += c;
    }
    if (empty > 0) merged += (char)('0' + empty);
    return merged;
}

// The position's FEN as other programs read it: runs of empty squares
// merged, and the halfmove clock counted from the game's moves.
std::string positionFen(ChessBoard* board) {
    std::string fen = boardToFEN(board);
    size_t boardEnd = fen.find(' ');
    size_t moveNumber = fen.rfind(' ');
    size_t clock = fen.rfind(' ', moveNumber - 1);
    return mergeEmptySquares(fen.substr(0, boardEnd)) + fen.substr(boardEnd, clock + 1 - boardEnd) +
           std::to_string(fiftyMoveRulePlies(board)) + fen.substr(moveNumber);
}

// Whether the game is over on the board or by a rule, and how it ended.
bool gameEnded(ChessBoard* board, GameResult& outcome) {
    int status = getGameResult(board);
    if (status == WHITE_MATES || status == BLACK_MATES) {
        outcome = status == WHITE_MATES ? GameResult::WhiteWins : GameResult::BlackWins;
        return true;
    }
    outcome = GameResult::Draw;
    return status != GAME_GOES_ON || checkForRepetition(board) || fiftyMoveRulePlies(board) >= FIFTY_MOVE_PLIES ||
           board->moveIndex >= MAX_GAME_PLIES;
}

// The searches' scores in a row that decide a game before its end.
struct Adjudication {
    // Plies in a row with White's score at least WIN_SCORE (counted up) or at
    // most -WIN_SCORE (counted down).
    int winningPlies = 0;
    int levelPlies = 0;
};

bool adjudicated(Adjudication& adjudication, int whiteScore, int ply, GameResult& outcome) {
    int& winning = adjudication.winningPlies;
    if (whiteScore >= WIN_SCORE) winning = std::max(winning, 0) + 1;
    else if (whiteScore <= -WIN_SCORE) winning = std::min(winning, 0) - 1;
    else winning = 0;
    bool level = ply >= DRAW_MIN_PLY && std::abs(whiteScore) <= DRAW_SCORE;
    adjudication.levelPlies = level ? adjudication.levelPlies + 1 : 0;
    if (std::abs(winning) >= WIN_PLIES) {
        outcome = winning > 0 ? GameResult::WhiteWins : GameResult::BlackWins;
        return true;
    }
    outcome = GameResult::Draw;
    return adjudication.levelPlies >= DRAW_PLIES;
}

// A position whose evaluation should carry its score: not in check, its best
// move not a capture or promotion, and no mate in sight.
bool isQuietPosition(ChessBoard* board, const SearchedMove& searched) {
    return !sideToMoveIsInCheck(board) && moveCaptured(searched.move) == 0 && movePromotion(searched.move) == 0 &&
           std::abs(searched.score) <= LONGEST_MATE_SCORE;
}

// Book moves, drawn as the book weighs them, while the book knows the position.
void playBookMoves(ChessBoard* board, GameRandom& random) {
    for (int ply = 0; ply < MAX_BOOK_PLIES; ply++) {
        std::vector<Coord> entries = playableBookEntries(board);
        long long total = 0;
        for (const Coord& entry : entries) total += entry.weight;
        if (total <= 0) return;
        Move move = chooseBookEntry(entries, (long long)drawBelow(random, (u64)total));
        if (move == NO_MOVE) return;
        processMove(board, move);
    }
}

// A back rank of Chess960 in FEN letters (upper case), from the a-file on:
// the bishops on squares of both colours, the queen and the knights on
// three of the squares left, and the king between the two rooks on the last
// three.
std::string chess960Array(GameRandom& random) {
    const int FILES = 8;
    std::string rank(FILES, ' ');
    rank[2 * drawBelow(random, FILES / 2)] = 'B';
    rank[2 * drawBelow(random, FILES / 2) + 1] = 'B';
    for (char man : {'Q', 'N', 'N'}) {
        std::vector<int> free;
        for (int file = 0; file < FILES; file++)
            if (rank[file] == ' ') free.push_back(file);
        rank[free[drawBelow(random, free.size())]] = man;
    }
    const char* last = "RKR";
    for (char& square : rank)
        if (square == ' ') square = *last++;
    return rank;
}

// The start position of two arrays, each side with both its castling rights.
std::string chess960StartFen(const std::string& white, const std::string& black) {
    std::string blackRank;
    for (char man : black) blackRank += (char)std::tolower((unsigned char)man);
    return blackRank + "/pppppppp/8/8/8/8/PPPPPPPP/" + white + " w KQkq - 0 1";
}

// A few random legal moves; false when the side to move has none left.
bool playRandomMoves(ChessBoard* board, GameRandom& random) {
    int plies = MIN_RANDOM_PLIES + (int)drawBelow(random, MAX_RANDOM_PLIES - MIN_RANDOM_PLIES + 1);
    for (int ply = 0; ply < plies; ply++) {
        std::vector<Move> moves = legalRootMoves(board);
        if (moves.empty()) return false;
        processMove(board, moves[drawBelow(random, moves.size())]);
    }
    return true;
}

// The quiet positions a game keeps, as FENs for the text form or as records
// (their result still to come) for the binary one.
struct QuietPositions {
    DatagenFormat format;
    std::vector<std::string> fens;
    std::vector<TrainingRecord> records;
};

void keepQuietPosition(ChessBoard* board, int whiteScore, QuietPositions& kept) {
    if (kept.format == DatagenFormat::Text) {
        kept.fens.push_back(positionFen(board));
    } else if (board->moveIndex >= MIN_BINARY_PLY) {
        kept.records.push_back(packTrainingRecord(board, fiftyMoveRulePlies(board), whiteScore, GameResult::Draw));
    }
}

// Plays the game on from its first searched position, keeping the quiet
// positions; answers how it ended.
GameResult playOut(ChessBoard* board, const MoveSearch& how, SearchedMove searched, QuietPositions& kept) {
    Adjudication adjudication;
    GameResult outcome;
    while (true) {
        int whiteScore = board->whiteToMove ? searched.score : -searched.score;
        if (isQuietPosition(board, searched)) keepQuietPosition(board, whiteScore, kept);
        if (adjudicated(adjudication, whiteScore, board->moveIndex, outcome)) return outcome;
        processMove(board, searched.move);
        if (gameEnded(board, outcome)) return outcome;
        searched = searchPosition(board, how);
    }
}

// The lines of a game: at most MAX_POSITIONS_PER_GAME of its quiet
// positions, drawn at random, in the order they were played.
DatagenGame gameLines(const std::vector<std::string>& quietFens, GameResult outcome, GameRandom& random) {
    size_t count = std::min(quietFens.size(), (size_t)MAX_POSITIONS_PER_GAME);
    std::vector<size_t> chosen(quietFens.size());
    std::iota(chosen.begin(), chosen.end(), 0);
    for (size_t i = 0; i < count; i++) std::swap(chosen[i], chosen[i + drawBelow(random, chosen.size() - i)]);
    chosen.resize(count);
    std::sort(chosen.begin(), chosen.end());
    DatagenGame game;
    for (size_t i : chosen) game.output += quietFens[i] + " " + outcomeText(outcome) + "\n";
    game.positions = (int)count;
    return game;
}

// The records of a game, every one with the game's result, then its end mark.
DatagenGame gameRecords(std::vector<TrainingRecord>& records, GameResult outcome, int seed, int index) {
    DatagenGame game;
    game.positions = (int)records.size();
    records.push_back(packGameMark((uint32_t)seed, (uint32_t)index, (uint32_t)game.positions));
    for (size_t i = 0; i < records.size(); i++) {
        if (i + 1 < records.size()) setTrainingResult(records[i], outcome);
        game.output.append(reinterpret_cast<const char*>(records[i].data()), TRAINING_RECORD_BYTES);
    }
    return game;
}

typedef std::chrono::steady_clock Clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

double perMinute(double count, double seconds) { return seconds > 0 ? count * SECONDS_PER_MINUTE / seconds : 0; }

// What the threads of a run share: the next game to play, the games finished
// before their turn to be written, the file and the counts.
struct SharedRun {
    SharedRun(const DatagenSettings& settings, std::ofstream& out) : settings(settings), out(out) {}
    const DatagenSettings& settings;
    std::ofstream& out;
    std::atomic<int> nextGame{0};
    std::atomic<bool> failed{false};
    std::mutex mutex;
    std::map<int, DatagenGame> waiting;
    // The next game to write; a resumed run starts past the games it kept.
    int written = 0;
    int firstGame = 0;
    long long positions = 0;
    Clock::time_point start = Clock::now();
    Clock::time_point lastProgress = Clock::now();
};

void reportProgress(SharedRun& run) {
    if (secondsSince(run.lastProgress) < PROGRESS_SECONDS) return;
    run.lastProgress = Clock::now();
    std::cerr << "games " << run.written << "/" << run.settings.games << ", positions " << run.positions << ", "
              << std::fixed << std::setprecision(1) << perMinute(run.written - run.firstGame, secondsSince(run.start))
              << " games/minute" << std::endl;
}

// Takes a finished game and writes it, with every game after it that waits,
// once the games before it are written.
void handIn(SharedRun& run, int index, DatagenGame game) {
    std::lock_guard<std::mutex> lock(run.mutex);
    run.waiting.emplace(index, std::move(game));
    int writtenBefore = run.written;
    for (auto next = run.waiting.find(run.written); next != run.waiting.end(); next = run.waiting.find(run.written)) {
        run.out << next->second.output << std::flush;
        if (!run.out) {
            run.failed = true;
            return;
        }
        run.positions += next->second.positions;
        run.written++;
        run.waiting.erase(next);
    }
    if (run.written > writtenBefore) reportProgress(run);
}

// One thread's share of the run: game after game, each on this thread alone.
void playGames(SharedRun& run) {
    ModernTable table;
    if (!table.resize(DATAGEN_TABLE_MEGABYTES)) {
        run.failed = true;
        return;
    }
    for (int index = run.nextGame++; index < run.settings.games && !run.failed; index = run.nextGame++)
        handIn(run, index,
               playDatagenGame(run.settings.seed, index, run.settings.nodes, table, run.settings.format,
                               run.settings.network, run.settings.openings));
}

}  // namespace

DatagenGame playDatagenGame(int seed, int index, int nodes, ModernTable& table, DatagenFormat format,
                            const NnueNet* network, DatagenOpenings openings) {
    GameRandom random = gameRandom(seed, index);
    while (true) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        if (openings == DatagenOpenings::Standard) {
            // A copy of the start position the tables were filled with.
            std::memcpy(static_cast<void*>(board.get()), &defaultStartingBoard, sizeof(ChessBoard));
            playBookMoves(board.get(), random);
        } else {
            std::string white = chess960Array(random);
            std::string black = openings == DatagenOpenings::Chess960 ? white : chess960Array(random);
            readBoardFromFEN(board.get(), chess960StartFen(white, black), true);
        }
        GameResult outcome;
        if (!playRandomMoves(board.get(), random) || gameEnded(board.get(), outcome)) continue;
        table.clear();
        MoveSearch how{table, nodes, network};
        SearchedMove first = searchPosition(board.get(), how);
        if (std::abs(first.score) > OPENING_MAX_SCORE) continue;
        QuietPositions kept{format, {}, {}};
        outcome = playOut(board.get(), how, first, kept);
        if (format == DatagenFormat::Text) return gameLines(kept.fens, outcome, random);
        return gameRecords(kept.records, outcome, seed, index);
    }
}

ResumePoint findResumePoint(const std::string& fileName, int seed) {
    ResumePoint point;
    std::ifstream in(fileName, std::ios::binary);
    TrainingRecord record;
    long long offset = 0, positionsSinceMark = 0;
    while (in.read(reinterpret_cast<char*>(record.data()), TRAINING_RECORD_BYTES)) {
        offset += TRAINING_RECORD_BYTES;
        if (!isGameMark(record)) {
            positionsSinceMark++;
            continue;
        }
        point.keptBytes = offset;
        point.keptPositions += positionsSinceMark;
        positionsSinceMark = 0;
        GameMark mark = readGameMark(record);
        if (mark.seed == (uint32_t)seed && (long long)mark.index + 1 > point.nextGame)
            point.nextGame = (int)std::min<long long>((long long)mark.index + 1, std::numeric_limits<int>::max());
    }
    return point;
}

// Opens the file for the run: anew for text; for the binary form cut after
// its last finished game and opened to append, the run going on from the
// game after its seed's last one there.
bool openOutput(const DatagenSettings& settings, std::ofstream& out, int& firstGame) {
    firstGame = 0;
    if (settings.format == DatagenFormat::Text) {
        out.open(settings.fileName, std::ios::out | std::ios::trunc);
        return (bool)out;
    }
    ResumePoint point = findResumePoint(settings.fileName, settings.seed);
    std::error_code error;
    if (std::filesystem::exists(settings.fileName, error)) {
        std::filesystem::resize_file(settings.fileName, (uintmax_t)point.keptBytes, error);
        if (error) return false;
        std::cerr << "keeping " << point.keptPositions << " positions of " << settings.fileName << "; seed "
                  << settings.seed << " goes on at game " << point.nextGame << std::endl;
    }
    firstGame = point.nextGame;
    out.open(settings.fileName, std::ios::out | std::ios::app | std::ios::binary);
    return (bool)out;
}

void DatagenModule::run() {
    std::ofstream out;
    int firstGame = 0;
    if (!openOutput(settings, out, firstGame)) {
        std::cerr << "zorv: cannot write " << settings.fileName << std::endl;
        return;
    }
    SharedRun shared(settings, out);
    shared.nextGame = firstGame;
    shared.written = firstGame;
    shared.firstGame = firstGame;
    std::vector<std::thread> helpers;
    try {
        for (int i = 1; i < std::min(settings.threads, settings.games - firstGame); i++)
            helpers.emplace_back(playGames, std::ref(shared));
    } catch (const std::system_error&) {
        // The run goes on with the threads the system gave.
    }
    playGames(shared);
    for (std::thread& helper : helpers) helper.join();
    if (shared.failed) {
        std::cerr << "zorv: the data generation stopped after " << shared.written - firstGame << " games: "
                  << (out ? "no memory for the search's table" : "writing " + settings.fileName + " failed")
                  << std::endl;
        return;
    }
    double seconds = secondsSince(shared.start);
    std::cout << shared.written - firstGame << " games, " << shared.positions << " positions in " << std::fixed
              << std::setprecision(1) << seconds << " seconds (" << perMinute(shared.written - firstGame, seconds)
              << " games/minute, " << perMinute((double)shared.positions, seconds) << " positions/minute) written to "
              << settings.fileName << std::endl;
    done = true;
}
