// Loaded into the program with LD_PRELOAD: when the program reads the bytes "OVERFLOW!" from
// its terminal, it recurses until its stack runs out, as a runaway recursion in the program
// would. Everything else passes through untouched.
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace {

using ReadFunction = ssize_t (*)(int, void*, size_t);

volatile int Depth = 0;
volatile int Never = -1;  // keeps the compiler from proving the recursion endless

__attribute__((noinline)) int Recurse(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  Depth = depth;
  if (depth == Never) return 0;
  return Recurse(depth + 1) + frame[0];
}

}  // namespace

extern "C" ssize_t read(int fd, void* bytes, size_t count) {
  static const auto realRead = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
  const ssize_t got = realRead(fd, bytes, count);
  static constexpr char Cue[] = "OVERFLOW!";
  if (fd == STDIN_FILENO && got >= static_cast<ssize_t>(sizeof Cue - 1) &&
      memmem(bytes, static_cast<size_t>(got), Cue, sizeof Cue - 1) != nullptr) {
    Recurse(0);
  }
  return got;
}
