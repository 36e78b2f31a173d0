/*
 * Runs a program as a child process with pipes on its three standard streams, and gathers what it
 * writes and how it ended. startProgram forks and executes, pump moves bytes in both directions
 * from one poll loop, and finish closes the input, drains both outputs and reaps the child, in
 * that order. A plain run is one pump with the whole input, and a session is one pump per step
 * that also waits for an answer. The stages share an EngineProcess, whose descriptors become -1
 * once closed, and an EngineRun that grows as output arrives.
 */
#include "e2e.h"

#include <algorithm>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The directories this test process made; they go when it ends. A child
// forked by a death test leaves them to the process that made them.
struct TempDirs {
    pid_t owner = getpid();
    std::vector<std::string> paths;
    ~TempDirs() {
        if (getpid() != owner) return;
        // The error_code overload reports a failed removal through its argument, so no exception
        // leaves the destructor.
        std::error_code ignored;
        for (const std::string& path : paths) std::filesystem::remove_all(path, ignored);
    }
};

TempDirs tempDirs;

}  // namespace

std::string makeTempDir() {
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not a
    // pointer to a literal.
    char pattern[] = "/tmp/zorv-test-XXXXXX";
    if (!mkdtemp(pattern)) throw std::runtime_error("mkdtemp failed");
    tempDirs.paths.push_back(pattern);
    return pattern;
}

bool fileExists(const std::string& path) {
    // A directory passes this test as well as a regular file.
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string testDataPath(const std::string& name) { return std::string(ZORV_TEST_DATA) + "/" + name; }

namespace {

// A started program with pipes to its three standard streams.
struct EngineProcess {
    pid_t pid;
    int in, out, err;
};

EngineProcess startProgram(const std::string& binary, const std::vector<std::string>& args,
                           const std::string& workDir) {
    int in[2], out[2], err[2];
    if (pipe(in) || pipe(out) || pipe(err)) throw std::runtime_error("pipe failed");
    // Writing to a child that has already exited would otherwise kill the test process; with the
    // signal ignored, write returns an error that pump handles.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        dup2(err[1], 2);
        // The child must drop its copy of in[1] too: while it held a write end of its own standard
        // input, it would never see the end of it.
        for (int fd : {in[0], in[1], out[0], out[1], err[0], err[1]}) close(fd);
        if (chdir(workDir.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(binary.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        // Reached only when execv fails. _exit skips the destructors and stdio buffers copied from
        // the test process.
        _exit(127);
    }
    // Without these closes the test process would itself hold write ends of the output pipes, and
    // reading them would never reach end of file.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    return EngineProcess{pid, in[1], out[0], err[0]};
}

// Moves data between the engine and the run: writes `input` to the engine
// while reading both of its outputs, until `done` says so, both outputs are
// closed or `timeoutSeconds` (when above 0) have passed. A closed output sets
// its descriptor to -1.
template <typename Done>
void pump(EngineProcess& engine, EngineRun& run, const std::string& input, Done done, double timeoutSeconds = 0) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point deadline =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(timeoutSeconds));
    size_t written = 0;
    char buffer[65536];
    // `done` is consulted only once the input is fully written. With an always true `done` the
    // loop therefore ends right after the last input byte, and finish reads the remaining output.
    while ((engine.out >= 0 || engine.err >= 0) && !(written == input.size() && done())) {
        pollfd fds[3];
        int n = 0;
        if (engine.out >= 0) fds[n++] = {engine.out, POLLIN, 0};
        if (engine.err >= 0) fds[n++] = {engine.err, POLLIN, 0};
        // The input pipe is polled only while bytes are left to write; an idle pipe is nearly
        // always writable and would make the loop spin.
        if (engine.in >= 0 && written < input.size()) fds[n++] = {engine.in, POLLOUT, 0};
        int waitMilliseconds = -1;
        if (timeoutSeconds > 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) break;
            waitMilliseconds = (int)left;
        }
        if (poll(fds, n, waitMilliseconds) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < n; i++) {
            if (!fds[i].revents) continue;
            if (fds[i].fd == engine.in) {
                ssize_t w = write(engine.in, input.data() + written, input.size() - written);
                if (w > 0) written += (size_t)w;
                // A failed write counts the rest of the input as written, so the loop stops
                // offering it and goes on reading what the child left behind.
                if (w < 0) written = input.size();
                continue;
            }
            ssize_t r = read(fds[i].fd, buffer, sizeof(buffer));
            bool isOut = fds[i].fd == engine.out;
            // End of file and a read error are treated alike: the descriptor is closed and leaves
            // the poll set.
            if (r <= 0) {
                close(fds[i].fd);
                (isOut ? engine.out : engine.err) = -1;
            } else {
                (isOut ? run.out : run.err).append(buffer, (size_t)r);
            }
        }
    }
}

void closeInput(EngineProcess& engine) {
    if (engine.in >= 0) close(engine.in);
    engine.in = -1;
}

void finish(EngineProcess& engine, EngineRun& run) {
    closeInput(engine);
    // The outputs are read to their end before waitpid, because a child blocked on a full pipe
    // would not exit. A child killed by signal 9 gets status 137.
    pump(engine, run, "", [] { return false; });
    int status = 0;
    waitpid(engine.pid, &status, 0);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The build writes the default book beside the engine, where the engine looks
// for it. The runs of the tests play from the book they are given, or from
// none: they run the engine from a directory of its own, linked or copied.
const std::string& engineWithoutDefaultBook() {
    static const std::string path = [] {
        std::string copy = makeTempDir() + "/zorv";
        std::error_code error;
        std::filesystem::create_hard_link(ZORV_BINARY, copy, error);
        // A hard link cannot cross file systems, so a temporary directory on another one gets a
        // copy.
        if (error) std::filesystem::copy_file(ZORV_BINARY, copy);
        return copy;
    }();
    return path;
}

std::vector<std::string> withTablebasePath(const std::vector<std::string>& args) {
    // Only the first ten characters are compared, so "--gtb-path=/some/dir" counts as naming the
    // path too.
    bool named = std::any_of(args.begin(), args.end(),
                             [](const std::string& arg) { return arg.compare(0, 10, "--gtb-path") == 0; });
    if (named) return args;
    std::vector<std::string> withPath{"--gtb-path", ""};
    withPath.insert(withPath.end(), args.begin(), args.end());
    return withPath;
}

EngineRun runEngine(const std::vector<std::string>& args, const std::string& input, const std::string& workDir) {
    return runProgram(engineWithoutDefaultBook(), withTablebasePath(args), input, workDir);
}

EngineRun runEngineInSmallAddressSpace(const std::vector<std::string>& args, const std::string& input) {
    if (sizeof(void*) == 4) return runEngine(args, input);
    // prlimit sets the limit of 1024 x 1024 x 1024 bytes and then becomes the engine, so the exit
    // status collected is the engine's own.
    std::vector<std::string> limited{"--as=1073741824", engineWithoutDefaultBook()};
    std::vector<std::string> engineArgs = withTablebasePath(args);
    limited.insert(limited.end(), engineArgs.begin(), engineArgs.end());
    return runProgram("/usr/bin/prlimit", limited, input);
}

EngineRun runProgram(const std::string& binary, const std::vector<std::string>& args, const std::string& input,
                     const std::string& workDir) {
    EngineRun run{"", "", -1, workDir.empty() ? makeTempDir() : workDir};
    EngineProcess engine = startProgram(binary, args, run.workDir);
    pump(engine, run, input, [] { return true; });
    finish(engine, run);
    return run;
}

EngineRun runEngineSession(const std::vector<std::string>& args, const std::vector<SessionStep>& steps) {
    EngineRun run{"", "", -1, makeTempDir()};
    EngineProcess engine = startProgram(engineWithoutDefaultBook(), withTablebasePath(args), run.workDir);
    for (const SessionStep& step : steps) {
        // The search starts where the output stood before this step, so an equal line from an
        // earlier step cannot satisfy it. The newline is awaited as well, so that the line is
        // complete.
        size_t from = run.out.size();
        pump(
            engine, run, step.input,
            [&] {
                if (step.awaitOutput.empty()) return true;
                size_t found = run.out.find(step.awaitOutput, from);
                return found != std::string::npos && run.out.find('\n', found) != std::string::npos;
            },
            step.timeoutSeconds);
    }
    finish(engine, run);
    return run;
}

EngineRun runPacedEngine(const std::vector<std::string>& args, const std::string& input) {
    const std::string PING = "paced-";
    const double PACED_STEP_SECONDS = 120;
    std::vector<SessionStep> steps;
    size_t start = 0;
    // For "new\ngo\n" the steps are "new\nping paced-0\n" and "go\nping paced-1\n", each awaiting
    // the pong with its own tag.
    for (size_t end = input.find('\n'); end != std::string::npos; start = end + 1, end = input.find('\n', start)) {
        std::string tag = PING + std::to_string(steps.size());
        steps.push_back(
            {input.substr(start, end + 1 - start) + "ping " + tag + "\n", "pong " + tag, PACED_STEP_SECONDS});
    }
    if (start < input.size()) steps.push_back({input.substr(start), ""});
    EngineRun run = runEngineSession(args, steps);
    std::istringstream out(run.out);
    run.out.clear();
    // Lines are put together again with a newline after each, so output that ended without one
    // gains it here.
    for (std::string line; std::getline(out, line);)
        if (line.compare(0, 5 + PING.size(), "pong " + PING) != 0) run.out += line + "\n";
    return run;
}
