// Loaded into the program with LD_PRELOAD: once the file named by FOLIANTO_FULL_OUTPUT_AFTER
// exists, every write to its standard output fails with ENOSPC, as writes to a full device do.
// Everything else passes through untouched, so the terminal's modes can still be put back. (A
// file, not a signal: the program puts the terminal back on every signal that would end it.)
#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>

namespace {

using WriteFunction = ssize_t (*)(int, const void*, size_t);

bool OutputFull() {
  static bool full = false;
  static const char* const trigger = getenv("FOLIANTO_FULL_OUTPUT_AFTER");
  if (!full && trigger != nullptr) full = access(trigger, F_OK) == 0;
  return full;
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto realWrite = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (fd == STDOUT_FILENO && OutputFull()) {
    errno = ENOSPC;
    return -1;
  }
  return realWrite(fd, bytes, count);
}
