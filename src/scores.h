// The scale of scores both searches share: the mate score, the window edge
// beyond every score, and the bounds that tell a mate from an evaluation.
#pragma once

// The score of a position where the side to move has mated (negative: is mated).
const int MATE_SCORE = 15000;
// Beyond every score, mates included: the edges of a full window.
const int INFINITE_SCORE = MATE_SCORE + 1;
// A side mated p plies below the root scores p - MATE_SCORE; a root score
// above FOUND_MATE_SCORE is a mate found for the side to move.
const int FOUND_MATE_SCORE = MATE_SCORE - 50;
// A reported score beyond this is a mate too: the endgame tables know mates
// longer than any search sees.
const int LONGEST_MATE_SCORE = MATE_SCORE - 500;
// An evaluation beyond MATE_BOUND is a mate on the board.
const int MATE_BOUND = MATE_SCORE - 1000;
