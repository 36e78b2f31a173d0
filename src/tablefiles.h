// The endgame table files as they lie on disk, checked before the reading
// library opens them: what can be told of a damaged file from its kind, its
// size and its header. The blocks themselves are compressed, and what they
// hold cannot be checked without reading them as the library does.
#pragma once

#include <cstddef>
#include <string>

#include "common.h"

// The ending of the files in the compression the engine reads.
const char* const TABLE_FILE_ENDING = ".gtb.cp4";

// Why a table's header cannot be that of a file of `fileSize` bytes in the
// engine's compression (the header: the first 40 bytes and the block
// offsets after them, as far as `header` holds them); empty when it can.
std::string tableHeaderFault(const std::string& header, u64 fileSize);
// Why the file cannot be a table: not a regular file, too short, or a
// header that does not fit; empty when it may be one.
std::string tableFileFault(const std::string& file);
// The first table file of the folder (a name with TABLE_FILE_ENDING) that
// cannot be a table, with the reason ("FILE: reason"); empty when there is
// none.
std::string firstDamagedTableIn(const std::string& folder);
