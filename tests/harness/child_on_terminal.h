#pragma once

#include <sys/types.h>

#include "session_options.h"
#include "unique_fd.h"

namespace harness {

// A child started the way a shell starts a command in a terminal window: in a session of its own
// with a fresh pseudo-terminal as its controlling terminal.
struct ChildOnTerminal {
  pid_t Pid = -1;
  UniqueFd Master;      // non-blocking; what the terminal emulator reads and writes
  UniqueFd Slave;       // the parent's own non-blocking open of the terminal, to read its modes
  UniqueFd PidFd;       // readable once the child has exited; not open when the kernel lacks it
  UniqueFd StderrPipe;  // read end, when SessionOptions::StderrToPipe
  UniqueFd StdoutPipe;  // read end, when SessionOptions::StdoutNotTerminal
  std::string InitialModes;
};

// Opens the terminal in cooked mode at the given size and executes the child on it. Throws
// std::system_error when the terminal cannot be set up or the binary cannot be executed.
ChildOnTerminal StartChildOnTerminal(const SessionOptions& options);

}  // namespace harness
