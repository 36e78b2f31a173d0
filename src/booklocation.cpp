/*
 * Builds candidate paths from the running executable and the build's settings, and tests them on
 * disk only when the given name has not already settled the search.
 */
#include "booklocation.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

// The build defines where the book is installed: ZORV_BOOK_DIR (absolute),
// ZORV_BOOK_DIR_FROM_BINARY (seen from the executable's directory) and
// ZORV_BOOK_NAME.

std::vector<std::string> defaultBookCandidates() {
    std::vector<std::string> candidates;
    std::error_code error;
    fs::path executable = fs::read_symlink("/proc/self/exe", error);
    // When the link cannot be read, only the configured path remains as a candidate.
    if (!error) {
        fs::path directory = executable.parent_path();
        candidates.push_back((directory / ZORV_BOOK_NAME).string());
        candidates.push_back((directory / ZORV_BOOK_DIR_FROM_BINARY / ZORV_BOOK_NAME).lexically_normal().string());
    }
    candidates.push_back((fs::path(ZORV_BOOK_DIR) / ZORV_BOOK_NAME).string());
    return candidates;
}

std::string locateOpeningBook(const std::string& named, bool givenOnCommandLine) {
    std::error_code error;
    // A name from the command line is returned untested, so a mistyped one is not quietly replaced
    // by the default book.
    if (givenOnCommandLine || fs::exists(named, error)) return named;
    for (const std::string& candidate : defaultBookCandidates())
        if (fs::is_regular_file(candidate, error)) return candidate;
    return named;
}
