// Loaded into the program with LD_PRELOAD: once the process gets SIGUSR1, every write to its
// standard output fails with ENOSPC, as writes to a full device do. Everything else passes
// through untouched, so the terminal's modes can still be put back.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

volatile sig_atomic_t OutputFull = 0;

void OnFull(int) { OutputFull = 1; }

using WriteFunction = ssize_t (*)(int, const void*, size_t);

__attribute__((constructor)) void InstallTrigger() {
  struct sigaction action = {};
  action.sa_handler = OnFull;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &action, nullptr);
}

}  // namespace

extern "C" ssize_t write(int fd, const void* bytes, size_t count) {
  static const auto realWrite = reinterpret_cast<WriteFunction>(dlsym(RTLD_NEXT, "write"));
  if (OutputFull && fd == STDOUT_FILENO) {
    errno = ENOSPC;
    return -1;
  }
  return realWrite(fd, bytes, count);
}
