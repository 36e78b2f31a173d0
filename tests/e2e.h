// Runs the built engine with arguments and standard input, in a directory of
// its own, and collects what it writes.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
    std::string out;
    std::string err;
    int status;           // exit status, or 128 + signal number
    std::string workDir;  // where the run took place (log files land here)
};

// The built engine, run from a directory without the default book the build
// writes beside it (removed when the test process ends).
const std::string& engineWithoutDefaultBook();

// The arguments with "--gtb-path" "" (no endgame tables) in front, unless they
// name the tables' path themselves: the runs below pass them so, and so play
// as they would on a machine without tables.
std::vector<std::string> withTablebasePath(const std::vector<std::string>& args);

// `input` is written to the engine's standard input, which is then closed.
// The engine runs as engineWithoutDefaultBook().
EngineRun runEngine(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& workDir = "");
// The same for another program of the build (or an installed copy).
EngineRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input = "",
                     const std::string& workDir = "");

// runEngine in an address space of 1 GB, where a table of 4 GB cannot be
// had. A 32-bit engine cannot address 4 GB at all and runs without the limit,
// which would also starve an emulator running it.
EngineRun runEngineInSmallAddressSpace(const std::vector<std::string>& args, const std::string& input);

// One step of a paced session: `input` is written, then the run waits until
// standard output has grown by a line containing `awaitOutput` (nothing to
// wait for when empty) before the next step, or at most `timeoutSeconds`
// when that is above 0 (the test then finds the line missing).
struct SessionStep {
    std::string input;
    std::string awaitOutput;
    double timeoutSeconds = 0;
};

// Like runEngine, with the input written step by step; standard input is
// closed after the last step. A step whose output never comes ends the wait
// when the engine closes its output.
EngineRun runEngineSession(const std::vector<std::string>& args, const std::vector<SessionStep>& steps);

// Like runEngine for the xboard protocol, with the input written line by
// line: each line is followed by "ping N", and the next line waits for its
// "pong N", so that every command (a search with its move too) is done
// before the next arrives, as from an interface that waits for the engine.
// The pong lines are taken out of the output. A last line without a newline
// is written as it is.
EngineRun runPacedEngine(const std::vector<std::string>& args, const std::string& input);

// A fresh empty directory under the system's temporary directory, removed
// with everything in it when the test process ends.
std::string makeTempDir();
bool fileExists(const std::string& path);
std::string readFile(const std::string& path);
std::string testDataPath(const std::string& name);
