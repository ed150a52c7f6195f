#include "issue_text_file.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace bench {
namespace {

using std::chrono::milliseconds;

// Waits for `pid` until `deadline`, then kills it; its exit status either way.
int WaitBounded(pid_t pid, Clock::time_point deadline) {
  const int exited = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (exited >= 0) {
    pollfd done = {exited, POLLIN, 0};
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now()).count();
    if (poll(&done, 1, left > 0 ? static_cast<int>(left) : 0) != 1) kill(pid, SIGKILL);
    close(exited);
  } else {
    kill(pid, SIGKILL);  // no way to wait with a bound
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

}  // namespace

IssueTextFile::IssueTextFile() {
  char folder[] = "/tmp/folianto-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
  folder_ = folder;
  path_ = folder_ + "/kovralis-5.txt";
}

IssueTextFile::~IssueTextFile() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

bool IssueTextFile::Write(const std::string& tool, const std::vector<std::string>& lines, Clock::time_point deadline,
                          std::string& problem) {
  const int output = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (output < 0) {
    problem = "cannot create " + path_;
    return false;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(output, STDOUT_FILENO);
    execl(tool.c_str(), tool.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(output);
  if (pid < 0) {
    problem = "cannot start " + tool;
    return false;
  }
  const int status = WaitBounded(pid, deadline);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    problem = tool + " failed";
    return false;
  }
  std::ifstream in(path_);
  std::string line;
  size_t number = 0;
  while (std::getline(in, line)) {
    if (++number >= lines.size() || line != lines[number]) {
      problem = path_ + " differs from the issue at line " + std::to_string(number);
      return false;
    }
  }
  if (number + 1 != lines.size()) {
    problem = path_ + " holds " + std::to_string(number) + " lines";
    return false;
  }
  return true;
}

}  // namespace bench
