// The tuner's data reader: the fuzz input is a data file. Every line is
// either read as a position or skipped and counted, nothing else; each
// position kept has a result of 0, 0.5 or 1, only terms of real weight slots,
// and a trace that gives the evaluation's score (the reader already says so
// in its summary, which must then count none that does not).
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "commonboards.h"
#include "reference_movegen.h"
#include "tuner.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::cout << "tuner data: " << what << std::endl;
    std::abort();
}

long long lineCount(const std::string& text) {
    long long lines = 0;
    for (char c : text) lines += c == '\n';
    return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    std::ostringstream messages;
    TuningSet set;
    LoadSummary summary = loadTuningData(in, "fuzz", set, messages);
    if (summary.positions + summary.skipped + summary.overlong > lineCount(text)) fail("more lines than the input");
    if ((long long)set.positions.size() != summary.positions) fail("positions miscounted");
    if (summary.mismatched != 0) fail("a trace that does not give the evaluation's score");
    for (const TuningPosition& position : set.positions) {
        double result = positionResult(position);
        if (result != 0 && result != 0.5 && result != 1) fail("a result that is not 0, 0.5 or 1");
        if (position.firstTerm + position.termCount > set.terms.size()) fail("terms beyond the list");
    }
    for (const TuningTerm& term : set.terms)
        if (term.slot >= set.slotCount || term.coefficient == 0) fail("a term of no slot");
    return 0;
}
