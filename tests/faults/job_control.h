// A user's job-control bash on the terminal, and what a test needs to follow the reader's jobs
// in it: where the reader is, whether it is stopped, and a folder for the files the shell
// writes (the terminal's modes before and after, files a pasted command would create).
#pragma once

#include <sys/types.h>

#include <string>

#include "terminal_session.h"

namespace faults {

// Whether `later` was written, and last written after the last `earlier` (if any was).
inline bool LastWrittenAfter(const std::string& sent, const std::string& later, const std::string& earlier) {
  const size_t last = sent.rfind(later);
  return last != std::string::npos && (sent.rfind(earlier) == std::string::npos || last > sent.rfind(earlier));
}

// The process state /proc shows ('R', 'S', 'T' for stopped, ...); 0 when it is gone.
char ProcessState(pid_t pid);

// The process in `session` running `binary`, or -1 when there is none.
pid_t FindInSession(pid_t session, const std::string& binary);

// An interactive bash prompting "$ ", with a folder of its own that goes when the test ends.
// The terminal answers as `answers` says (unset: at once).
class JobShell {
 public:
  explicit JobShell(harness::AnswerPlan answers = {});
  ~JobShell();
  JobShell(const JobShell&) = delete;
  JobShell& operator=(const JobShell&) = delete;

  harness::TerminalSession& Terminal() { return session_; }
  bool Ready() const { return ready_; }
  const std::string& Folder() const { return folder_; }
  std::string PathOf(const std::string& name) const { return folder_ + "/" + name; }
  bool Exists(const std::string& name) const;

  // Types `line` and Enter.
  void Type(const std::string& line);
  // Types a command followed by one that writes a marker of its own, and waits for the marker.
  // It is typed split in two, so the typed line itself does not show it.
  bool Run(const std::string& command);
  // The reader among the shell's processes, once it is there.
  pid_t WaitForReader();
  // Until the reader's process is stopped.
  bool WaitUntilStopped(pid_t reader);

 private:
  harness::TerminalSession session_;
  std::string folder_;
  bool ready_ = false;
  int commands_ = 0;
};

}  // namespace faults
