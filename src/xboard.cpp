// Placeholder until the protocol driver is built.
#include "xboard.h"
ChessBoard xboardBoard;
Move CoordStringToMove(ChessBoard*, std::string) { return NO_MOVE; }
XboardModule::XboardModule() : forceMode(true), analyzing(false), secondsPerMove(10.0f), engineTime(0), opponentTime(0) {}
void XboardModule::run() {}
