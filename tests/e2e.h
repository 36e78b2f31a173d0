// Runs the built engine with arguments and standard input, in a directory of
// its own, and collects what it writes.
#pragma once

#include <string>
#include <vector>

struct EngineRun {
    std::string out;
    std::string err;
    int status;         // exit status, or 128 + signal number
    std::string workDir;  // where the run took place (log files land here)
};

// `input` is written to the engine's standard input, which is then closed.
EngineRun runEngine(const std::vector<std::string>& args, const std::string& input = "",
                    const std::string& workDir = "");
// The same for another program of the build (or an installed copy).
EngineRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input = "",
                     const std::string& workDir = "");

// A fresh empty directory under the system's temporary directory.
std::string makeTempDir();
bool fileExists(const std::string& path);
std::string readFile(const std::string& path);
std::string testDataPath(const std::string& name);
