/*
 * Holds a chess position in several views that must agree: the record of squares, a bitboard for
 * each kind of man, the colour unions, four occupancy views turned for line lookups, the king
 * squares, the check flags and the hash. A FEN load empties the board, fills the record of
 * squares, checks the castling and en passant fields against it, and then derives the bitboards
 * and check flags from the record. The attack functions read the occupancy views through
 * precomputed tables, and the check tests and the search for a legal move are built on them. The
 * check flags are stored, not worked out on demand, so they hold only after compute_checks or a
 * processed move has set them. Squares are numbered from a8 = 0 to h1 = 63, so White's pawns move
 * towards lower numbers.
 */
#include "board.h"

#include <algorithm>
#include <cstring>
#include <iostream>
#include <sstream>

#include "commonboards.h"
#include "moveprocess.h"
#include "movegen.h"

// The transposition table's generation flag, flipped by every position load;
// the board needs nothing else of the table.
extern bool ancientSwitch;

// The saved block starts at whitePieces, on a 16-byte boundary, and ends right before
// fullMoveNumber. A field added inside it that shifts fullMoveNumber stops the build until
// SAVED_FIELDS_BYTES agrees again.
static_assert(offsetof(ChessBoard, whitePieces) % 16 == 0 &&
                  offsetof(ChessBoard, fullMoveNumber) == offsetof(ChessBoard, whitePieces) + SAVED_FIELDS_BYTES,
              "SavedPosition must hold every field from the colour unions to the half-move clock");
// The four flags must fill four successive bytes in the same order in both structs: the last lies
// 3 bytes after the first, and the black kingside flag lies equally far from the first in each.
// Otherwise a copy of four bytes would mix the rights up.
static_assert(offsetof(ChessBoard, blackCanCastleQueenside) - offsetof(ChessBoard, whiteCanCastleKingside) == 3 &&
                  offsetof(MiscBoardInfo, blackCanCastleQueenside) - offsetof(MiscBoardInfo, whiteCanCastleKingside) ==
                      3 &&
                  offsetof(ChessBoard, blackCanCastleKingside) - offsetof(ChessBoard, whiteCanCastleKingside) ==
                      offsetof(MiscBoardInfo, blackCanCastleKingside) - offsetof(MiscBoardInfo, whiteCanCastleKingside),
              "make saves the four castling rights in one copy");
// The plain view and the three turned ones lie 8 bytes apart in the same order on the board and in
// a table entry, so a pair loaded from one lines up with the pair in the other.
static_assert(offsetof(ChessBoard, occupied90R) == offsetof(ChessBoard, occupied) + 8 &&
                  offsetof(ChessBoard, occupied45R) == offsetof(ChessBoard, occupied) + 16 &&
                  offsetof(ChessBoard, occupied45L) == offsetof(ChessBoard, occupied) + 24 &&
                  offsetof(OccupancyBits, rotated90R) == 8 && offsetof(OccupancyBits, rotated45R) == 16 &&
                  offsetof(OccupancyBits, rotated45L) == 24,
              "make toggles the occupancy views two at a time, as they lie in the table");
// The two shorts have to be neighbours, white first, for one copy to take both.
static_assert(offsetof(ChessBoard, blackKingOffset) == offsetof(ChessBoard, whiteKingOffset) + sizeof(short),
              "SavedPosition copies the two king squares together");

// The corners the rights of standard chess belong to, in the order of the rights.
static const short STANDARD_CASTLING_ROOKS[4] = {63, 56, 7, 0};

// The caller owns the board. initialize_board, or one of the FEN readers that call it, gives it
// its defined empty state.
std::unique_ptr<ChessBoard> newChessBoard() { return std::unique_ptr<ChessBoard>(new ChessBoard()); }

// Leaves an empty board with White to move, no castling rights and no en passant square.
// moveHistory and zobristKeyHistory are not cleared here; moveIndex 0 says that nothing in them
// counts yet. The result is true in all cases.
bool initialize_board(ChessBoard* board) {
    board->whitePawns = board->whiteKnights = board->whiteRooks = 0;
    board->whiteBishops = board->whiteKing = board->whiteQueens = 0;
    board->blackPawns = board->blackKnights = board->blackRooks = 0;
    board->blackBishops = board->blackKing = board->blackQueens = 0;
    board->whitePieces = board->blackPieces = board->occupied = 0;
    board->occupied90R = board->occupied45R = board->occupied45L = 0;
    board->whiteToMove = true;
    board->whiteCanCastleKingside = board->whiteCanCastleQueenside = false;
    board->blackCanCastleKingside = board->blackCanCastleQueenside = false;
    board->whiteHasCastled = board->blackHasCastled = false;
    board->gamePhase = OPENING_PHASE;
    board->halfMoveClock = 0;
    board->fullMoveNumber = 1;
    board->enPassantOffset = -1;
    memset(board->boardContents, 0, sizeof(board->boardContents));
    board->whiteKingOffset = board->blackKingOffset = 0;
    board->whiteInCheck = board->blackInCheck = false;
    board->zobristHashKey = zobristWhiteToMove;
    board->moveIndex = 0;
    // boardsEqual compares the check histories over their full length, past moveIndex too, so
    // entries left from an earlier game would make two equal positions differ.
    memset(board->whiteCheckHistory, 0, sizeof(board->whiteCheckHistory));
    memset(board->blackCheckHistory, 0, sizeof(board->blackCheckHistory));
    for (MiscBoardInfo& info : board->miscInfoHistory) info = MiscBoardInfo{false, false, false, false, -1, 1};
    memset(board->sortedMoves, 0, sizeof(board->sortedMoves));
    memset(board->sortedMovePriorities, 0, sizeof(board->sortedMovePriorities));
    board->chess960 = false;
    // Corners are set even though no right is held yet, so that castlingRookSquare names a real
    // square for a right the FEN does not give.
    memcpy(board->castlingRookSquare, STANDARD_CASTLING_ROOKS, sizeof(board->castlingRookSquare));
    return true;
}

// Returns false so that a parser can report and fail in a single return statement.
static bool fenError(const std::string& message) {
    std::cerr << message << std::endl;
    return false;
}

static bool fenTruncated() { return fenError("error in FEN -- the text ends before its en passant field"); }

static const int BOARD_SQUARES_PER_RANK = 8;

// The placement field: exactly eight ranks of exactly eight squares each, a
// run of empty squares written as one digit from 1 to 8.
static bool placePieces(ChessBoard* board, const std::string& fen, size_t& i) {
    // Row 0 is rank 8 and column 0 the a-file, the order in which a FEN is written, so row * 8 +
    // column is the square's number. On success i is left on the space that ends the field, where
    // readBoardFromFEN goes on.
    int row = 0, column = 0;
    for (; i < fen.size() && fen[i] != ' '; i++) {
        char c = fen[i];
        if (c == '/') {
            // A slash while the eighth rank is being read would open a ninth.
            if (row == 7) return fenError("error in FEN notation!  more than eight ranks");
            if (column < BOARD_SQUARES_PER_RANK)
                return fenError("error in FEN notation!  rank " + int_to_string(8 - row) +
                                " has fewer than eight squares");
            row++;
            column = 0;
            continue;
        }
        // The rank is already full, so either a piece or a digit here is one too many. This test
        // comes before both kinds are looked at.
        if (column >= BOARD_SQUARES_PER_RANK)
            return fenError("error in FEN notation!  column too wide -- " + int_to_string((int)i));
        if (is_digit(c)) {
            int count = c - '0';
            if (count < 1 || count > 8)
                return fenError(std::string("error in FEN notation!  ") + c + " is no count of empty squares");
            // In "p8" the pawn fills column 0 and the run would end at 1 + 8 = 9, past the rank's
            // eight squares.
            if (column + count > BOARD_SQUARES_PER_RANK) {
                if (row == 7) return fenError("error in FEN notation!  more than eight squares in the last rank");
                return fenError("error in FEN notation!  column too wide -- " + int_to_string((int)i));
            }
            column += count;  // the record starts empty
            continue;
        }
        short piece = piece_from_char(c);
        if (piece == EMPTY) return fenError(std::string("error in FEN notation!  couldn't figure out piece for ") + c);
        // Only the record of squares matters at this point; initialize_pieces builds the bitboards
        // from it once the whole text has been accepted.
        set_board_contents(board, (short)(row * 8 + column), piece);
        column++;
    }
    // The loop ends at a space or at the end of the text. The end means that the side to move and
    // the fields after it are absent.
    if (i >= fen.size()) return fenTruncated();
    if (row < 7) return fenError("error in FEN notation!  fewer than eight ranks");
    if (column < BOARD_SQUARES_PER_RANK) return fenError("error in FEN notation!  rank 1 has fewer than eight squares");
    return true;
}

// The a-file square of a colour's first rank: a1 is 56 and a8 is 0.
static short backRankStart(bool white) { return white ? 56 : 0; }

// The king of a colour when it stands on its first rank, else -1.
static short kingOnBackRank(ChessBoard* board, bool white) {
    short base = backRankStart(white);
    for (short s = base; s < base + 8; s++)
        if (board->boardContents[s] == (white ? WHITE_KING : BLACK_KING)) return s;
    return -1;
}

// The outermost rook of a colour on one wing of its king's first rank, else -1.
static short outermostRook(ChessBoard* board, bool white, bool kingside, short king) {
    // Walks from the corner towards the king and stops at the first rook. The king must stand on
    // this rank, since reaching it is what ends the walk. For White's kingside with the king on f1
    // (61) it looks at 63 and 62; with the king in the corner it looks at nothing and gives -1.
    short base = backRankStart(white), rook = white ? WHITE_ROOK : BLACK_ROOK;
    short end = kingside ? base + 7 : base, step = kingside ? -1 : 1;
    for (short s = end; s != king; s += step)
        if (board->boardContents[s] == rook) return s;
    return -1;
}

static bool castlingFieldError(const std::string& field, bool chess960) {
    if (!chess960) return fenError("error in FEN -- castling field " + field + " is not - or letters of KQkq");
    return fenError("error in FEN -- castling field " + field +
                    " is not - or letters of KQkq and of the rooks' files (A-H, a-h)");
}

// One letter of the castling field: K, Q, k or q (the outermost rook of the
// wing), or with Chess960 rules a rook's file (A-H for White, a-h for Black),
// which says the wing by its side of the king. A right without its rook gets
// the rook square -1, to be dropped.
static bool readCastlingLetter(ChessBoard* board, char c, bool chess960, bool& kingside, short& rook) {
    bool white = c >= 'A' && c <= 'Z';
    char lower = white ? (char)(c - 'A' + 'a') : c;
    // The letters k and q lie outside a to h, so a wing letter can't be confused with a file
    // letter.
    bool named = lower == 'k' || lower == 'q';
    if (!named && !(chess960 && lower >= 'a' && lower <= 'h')) return false;
    short king = kingOnBackRank(board, white);
    if (named) {
        kingside = lower == 'k';
        // Standard rules, or a king that is off its first rank, give the usual corner. The index
        // follows the order KQkq: for q it is 2 + 1 = 3, which is square 0, a8.
        rook = !chess960 || king < 0 ? STANDARD_CASTLING_ROOKS[(white ? 0 : 2) + (kingside ? 0 : 1)]
                                     : outermostRook(board, white, kingside, king);
        return true;
    }
    // C gives 56 + 2 = 58, c1, and c gives 0 + 2 = 2, c8.
    rook = (short)(backRankStart(white) + (lower - 'a'));
    // Without its king on the first rank the right is dropped; its wing then
    // goes by the file alone.
    kingside = king < 0 ? lower >= 'e' : rook > king;
    return true;
}

// The castling field: "-", or at most one letter for each right.
static bool readCastlingField(ChessBoard* board, const std::string& field, bool chess960) {
    if (field == "-") return true;
    for (char c : field) {
        bool kingside;
        short rook;
        if (!readCastlingLetter(board, c, chess960, kingside, rook)) return castlingFieldError(field, chess960);
        bool white = c >= 'A' && c <= 'Z';
        bool& right = castlingRightOf(board, white, kingside);
        // A right may be named only once, in whatever spelling. "KK" is refused, and so is "KH"
        // with Chess960 rules when the king is on e1 and the outermost rook on h1, as both letters
        // mean White's kingside.
        if (right) return castlingFieldError(field, chess960);
        right = true;
        // May be -1 here, when no rook was found on the wing; dropImpossibleCastlingRights then
        // puts the corner back.
        castlingRookSquareOf(board, white, kingside) = rook;
    }
    return !field.empty() || fenError("error in FEN -- castling field is empty");
}

// A castling right needs the king on its home square and the rook in its
// corner (with Chess960 rules: the king on its first rank and the rook on
// its square, on the right's side of the king); any other right is one no
// game can have, and is dropped.
static void dropImpossibleCastlingRights(ChessBoard* board) {
    static const char letters[4] = {'K', 'Q', 'k', 'q'};
    for (int k = 0; k < 4; k++) {
        bool white = k < 2, kingside = k % 2 == 0;
        bool& right = castlingRightOf(board, white, kingside);
        if (!right) continue;
        // The home squares are e1 (60) and e8 (4). With Chess960 rules the king may stand anywhere
        // on its first rank, and -1 says that it doesn't.
        short king = board->chess960 ? kingOnBackRank(board, white) : (short)(white ? 60 : 4);
        short rook = board->castlingRookSquare[k];
        // False as well when the king or the rook is -1, which keeps the condition below from
        // reading boardContents at a negative index. A file letter that names the king's own
        // square passes here as queenside, but fails the next test because a king stands there,
        // not a rook.
        bool rookOnItsWing = rook >= 0 && king >= 0 && (rook > king) == kingside;
        if (king >= 0 && board->boardContents[king] == (white ? WHITE_KING : BLACK_KING) && rookOnItsWing &&
            board->boardContents[rook] == (white ? WHITE_ROOK : BLACK_ROOK))
            continue;
        right = false;
        // Replaces a rook square that may be -1 or hold no rook, so that a dropped right leaves
        // the same corner behind as one never given.
        board->castlingRookSquare[k] = STANDARD_CASTLING_ROOKS[k];
        if (!board->chess960) {
            std::cerr << "FEN castling right " << letters[k] << " needs the king on " << offset_to_string(king)
                      << " and the rook on " << offset_to_string(rook) << "; dropped" << std::endl;
        } else {
            std::cerr << "FEN castling right " << letters[k] << " needs the king on its first rank and a rook on its "
                      << (kingside ? "kingside" : "queenside") << "; dropped" << std::endl;
        }
    }
}

// The en passant square is kept only where a pawn of the side not to move can
// just have stepped over it: the square and the one the pawn came from are
// empty and the pawn stands in front of it.
static short checkedEnPassantSquare(ChessBoard* board, const std::string& field) {
    // A field that is not two characters long becomes column -1 and rank 0, which the next test
    // refuses.
    short column = field.size() == 2 ? file_to_column(field[0]) : (short)-1;
    int rank = field.size() == 2 ? field[1] - '0' : 0;
    // With White to move, Black has just moved, so the square stepped over lies on rank 6; with
    // Black to move it is on rank 3. This also keeps the squares in front and behind on the board.
    bool valid = column >= 0 && rank == (board->whiteToMove ? 6 : 3);
    short square = valid ? (short)get_offset(column, 8 - rank) : (short)-1;
    if (valid) {
        // For f6 with White to move the square is 21: the black pawn must stand on 29 (f5), and 13
        // (f7), where it came from, must be empty.
        short front = board->whiteToMove ? square + 8 : square - 8;
        short origin = board->whiteToMove ? square - 8 : square + 8;
        short enemyPawn = board->whiteToMove ? BLACK_PAWN : WHITE_PAWN;
        valid = board->boardContents[square] == EMPTY && board->boardContents[origin] == EMPTY &&
                board->boardContents[front] == enemyPawn;
    }
    if (valid) return square;
    // Unlike a bad castling letter, a bad en passant field does not fail the load; the position
    // goes on without the square.
    std::cerr << "FEN en passant field " << field << " names no square a pawn can be taken on; ignored" << std::endl;
    return -1;
}

// The half-move clock and the move number are optional; when given they are
// non-negative numbers. They are not kept.
static bool checkCounters(std::istringstream& rest) {
    static const char* const names[2] = {"half-move clock", "move number"};
    std::string field;
    for (int k = 0; rest >> field; k++) {
        if (k == 2) return fenError("error in FEN -- unexpected text after the move number: " + field);
        // The digits are checked but not converted, so a number of any length passes without
        // overflow. A sign fails the test, so "-1" is refused.
        if (field.find_first_not_of("0123456789") != std::string::npos)
            return fenError(std::string("error in FEN -- ") + names[k] + " " + field + " is not a non-negative number");
    }
    return true;
}

bool loadBoardFromFEN(ChessBoard* board, std::string fen, bool chess960) {
    // Flips the table's generation even when the text turns out to be bad. Use readBoardFromFEN to
    // read a position without touching that global.
    ancientSwitch = !ancientSwitch;
    return readBoardFromFEN(board, fen, chess960);
}

// The fields are handled in an order in which each finds what it needs: castling letters look for
// kings already placed, and the en passant check needs the side to move as well as the men. On
// false the board stays partly filled and must not be used until another load succeeds.
bool readBoardFromFEN(ChessBoard* board, const std::string& fen, bool chess960) {
    initialize_board(board);
    board->chess960 = chess960;
    size_t i = 0;
    if (!placePieces(board, fen, i)) return false;
    // Steps over the space at which placePieces stopped.
    i++;
    if (i >= fen.size()) return fenTruncated();
    if (fen[i] == 'w') {
        board->whiteToMove = true;
    } else if (fen[i] == 'b') {
        board->whiteToMove = false;
        board->zobristHashKey ^= zobristWhiteToMove;
    } else {
        return fenError("error in FEN -- couldn't determine whose turn");
    }
    i++;
    if (i >= fen.size()) return fenTruncated();
    if (fen[i] != ' ') return fenError("error in FEN -- no whitespace after whose turn");
    std::istringstream rest(fen.substr(i + 1));
    std::string castling, enPassant;
    // The castling and en passant fields are both required; what follows them may be left out.
    if (!(rest >> castling >> enPassant)) return fenTruncated();
    if (!readCastlingField(board, castling, chess960)) return false;
    if (!checkCounters(rest)) return false;
    // Comes after the last test that can refuse the text, so messages about dropped rights appear
    // only for a FEN that is accepted. All the letters have been read by then, and each right is
    // judged against the finished board.
    dropImpossibleCastlingRights(board);
    board->enPassantOffset = enPassant == "-" ? (short)-1 : checkedEnPassantSquare(board, enPassant);
    initialize_bitboards(board);
    // Stored only now because initialize_bitboards still changes the key. moveIndex is 0 after the
    // reset, so this is the first entry of the history.
    board->zobristKeyHistory[board->moveIndex] = board->zobristHashKey;
    return true;
}

// The rights in the order KQkq. With Chess960 rules the field is X-FEN: a
// right whose rook is not the outermost one of its wing is written as the
// rook's file letter.
static std::string castlingFieldOf(ChessBoard* board) {
    static const char letters[4] = {'K', 'Q', 'k', 'q'};
    std::string rights;
    for (int k = 0; k < 4; k++) {
        bool white = k < 2, kingside = k % 2 == 0;
        if (!castlingRightOf(board, white, kingside)) continue;
        short rook = board->castlingRookSquare[k];
        // With standard rules the letters KQkq are enough. With Chess960 rules the wing letter is
        // used only if reading it back would find this same rook, by the same search as
        // readCastlingLetter makes.
        bool outermost = !board->chess960 || outermostRook(board, white, kingside, kingOffsetOf(board, white)) == rook;
        // A rook on c1 (58) has 58 % 8 = 2 and is written as C for White; a rook on c8 (2) is
        // written as c for Black.
        rights += outermost ? letters[k] : (char)((white ? 'A' : 'a') + rook % 8);
    }
    return rights;
}

// Appends to both strings, so the callers pass empty ones. An empty square is written as a 1 of
// its own, so an empty rank reads 11111111 rather than 8; placePieces accepts that form, but a
// plain text comparison with a FEN that joins its runs will find a difference.
void board_to_string_internal(ChessBoard* board, std::string& diagram, std::string& fen) {
    for (int row = 0; row < 8; row++) {
        for (int column = 0; column < 8; column++) {
            short piece = board->boardContents[row * 8 + column];
            std::string s = item_to_string(piece);
            diagram += s;
            fen += piece != EMPTY ? s : "1";
        }
        diagram += "\n";
        if (row < 7) fen += "/";
    }
    fen += board->whiteToMove ? " w " : " b ";
    std::string rights = castlingFieldOf(board);
    fen += rights.empty() ? "-" : rights;
    fen += " ";
    fen += board->enPassantOffset == -1 ? "-" : offset_to_string(board->enPassantOffset);
    // Right after a load these are 0 and 1 whatever the FEN said, since its counters are only
    // checked.
    fen += " " + int_to_string(board->halfMoveClock) + " " + int_to_string(board->fullMoveNumber);
}

std::string board_to_string(ChessBoard* board) {
    std::string diagram, fen;
    board_to_string_internal(board, diagram, fen);
    return diagram + "\n" + fen + "\n" + "hash key: " + std::to_string(board->zobristHashKey) +
           " phase: " + int_to_string(board->gamePhase);
}

std::string boardToFEN(ChessBoard* board) {
    std::string diagram, fen;
    board_to_string_internal(board, diagram, fen);
    return fen;
}

// Copies field by field, so a new field that belongs to the position needs a line of its own here.
// What boardsEqual compares is all copied, so a fresh copy passes that test.
bool copy_board(ChessBoard* destination, ChessBoard* source) {
    destination->whiteCanCastleKingside = source->whiteCanCastleKingside;
    destination->whiteCanCastleQueenside = source->whiteCanCastleQueenside;
    destination->blackCanCastleKingside = source->blackCanCastleKingside;
    destination->blackCanCastleQueenside = source->blackCanCastleQueenside;
    destination->chess960 = source->chess960;
    memcpy(destination->castlingRookSquare, source->castlingRookSquare, sizeof(source->castlingRookSquare));
    destination->whiteToMove = source->whiteToMove;
    destination->halfMoveClock = source->halfMoveClock;
    destination->fullMoveNumber = source->fullMoveNumber;
    destination->enPassantOffset = source->enPassantOffset;
    destination->occupied = source->occupied;
    destination->occupied90R = source->occupied90R;
    destination->occupied45R = source->occupied45R;
    destination->occupied45L = source->occupied45L;
    destination->gamePhase = source->gamePhase;
    destination->whitePieces = source->whitePieces;
    destination->blackPieces = source->blackPieces;
    destination->whitePawns = source->whitePawns;
    destination->whiteKnights = source->whiteKnights;
    destination->whiteRooks = source->whiteRooks;
    destination->whiteBishops = source->whiteBishops;
    destination->whiteKing = source->whiteKing;
    destination->whiteQueens = source->whiteQueens;
    destination->blackPawns = source->blackPawns;
    destination->blackKnights = source->blackKnights;
    destination->blackRooks = source->blackRooks;
    destination->blackBishops = source->blackBishops;
    destination->blackKing = source->blackKing;
    destination->blackQueens = source->blackQueens;
    destination->whiteInCheck = source->whiteInCheck;
    destination->blackInCheck = source->blackInCheck;
    destination->whiteKingOffset = source->whiteKingOffset;
    destination->blackKingOffset = source->blackKingOffset;
    destination->zobristHashKey = source->zobristHashKey;
    destination->moveIndex = source->moveIndex;
    memcpy(destination->boardContents, source->boardContents, sizeof(source->boardContents));
    memcpy(destination->whiteCheckHistory, source->whiteCheckHistory, sizeof(source->whiteCheckHistory));
    memcpy(destination->blackCheckHistory, source->blackCheckHistory, sizeof(source->blackCheckHistory));
    return true;
}

// Derives the bitboards, the colour unions and the occupancy views from boardContents. Bits are
// only added, so these must be empty beforehand, as initialize_board leaves them.
void initialize_pieces(ChessBoard* board) {
    for (short s = 0; s < 64; s++) {
        short piece = board->boardContents[s];
        if (piece == EMPTY) continue;
        *pieceBitboard(board, piece) |= MASK[s];
        // White's men have positive codes and Black's negative ones.
        piecesOf(board, piece > 0) |= MASK[s];
        board->occupied |= MASK[s];
        // Each turned view has its own numbering, in which the squares of a file or of a diagonal
        // become neighbouring bits. The tables translate s into that numbering, and the same
        // tables must be used wherever a view is changed.
        board->occupied90R |= MASK[rotate90R[s]];
        board->occupied45R |= MASK[rotate45R[s]];
        board->occupied45L |= MASK[rotate45L[s]];
    }
    // Without a king the offset stays at the 0 set by initialize_board, which is also a8. Code
    // that needs the king therefore compares its bitboard with the offset's bit instead of
    // trusting the offset alone.
    if (board->whiteKing) board->whiteKingOffset = FirstOne(board->whiteKing);
    if (board->blackKing) board->blackKingOffset = FirstOne(board->blackKing);
    board->zobristHashKey ^= zobristWhiteToMove ^ zobristWhiteCanCastleKingside ^ zobristWhiteCanCastleQueenside ^
                             zobristBlackCanCastleKingside ^ zobristBlackCanCastleQueenside;
}

// The order matters: the check test reads the bitboards and king squares that initialize_pieces
// sets, and the history entries copy the flags that the check test leaves.
void initialize_bitboards(ChessBoard* board) {
    initialize_pieces(board);
    update_bitboards(board);
    board->whiteCheckHistory[board->moveIndex] = board->whiteInCheck;
    board->blackCheckHistory[board->moveIndex] = board->blackInCheck;
}

void update_bitboards(ChessBoard* board) { compute_checks(board); }

// Works both flags out anew from the bitboards. isKingInCheck and inCheckOf only read the stored
// flags, so after a direct change to the men this has to run before they are asked.
void compute_checks(ChessBoard* board) {
    board->whiteInCheck = isKingInCheckImpl(board, WHITE_KING);
    board->blackInCheck = isKingInCheckImpl(board, BLACK_KING);
}

// The key goes in only when the flag really changes. XOR undoes itself, so clearing a right that
// is already gone must leave the hash alone, or the second call would bring the key back.
static void setCastleFlag(ChessBoard* board, bool& flag, u64 key, bool value) {
    if (flag != value) board->zobristHashKey ^= key;
    flag = value;
}

void setWhiteCanCastleKingside(ChessBoard* board, bool value) {
    setCastleFlag(board, board->whiteCanCastleKingside, zobristWhiteCanCastleKingside, value);
}
void setWhiteCanCastleQueenside(ChessBoard* board, bool value) {
    setCastleFlag(board, board->whiteCanCastleQueenside, zobristWhiteCanCastleQueenside, value);
}
void setBlackCanCastleKingside(ChessBoard* board, bool value) {
    setCastleFlag(board, board->blackCanCastleKingside, zobristBlackCanCastleKingside, value);
}
void setBlackCanCastleQueenside(ChessBoard* board, bool value) {
    setCastleFlag(board, board->blackCanCastleQueenside, zobristBlackCanCastleQueenside, value);
}

static const int MAX_MEN_PER_SIDE = 16;
static const int MAX_PAWNS_PER_SIDE = 8;
// The lowest eight bits are rank 8 and the highest eight rank 1.
static const u64 FIRST_AND_LAST_RANKS = 0xFF000000000000FFULL;

// Men beyond the set a side starts with; each must be a promoted pawn.
static int promotedMen(u64 knights, u64 bishops, u64 rooks, u64 queens) {
    // Each kind is cut off at zero on its own, so a missing knight does not make up for an extra
    // queen. With 3 knights, 1 bishop, 2 rooks and 2 queens the sum is 1 + 0 + 0 + 1 = 2, the
    // fewest promotions that explain the set.
    auto beyond = [](u64 men, int start) { return std::max(0, NumOnes(men) - start); };
    return beyond(knights, 2) + beyond(bishops, 2) + beyond(rooks, 2) + beyond(queens, 1);
}

// Gives a fixed text, or null when the counts are possible. The pawn count is tested before the
// promotions, so the number of missing pawns below can't be negative.
static const char* sideCountFault(u64 men, u64 pawns, int promoted, bool white) {
    if (NumOnes(men) > MAX_MEN_PER_SIDE) return white ? "White has more than 16 men" : "Black has more than 16 men";
    if (NumOnes(pawns) > MAX_PAWNS_PER_SIDE)
        return white ? "White has more than 8 pawns" : "Black has more than 8 pawns";
    // A side with 7 pawns has lost only one, so two promoted men can't be explained: 2 > 8 - 7.
    if (promoted > MAX_PAWNS_PER_SIDE - NumOnes(pawns))
        return white ? "White has more promoted men than missing pawns"
                     : "Black has more promoted men than missing pawns";
    return nullptr;
}

// Gives the first fault found, or null for a position that can be played. The kings are counted
// first, as the check test at the end has a meaning only with one king a side. The text is a
// literal, so the caller does not free it.
const char* unplayablePositionFault(ChessBoard* board) {
    if (NumOnes(board->whiteKing) != 1) return "White has not exactly one king";
    if (NumOnes(board->blackKing) != 1) return "Black has not exactly one king";
    if ((board->whitePawns | board->blackPawns) & FIRST_AND_LAST_RANKS)
        return "a pawn stands on the first or last rank";
    const char* fault = sideCountFault(
        board->whitePieces, board->whitePawns,
        promotedMen(board->whiteKnights, board->whiteBishops, board->whiteRooks, board->whiteQueens), true);
    if (fault) return fault;
    fault = sideCountFault(board->blackPieces, board->blackPawns,
                           promotedMen(board->blackKnights, board->blackBishops, board->blackRooks, board->blackQueens),
                           false);
    if (fault) return fault;
    // Such a king could be captured at once, so no legal move leads here. It reads the stored
    // check flags, which must be up to date.
    if (inCheckOf(board, !board->whiteToMove)) return "the side not to move is in check";
    return nullptr;
}

bool isPlayablePosition(ChessBoard* board) { return unplayablePositionFault(board) == nullptr; }

bool loadPlayablePosition(ChessBoard* board, const std::string& fen, bool chess960) {
    if (!loadBoardFromFEN(board, fen, chess960)) return false;
    const char* fault = unplayablePositionFault(board);
    if (!fault) return true;
    // The position has been loaded at this point; only the verdict is false, and the board still
    // holds the position that was refused.
    std::cerr << "illegal position: " << fault << std::endl;
    return false;
}

// ---- Attacks ----

const std::array<OccupancyBits, 64> occupancyBits = [] {
    // Entry s holds the bit of square s in each of the four views, so a man is put on or taken off
    // all of them by XOR with one entry.
    std::array<OccupancyBits, 64> bits{};
    for (int s = 0; s < 64; s++)
        bits[s] = {1ULL << s, 1ULL << rotate90R[s], 1ULL << rotate45R[s], 1ULL << rotate45L[s]};
    return bits;
}();

// The shift brings the six occupancy bits that matter for this rank down to the bottom, and with
// the mask they form the index into the table. Six are enough, because a man on the end square of
// a line blocks nothing beyond it. The result takes in the first man met on each side, whatever
// its colour, so callers mask out the men they do not want.
u64 get_rank_attacks(ChessBoard* board, short square) {
    return rankAttacks[square][(board->occupied >> shiftRank[square]) & 63];
}
// The same lookup in the view turned by 90 degrees, where the squares of a file lie next to each
// other as those of a rank do in the plain view.
u64 get_file_attacks(ChessBoard* board, short square) {
    return fileAttacks[square][(board->occupied90R >> shiftFile[square]) & 63];
}
// The two diagonal lookups each have a view and a shift table of their own; mixing one's view with
// the other's shift would read unrelated squares.
u64 get_diag45R_attacks(ChessBoard* board, short square) {
    return diag45RAttacks[square][(board->occupied45R >> shift45R[square]) & 63];
}
u64 get_diag45L_attacks(ChessBoard* board, short square) {
    return diag45LAttacks[square][(board->occupied45L >> shift45L[square]) & 63];
}
u64 get_rook_attack_board(ChessBoard* board, short square) {
    return get_file_attacks(board, square) | get_rank_attacks(board, square);
}
u64 get_bishop_attack_board(ChessBoard* board, short square) {
    return get_diag45R_attacks(board, square) | get_diag45L_attacks(board, square);
}
u64 get_queen_attack_board(ChessBoard* board, short square) {
    return get_bishop_attack_board(board, square) | get_rook_attack_board(board, square);
}

// The men of one colour that attack the square.
static u64 attackersOf(ChessBoard* board, short square, bool white) {
    // Looks outwards from the square instead of from each man: a bishop attacks the square exactly
    // when a bishop on the square would attack it. One lookup thus finds the attackers of a kind
    // together. Pinned men count as attackers too.
    u64 queens = queensOf(board, white);
    u64 diagonal = bishopsOf(board, white) | queens;
    u64 straight = rooksOf(board, white) | queens;
    u64 attackers = 0;
    // The rays ignore blockers and cost one AND, so the occupancy lookup is made only if some
    // slider stands on a diagonal through the square.
    if (diagonal & bishopRays[square]) attackers |= diagonal & get_bishop_attack_board(board, square);
    attackers |= knightsOf(board, white) & knightMoves[square];
    if (straight & rookRays[square]) attackers |= straight & get_rook_attack_board(board, square);
    attackers |= kingOf(board, white) & kingMoves[square];
    // The pawn tables are used crosswise: a white pawn attacks the square from where a black pawn
    // on the square would attack. A white pawn on e4 attacks d5, and a black pawn on d5 attacks
    // e4, so White's attackers of d5 are found with pawnAttacksBlack.
    attackers |= pawnsOf(board, white) & (white ? pawnAttacksBlack[square] : pawnAttacksWhite[square]);
    return attackers;
}

u64 get_white_attacksto_bitboard(ChessBoard* board, short square) { return attackersOf(board, square, true); }

u64 get_black_attacksto_bitboard(ChessBoard* board, short square) { return attackersOf(board, square, false); }

// Attackers of both colours in one pass: each slider lookup is made once for White's and Black's
// men together, where two calls of attackersOf could make it twice.
u64 get_attacksto_bitboard(ChessBoard* board, short square) {
    u64 attackers = 0;
    u64 diagonal = board->whiteBishops | board->whiteQueens | board->blackBishops | board->blackQueens;
    if (diagonal & bishopRays[square]) attackers |= diagonal & get_bishop_attack_board(board, square);
    u64 straight = board->whiteRooks | board->whiteQueens | board->blackRooks | board->blackQueens;
    if (straight & rookRays[square]) attackers |= straight & get_rook_attack_board(board, square);
    attackers |= (board->whiteKnights | board->blackKnights) & knightMoves[square];
    attackers |= (board->whiteKing | board->blackKing) & kingMoves[square];
    attackers |= board->whitePawns & pawnAttacksBlack[square];
    attackers |= board->blackPawns & pawnAttacksWhite[square];
    return attackers;
}

// Stops at the first kind of attacker found; sliders are looked up only when
// one stands on a line through the square.
bool isSquareAttackedBy(ChessBoard* board, short square, bool white) {
    // Pawns, knights and king need one table read each, so they are tried before the sliders,
    // which need the occupancy views.
    u64 pawns = pawnsOf(board, white);
    if (pawns & (white ? pawnAttacksBlack[square] : pawnAttacksWhite[square])) return true;
    if (knightsOf(board, white) & knightMoves[square]) return true;
    if (kingOf(board, white) & kingMoves[square]) return true;
    u64 queens = queensOf(board, white);
    u64 diagonal = bishopsOf(board, white) | queens;
    if ((diagonal & bishopRays[square]) && (diagonal & get_bishop_attack_board(board, square))) return true;
    u64 straight = rooksOf(board, white) | queens;
    return (straight & rookRays[square]) && (straight & get_rook_attack_board(board, square));
}

// A king that has been captured (square -1) is not in check.
bool isKingInCheckImpl(ChessBoard* board, short kingCode) {
    // The sign of the code gives the colour: a positive code is White's king, whose attackers are
    // Black's men, hence the opposite comparison in the call below.
    short square = kingOffsetOf(board, kingCode > 0);
    if (square < 0) return false;
    return isSquareAttackedBy(board, square, kingCode < 0);
}

// Reads the stored flag and computes nothing; isKingInCheckImpl is the one that looks at the
// board. A code that is neither king gives false.
bool isKingInCheck(ChessBoard* board, short kingCode) {
    if (kingCode == WHITE_KING) return board->whiteInCheck;
    if (kingCode == BLACK_KING) return board->blackInCheck;
    return false;
}

bool sideToMoveIsInCheck(ChessBoard* board) { return inCheckOf(board, board->whiteToMove); }

// Code 1 is a pawn, and a captured code of 0 means that nothing was taken.
bool isNotPawnMoveOrCapture(Move move) { return movePiece(move) != 1 && moveCaptured(move) == 0; }

// Counts back from the latest move until a pawn move, a capture or an entry of 0. With five moves
// played and a capture as the third, the fifth and fourth count and the result is 2.
int reversibleHistoryPlies(const ChessBoard* board) {
    int plies = 0;
    while (plies < board->moveIndex) {
        Move move = board->moveHistory[board->moveIndex - 1 - plies];
        if (move == 0 || !isNotPawnMoveOrCapture(move)) break;
        plies++;
    }
    return plies;
}

int fiftyMoveRulePlies(const ChessBoard* board) {
    int plies = reversibleHistoryPlies(board);
    // If the whole history is reversible, the count goes on into the time before it, which
    // halfMoveClock stands for: 6 such moves and a clock of 10 give 16. Once a pawn move or
    // capture is found in the history, the earlier plies no longer matter.
    return plies == board->moveIndex ? plies + board->halfMoveClock : plies;
}

// ---- Game status ----

bool checkForInsufficientMatingMaterial(ChessBoard* board) {
    // A pawn, rook or queen on either side settles the question, so below this point only kings,
    // knights and bishops are on the board.
    if (board->whitePawns | board->blackPawns) return false;
    if (board->whiteRooks | board->blackRooks | board->whiteQueens | board->blackQueens) return false;
    int whiteKnights = NumOnes(board->whiteKnights), blackKnights = NumOnes(board->blackKnights);
    int whiteBishops = NumOnes(board->whiteBishops), blackBishops = NumOnes(board->blackBishops);
    if (whiteKnights + blackKnights + whiteBishops + blackBishops == 0) return true;
    // With knights alone, the position is drawn if one side has none and the other at most one.
    // Two knights against a bare king, or a knight each, let the game go on.
    if (whiteBishops + blackBishops == 0) {
        if (blackKnights == 0 && whiteKnights <= 1) return true;
        if (whiteKnights == 0 && blackKnights <= 1) return true;
    }
    // Knights mixed with bishops go on, and so do the knight cases not drawn above. From here on
    // only bishops are left.
    if (whiteKnights + blackKnights > 0) return false;
    if (blackBishops == 0 && whiteBishops <= 1) return true;
    if (whiteBishops == 0 && blackBishops <= 1) return true;
    // True only for a side that has a bishop and has none on the other colour. The two tests below
    // therefore ask for bishops on both sides, all on squares of one colour; a single bishop
    // against a bare king has been settled above.
    auto onlyOn = [](u64 bishops, u64 colour, u64 other) { return (bishops & colour) && !(bishops & other); };
    if (onlyOn(board->whiteBishops, lightSquares, darkSquares) &&
        onlyOn(board->blackBishops, lightSquares, darkSquares))
        return true;
    if (onlyOn(board->whiteBishops, darkSquares, lightSquares) &&
        onlyOn(board->blackBishops, darkSquares, lightSquares))
        return true;
    return false;
}

// A king step is legal when no enemy man attacks the square it goes to once
// the king has left its own: the king is lifted off the occupancy views while
// the squares are tested, so that a square behind it on a checking line
// shows as attacked.
static bool hasSafeKingStep(ChessBoard* board, bool white) {
    short king = kingOffsetOf(board, white);
    // Refuses a captured king (-1), a board without this king, whose offset still says 0, and one
    // with several, where the bitboard holds more than the one bit.
    if (king < 0 || kingOf(board, white) != MASK[king]) return false;
    bool safeStep = false;
    // Only the occupancy views change, not the king's bitboard. The second toggle undoes this one,
    // so nothing may return between them; that is why the loop ends through safeStep instead of a
    // return.
    toggleOccupancy(board, king);
    // Squares with enemy men stay among the targets. The man to be taken does not attack its own
    // square, so the test asks whether another one protects it.
    for (u64 targets = kingMoves[king] & ~piecesOf(board, white); targets && !safeStep; targets &= targets - 1)
        safeStep = !isSquareAttackedBy(board, FirstOne(targets), !white);
    toggleOccupancy(board, king);
    return safeStep;
}

// The squares on which a man stops a check from one attacker: the
// attacker's own, and for a slider the squares between it and the king.
static u64 squaresAnsweringCheck(ChessBoard* board, short king, short checker) {
    // The checker must really attack the king. The king's view along the shared line runs up to
    // the checker and the checker's runs back to the king, so what they have in common is the
    // squares between. For a king on e1 and a rook on e8 these are e2 to e7, with e8 added as the
    // capture. For a knight only its own square is left, and for a pawn next to the king the
    // overlap is empty.
    u64 answers = MASK[checker];
    if (rookRays[king] & MASK[checker])
        answers |= get_rook_attack_board(board, king) & get_rook_attack_board(board, checker);
    else if (bishopRays[king] & MASK[checker])
        answers |= get_bishop_attack_board(board, king) & get_bishop_attack_board(board, checker);
    return answers;
}

// A man on no line through its own king cannot be pinned, so any of its
// moves is legal out of check, and in check from one man any of its moves
// that takes the checker or blocks its line. En passant is left out: it also
// empties the square of the pawn it takes.
static bool hasUnpinnedMove(ChessBoard* board, bool white, const Move* begin, const Move* end) {
    // Looks for a move that is legal without trying it on the board. False means undecided, not
    // that there is no move. The given colour must be the side to move, as the check test below
    // asks about that side.
    short king = kingOffsetOf(board, white);
    if (king < 0 || kingOf(board, white) != MASK[king]) return false;
    // All squares are allowed unless a check has to be answered.
    u64 allowed = ~0ULL;
    if (sideToMoveIsInCheck(board)) {
        u64 checkers = attackersOf(board, king, !white);
        // Against two checkers only a king move helps, and hasSafeKingStep has looked at those
        // already.
        if (NumOnes(checkers) != 1) return false;
        allowed = squaresAnsweringCheck(board, king, FirstOne(checkers));
    }
    // The rays ignore blockers, so a man on them may be shielded by another and not pinned at all.
    // Such a man is passed over here and left to the full test.
    u64 lines = bishopRays[king] | rookRays[king];
    for (const Move* m = begin; m < end; m++) {
        if (movePiece(*m) == WHITE_KING || (MASK[moveFrom(*m)] & lines) || !(MASK[moveTo(*m)] & allowed)) continue;
        if (movePiece(*m) == WHITE_PAWN && moveTo(*m) == board->enPassantOffset) continue;
        return true;
    }
    return false;
}

// Out of check, a man on no line through its own king cannot be pinned, so
// any move it has is legal: a knight or slider with a square that is not its
// own side's, or a pawn with a step or a capture. The moves are not
// generated, only their targets looked at. En passant is left out: it also
// empties the square of the pawn it takes.
static bool unpinnedManCanMove(ChessBoard* board, bool white) {
    // False only means that this quick look found nothing. In check it gives up at once, since a
    // man's move would then also have to answer the check.
    short king = kingOffsetOf(board, white);
    if (king < 0 || kingOf(board, white) != MASK[king] || inCheckOf(board, white)) return false;
    u64 unpinnable = ~(bishopRays[king] | rookRays[king]);
    u64 targets = ~piecesOf(board, white);
    // The step knights &= knights - 1 clears the lowest set bit, so the loop visits each knight
    // once.
    for (u64 knights = knightsOf(board, white) & unpinnable; knights; knights &= knights - 1)
        if (knightMoves[FirstOne(knights)] & targets) return true;
    u64 pawns = pawnsOf(board, white) & unpinnable;
    // White's pawns move towards lower squares, hence the shift right. Only the single step is
    // looked at: a double step needs the square in front empty as well, so it would add no case.
    u64 steps = white ? pawns >> 8 : pawns << 8;
    u64 captures = pawnAttacksTowardsAFile(pawns, white) | pawnAttacksTowardsHFile(pawns, white);
    if ((steps & ~board->occupied) || (captures & piecesOf(board, !white))) return true;
    u64 queens = queensOf(board, white);
    // Queens are in this loop and in the next, since they move along both kinds of line.
    for (u64 men = (bishopsOf(board, white) | queens) & unpinnable; men; men &= men - 1)
        if (get_bishop_attack_board(board, FirstOne(men)) & targets) return true;
    for (u64 men = (rooksOf(board, white) | queens) & unpinnable; men; men &= men - 1)
        if (get_rook_attack_board(board, FirstOne(men)) & targets) return true;
    return false;
}

// Goes from cheap to costly. The first two tests need no move list, the third needs the list but
// no move made, and each of them can only prove that a legal move exists. The loop at the end
// decides what they leave open, such as pinned men and en passant. The move list is written into
// board->resultMoves, so a list a caller still needs must not be there.
static bool hasLegalMove(ChessBoard* board) {
    bool white = board->whiteToMove;
    if (unpinnedManCanMove(board, white)) return true;
    if (hasSafeKingStep(board, white)) return true;
    // Fixed before a move is made, as the king to test is the mover's and not that of the side to
    // move afterwards.
    short ownKing = white ? WHITE_KING : BLACK_KING;
    // The captures are written first, and the end pointer they return is where the other moves are
    // added, so one range holds both.
    Move* end = generateNonCaptures(board, white, generateCaptures(board, white, board->resultMoves));
    if (hasUnpinnedMove(board, white, board->resultMoves, end)) return true;
    for (Move* m = board->resultMoves; m < end; m++) {
        processMove(board, *m);
        bool illegal = isKingInCheck(board, ownKing);
        // The move is taken back before the result is looked at, so that the early return leaves
        // the position as it was.
        unprocessMove(board, *m);
        if (!illegal) return true;
    }
    return false;
}

// Lack of material is tested first, so such a position is a draw whether or not the side to move
// has a move. Without a legal move the check flag separates mate from stalemate, and the side to
// move is the one mated. Repetition and the fifty-move rule are not looked at here.
int getGameResult(ChessBoard* board) {
    if (checkForInsufficientMatingMaterial(board)) return INSUFFICIENT_MATERIAL;
    if (hasLegalMove(board)) return GAME_GOES_ON;
    if (isKingInCheck(board, board->whiteToMove ? WHITE_KING : BLACK_KING))
        return board->whiteToMove ? BLACK_MATES : WHITE_MATES;
    return STALEMATE;
}

// Counts knights, bishops, rooks and queens only; pawns are left out. A rook and a knight make 500
// + 325 = 825.
int pieceMaterial(ChessBoard* board, bool white) {
    if (white)
        return NumOnes(board->whiteKnights) * 325 + NumOnes(board->whiteBishops) * 325 +
               NumOnes(board->whiteRooks) * 500 + NumOnes(board->whiteQueens) * 900;
    return NumOnes(board->blackKnights) * 325 + NumOnes(board->blackBishops) * 325 + NumOnes(board->blackRooks) * 500 +
           NumOnes(board->blackQueens) * 900;
}

void setGamePhase(ChessBoard* board) {
    // Saves the counting when the answer can't change the phase. A board still in the opening is
    // not moved on by this function, and an endgame stays one.
    if (board->gamePhase == OPENING_PHASE || board->gamePhase == ENDGAME_PHASE) return;
    setGamePhaseForMaterial(board, pieceMaterial(board, true), pieceMaterial(board, false));
}

void setGamePhaseForMaterial(ChessBoard* board, int whitePieceMaterial, int blackPieceMaterial) {
    // Repeated here for callers that come with the material already counted and do not pass
    // through setGamePhase.
    if (board->gamePhase == OPENING_PHASE || board->gamePhase == ENDGAME_PHASE) return;
    // Both sides must be at or below the limit: two minor pieces (650) against a rook (500) is an
    // endgame, while a rook and knight (825) against a rook is not. Failing that, one side left
    // with just its king and pawns is enough, however much the other has.
    if (whitePieceMaterial <= 800 && blackPieceMaterial <= 800) board->gamePhase = ENDGAME_PHASE;
    else if (board->blackPieces == (board->blackPawns | board->blackKing)) board->gamePhase = ENDGAME_PHASE;
    else if (board->whitePieces == (board->whitePawns | board->whiteKing)) board->gamePhase = ENDGAME_PHASE;
}

// ---- Consistency checks ----

static void checkPiece(ChessBoard* board, short square) {
    // Goes from the record of squares to the bitboards: the man recorded on the square must have
    // its bit in the bitboard of its kind, and a king must also match the stored king square.
    // Empty squares are left to checkOccupancy.
    u64 m = MASK[square];
    switch (board->boardContents[square]) {
        case WHITE_PAWN:
            if (!(board->whitePawns & m)) abortWith("error with white pawns");
            break;
        case WHITE_KNIGHT:
            if (!(board->whiteKnights & m)) abortWith("error with white knights");
            break;
        case WHITE_BISHOP:
            if (!(board->whiteBishops & m)) abortWith("error with white bishops");
            break;
        case WHITE_ROOK:
            if (!(board->whiteRooks & m)) abortWith("error with white rook");
            break;
        case WHITE_QUEEN:
            if (!(board->whiteQueens & m)) abortWith("error with white queens");
            break;
        case WHITE_KING:
            if (!(board->whiteKing & m) || board->whiteKingOffset != square) abortWith("error with white kings");
            break;
        case BLACK_PAWN:
            if (!(board->blackPawns & m)) abortWith("error with black pawns");
            break;
        case BLACK_KNIGHT:
            if (!(board->blackKnights & m)) abortWith("error with black knights");
            break;
        case BLACK_BISHOP:
            if (!(board->blackBishops & m)) abortWith("error with black bishops");
            break;
        case BLACK_ROOK:
            if (!(board->blackRooks & m)) abortWith("error with black rooks");
            break;
        case BLACK_QUEEN:
            if (!(board->blackQueens & m)) abortWith("error with black queens");
            break;
        case BLACK_KING:
            if (!(board->blackKing & m))
                abortWith("error with black kings -- \n" + bitboard_to_string(board->blackKing) + "\n" +
                          offset_to_string(square));
            if (board->blackKingOffset != square) abortWith("error with black king offset");
            break;
        default: break;
    }
}

// Tests the square in the four occupancy views in both directions: a man needs its bit, an empty
// square must have none. A turned view is read through its own table. The other board may be null;
// it is only printed with the message.
static void checkOccupancy(ChessBoard* board, short square, ChessBoard* other) {
    short piece = board->boardContents[square];
    bool full = piece != EMPTY;
    if (full && !(board->occupied & MASK[square])) {
        std::string message = "error with occupied -- " + offset_to_string(square) + " has " + int_to_string(piece) +
                              ", but is empty in the occupied map\n" + board_to_string(board) + "\n" +
                              bitboard_to_string(board->blackPawns) + "\n" + bitboard_to_string(board->occupied);
        if (other) message += "\n" + board_to_string(other);
        abortWith(message);
    }
    if (!full && (board->occupied & MASK[square])) abortWith("error with occupied at " + offset_to_string(square));
    if (full != bool(board->occupied45L & MASK[rotate45L[square]])) abortWith("error with occupied45L");
    if (full != bool(board->occupied45R & MASK[rotate45R[square]])) abortWith("error with occupied45R");
    if (full != bool(board->occupied90R & MASK[rotate90R[square]])) abortWith("error with occupied90R");
}

// A mismatch is handed to abortWith with a text that says which view is wrong; the value returned
// is true.
bool internalConsistencyCheck(ChessBoard* board, ChessBoard* other) {
    for (short s = 0; s < 64; s++) {
        checkPiece(board, s);
        checkOccupancy(board, s, other);
    }
    return true;
}

template <typename T>
static bool differs(const T& a, const T& b, const char* message) {
    // A null message makes the comparison silent, and the caller learns only that the values
    // differ.
    if (a == b) return false;
    if (message) std::cerr << message << std::endl;
    return true;
}

// Stops at the first difference, so the text printed names that one and there may be more.
// Different histories of checks count as a difference, so one position reached by two routes can
// compare as unequal. moveHistory and zobristKeyHistory are not compared.
bool boardsEqual(ChessBoard* a, ChessBoard* b) {
    if (a == b) return true;
    if (differs(a->blackBishops, b->blackBishops, "Black bishops not equal")) return false;
    if (differs(a->blackCanCastleKingside, b->blackCanCastleKingside, "different black can castle kingside values"))
        return false;
    if (differs(a->blackCanCastleQueenside, b->blackCanCastleQueenside, "different black can castle queenside values"))
        return false;
    if (differs(a->blackKing, b->blackKing, "Black kings not equal")) return false;
    if (differs(a->blackKnights, b->blackKnights, "black knights not equal")) return false;
    if (a->blackPawns != b->blackPawns) {
        std::cerr << "black pawns not equal\n"
                  << bitboard_to_string(a->blackPawns) << "\nvs\n"
                  << bitboard_to_string(b->blackPawns) << std::endl;
        return false;
    }
    if (differs(a->blackPieces, b->blackPieces, "black pieces not equal")) return false;
    if (differs(a->blackQueens, b->blackQueens, "black queens not equal")) return false;
    if (differs(a->blackRooks, b->blackRooks, "black rooks not equal")) return false;
    // The record of squares is kept apart from the bitboards, so it is compared too, and the
    // message names the square at which the two boards part.
    for (short s = 0; s < 64; s++) {
        if (a->boardContents[s] != b->boardContents[s]) {
            std::cerr << "board contents not equal at " << offset_to_string(s) << "\n"
                      << a->boardContents[s] << " vs " << b->boardContents[s] << std::endl;
            return false;
        }
    }
    if (differs(a->enPassantOffset, b->enPassantOffset, "different en passant values")) return false;
    if (differs(a->fullMoveNumber, b->fullMoveNumber, nullptr)) return false;
    if (differs(a->halfMoveClock, b->halfMoveClock, nullptr)) return false;
    if (differs(a->occupied, b->occupied, nullptr)) return false;
    if (differs(a->occupied45L, b->occupied45L, nullptr)) return false;
    if (differs(a->occupied45R, b->occupied45R, nullptr)) return false;
    if (differs(a->occupied90R, b->occupied90R, nullptr)) return false;
    if (differs(a->whiteBishops, b->whiteBishops, nullptr)) return false;
    if (differs(a->whiteCanCastleKingside, b->whiteCanCastleKingside, "different white can castle kingside values"))
        return false;
    if (differs(a->whiteCanCastleQueenside, b->whiteCanCastleQueenside, "different white can castle queenside values"))
        return false;
    if (differs(a->gamePhase, b->gamePhase, "different game phases")) return false;
    if (differs(a->whiteKing, b->whiteKing, nullptr)) return false;
    if (differs(a->whiteKnights, b->whiteKnights, nullptr)) return false;
    if (differs(a->whitePawns, b->whitePawns, "white pawns not equal")) return false;
    if (differs(a->whitePieces, b->whitePieces, "white pieces not equal")) return false;
    if (differs(a->whiteQueens, b->whiteQueens, "white queens not equal")) return false;
    if (differs(a->whiteRooks, b->whiteRooks, "white rooks not equal")) return false;
    if (differs(a->whiteToMove, b->whiteToMove, "different white to move values")) return false;
    if (differs(a->whiteKingOffset, b->whiteKingOffset, "diff white king offsets")) return false;
    if (differs(a->blackKingOffset, b->blackKingOffset, "diff black king offsets")) return false;
    if (differs(a->whiteInCheck, b->whiteInCheck, "diff white in check")) return false;
    if (differs(a->blackInCheck, b->blackInCheck, "diff black in check")) return false;
    if (differs(a->zobristHashKey, b->zobristHashKey, "different zobrist hash key")) return false;
    // Runs over the full length and not just to moveIndex, so entries left behind by moves since
    // taken back are compared as well.
    for (int k = 0; k < HISTORY_SIZE; k++)
        if (differs(a->whiteCheckHistory[k], b->whiteCheckHistory[k], "white check history not equal")) return false;
    for (int k = 0; k < HISTORY_SIZE; k++) {
        if (a->blackCheckHistory[k] != b->blackCheckHistory[k]) {
            std::cerr << "black check history not equal at " << k << std::endl;
            return false;
        }
    }
    if (differs(a->moveIndex, b->moveIndex, "different move index")) return false;
    return true;
}
