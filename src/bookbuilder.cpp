#include "bookbuilder.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ostream>
#include <utility>
#include <vector>

#include "commonboards.h"
#include "movegen.h"
#include "moveprocess.h"
#include "polyglot.h"
#include "san.h"
#include "xboard.h"

namespace {

const char* const UTF8_BYTE_ORDER_MARK = "\xEF\xBB\xBF";

// ---- Tokens ----

enum class TokenKind { Tag, String, Symbol, VariationOpen, VariationClose, Broken, End };

struct Token {
    TokenKind kind;
    std::string text;  // tag contents, string contents, symbol, or what is broken
    int line;
};

// Walks the text and hands out tokens; comments, annotation glyphs and
// escape lines are passed over.
struct Lexer {
    const std::string& text;
    GameTextFormat format;
    size_t at = 0;
    int line = 1;

    bool atLineStart() const { return at == 0 || text[at - 1] == '\n'; }
    char peek() const { return text[at]; }
    void advance() {
        if (text[at] == '\n') line++;
        at++;
    }
    void skipLine() {
        while (at < text.size() && peek() != '\n') advance();
    }
    // Reads up to the closing character; false when the text ends first, or
    // the line for a tag. A tag's value may hold the closing bracket, and a
    // string an escaped quote.
    bool readUntil(char close, std::string& contents, bool stopAtLineEnd) {
        advance();
        bool inValue = false;
        while (at < text.size() && (peek() != close || inValue)) {
            if (stopAtLineEnd && peek() == '\n') return false;
            if (peek() == '\\' && at + 1 < text.size() && (close == '"' || inValue)) {
                contents += peek();
                advance();
            } else if (peek() == '"' && close == ']') {
                inValue = !inValue;
            }
            contents += peek();
            advance();
        }
        if (at >= text.size()) return false;
        advance();
        return true;
    }

    Token next();
};

// A symbol ends at white space, at the start of another token, and at a
// control character.
bool isSymbolEnd(char c) {
    return std::isspace((unsigned char)c) || std::iscntrl((unsigned char)c) || std::strchr("{}()[];\"", c) != nullptr;
}

std::string controlCharacterText(char c) {
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", (unsigned char)c);
    return std::string("control character ") + code;
}

Token Lexer::next() {
    while (at < text.size()) {
        char c = peek();
        int startLine = line;
        if (std::isspace((unsigned char)c)) {
            advance();
        } else if (atLineStart() && (c == (format == GameTextFormat::Eco ? '#' : '%'))) {
            skipLine();
        } else if (c == ';') {
            skipLine();
        } else if (c == '{') {
            std::string comment;
            if (!readUntil('}', comment, false)) return {TokenKind::Broken, "comment not closed", startLine};
        } else if (c == '$') {
            advance();
            while (at < text.size() && std::isdigit((unsigned char)peek())) advance();
        } else if (c == '(' || c == ')') {
            advance();
            return {c == '(' ? TokenKind::VariationOpen : TokenKind::VariationClose, "", startLine};
        } else if (c == '[' || c == '"') {
            std::string contents;
            if (!readUntil(c == '[' ? ']' : '"', contents, c == '['))
                return {TokenKind::Broken, c == '[' ? "tag not closed" : "string not closed", startLine};
            return {c == '[' ? TokenKind::Tag : TokenKind::String, contents, startLine};
        } else if (c == '}' || c == ']') {
            advance();
            return {TokenKind::Broken, std::string("stray \"") + c + "\"", startLine};
        } else if (std::iscntrl((unsigned char)c)) {
            // A byte no game text holds (a NUL, an escape...): a damaged file.
            advance();
            return {TokenKind::Broken, controlCharacterText(c), startLine};
        } else {
            size_t start = at;
            while (at < text.size() && !isSymbolEnd(peek())) advance();
            return {TokenKind::Symbol, text.substr(start, at - start), startLine};
        }
    }
    return {TokenKind::End, "", line};
}

bool isResult(const std::string& symbol) {
    return symbol == "1-0" || symbol == "0-1" || symbol == "1/2-1/2" || symbol == "*" || symbol == "\xC2\xBD-\xC2\xBD";
}

// An ECO record's code: a letter A to E, two digits, and Scid's extensions
// (a lower-case letter, then a digit).
bool isEcoCode(const std::string& symbol) {
    size_t n = symbol.size();
    if (n < 3 || n > 5 || symbol[0] < 'A' || symbol[0] > 'E') return false;
    if (!std::isdigit((unsigned char)symbol[1]) || !std::isdigit((unsigned char)symbol[2])) return false;
    if (n >= 4 && !std::islower((unsigned char)symbol[3])) return false;
    return n < 5 || std::isdigit((unsigned char)symbol[4]);
}

// Drops a leading move number ("12.", "12...") from a symbol; what is left is
// a move, or empty.
std::string withoutMoveNumber(const std::string& symbol) {
    size_t i = 0;
    while (i < symbol.size() && std::isdigit((unsigned char)symbol[i])) i++;
    if (i < symbol.size() && symbol[i] != '.') return symbol;  // 0-0 castling, or not a number
    while (i < symbol.size() && symbol[i] == '.') i++;
    return symbol.substr(i);
}

// ---- Games ----

struct MoveText {
    std::string text;
    int line;
};

struct GameRecord {
    int firstLine = 0;
    std::string fen;  // of a [FEN] tag; empty for the start position
    std::vector<MoveText> moves;
    std::string problem;  // what made it unreadable, empty when nothing did
    int problemLine = 0;
    int variationDepth = 0;
    bool inMoves = false;  // its movetext has begun

    void fail(const std::string& what, int line) {
        if (!problem.empty()) return;
        problem = what;
        problemLine = line;
    }
};

bool canCaptureEnPassant(ChessBoard* board) {
    if (board->enPassantOffset < 0) return false;
    Move moves[MAX_MOVES];
    Move* end = generateCaptures(board, board->whiteToMove, moves);
    for (Move* m = moves; m < end; m++)
        if (movePiece(*m) == WHITE_PAWN && moveTo(*m) == board->enPassantOffset && isLegalMove(board, *m)) return true;
    return false;
}

// The position part of a FEN, in the form every reader takes: runs of
// empty squares as one digit, and an en-passant square only where a pawn can
// take on it.
std::string positionKey(ChessBoard* board) {
    std::string fen = boardToFEN(board);
    std::string key;
    size_t i = 0;
    for (; i < fen.size() && fen[i] != ' '; i++) {
        // The engine writes every empty square as its own "1".
        if (fen[i] == '1' && !key.empty() && key.back() >= '1' && key.back() < '8') key.back()++;
        else key += fen[i];
    }
    key += board->whiteToMove ? " w " : " b ";
    size_t rightsStart = fen.find(' ', i + 1) + 1;
    key += fen.substr(rightsStart, fen.find(' ', rightsStart) - rightsStart);
    key += " ";
    key += canCaptureEnPassant(board) ? offset_to_string(board->enPassantOffset) : "-";
    return key;
}

const char* recordName(GameTextFormat format) { return format == GameTextFormat::Eco ? "record" : "game"; }

struct GameSink {
    GameTextFormat format;
    const std::string& source;
    BookCounts& counts;
    std::ostream& messages;
    ReadSummary summary;
    std::unique_ptr<ChessBoard> board = newChessBoard();

    void report(const GameRecord& game, int line, const std::string& what) {
        messages << source << ":" << line << ": " << what << "; " << recordName(format) << " starting at line "
                 << game.firstLine << " skipped" << std::endl;
        summary.skipped++;
    }

    // Plays the game's moves and, when every one of them is legal, counts
    // those of the first plies.
    void finish(GameRecord& game) {
        if (game.variationDepth > 0) game.fail("variation not closed", game.firstLine);
        if (!game.problem.empty()) return report(game, game.problemLine, game.problem);
        std::memset(static_cast<void*>(board.get()), 0, sizeof(ChessBoard));
        std::string fen = game.fen.empty() ? boardToFEN(&defaultStartingBoard) : game.fen;
        if (!loadBoardFromFEN(board.get(), fen) || !isPlayablePosition(board.get()))
            return report(game, game.firstLine, "unusable FEN tag \"" + game.fen + "\"");
        std::vector<std::pair<std::string, std::string>> played;
        int ply = 0;
        for (const MoveText& text : game.moves) {
            SanReading reading = readSanMove(board.get(), text.text);
            if (reading.move == NO_MOVE)
                return report(game, text.line, "cannot read move \"" + text.text + "\": " + reading.problem);
            if (ply < counts.maxPly)
                played.emplace_back(positionKey(board.get()), XboardModule::MoveToXboardString(reading.move));
            if (!processMove(board.get(), reading.move)) return report(game, text.line, "game too long");
            ply++;
        }
        for (const auto& entry : played) counts.moves[entry.first][entry.second]++;
        summary.games++;
    }
};

}  // namespace

ReadSummary addGames(const std::string& text, GameTextFormat format, const std::string& source, BookCounts& counts,
                     std::ostream& messages) {
    std::string body = text.compare(0, 3, UTF8_BYTE_ORDER_MARK) == 0 ? text.substr(3) : text;
    Lexer lexer{body, format};
    GameSink sink{format, source, counts, messages, {}};
    GameRecord game;
    bool inGame = false;
    auto begin = [&](int line) {
        if (inGame) return;
        game = GameRecord();
        game.firstLine = line;
        inGame = true;
    };
    auto end = [&]() {
        if (inGame) sink.finish(game);
        inGame = false;
    };
    // An ECO record ends with "*"; one that runs into the next record or the
    // end of the file is incomplete.
    auto endUnfinished = [&](int line) {
        if (inGame && format == GameTextFormat::Eco) game.fail("record does not end with \"*\"", line);
        end();
    };
    for (Token token = lexer.next(); token.kind != TokenKind::End; token = lexer.next()) {
        switch (token.kind) {
            case TokenKind::Tag:
                if (inGame && game.inMoves) end();  // a game whose result is missing
                begin(token.line);
                if (token.text.compare(0, 4, "FEN ") == 0) {
                    size_t open = token.text.find('"'), close = token.text.rfind('"');
                    if (open != std::string::npos && close > open)
                        game.fen = token.text.substr(open + 1, close - open - 1);
                }
                break;
            case TokenKind::String: begin(token.line); break;
            case TokenKind::VariationOpen:
                begin(token.line);
                game.inMoves = true;
                game.variationDepth++;
                break;
            case TokenKind::VariationClose:
                begin(token.line);
                if (game.variationDepth == 0) game.fail("\")\" without its \"(\"", token.line);
                else game.variationDepth--;
                break;
            case TokenKind::Broken:
                begin(token.line);
                game.fail(token.text, token.line);
                if (token.text == "tag not closed") game.inMoves = false;
                break;
            case TokenKind::Symbol: {
                if (format == GameTextFormat::Eco && isEcoCode(token.text)) {
                    endUnfinished(token.line);
                    begin(token.line);  // the record's code
                    break;
                }
                begin(token.line);
                game.inMoves = true;
                if (isResult(token.text)) {
                    if (game.variationDepth == 0) end();
                    break;
                }
                std::string move = withoutMoveNumber(token.text);
                // Some exports write the en-passant mark as a word of its own.
                if (move == "e.p.") break;
                if (!move.empty() && game.variationDepth == 0) game.moves.push_back({move, token.line});
                break;
            }
            case TokenKind::End: break;
        }
    }
    endUnfinished(lexer.line);
    return sink.summary;
}

WriteSummary writeBook(const BookCounts& counts, long long minCount, std::ostream& out) {
    WriteSummary summary;
    for (const auto& position : counts.moves) {
        std::vector<std::pair<std::string, long long>> kept;
        for (const auto& move : position.second)
            if (move.second >= minCount) kept.push_back(move);
        if (kept.empty()) continue;
        std::stable_sort(kept.begin(), kept.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
        out << position.first << "\n";
        for (size_t i = 0; i < kept.size(); i++)
            out << (i ? " " : "") << kept[i].first << "{" << std::min(kept[i].second, (long long)INT_MAX) << "}";
        out << "\n";
        summary.positions++;
        summary.moves += (int)kept.size();
    }
    out << "#END#\n";
    return summary;
}

// The counts of the moves kept, by polyglot key and move field; positions the
// key does not tell apart add up. The positions are read back from their FEN,
// which names an en passant square only where a pawn can take legally: where
// the only pawn beside is pinned, the key lacks the file a book made from the
// moves themselves would count.
static std::map<u64, std::map<uint16_t, long long>> polyglotCounts(const BookCounts& counts, long long minCount) {
    std::map<u64, std::map<uint16_t, long long>> byKey;
    std::unique_ptr<ChessBoard> board = newChessBoard();
    for (const auto& position : counts.moves) {
        std::memset(static_cast<void*>(board.get()), 0, sizeof(ChessBoard));
        if (!loadBoardFromFEN(board.get(), position.first)) continue;
        u64 key = polyglotKey(board.get());
        for (const auto& move : position.second)
            if (move.second >= minCount)
                byKey[key][moveToPolyglotField(CoordStringToMove(board.get(), move.first))] += move.second;
    }
    return byKey;
}

static uint16_t polyglotWeight(long long count, long long mostPlayed) {
    const long long MAX_WEIGHT = 0xFFFF;
    if (mostPlayed <= MAX_WEIGHT) return (uint16_t)count;
    return (uint16_t)std::max(1LL, (long long)((double)count * MAX_WEIGHT / (double)mostPlayed + 0.5));
}

WriteSummary writePolyglotBook(const BookCounts& counts, long long minCount, std::ostream& out) {
    WriteSummary summary;
    unsigned char bytes[POLYGLOT_RECORD_BYTES];
    for (const auto& position : polyglotCounts(counts, minCount)) {
        long long mostPlayed = 0;
        for (const auto& move : position.second) mostPlayed = std::max(mostPlayed, move.second);
        for (const auto& move : position.second) {
            writePolyglotEntry(PolyglotEntry{position.first, move.first, polyglotWeight(move.second, mostPlayed), 0},
                               bytes);
            out.write(reinterpret_cast<const char*>(bytes), POLYGLOT_RECORD_BYTES);
            summary.moves++;
        }
        summary.positions++;
    }
    return summary;
}
