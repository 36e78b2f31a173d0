// Where the opening book is found: the file named on the command line, else
// the book in the working directory, else the default book.
#pragma once

#include <string>
#include <vector>

// The default book, in the order it is looked for: beside the executable
// (the build tree, where the build writes it next to the engine), then the
// installed book seen from the executable (<prefix>/share/games/zorv/ seen
// from <prefix>/games/, for an install moved elsewhere), then at the prefix
// the build was configured for.
std::vector<std::string> defaultBookCandidates();

// The book to load: `named` when given on the command line; otherwise the
// working directory's book if there is one, else the first default book
// that exists, else the working directory's name (reported missing by the loader).
std::string locateOpeningBook(const std::string& named, bool givenOnCommandLine);
