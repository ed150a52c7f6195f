#include "process_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <thread>

#include "file_text.h"

namespace probe {

std::optional<MemoryUse> ReadMemoryUse(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  MemoryUse use;
  bool resident = false, peak = false;
  std::string name;
  while (status >> name) {
    if (name == "VmRSS:") resident = static_cast<bool>(status >> use.ResidentKb);
    if (name == "VmHWM:") peak = static_cast<bool>(status >> use.PeakResidentKb);
    status.ignore(1 << 16, '\n');
  }
  if (!resident || !peak) return std::nullopt;
  return use;
}

std::chrono::milliseconds ProcessorTime(pid_t pid) {
  // Empty, not an exception, when the process has just ended (the read fails with ESRCH).
  const std::string text = harness::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold spaces; the fields after it are plain numbers.
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return std::chrono::milliseconds(0);
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  // utime and stime are fields 14 and 15; after the name, the state is field 3.
  for (int number = 3; number < 14; ++number) fields >> field;
  long user = 0, system = 0;
  fields >> user >> system;
  const long ticksPerSecond = sysconf(_SC_CLK_TCK);
  return std::chrono::milliseconds((user + system) * 1000 / ticksPerSecond);
}

bool HasExited(pid_t pid) {
  siginfo_t info{};
  if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) return true;
  return info.si_pid == pid;
}

pid_t FirstChild(pid_t pid) {
  const std::string id = std::to_string(pid);
  std::ifstream children("/proc/" + id + "/task/" + id + "/children");
  pid_t child = -1;
  if (!(children >> child)) return -1;
  return child;
}

long BlockedSystemCall(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/syscall");
  std::string first;
  if (!(file >> first) || first == "running") return -1;
  try {
    return std::stol(first);
  } catch (const std::exception&) {
    return -1;
  }
}

ChildTerminal::ChildTerminal(pid_t pid)
    : fd_(open(("/proc/" + std::to_string(pid) + "/fd/0").c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}

int ChildTerminal::UnreadInput() const {
  // A pseudo-terminal hands bytes written to it on to this side a moment later: until then the
  // count is 0 with the bytes still on their way. A look for input (poll) waits for the hand-over.
  pollfd terminal = {fd_.Get(), POLLIN, 0};
  while (poll(&terminal, 1, 0) < 0 && errno == EINTR) {
  }
  int count = 0;
  if (ioctl(fd_.Get(), FIONREAD, &count) != 0) throw std::system_error(errno, std::generic_category(), "FIONREAD");
  return count;
}

termios ChildTerminal::Modes() const {
  termios modes{};
  if (tcgetattr(fd_.Get(), &modes) != 0) throw std::system_error(errno, std::generic_category(), "tcgetattr");
  return modes;
}

void ChildTerminal::SetModes(const termios& modes) const {
  if (tcsetattr(fd_.Get(), TCSANOW, &modes) != 0) throw std::system_error(errno, std::generic_category(), "tcsetattr");
}

bool WaitWithoutReading(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

bool WaitUntilBlocked(pid_t pid, std::chrono::milliseconds timeout) {
  return WaitWithoutReading([&] { return BlockedSystemCall(pid) >= 0; }, timeout);
}

bool WaitPolling(harness::TerminalSession& session, const std::function<bool()>& condition,
                 std::chrono::milliseconds timeout) {
  constexpr std::chrono::milliseconds Slice{2};
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    session.ReadFor(Slice);
  }
  return true;
}

bool WaitUntilInputRead(harness::TerminalSession& session, const ChildTerminal& terminal,
                        std::chrono::milliseconds timeout) {
  return WaitPolling(session, [&] { return !session.InputPending() && terminal.UnreadInput() == 0; }, timeout);
}

std::optional<std::chrono::milliseconds> IdleProcessorTime(harness::TerminalSession& session,
                                                           std::chrono::milliseconds span) {
  const auto before = ProcessorTime(session.Pid());
  if (!session.WaitForQuiet(span, span * 20)) return std::nullopt;
  return ProcessorTime(session.Pid()) - before;
}

}  // namespace probe
