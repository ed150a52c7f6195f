// A terminal that takes no output: nobody reads it (a stalled connection, a frozen window).
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include <string>

#include "e2e_support.h"
#include "process_probe.h"
#include "typed_keys.h"

namespace faults {

// Keys until the reader (`reader`: its process) is stuck writing a frame the terminal does not
// take. Each page key makes a frame of its own. The reader follows some frames with a question
// for the cursor, and one that nobody answers soon makes the line count as slow (as late answers
// on a loaded machine do too): then no frame is composed before the last one's answer comes or
// seconds have passed, and too few would come to fill the terminal. So each key comes after the
// answer to the question the last frame may have ended with, typed as the terminal sends it:
// however the line was judged, no frame waits. An answer to no question is taken as none.
// Without `answering` no answer is typed: for a terminal that never answers, which the reader
// asks nothing after start, and would take an answer typed soon after start for its own.
inline ::testing::AssertionResult MakeOutputStuck(harness::TerminalSession& session,
                                                  const probe::ChildTerminal& terminal, pid_t reader,
                                                  bool answering = true) {
  const std::string answer =
      answering ? "\x1b[" + std::to_string(session.CursorRow()) + ";" + std::to_string(session.CursorColumn()) + "R"
                : std::string();
  auto blockedIn = [&] { return probe::BlockedSystemCall(reader); };
  for (int key = 0; key < 2000; ++key) {
    session.Send(answer + (key % 2 == 0 ? keys::PgDn : keys::PgUp));
    // Every key read, and the reader blocked: waiting for more keys, or in a write.
    probe::WaitWithoutReading([&] { return terminal.UnreadInput() == 0 && blockedIn() >= 0; }, e2e::Patience);
    if (blockedIn() == SYS_write) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the terminal took every frame";
}

}  // namespace faults
