#include "console/terminal/terminal_io.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "console/terminal/window_growth.h"

namespace {

constexpr int InputFd = STDIN_FILENO;
constexpr int OutputFd = STDOUT_FILENO;

// Every mode the program changes in the terminal, with what undoes it. Taking the terminal
// writes the Set column in order; every way out, the crash handler's included, writes the Reset
// column in reverse order. An empty Set is a mode the renderer changes as it draws.
struct ModeChange {
  std::string_view Set;
  std::string_view Reset;
};
constexpr ModeChange ModeChanges[] = {
    {"\x1b[?7l", "\x1b[?7h"},        // autowrap: a cell in column 80 must not wrap or scroll
    {"\x1b[?2004h", "\x1b[?2004l"},  // bracketed paste: pasted text comes marked, never as keys
    {"", "\x1b[?25h"},               // the cursor: never hidden here, but visible again whatever hid it
    {"",
     "\x1b"
     "7\x1b[r\x1b"
     "8"},            // the scroll region; resetting it homes the cursor, so it is saved around
    {"", "\x1b[0m"},  // colours
};

// The modes' sequences joined when compiled, so that the crash handler writes one ready string.
template <size_t Capacity>
struct ModeText {
  char Text[Capacity] = {};
  size_t Length = 0;

  constexpr void Append(std::string_view part) {
    for (const char c : part) Text[Length++] = c;
  }
  std::string_view View() const { return {Text, Length}; }
};

constexpr size_t ModesLength(bool set) {
  size_t length = 0;
  for (const ModeChange& change : ModeChanges) length += (set ? change.Set : change.Reset).size();
  return length;
}

constexpr ModeText<ModesLength(true) + 1> BuildTakeModes() {
  ModeText<ModesLength(true) + 1> text;
  for (const ModeChange& change : ModeChanges) text.Append(change.Set);
  return text;
}

constexpr ModeText<ModesLength(false) + 1> BuildRestoreModes() {
  ModeText<ModesLength(false) + 1> text;
  for (size_t k = std::size(ModeChanges); k-- > 0;) text.Append(ModeChanges[k].Reset);
  return text;
}

constexpr auto TakeModesText = BuildTakeModes();
constexpr auto RestoreModesText = BuildRestoreModes();
// After a crash nobody knows what is on the screen: the prompt goes to a fresh line at the
// bottom, below everything.
constexpr std::string_view CrashTail = "\x1b[999;1H\r\n";

// Signals that end a process unless caught: each puts the terminal back first, then ends the
// program by the same signal. SIGINT is the Ctrl-Break, SIGPIPE is ignored (a closed terminal
// shows as a failed write).
constexpr int EndingSignals[] = {
    SIGTERM,   SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};
// Signals that mean the program itself went wrong: nothing but the modes can be put back.
constexpr int CrashSignals[] = {
    SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP,
#ifdef SIGSYS
    SIGSYS,
#endif
};

// The terminal's own cursor shape, as it reported it; DECSCUSR 0 (its default) when it did not.
// Written before the shape is changed, read by the crash handler too.
char CursorShapeReset[] = "\x1b[0 q";
// And its colour, as it reported it (the colour is set only where it did).
char CursorColourReset[] = "\x1b]12;#000000\x1b\\";

// Modes only some terminals have, in the order of OptionalMode's bits: set once the program
// knows the terminal has them, and from then on set and undone with the table's. The terminal's
// own cursor shape comes back; the keyboard flags pushed are popped.
struct OptionalModeChange {
  const char* Set;
  const char* Reset;
};
const OptionalModeChange OptionalModeChanges[] = {
    {"\x1b[3 q", CursorShapeReset},
    {"\x1b[>1u", "\x1b[<u"},
    {"\x1b]12;#55ffff\x1b\\", CursorColourReset},
};
constexpr int OptionalModeCount = sizeof OptionalModeChanges / sizeof OptionalModeChanges[0];
// The terminal's modes: as found, and whether the program's are in force. Read by the crash
// handler too.
struct TerminalModes {
  termios Original;
  bool HaveOriginal = false;
  volatile sig_atomic_t Taken = 0;
  volatile sig_atomic_t Optional = 0;  // the OptionalMode bits in use
};
TerminalModes Modes;

// What the signal handlers note, and the pipe that wakes a wait for them. Lock-free atomics and
// sig_atomic_t are safe in a signal handler.
struct SignalsNoted {
  int Pipe[2] = {-1, -1};
  std::atomic<unsigned> Pending{0};
  volatile sig_atomic_t EndingNumber = 0;  // the first ending signal, to end by it in turn
  volatile sig_atomic_t WritesBounded = 0;
};
SignalsNoted Signals;
static_assert(std::atomic<unsigned>::is_always_lock_free);
// Once the program is ending, a terminal that takes no output for this long is not waited for:
// nobody may be reading it, and the modes still have to go back.
constexpr int EndingWriteWaitMs = 1000;

// The crash handler runs here, so that even a stack overflow can put the terminal back.
alignas(16) char CrashStack[64 * 1024];

bool IsEndingSignal(int signal) {
  for (const int ending : EndingSignals) {
    if (signal == ending) return true;
  }
#ifdef SIGRTMIN
  if (signal >= SIGRTMIN && signal <= SIGRTMAX) return true;
#endif
  return false;
}

void NoteSignal(int signal) {
  const int savedErrno = errno;
  unsigned bit = 0;
  switch (signal) {
    case SIGINT:
      bit = SignalBreak;
      Signals.WritesBounded = 1;
      break;
    case SIGTSTP: bit = SignalStop; break;
    case SIGCONT: bit = SignalContinue; break;
    case SIGWINCH: bit = SignalResize; break;
    default:
      if (IsEndingSignal(signal)) {
        bit = SignalEnding;
        Signals.WritesBounded = 1;
        if (Signals.EndingNumber == 0) Signals.EndingNumber = signal;
      }
  }
  Signals.Pending.fetch_or(bit);
  if (Signals.Pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = write(Signals.Pipe[1], &byte, 1);
  }
  errno = savedErrno;
}

void SetOriginalModes() {
  if (!Modes.HaveOriginal) return;
  // TCSAFLUSH: input the program has not read is dropped, so keys meant for it never reach the
  // shell, and neither does the rest of a paste.
  while (tcsetattr(InputFd, TCSAFLUSH, &Modes.Original) != 0 && errno == EINTR) {
  }
}

size_t TextLength(const char* text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

// Sets or undoes (in the reverse order) the optional modes in use. From the crash handler only
// plain write calls are safe.
void WriteOptionalModes(bool set, bool fromCrash) {
  const unsigned modes = static_cast<unsigned>(Modes.Optional);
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

// A crash still leaves the terminal usable: the modes go back, then the signal does what it
// would have done.
void OnCrashSignal(int signal) {
  if (Modes.Taken) {
    Modes.Taken = 0;
    WriteOptionalModes(false, true);
    [[maybe_unused]] ssize_t ignored = write(OutputFd, RestoreModesText.Text, RestoreModesText.Length);
    WriteSizeUndo();
    ignored = write(OutputFd, CrashTail.data(), CrashTail.size());
    SetOriginalModes();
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

void InstallHandlers() {
  if (pipe(Signals.Pipe) == 0) {
    for (int fd : Signals.Pipe) {
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
  }
  // A parent may have blocked signals, and the mask is inherited: blocked, a handler never runs
  // (no redraw on a resize, no end on SIGTERM or Ctrl-C). Every signal handled here is let in.
  sigset_t handled;
  sigemptyset(&handled);
  for (int signal : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH}) {
    Install(signal, NoteSignal, 0);
    sigaddset(&handled, signal);
  }
  for (int signal : EndingSignals) {
    Install(signal, NoteSignal, 0);
    sigaddset(&handled, signal);
  }
#ifdef SIGRTMIN
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    Install(signal, NoteSignal, 0);
    sigaddset(&handled, signal);
  }
#endif
  for (int signal : CrashSignals) sigaddset(&handled, signal);
  sigprocmask(SIG_UNBLOCK, &handled, nullptr);
  stack_t stack = {};
  stack.ss_sp = CrashStack;
  stack.ss_size = sizeof CrashStack;
  const bool haveStack = sigaltstack(&stack, nullptr) == 0;
  for (int signal : CrashSignals) Install(signal, OnCrashSignal, SA_RESETHAND | (haveStack ? SA_ONSTACK : 0));
  // A closed terminal shows as EPIPE or EIO from write, not as a silent death.
  Install(SIGPIPE, SIG_IGN, 0);
}

void DrainSignalPipe() {
  char drain[64];
  while (Signals.Pipe[0] >= 0 && read(Signals.Pipe[0], drain, sizeof drain) > 0) {
  }
}

bool InForeground() {
  const pid_t group = tcgetpgrp(InputFd);
  // A terminal that cannot say (not the controlling one) has no foreground to share.
  return group < 0 || group == getpgrp();
}

// A background job that touched the terminal would get SIGTTOU from the kernel: the whole job
// stops and the shell says so. That is done here before anything is touched. A job that ignores
// SIGTTOU, or one in a process group no shell can continue, looks again every so often. False
// when a signal asked the program to end meanwhile.
bool WaitForForeground() {
  while (!InForeground()) {
    if (Signals.Pending.load() & SignalEnding) return false;
    struct sigaction current = {};
    sigaction(SIGTTOU, nullptr, &current);
    if (current.sa_handler == SIG_DFL) {
      kill(0, SIGTTOU);
      // The SIGCONT that ends this stop is answered by taking the terminal here.
      Signals.Pending.fetch_and(~static_cast<unsigned>(SignalContinue));
    }
    if (!InForeground()) WaitForSignal(std::chrono::milliseconds(100));
  }
  return true;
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

// Raw mode and the program's terminal modes, in the foreground only. A stop in between (the
// job was put in the background) makes tcsetattr fail with EINTR once continued: then it waits
// for the foreground again.
bool Take() {
  const termios raw = RawModes(Modes.Original);
  for (;;) {
    if (!WaitForForeground()) return false;
    // TCSANOW, not TCSAFLUSH: keys typed ahead stay queued for the program.
    if (tcsetattr(InputFd, TCSANOW, &raw) == 0) break;
    if (errno != EINTR) return false;
  }
  Modes.Taken = 1;
  if (!WriteTerminal(TakeModesText.View())) return false;
  WriteOptionalModes(true, false);
  return true;
}

}  // namespace

bool HaveTerminal() {
  if (isatty(InputFd) != 1 || isatty(OutputFd) != 1) return false;
  // Keys and screen on one terminal: raw mode, the questions and their answers all go through
  // it. Standard input on one terminal and output on another is no terminal to draw on.
  struct stat input = {};
  struct stat output = {};
  return fstat(InputFd, &input) == 0 && fstat(OutputFd, &output) == 0 && input.st_rdev == output.st_rdev;
}

bool TakeTerminal() {
  InstallHandlers();
  // Nothing is taken yet, so a signal that ends the program while it waits has nothing to undo.
  if (!WaitForForeground()) DieBySignal(Signals.EndingNumber);
  // The modes are saved only now: in the background they may be another program's.
  for (;;) {
    if (tcgetattr(InputFd, &Modes.Original) == 0) break;
    if (errno != EINTR) return false;
  }
  Modes.HaveOriginal = true;
  return Take();
}

bool TerminalTaken() { return Modes.Taken != 0; }

bool UndoScreenModes() {
  if (!Modes.Taken) return false;
  // In the background the terminal is the shell's, which has put its own modes back: anything
  // written now would land on its screen.
  if (!InForeground()) {
    Modes.Taken = 0;
    return false;
  }
  WriteOptionalModes(false, false);
  [[maybe_unused]] const bool written = WriteTerminal(RestoreModesText.View());
  WriteSizeUndo();
  return true;
}

void GiveLineModeBack() {
  if (!Modes.Taken) return;
  Modes.Taken = 0;
  SetOriginalModes();
}

void ReleaseTerminal() {
  if (UndoScreenModes()) GiveLineModeBack();
}

void RetakeTerminal() {
  if (Modes.Taken || !Modes.HaveOriginal) return;
  [[maybe_unused]] const bool taken = Take();
}

std::string_view TakeOptionalMode(OptionalMode mode) {
  if (static_cast<unsigned>(Modes.Optional) & mode) return {};
  Modes.Optional = static_cast<sig_atomic_t>(static_cast<unsigned>(Modes.Optional) | mode);
  for (int k = 0; k < OptionalModeCount; ++k) {
    if (mode == (1u << k)) return {OptionalModeChanges[k].Set, TextLength(OptionalModeChanges[k].Set)};
  }
  return {};
}

void UseOptionalMode(OptionalMode mode) {
  const std::string_view text = TakeOptionalMode(mode);
  if (!text.empty()) [[maybe_unused]]
    const bool written = WriteTerminal(text);
}

void RestoreCursorShapeAs(int style) {
  // One byte: the crash handler reads either the old shape or the new one.
  CursorShapeReset[2] = static_cast<char>('0' + (style >= 0 && style <= 6 ? style : 0));
}

void RestoreCursorColourAs(Rgb colour) {
  if (static_cast<unsigned>(Modes.Optional) & CursorColourMode) return;
  static constexpr char Hex[] = "0123456789abcdef";
  const uint8_t channels[] = {colour.Red, colour.Green, colour.Blue};
  for (int k = 0; k < 3; ++k) {
    CursorColourReset[6 + 2 * k] = Hex[channels[k] >> 4];
    CursorColourReset[7 + 2 * k] = Hex[channels[k] & 15];
  }
}

TerminalSize ReadTerminalSize() {
  winsize size = {};
  if (ioctl(OutputFd, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0) return {25, 80};
  return {size.ws_row, size.ws_col};
}

void WaitForSignal(std::chrono::milliseconds limit) {
  const auto milliseconds = static_cast<long>(limit.count());
  fd_set ready;
  FD_ZERO(&ready);
  if (Signals.Pipe[0] >= 0) FD_SET(Signals.Pipe[0], &ready);
  timeval wait = {static_cast<time_t>(milliseconds / 1000), static_cast<suseconds_t>((milliseconds % 1000) * 1000)};
  if (select(Signals.Pipe[0] + 1, &ready, nullptr, nullptr, &wait) > 0) DrainSignalPipe();
}

bool WriteTerminal(std::string_view bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    if (Signals.WritesBounded != 0) {
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(OutputFd, &writable);
      timeval limit = {EndingWriteWaitMs / 1000, (EndingWriteWaitMs % 1000) * 1000};
      if (select(OutputFd + 1, nullptr, &writable, nullptr, &limit) <= 0) return false;
    }
    const ssize_t written = write(OutputFd, bytes.data() + done, bytes.size() - done);
    if (written > 0) {
      done += static_cast<size_t>(written);
      continue;
    }
    if (written < 0 && errno == EINTR) {
      if (Signals.Pending.load() & SignalEnding) return false;
      continue;
    }
    if (written < 0 && errno == EAGAIN) {
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(OutputFd, &writable);
      timeval limit = {0, 100 * 1000};
      select(OutputFd + 1, nullptr, &writable, nullptr, &limit);
      continue;
    }
    return false;
  }
  return true;
}

void BoundWrites() { Signals.WritesBounded = 1; }

namespace {

ReadResult ReadTerminalWaking(uint8_t* buffer, size_t capacity, std::chrono::milliseconds timeout, size_t& count,
                              unsigned wakingSignals) {
  count = 0;
  if ((Signals.Pending.load() & wakingSignals) != 0) return ReadResult::Signal;
  const bool watchPipe = wakingSignals == ~0u;
  // select, not poll: macOS's poll reports a terminal device as invalid.
  fd_set readable;
  FD_ZERO(&readable);
  int highest = -1;
  if (capacity > 0) {
    FD_SET(InputFd, &readable);
    highest = InputFd;
  }
  if (watchPipe && Signals.Pipe[0] >= 0) {
    FD_SET(Signals.Pipe[0], &readable);
    if (Signals.Pipe[0] > highest) highest = Signals.Pipe[0];
  }
  timeval limit = {};
  timeval* limitPointer = nullptr;
  if (timeout.count() >= 0) {
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    limitPointer = &limit;
  }
  const int ready = select(highest + 1, &readable, nullptr, nullptr, limitPointer);
  if (ready < 0) return errno == EINTR ? ReadResult::Signal : ReadResult::Closed;
  if (ready == 0) return ReadResult::Timeout;
  if (watchPipe && Signals.Pipe[0] >= 0 && FD_ISSET(Signals.Pipe[0], &readable)) DrainSignalPipe();
  if (capacity > 0 && FD_ISSET(InputFd, &readable)) {
    const ssize_t got = read(InputFd, buffer, capacity);
    if (got > 0) {
      count = static_cast<size_t>(got);
      return ReadResult::Bytes;
    }
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) return ReadResult::Signal;
    // End of input, or a terminal hung up under the program.
    return ReadResult::Closed;
  }
  return ReadResult::Signal;
}

}  // namespace

ReadResult ReadTerminal(uint8_t* buffer, size_t capacity, std::chrono::milliseconds timeout, size_t& count) {
  return ReadTerminalWaking(buffer, capacity, timeout, count, ~0u);
}

// The signal pipe is not watched (a signal noted before would end the wait at once, again and
// again): a signal still cuts the wait short, as no handler restarts select.
ReadResult ReadTerminalUnlessEnding(uint8_t* buffer, size_t capacity, std::chrono::milliseconds timeout,
                                    size_t& count) {
  return ReadTerminalWaking(buffer, capacity, timeout, count, SignalEnding);
}

unsigned PeekSignals() { return Signals.Pending.load(); }

unsigned TakeSignals() { return Signals.Pending.exchange(0); }

void ForgetContinue() { Signals.Pending.fetch_and(~static_cast<unsigned>(SignalContinue)); }

int EndingSignal() { return Signals.EndingNumber; }

void StopProcess() {
  Install(SIGTSTP, SIG_DFL, 0);
  // The whole process group, as the terminal's own Ctrl-Z would stop it: a wrapper that does no
  // job control (sh -c, a script, make) shares the group, and the user's shell takes the
  // terminal back only once every process of the job has stopped.
  kill(0, SIGTSTP);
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
