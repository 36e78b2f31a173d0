// Placeholder until the book is built.
#include "openbook.h"
std::multimap<u64, Coord> openingBook;
bool loadOpeningBook(std::string) { return false; }
Move getMoveForPosition(ChessBoard*) { return NO_MOVE; }
