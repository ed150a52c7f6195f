#include "console/terminal_io.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;

// Undoes every mode the program sets, in one write: also from the crash handler, where nothing
// else is safe to call. Resetting the scroll region homes the cursor, so the cursor is saved
// around it.
constexpr char RestoreModes[] = "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[?25h";
constexpr char TakeModes[] = "\x1b[?7l";
// After a crash nobody knows what is on the screen: the prompt goes to a fresh line at the
// bottom, below everything.
constexpr char CrashRestore[] = "\x1b" "7\x1b[r\x1b" "8\x1b[0m\x1b[?7h\x1b[?25h\x1b[999;1H\r\n";

// What sets and what undoes each OptionalMode, in the order of its bits. The terminal's own
// cursor shape comes back with DECSCUSR 0; the keyboard flags pushed are popped.
struct OptionalModeChange {
  const char* Set;
  const char* Reset;
};
constexpr OptionalModeChange OptionalModeChanges[] = {
    {"\x1b[3 q", "\x1b[0 q"},
    {"\x1b[>1u", "\x1b[<u"},
};
volatile sig_atomic_t OptionalModes = 0;

termios OriginalModes;
bool HaveOriginalModes = false;
volatile sig_atomic_t Taken = 0;

int SignalPipe[2] = {-1, -1};
// Lock-free atomics are safe in a signal handler.
std::atomic<unsigned> PendingSignals{0};
static_assert(std::atomic<unsigned>::is_always_lock_free);
volatile sig_atomic_t EndingSignal = 0;
// Once a signal has asked the program to end, a terminal that takes no output for this long is
// not waited for: nobody may be reading it, and the modes still have to go back.
constexpr int EndingWriteWaitMs = 1000;

void NoteSignal(int signal) {
  const int savedErrno = errno;
  unsigned bit = 0;
  switch (signal) {
    case SIGINT: bit = SignalInterrupt; break;
    case SIGTERM:
    case SIGHUP:
    case SIGQUIT:
      bit = SignalTerminate;
      if (EndingSignal == 0) EndingSignal = signal;
      break;
    case SIGTSTP: bit = SignalSuspend; break;
    case SIGCONT: bit = SignalContinue; break;
    case SIGWINCH: bit = SignalResize; break;
  }
  PendingSignals.fetch_or(bit);
  if (SignalPipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(SignalPipe[1], &byte, 1);
  }
  errno = savedErrno;
}

// A crash still leaves the terminal usable: the modes go back, then the signal does what it
// would have done.
constexpr int OptionalModeCount = sizeof OptionalModeChanges / sizeof OptionalModeChanges[0];

size_t TextLength(const char* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Sets or undoes (in the reverse order) the optional modes in use. From the crash handler only
// plain write calls are safe.
void WriteOptionalModes(bool set, bool fromCrash) {
  const unsigned modes = static_cast<unsigned>(OptionalModes);
  for (int k = 0; k < OptionalModeCount; ++k) {
    const int index = set ? k : OptionalModeCount - 1 - k;
    if (!(modes & (1u << index))) continue;
    const char* text = set ? OptionalModeChanges[index].Set : OptionalModeChanges[index].Reset;
    if (fromCrash) {
      [[maybe_unused]] const ssize_t ignored = write(OutputFd, text, TextLength(text));
    } else {
      [[maybe_unused]] const bool written = WriteTerminal(std::string_view(text, TextLength(text)));
    }
  }
}

void OnFatalSignal(int signal) {
  if (Taken) {
    Taken = 0;
    WriteOptionalModes(false, true);
    [[maybe_unused]] const ssize_t ignored = write(OutputFd, CrashRestore, sizeof CrashRestore - 1);
    if (HaveOriginalModes) tcsetattr(InputFd, TCSANOW, &OriginalModes);
  }
  raise(signal);
}

void Install(int signal, void (*handler)(int), int flags) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a stuck read or write returns, so the signal is acted on at once.
  action.sa_flags = flags;
  sigaction(signal, &action, nullptr);
}

termios RawModes(const termios& modes) {
  termios raw = modes;
  raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool SetRaw() {
  const termios raw = RawModes(OriginalModes);
  // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued for the program.
  return tcsetattr(InputFd, TCSANOW, &raw) == 0;
}

}  // namespace

bool HaveTerminal() { return isatty(InputFd) == 1 && isatty(OutputFd) == 1; }

bool TakeTerminal() {
  if (tcgetattr(InputFd, &OriginalModes) != 0) return false;
  HaveOriginalModes = true;
  if (!SetRaw()) return false;
  Taken = 1;

  if (pipe(SignalPipe) == 0) {
    for (int fd : SignalPipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH}) Install(signal, NoteSignal, 0);
  for (int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) Install(signal, OnFatalSignal, SA_RESETHAND);
  // A closed terminal shows as EPIPE or EIO from write, not as a silent death.
  Install(SIGPIPE, SIG_IGN, 0);
  return WriteTerminal(TakeModes);
}

void ReleaseTerminal() {
  if (!Taken) return;
  Taken = 0;
  WriteOptionalModes(false, false);
  [[maybe_unused]] const bool written = WriteTerminal(RestoreModes);
  if (HaveOriginalModes) tcsetattr(InputFd, TCSANOW, &OriginalModes);
}

void RetakeTerminal() {
  if (Taken) return;
  if (SetRaw()) Taken = 1;
  [[maybe_unused]] const bool written = WriteTerminal(TakeModes);
  WriteOptionalModes(true, false);
}

void UseOptionalMode(OptionalMode mode) {
  if (static_cast<unsigned>(OptionalModes) & mode) return;
  for (int k = 0; k < OptionalModeCount; ++k) {
    if (mode == (1u << k)) {
      const char* text = OptionalModeChanges[k].Set;
      [[maybe_unused]] const bool written = WriteTerminal(std::string_view(text, TextLength(text)));
    }
  }
  OptionalModes = static_cast<sig_atomic_t>(static_cast<unsigned>(OptionalModes) | mode);
}

TerminalSize ReadTerminalSize() {
  winsize size = {};
  if (ioctl(OutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {25, 80};
  return {size.ws_row, size.ws_col};
}

bool WriteTerminal(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (EndingSignal != 0) {
      pollfd out = {OutputFd, POLLOUT, 0};
      if (poll(&out, 1, EndingWriteWaitMs) <= 0) return false;
    }
    const ssize_t written = write(OutputFd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (PendingSignals.load() & SignalTerminate) return false;
      continue;
    }
    if (written < 0 && errno == EAGAIN) {
      pollfd out = {OutputFd, POLLOUT, 0};
      poll(&out, 1, 100);
      continue;
    }
    return false;
  }
  return true;
}

ReadResult ReadTerminal(uint8_t* buffer, size_t capacity, std::chrono::milliseconds timeout, size_t& count) {
  count = 0;
  // poll skips an entry whose descriptor is negative.
  pollfd fds[2] = {{capacity > 0 ? InputFd : -1, POLLIN, 0}, {SignalPipe[0], POLLIN, 0}};
  if (PendingSignals.load() != 0) return ReadResult::Signal;
  const int ready = poll(fds, SignalPipe[0] >= 0 ? 2 : 1, timeout.count() < 0 ? -1 : static_cast<int>(timeout.count()));
  if (ready < 0) return errno == EINTR ? ReadResult::Signal : ReadResult::Closed;
  if (ready == 0) return ReadResult::Timeout;
  if (fds[1].revents & POLLIN) {
    char drain[64];
    while (read(SignalPipe[0], drain, sizeof drain) > 0) {
    }
  }
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    const ssize_t got = read(InputFd, buffer, capacity);
    if (got > 0) {
      count = static_cast<size_t>(got);
      return ReadResult::Bytes;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Signal;
    // End of input, or a terminal hung up under the program.
    return ReadResult::Closed;
  }
  if (fds[0].revents & POLLNVAL) return ReadResult::Closed;
  return ReadResult::Signal;
}

unsigned TakeSignals() {
  return PendingSignals.exchange(0);
}

void ForgetContinue() { PendingSignals.fetch_and(~static_cast<unsigned>(SignalContinue)); }

int TerminatingSignal() { return EndingSignal; }

void StopProcess() {
  Install(SIGTSTP, SIG_DFL, 0);
  raise(SIGTSTP);
  Install(SIGTSTP, NoteSignal, 0);
}

void DieBySignal(int signal) {
  Install(signal, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(signal);
  _exit(128 + signal);
}
