// Signals are never lost: not when a parent started the reader with them blocked, and not a
// SIGTSTP from another program while keys are arriving.
#include <signal.h>

#include "e2e_support.h"
#include "job_control.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using e2e::Patience;
using harness::TerminalSession;

harness::SessionOptions ReaderWithSignalsBlocked() {
  harness::SessionOptions options = e2e::Reader();
  options.BlockedSignals = {SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT, SIGQUIT};
  return options;
}

TEST(BlockedSignals, AResizeStillRedraws) {
  TerminalSession session(ReaderWithSignalsBlocked());
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  session.Resize(20, 80);
  EXPECT_TRUE(session.WaitFor(
      [&] {
        return session.RowText(1).find("80") != std::string::npos &&
               session.RowText(1).find("Line: ") == std::string::npos;
      },
      Patience))
      << "the too-small notice never came\n"
      << session.ScreenDump();
  session.Resize(25, 80);
  EXPECT_TRUE(e2e::WaitForPage(session, 1)) << "the screen never came back";
  session.Send("\x1b");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(e2e::ExitCode(*status), 0);
}

TEST(BlockedSignals, EndingSignalsAndCtrlBreakStillEnd) {
  for (const int signal : {SIGTERM, SIGINT}) {
    TerminalSession session(ReaderWithSignalsBlocked());
    ASSERT_TRUE(e2e::WaitForPage(session, 1)) << strsignal(signal);
    session.Signal(signal);
    const auto status = session.WaitExit(Patience);
    ASSERT_TRUE(status.has_value()) << strsignal(signal) << ": the signal was never let in";
    if (signal == SIGINT) {
      EXPECT_EQ(e2e::ExitCode(*status), 255);
    } else {
      ASSERT_TRUE(WIFSIGNALED(*status)) << *status;
      EXPECT_EQ(WTERMSIG(*status), signal);
    }
    EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << strsignal(signal);
  }
}

// A stop asked for by another program is no paste: keys arriving, or queued, must not cancel it
// the way they cancel a Ctrl-Z byte in the middle of pasted text.
TEST(ExternalStop, SigtstpWhileKeysArriveStopsTheReader) {
  JobShell shell;
  ASSERT_TRUE(shell.Ready());
  shell.Type("'" FOLIANTO_BINARY "'");
  ASSERT_TRUE(e2e::WaitForPage(shell.Terminal(), 1)) << shell.Terminal().ScreenDump();
  const pid_t reader = shell.WaitForReader();
  ASSERT_GT(reader, 0);
  // Keys the reader takes and ignores; those that come after the stop reach the shell's line.
  const std::string keys(3000, 'x');
  shell.Terminal().Send(keys);
  ASSERT_EQ(kill(reader, SIGTSTP), 0);
  shell.Terminal().Send(keys);
  // The reader's own state says it stopped; the shell's line about it is looked for in all it
  // wrote, since the keys after the stop, echoed behind the shell's prompt, can scroll it away.
  EXPECT_TRUE(shell.WaitUntilStopped(reader)) << "the stop was dropped\n" << shell.Terminal().ScreenDump();
  // Each line is typed once the shell prompts for it: its prompt after the line about the stop.
  const auto promptsAfterTheStop = [&] {
    const std::string& sent = shell.Terminal().Transcript();
    const size_t stopped = sent.find("Stopped");
    return stopped == std::string::npos ? size_t{0} : e2e::Count(sent.substr(stopped), "$ ");
  };
  ASSERT_TRUE(shell.Terminal().WaitFor([&] { return promptsAfterTheStop() >= 1; }, Patience))
      << shell.Terminal().ScreenDump();
  // Ctrl-U and Enter: what reached the shell's line is cleared, or, where it came while the
  // terminal was still in raw mode and so stands as a line of its own, run and refused; then fg.
  shell.Type("\x15");
  ASSERT_TRUE(shell.Terminal().WaitFor([&] { return promptsAfterTheStop() >= 2; }, Patience))
      << shell.Terminal().ScreenDump();
  shell.Type("fg");
  // Taken back: bracketed paste on again after the stop turned it off.
  ASSERT_TRUE(shell.Terminal().WaitFor(
      [&] { return LastWrittenAfter(shell.Terminal().Transcript(), "\x1b[?2004h", "\x1b[?2004l"); }, Patience))
      << shell.Terminal().ScreenDump();
  ASSERT_TRUE(e2e::WaitForReader(shell.Terminal())) << shell.Terminal().ScreenDump();
  shell.Terminal().Send("\x1b");
  EXPECT_TRUE(shell.Terminal().WaitForText("All rights reserved.", Patience)) << shell.Terminal().ScreenDump();
}

}  // namespace
}  // namespace faults
