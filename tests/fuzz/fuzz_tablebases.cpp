// The endgame tables' setup: the fuzz input's first line is a path list as
// --gtb-path, GaviotaTbPath and xboard's option take it, the rest the start
// of a table file. "@all" in the list stands for Debian's full 3-man set and
// "@some" for a folder with only two of its tables, so that the fuzzer can
// name sets that exist. The list is set up (inputs of even length twice,
// as a changed option does), its answer must be one "tablebases: " line, and a position with a
// table the incomplete set lacks is probed at the root; the rest of the
// input is checked as a table's header in memory, never given to the
// library, whose reading of a file with a sound header is not checked here.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "board.h"
#include "commonboards.h"
#include "reference_movegen.h"
#include "searchrecords.h"
#include "tablebases.h"
#include "tablefiles.h"

namespace {

const std::string ALL_TABLES = "/usr/share/gaviotatb/gtb4";
const char* const SOME_TABLES[] = {"kqk", "kpk"};
const char* const MISSING_TABLE_POSITION = "8/8/8/8/8/2k5/8/K6R w - - 0 1";
const int CACHE_MEGABYTES = 1;
std::string someTablesFolder;

[[noreturn]] void fail(const std::string& what) {
    std::cout << "tablebases: " << what << std::endl;
    std::abort();
}

std::string withFoldersNamed(std::string path) {
    for (const auto& [token, folder] :
         {std::make_pair(std::string("@all"), ALL_TABLES), std::make_pair(std::string("@some"), someTablesFolder)})
        for (size_t at = path.find(token); at != std::string::npos; at = path.find(token, at + folder.size()))
            path.replace(at, token.size(), folder);
    return path;
}

void setUpAndCheck(const std::string& path) {
    std::string answer = setUpTablebases(path, CACHE_MEGABYTES);
    if (answer.rfind("tablebases: ", 0) != 0 || answer.find('\n') != std::string::npos)
        fail("not one answer line: " + answer);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    someTablesFolder = "/tmp/zorv-fuzz-tables-" + std::to_string(getpid());
    std::filesystem::create_directories(someTablesFolder);
    std::error_code error;
    for (const char* table : SOME_TABLES)
        std::filesystem::copy_file(ALL_TABLES + "/" + table + TABLE_FILE_ENDING,
                                   someTablesFolder + "/" + table + TABLE_FILE_ENDING,
                                   std::filesystem::copy_options::overwrite_existing, error);
    std::atexit([] { std::filesystem::remove_all(someTablesFolder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t lineEnd = text.find('\n');
    std::string path = withFoldersNamed(text.substr(0, lineEnd));
    setUpAndCheck(path);
    if (size % 2 == 0) setUpAndCheck(path);
    if (tablebaseMen() > 0) {
        std::unique_ptr<ChessBoard> board = newChessBoard();
        if (!loadBoardFromFEN(board.get(), MISSING_TABLE_POSITION)) fail("the probe's position");
        search_options options;
        search_statistics statistics;
        tablebaseRootMove(board.get(), &options, &statistics);
    }
    std::string header = lineEnd == std::string::npos ? "" : text.substr(lineEnd + 1);
    tableHeaderFault(header, header.size());
    tableHeaderFault(header, header.size() + size);
    setUpTablebases("", CACHE_MEGABYTES);
    return 0;
}
