# Builds zorv for 32-bit x86 Linux with Debian's i686 cross compiler,
# against the i386 multiarch packages of its libraries:
#   cmake -S . -B build-i386 -DCMAKE_TOOLCHAIN_FILE=cmake/i386-linux-gnu.cmake
# The programs run on this machine directly where the kernel runs 32-bit
# code, and otherwise through qemu's user-mode emulation registered with
# binfmt_misc (scripts/install-deps.sh i386 sets both up).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER i686-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER i686-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# Headers are shared between architectures; libraries and their CMake
# package files are found under lib/i386-linux-gnu.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
# Debian's endgame table library has no i386 copy beside the native one.
set(ZORV_TABLEBASES OFF CACHE BOOL "Read the Gaviota endgame tables (needs libgaviotatb-dev)" FORCE)
