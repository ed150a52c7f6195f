#include "child_on_terminal.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "terminal_modes.h"

namespace harness {
namespace {

[[noreturn]] void ThrowErrno(const std::string& what) {
  throw std::system_error(errno, std::generic_category(), what);
}

int CheckFd(int fd, const std::string& what) {
  if (fd < 0) ThrowErrno(what);
  return fd;
}

std::vector<std::string> ChildEnvironment(const SessionOptions& options) {
  std::vector<std::pair<std::string, std::string>> variables = {{"TERM", "xterm-256color"},
                                                                {"LANG", "C.UTF-8"}};
  for (const char* kept : {"PATH", "HOME"}) {
    if (const char* value = std::getenv(kept)) variables.emplace_back(kept, value);
  }
  for (const auto& [name, value] : options.Environment) {
    bool replaced = false;
    for (auto& variable : variables) {
      if (variable.first == name) {
        variable.second = value;
        replaced = true;
      }
    }
    if (!replaced) variables.emplace_back(name, value);
  }
  std::vector<std::string> entries;
  for (const auto& [name, value] : variables) entries.push_back(name + "=" + value);
  return entries;
}

std::vector<char*> PointerArray(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct Pipe {
  UniqueFd Read, Write;
};

Pipe MakePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) ThrowErrno("pipe2");
  return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

[[noreturn]] void ReportExecFailure(int report_fd) {
  int error_number = errno;
  [[maybe_unused]] ssize_t ignored = write(report_fd, &error_number, sizeof error_number);
  _exit(127);
}

// Runs in the forked child, so it sticks to async-signal-safe calls. Every descriptor is first
// moved above 2 so that a source which happens to be 0, 1 or 2 is not overwritten before use.
[[noreturn]] void BecomeChild(int terminal, int input, int output, int error, int exec_report,
                              const char* path, char* const argv[], char* const envp[]) {
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
    sigaction(signal_number, &default_action, nullptr);
  }

  if (setsid() < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) ReportExecFailure(exec_report);

  int high_input = fcntl(input, F_DUPFD_CLOEXEC, 3);
  int high_output = fcntl(output, F_DUPFD_CLOEXEC, 3);
  int high_error = fcntl(error, F_DUPFD_CLOEXEC, 3);
  int high_report = fcntl(exec_report, F_DUPFD_CLOEXEC, 4);
  if (high_input < 0 || high_output < 0 || high_error < 0 || high_report < 0) {
    ReportExecFailure(exec_report);
  }
  if (dup2(high_input, 0) < 0 || dup2(high_output, 1) < 0 || dup2(high_error, 2) < 0 ||
      dup2(high_report, 3) < 0 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) {
    ReportExecFailure(high_report);
  }
  close_range(4, ~0U, 0);

  execve(path, argv, envp);
  ReportExecFailure(3);
}

}  // namespace

ChildOnTerminal StartChildOnTerminal(const SessionOptions& options) {
  if (options.Argv.empty()) throw std::invalid_argument("SessionOptions::Argv is empty");
  ChildOnTerminal child;

  child.Master.Reset(CheckFd(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC), "posix_openpt"));
  if (grantpt(child.Master.Get()) != 0 || unlockpt(child.Master.Get()) != 0) ThrowErrno("unlockpt");
  char slave_name[128];
  if (ptsname_r(child.Master.Get(), slave_name, sizeof slave_name) != 0) ThrowErrno("ptsname_r");
  // The child's own open stays blocking; O_NONBLOCK on a shared open file description would
  // leak into the child's stdin.
  UniqueFd child_terminal(CheckFd(open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC), slave_name));
  child.Slave.Reset(
      CheckFd(open(slave_name, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK), slave_name));
  if (fcntl(child.Master.Get(), F_SETFL, O_NONBLOCK) != 0) ThrowErrno("fcntl O_NONBLOCK");

  termios modes{};
  if (tcgetattr(child_terminal.Get(), &modes) != 0) ThrowErrno("tcgetattr");
  SetShellCookedModes(modes);
  if (tcsetattr(child_terminal.Get(), TCSANOW, &modes) != 0) ThrowErrno("tcsetattr");
  winsize size{};
  size.ws_row = static_cast<unsigned short>(options.Rows);
  size.ws_col = static_cast<unsigned short>(options.Columns);
  if (ioctl(child.Master.Get(), TIOCSWINSZ, &size) != 0) ThrowErrno("TIOCSWINSZ");
  child.InitialModes = ReadTerminalModes(child.Slave.Get());

  UniqueFd null_input;
  if (options.StdinNotTerminal) {
    null_input.Reset(CheckFd(open("/dev/null", O_RDONLY | O_CLOEXEC), "/dev/null"));
  }
  Pipe stdout_pipe, stderr_pipe;
  if (options.StdoutNotTerminal) stdout_pipe = MakePipe();
  if (options.StderrToPipe) stderr_pipe = MakePipe();
  Pipe exec_report = MakePipe();

  std::vector<std::string> argv_strings = options.Argv;
  std::vector<std::string> env_strings = ChildEnvironment(options);
  std::vector<char*> argv = PointerArray(argv_strings);
  std::vector<char*> envp = PointerArray(env_strings);
  const int terminal = child_terminal.Get();

  child.Pid = fork();
  if (child.Pid < 0) ThrowErrno("fork");
  if (child.Pid == 0) {
    BecomeChild(terminal, null_input.IsOpen() ? null_input.Get() : terminal,
                stdout_pipe.Write.IsOpen() ? stdout_pipe.Write.Get() : terminal,
                stderr_pipe.Write.IsOpen() ? stderr_pipe.Write.Get() : terminal,
                exec_report.Write.Get(), argv[0], argv.data(), envp.data());
  }

  exec_report.Write.Reset();
  stdout_pipe.Write.Reset();
  stderr_pipe.Write.Reset();
  child_terminal.Reset();

  // The report pipe closes on a successful exec and carries errno otherwise.
  int exec_errno = 0;
  ssize_t got;
  do {
    got = read(exec_report.Read.Get(), &exec_errno, sizeof exec_errno);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    int status;
    while (waitpid(child.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    throw std::system_error(exec_errno, std::generic_category(), "executing " + options.Argv[0]);
  }

  // Through syscall(), since glibc 2.36's <sys/pidfd.h> lacks extern "C" for C++.
  child.PidFd.Reset(static_cast<int>(syscall(SYS_pidfd_open, child.Pid, 0)));
  if (stdout_pipe.Read.IsOpen()) fcntl(stdout_pipe.Read.Get(), F_SETFL, O_NONBLOCK);
  if (stderr_pipe.Read.IsOpen()) fcntl(stderr_pipe.Read.Get(), F_SETFL, O_NONBLOCK);
  child.StdoutPipe = std::move(stdout_pipe.Read);
  child.StderrPipe = std::move(stderr_pipe.Read);
  return child;
}

}  // namespace harness
