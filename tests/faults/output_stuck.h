// A terminal that takes no output: nobody reads it (a stalled connection, a frozen window).
#pragma once

#include <sys/syscall.h>
#include <sys/types.h>

#include "e2e_support.h"
#include "process_probe.h"
#include "typed_keys.h"

namespace faults {

// Keys until the reader (`reader`: its process) is stuck writing a frame the terminal does not
// take. Each page key makes a frame of its own.
inline ::testing::AssertionResult MakeOutputStuck(harness::TerminalSession& session,
                                                  const probe::ChildTerminal& terminal, pid_t reader) {
  auto blockedIn = [&] { return probe::BlockedSystemCall(reader); };
  for (int key = 0; key < 2000; ++key) {
    session.Send(key % 2 == 0 ? keys::PgDn : keys::PgUp);
    // Every key read, and the reader blocked: waiting for more keys, or in a write.
    probe::WaitWithoutReading([&] { return terminal.UnreadInput() == 0 && blockedIn() >= 0; }, e2e::Patience);
    if (blockedIn() == SYS_write) return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "the terminal took every frame";
}

}  // namespace faults
