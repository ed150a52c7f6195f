#include "job_control.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>
#include <utility>

#include "e2e_support.h"
#include "file_text.h"
#include "process_probe.h"

namespace faults {

namespace {

std::string StatFields(pid_t pid) {
  // A process that ends between the open and the read fails the read (ESRCH): ReadFile gives
  // an empty text for it where an istreambuf_iterator would throw.
  const std::string text = harness::ReadFile("/proc/" + std::to_string(pid) + "/stat");
  // The command name in parentheses may hold spaces; the fields after it are plain.
  const size_t close = text.rfind(')');
  return close == std::string::npos ? std::string() : text.substr(close + 2);
}

}  // namespace

char ProcessState(pid_t pid) {
  const std::string fields = StatFields(pid);
  return fields.empty() ? 0 : fields[0];
}

pid_t FindInSession(pid_t session, const std::string& binary) {
  char wanted[PATH_MAX];
  if (realpath(binary.c_str(), wanted) == nullptr) return -1;
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return -1;
  pid_t found = -1;
  while (const dirent* entry = readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::istringstream fields(StatFields(pid));
    std::string state;
    long parent = 0, group = 0, sessionId = 0;
    if (!(fields >> state >> parent >> group >> sessionId) || sessionId != session) continue;
    char exe[PATH_MAX];
    const ssize_t length = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    if (length <= 0) continue;
    exe[length] = 0;
    if (std::string(exe) == wanted) {
      found = pid;
      break;
    }
  }
  closedir(proc);
  return found;
}

namespace {

// Without line editing: readline would switch bracketed paste on and off itself at every
// prompt, and its own modes would stand between the reader's and the shell's.
harness::SessionOptions ShellWithoutLineEditing(harness::AnswerPlan answers) {
  harness::SessionOptions options = e2e::InteractiveShell();
  options.Argv.insert(options.Argv.begin() + 1, "--noediting");  // long options come first
  options.Answers = std::move(answers);
  return options;
}

}  // namespace

JobShell::JobShell(harness::AnswerPlan answers) : session_(ShellWithoutLineEditing(std::move(answers))) {
  char folder[] = "/tmp/folianto-jobs-XXXXXX";
  if (mkdtemp(folder) != nullptr) folder_ = folder;
  ready_ = !folder_.empty() && harness::WaitForShellPrompt(session_, "", e2e::Patience);
}

JobShell::~JobShell() {
  if (!folder_.empty()) std::system(("rm -rf '" + folder_ + "'").c_str());
}

bool JobShell::Exists(const std::string& name) const { return access(PathOf(name).c_str(), F_OK) == 0; }

void JobShell::Type(const std::string& line) { session_.Send(line + "\r"); }

bool JobShell::Run(const std::string& command) {
  const std::string marker = "DONE-" + std::to_string(++commands_);
  const std::string half = marker.substr(0, marker.size() / 2);
  Type(command + "; echo " + half + "''" + marker.substr(half.size()));
  return session_.WaitFor(
      [&] {
        // The command's output, not the typed line (a prompt may stand before it).
        for (int row = 1; row <= session_.Rows(); ++row) {
          const std::string text = session_.RowText(row);
          if (text.find(marker + " ") != std::string::npos && text.find("echo") == std::string::npos) return true;
        }
        return false;
      },
      e2e::Patience);
}

pid_t JobShell::WaitForReader() {
  pid_t reader = -1;
  // Polled: the reader's exec shows nothing on the terminal to wake a wait for output.
  probe::WaitPolling(
      session_,
      [&] {
        reader = FindInSession(session_.Pid(), FOLIANTO_BINARY);
        return reader > 0;
      },
      e2e::Patience);
  return reader;
}

bool JobShell::WaitUntilStopped(pid_t reader) {
  return probe::WaitPolling(session_, [&] { return ProcessState(reader) == 'T'; }, e2e::Patience);
}

}  // namespace faults
