// The default net, nets/default.nnue, built into the binary by the assembler:
// the build passes its path as ZORV_DEFAULT_NET.
#include <cstddef>

#ifndef ZORV_DEFAULT_NET
#error "ZORV_DEFAULT_NET must name the default net's file"
#endif

// The bytes lie in read-only data, aligned for the loader's reads, between
// two labels; the section is left as it was found.
asm(".pushsection .rodata\n"
    ".balign 64\n"
    ".globl zorvDefaultNetStart\n"
    "zorvDefaultNetStart:\n"
    ".incbin \"" ZORV_DEFAULT_NET
    "\"\n"
    ".globl zorvDefaultNetEnd\n"
    "zorvDefaultNetEnd:\n"
    ".byte 0\n"
    ".popsection\n");

extern "C" const unsigned char zorvDefaultNetStart[];
extern "C" const unsigned char zorvDefaultNetEnd[];

struct EmbeddedNetBytes {
    const unsigned char* data;
    size_t size;
};

EmbeddedNetBytes embeddedNetBytes() {
    return EmbeddedNetBytes{zorvDefaultNetStart, (size_t)(zorvDefaultNetEnd - zorvDefaultNetStart)};
}
