// What a test can learn about the program under test from outside, without the terminal:
// its memory and processor time, whether it has exited, what it is blocked in, and its
// terminal opened anew (the input it has not read yet, the modes).
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "terminal_session.h"
#include "unique_fd.h"

namespace probe {

struct MemoryUse {
  long ResidentKb = 0;      // VmRSS
  long PeakResidentKb = 0;  // VmHWM
};

std::optional<MemoryUse> ReadMemoryUse(pid_t pid);

// User and system time so far.
std::chrono::milliseconds ProcessorTime(pid_t pid);

// True once the process has exited; it is left unreaped for whoever waits for it.
bool HasExited(pid_t pid);

// The first child process of `pid`, or -1 when it has none.
pid_t FirstChild(pid_t pid);

// The system call the process is blocked in (its number), or -1 when it is running or the
// kernel does not say.
long BlockedSystemCall(pid_t pid);

// The process's standard input, opened anew by its /proc entry: for a terminal, the same
// terminal. Opening it does not make it anybody's controlling terminal.
class ChildTerminal {
 public:
  explicit ChildTerminal(pid_t pid);
  bool IsOpen() const { return fd_.IsOpen(); }
  // Bytes typed that the program has not read yet, bytes still on their way to it included.
  int UnreadInput() const;
  termios Modes() const;
  void SetModes(const termios& modes) const;

 private:
  harness::UniqueFd fd_;
};

// Waits until the program has read every byte meant for it: what was typed and what the terminal
// answered by itself, none still held by the session or unread in the terminal.
bool WaitUntilInputRead(harness::TerminalSession& session, const ChildTerminal& terminal,
                        std::chrono::milliseconds timeout);

// Waits, without reading the terminal, until the process is blocked in a system call; false
// when that does not happen in `timeout`, most likely because the kernel does not say (the tests
// that need it skip then, with NoBlockedCallNote).
bool WaitUntilBlocked(pid_t pid, std::chrono::milliseconds timeout);
inline constexpr const char* NoBlockedCallNote =
    "the kernel does not say what the reader is blocked in (/proc/PID/syscall)";

// Waits for `condition` without reading the terminal, as when nobody reads it, asking
// every millisecond.
bool WaitWithoutReading(const std::function<bool()>& condition, std::chrono::milliseconds timeout);

// Waits for a condition that may turn true without the program writing anything (its input
// read, its exit), so the terminal is read in short slices and the condition asked after each.
bool WaitPolling(harness::TerminalSession& session, const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout);

// The processor time the program uses over `span` of writing nothing: a program that spins
// uses all of it. Empty when it never stays quiet that long (within 20 spans).
std::optional<std::chrono::milliseconds> IdleProcessorTime(harness::TerminalSession& session,
                                                           std::chrono::milliseconds span);

}  // namespace probe
