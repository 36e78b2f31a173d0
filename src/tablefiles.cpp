// The header of a table file in the engine's compression, as the files of
// Debian's gaviotatb show it (numbers little-endian):
//   bytes  8-15  the positions of a block (16384 in every file);
//   bytes 16-31  the positions of the last block of each side, at most a block;
//   bytes 32-35  where the blocks start: 40 + 4 × (blocks + 1);
//   bytes 36-39  the compression's code (2 for this one);
//   bytes 40-    the offset of each block and, last, the file's size, rising.
// The blocks come in two halves of one length, one for each side to move.
#include "tablefiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

const u64 FIXED_HEADER_BYTES = 40;
const size_t BLOCK_POSITIONS_AT = 8;
const size_t LAST_BLOCKS_AT = 16;
const size_t BLOCKS_START_AT = 32;
const size_t COMPRESSION_CODE_AT = 36;
const u64 BLOCK_POSITIONS = 16384;
const u64 COMPRESSION_CODE = 2;
// The most blocks a table of up to five men needs: 2^30 positions a side.
const u64 MAX_BLOCKS = 2 * (1ull << 30) / BLOCK_POSITIONS;
const u64 OFFSET_BYTES = 4;

u64 littleEndian(const std::string& bytes, size_t at, size_t width) {
    u64 value = 0;
    for (size_t i = 0; i < width; i++) value |= (u64)(unsigned char)bytes[at + i] << (8 * i);
    return value;
}

std::string blockOffsetsFault(const std::string& header, u64 blocksStart, u64 fileSize) {
    u64 offsets = (blocksStart - FIXED_HEADER_BYTES) / OFFSET_BYTES;
    if (header.size() < blocksStart) return "the header is cut short";
    u64 previous = 0;
    for (u64 i = 0; i < offsets; i++) {
        u64 offset = littleEndian(header, (size_t)(FIXED_HEADER_BYTES + OFFSET_BYTES * i), (size_t)OFFSET_BYTES);
        if (i == 0 ? offset != blocksStart : offset <= previous) return "its block offsets do not rise";
        previous = offset;
    }
    if (previous != fileSize)
        return "its blocks end at byte " + std::to_string(previous) + " of " + std::to_string(fileSize);
    return "";
}

}  // namespace

std::string tableHeaderFault(const std::string& header, u64 fileSize) {
    if (header.size() < FIXED_HEADER_BYTES || fileSize < FIXED_HEADER_BYTES) return "too short for a table";
    if (littleEndian(header, BLOCK_POSITIONS_AT, 8) != BLOCK_POSITIONS) return "not a table's block size";
    for (size_t side = 0; side < 2; side++)
        if (littleEndian(header, LAST_BLOCKS_AT + 8 * side, 8) > BLOCK_POSITIONS) return "not a table's last block";
    if (littleEndian(header, COMPRESSION_CODE_AT, 4) != COMPRESSION_CODE) return "not in the compression read";
    u64 blocksStart = littleEndian(header, BLOCKS_START_AT, 4);
    u64 offsetBytes = blocksStart - FIXED_HEADER_BYTES;
    u64 blocks = offsetBytes / OFFSET_BYTES - 1;
    if (blocksStart < FIXED_HEADER_BYTES + 3 * OFFSET_BYTES || offsetBytes % OFFSET_BYTES != 0 || blocks % 2 != 0 ||
        blocks > MAX_BLOCKS || blocksStart > fileSize)
        return "not a table's block count";
    return blockOffsetsFault(header, blocksStart, fileSize);
}

std::string tableFileFault(const std::string& file) {
    struct stat status;
    if (stat(file.c_str(), &status) != 0) return "cannot be read";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    u64 size = (u64)status.st_size;
    std::ifstream in(file, std::ios::binary);
    std::string header((size_t)FIXED_HEADER_BYTES, '\0');
    if (!in.read(&header[0], (std::streamsize)header.size())) return "too short for a table";
    u64 blocksStart = littleEndian(header, BLOCKS_START_AT, 4);
    // The offsets are read only as far as a sound header can reach.
    u64 wanted = std::min(blocksStart, std::min(size, FIXED_HEADER_BYTES + OFFSET_BYTES * (MAX_BLOCKS + 1)));
    if (wanted > header.size()) {
        header.resize(wanted);
        in.read(&header[(size_t)FIXED_HEADER_BYTES], (std::streamsize)(wanted - FIXED_HEADER_BYTES));
        header.resize((size_t)FIXED_HEADER_BYTES + (size_t)in.gcount());
    }
    return tableHeaderFault(header, size);
}

std::string firstDamagedTableIn(const std::string& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error), end;
    for (; !error && entries != end; entries.increment(error)) {
        std::string name = entries->path().filename().string();
        size_t ending = std::string(TABLE_FILE_ENDING).size();
        if (name.size() <= ending || name.compare(name.size() - ending, ending, TABLE_FILE_ENDING) != 0) continue;
        std::string fault = tableFileFault(entries->path().string());
        if (!fault.empty()) return entries->path().string() + ": " + fault;
    }
    return "";
}
