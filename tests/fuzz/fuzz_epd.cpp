// An EPD file through the tactics file run, each position searched for no
// time at all.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

#include "commonboards.h"
#include "reference_movegen.h"
#include "tactics.h"

static std::string epdPath;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    initialize_common_boards();
    silenceStandardError();
    std::cout.rdbuf(nullptr);  // the score lines are of no interest here
    epdPath = "/tmp/zorv-fuzz-" + std::to_string(getpid()) + ".epd";
    std::atexit([] { std::remove(epdPath.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream file(epdPath, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), (std::streamsize)size);
    }
    TacticsFileModule module(epdPath, 0);
    module.run();
    std::cout.clear();
    return 0;
}
