// Where the opening book is found: the file named on the command line, else
// the book in the working directory, else the book installed with the engine.
#pragma once

#include <string>
#include <vector>

// The installed book beside the executable (<prefix>/share/games/zorv/ seen
// from <prefix>/games/), then at the prefix the build was configured for.
std::vector<std::string> installedBookCandidates();

// The book to load: `named` when given on the command line; otherwise the
// working directory's book if there is one, else the first installed book
// that exists, else the working directory's name (reported missing by the loader).
std::string locateOpeningBook(const std::string& named, bool givenOnCommandLine);
