// Placeholder until the tactics modes are built.
#include "tactics.h"
TacticsModule::TacticsModule(std::string fen, std::string expectedMoves, int timeout)
    : fen(fen), expectedMoves(expectedMoves), successful(false), timeout(timeout) {}
void TacticsModule::run() {}
bool TacticsModule::wasSuccessful() { return successful; }
std::string TacticsModule::getMoveString() { return moveString; }
TacticsFileModule::TacticsFileModule(std::string fileName, int timeout)
    : fileName(fileName), succeeded(0), attempted(0), failed(0), timeout(timeout) {}
void TacticsFileModule::run() {}
void TacticsFileModule::outputStats() {}
