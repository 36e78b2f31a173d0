// What the protocol fuzz targets share: the engine readied for sessions that
// come through std::cin's buffer instead of the real standard input.
#pragma once

#include <cstddef>

#include "searchrecords.h"

// Fills the engine's tables, silences standard error and gives the process an
// empty real standard input: the search polls it too, and its end ends a
// search that waits for the interface as the end of the session does.
void prepareProtocolFuzzing();

// The search a session starts with, from a figure of its input (its length):
// odd figures the modern one, even ones the classic one.
SearchKind searchOfSession(size_t figure);
