// The terminal failing under the reader: output that cannot be written, input at its end,
// a terminal nobody reads any more, and signals at moments the end-to-end tests do not reach.
// Every way out puts the terminal's modes back and ends with a non-zero status.
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>

#include "e2e_support.h"
#include "output_stuck.h"
#include "process_probe.h"
#include "typed_keys.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using e2e::ExitCode;
using e2e::Patience;
using harness::TerminalSession;

using keys::Down;
using keys::PgDn;
using keys::PgUp;

// A terminal write that fails with ENOSPC is what a full device gives. A terminal never does,
// so the failure is put in with an LD_PRELOAD shim once the reader is up: standard output still
// is the terminal, and only the writes fail.
TEST(OutputFails, AFullDeviceEndsTheReaderWithStatus1AndTheModesBack) {
  char folder[] = "/tmp/folianto-full-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string trigger = std::string(folder) + "/full";
  auto options = e2e::Reader();
  options.Environment = {{"LD_PRELOAD", FULL_OUTPUT_SHIM},
                         {"FOLIANTO_FULL_OUTPUT_AFTER", trigger},
                         // The shim comes before the sanitizer runtime in a sanitizer build.
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  TerminalSession session(options);
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  session.Send(Down);
  ASSERT_TRUE(e2e::WaitForPage(session, 2));
  std::ofstream(trigger).put('\n');  // from now on the device is full
  const size_t writtenBefore = session.TranscriptSize();
  session.Send(Down);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value()) << "the reader must not hang or retry for ever on a failing terminal";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_EQ(session.TranscriptSize(), writtenBefore) << "nothing could be written";
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
  std::remove(trigger.c_str());
  rmdir(folder);
}

// A terminal read returns nothing only at the end of input. Besides a hang-up (an end-to-end
// test), that happens when another program on the terminal turns line editing back on behind the
// reader's back and Ctrl-D is typed at the start of a line.
TEST(InputEnds, EndOfFileEndsTheReaderWithStatus1AndTheModesBack) {
  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  const probe::ChildTerminal terminal(session.Pid());
  ASSERT_TRUE(terminal.IsOpen());
  // The first frame ends with a question for the cursor (the second, after the one at start-up).
  // Its answer must be read before line editing comes on: still in the terminal then, it would
  // be the line that Ctrl-D hands over, and the reader would read it instead of the end.
  ASSERT_TRUE(session.WaitFor([&] { return e2e::Count(session.Transcript(), "\x1b[6n") >= 2; }, Patience));
  ASSERT_TRUE(probe::WaitUntilInputRead(session, terminal, Patience));
  termios modes = terminal.Modes();
  ASSERT_EQ(modes.c_cc[VEOF], 0x04);
  modes.c_lflag |= ICANON;
  terminal.SetModes(modes);
  // Two Ctrl-D: bytes written to the terminal reach its line discipline a little later, so the
  // answer may still be on its way and become a line of its own, which the first Ctrl-D hands
  // over; the second is then at the start of a line, and ends the input all the same.
  session.Send("\x04\x04");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value()) << "the reader must notice that its input has ended";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << "the modes from before the reader, not the stray ones";
  EXPECT_TRUE(session.CursorVisible());
  // The terminal still works: the screen stays and the shell's prompt goes below it.
  EXPECT_NE(session.ScreenDump().find("to scroll text."), std::string::npos) << session.ScreenDump();
  EXPECT_GT(session.CursorRow(), 23) << session.ScreenDump();
  EXPECT_EQ(session.CursorColumn(), 1);
}

struct StuckEnding {
  const char* name;
  int signal;  // sent while the output is stuck; 0 closes the terminal instead
};

void PrintTo(const StuckEnding& ending, std::ostream* out) { *out << ending.name; }

// One case a test, so that the cases' bounded waits run side by side.
class OutputStuckEnding : public ::testing::TestWithParam<StuckEnding> {};

TEST_P(OutputStuckEnding, StillEndsTheReader) {
  const StuckEnding& c = GetParam();
  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(e2e::WaitForPage(session, 1)) << c.name;
  if (!probe::WaitUntilBlocked(session.Pid(), Patience)) {
    GTEST_SKIP() << probe::NoBlockedCallNote;
  }
  const probe::ChildTerminal terminal(session.Pid());
  ASSERT_TRUE(MakeOutputStuck(session, terminal, session.Pid())) << c.name;
  if (c.signal != 0) {
    session.Signal(c.signal);
  } else {
    session.HangUp();
  }
  // Still nobody reads the terminal: the reader must end all the same.
  EXPECT_TRUE(probe::WaitWithoutReading([&] { return probe::HasExited(session.Pid()); }, Patience))
      << c.name << ": still blocked in system call " << probe::BlockedSystemCall(session.Pid());
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value()) << c.name;
  if (c.signal != 0) {
    ASSERT_TRUE(WIFSIGNALED(*status)) << c.name << ", status " << *status;
    EXPECT_EQ(WTERMSIG(*status), c.signal) << c.name;
    EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << c.name;
  } else {
    EXPECT_TRUE(WIFSIGNALED(*status) || ExitCode(*status) != 0) << c.name;
  }
}

INSTANTIATE_TEST_SUITE_P(OutputStuck, OutputStuckEnding,
                         ::testing::Values(StuckEnding{"SIGTERM", SIGTERM}, StuckEnding{"SIGHUP", SIGHUP},
                                           StuckEnding{"SIGQUIT", SIGQUIT}, StuckEnding{"HangUp", 0}),
                         [](const ::testing::TestParamInfo<StuckEnding>& info) {
                           return std::string(info.param.name);
                         });

// SIGINT is the Ctrl-Break: it ends the reader with status 255 even when nobody reads the
// terminal, after the same bounded wait as the signals above.
TEST(OutputStuck, ACtrlBreakFromOutsideStillEndsTheReaderWithStatus255) {
  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  if (!probe::WaitUntilBlocked(session.Pid(), Patience)) {
    GTEST_SKIP() << probe::NoBlockedCallNote;
  }
  const probe::ChildTerminal terminal(session.Pid());
  ASSERT_TRUE(MakeOutputStuck(session, terminal, session.Pid()));
  session.Signal(SIGINT);
  EXPECT_TRUE(probe::WaitWithoutReading([&] { return probe::HasExited(session.Pid()); }, Patience))
      << "still blocked in system call " << probe::BlockedSystemCall(session.Pid());
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 255);
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
}

// A terminal busy with a flood of its own input reads the reader's output late. A Ctrl-C
// typed once the line mode is back makes the kernel drop the output the terminal has not read
// yet (on Linux all but the 4 KB its side holds already), and what undoes the reader's modes is
// written last: the line mode must come back only once the terminal has read it. Here the
// terminal reads nothing from some frames before a Ctrl-C until the reader has dealt with it,
// then a second Ctrl-C comes, then the terminal reads again.
// Pages read as they come, until the reader has just asked for the cursor after a frame to
// check the line's pace and asks that only once in many pages. False where the line was taken
// for a slow one (a check answered late on a loaded machine): every frame then waits for its
// answer.
bool ReadPagesUntilCheckedRarely(TerminalSession& session) {
  auto checkedRarely = [&] {
    const std::string& transcript = session.Transcript();
    const size_t last = transcript.rfind("\x1b[6n");
    const size_t before =
        last == std::string::npos || last == 0 ? std::string::npos : transcript.rfind("\x1b[6n", last - 1);
    return before != std::string::npos && last - before > 32 * 1024 && transcript.size() - last < 16;
  };
  for (int key = 0; !checkedRarely(); ++key) {
    if (key == 400) return false;
    session.Send(key % 2 == 0 ? PgDn : PgUp);
    EXPECT_TRUE(e2e::WaitForPage(session, key % 2 == 0 ? 24 : 1)) << "key " << key;
  }
  return true;
}

TEST(OutputUnread, ASecondCtrlCLosesNothingTheReaderWroteOnItsWayOut) {
  // A check left unanswered below would hold the way out up as well: the line must count as a
  // fast one that is checked rarely. Where it came out slow, the reader is started anew (at
  // most three times).
  std::unique_ptr<TerminalSession> checkedRarely;
  for (int start = 0; start < 3 && !checkedRarely; ++start) {
    auto started = std::make_unique<TerminalSession>(e2e::Reader());
    ASSERT_TRUE(e2e::WaitForPage(*started, 1));
    if (!probe::WaitUntilBlocked(started->Pid(), Patience)) {
      GTEST_SKIP() << probe::NoBlockedCallNote;
    }
    const bool rarely = ReadPagesUntilCheckedRarely(*started);
    if (::testing::Test::HasFailure()) return;
    if (rarely) checkedRarely = std::move(started);
  }
  if (!checkedRarely) GTEST_SKIP() << "the line was taken for a slow one three times";
  TerminalSession& session = *checkedRarely;
  const probe::ChildTerminal terminal(session.Pid());
  ASSERT_TRUE(terminal.IsOpen());
  auto dealtWith = [&] { return terminal.UnreadInput() == 0 && probe::BlockedSystemCall(session.Pid()) >= 0; };
  // From now on nothing is read: some 8 KB of frames wait for the terminal, less than the
  // kernel holds, so that no write has to wait.
  for (int key = 0; key < 5; ++key) {
    session.Send(key % 2 == 0 ? PgDn : PgUp);
    ASSERT_TRUE(probe::WaitWithoutReading(dealtWith, Patience)) << "key " << key;
  }
  session.Send("\x03");
  auto lineModeBack = [&] { return (terminal.Modes().c_lflag & ISIG) != 0; };
  ASSERT_TRUE(probe::WaitWithoutReading(
      [&] { return probe::HasExited(session.Pid()) || lineModeBack() || dealtWith(); }, Patience));
  session.Send("\x03");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 255);
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
  const std::string& transcript = session.Transcript();
  // Each mode's undoing came after its last setting.
  auto undoneLast = [&](const char* set, const char* undo) {
    const size_t undone = transcript.rfind(undo);
    return undone != std::string::npos && undone > transcript.rfind(set);
  };
  EXPECT_TRUE(undoneLast("\x1b[?2004h", "\x1b[?2004l")) << "bracketed paste is still on";
  EXPECT_TRUE(undoneLast("\x1b[?7l", "\x1b[?7h")) << "autowrap is still off";
  EXPECT_TRUE(session.CursorVisible());
  // The last frame and the line below it came through too.
  const std::string screen = session.ScreenDump();
  EXPECT_NE(screen.find("to scroll text."), std::string::npos) << screen;
  EXPECT_NE(screen.find("^C"), std::string::npos) << screen;
}

// Every signal whose default action ends a process, besides the usual SIGTERM, SIGHUP and
// SIGQUIT: the terminal goes back as it was, then the program dies by that signal.
class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, PutsTheTerminalBackFirst) {
  const int signal = GetParam();
  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(e2e::WaitForPage(session, 1)) << strsignal(signal);
  session.Send(Down);
  ASSERT_TRUE(e2e::WaitForPage(session, 2)) << strsignal(signal);
  session.Signal(signal);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value()) << strsignal(signal);
  ASSERT_TRUE(WIFSIGNALED(*status)) << strsignal(signal) << ", status " << *status;
  EXPECT_EQ(WTERMSIG(*status), signal);
  EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << strsignal(signal);
  EXPECT_TRUE(session.CursorVisible()) << strsignal(signal);
  // The screen stays, and the prompt goes below it.
  EXPECT_NE(session.ScreenDump().find("to scroll text."), std::string::npos) << strsignal(signal);
  EXPECT_GT(session.CursorRow(), 23) << strsignal(signal) << "\n" << session.ScreenDump();
  EXPECT_EQ(session.CursorColumn(), 1) << strsignal(signal);
}

INSTANTIATE_TEST_SUITE_P(EverySignalThatEndsTheProgram, EndingSignal,
                         ::testing::Values(SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF,
                                           SIGRTMIN + 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           const int signal = info.param;
                           return signal >= SIGRTMIN ? std::string("SIGRTMIN_PLUS_") + std::to_string(signal - SIGRTMIN)
                                                     : std::string(sigabbrev_np(signal));
                         });

// The end-to-end tests send these once the reader is up; during the greeting the screen is
// still the shell's, drawn line by line below its prompt.
TEST(Signals, DuringTheGreetingEndTheProgramCleanly) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    TerminalSession session(e2e::Reader());
    ASSERT_TRUE(session.WaitForText("Issue #5...", Patience)) << strsignal(signal);
    session.Signal(signal);
    const auto status = session.WaitExit(Patience);
    ASSERT_TRUE(status.has_value()) << strsignal(signal);
    ASSERT_TRUE(WIFSIGNALED(*status)) << strsignal(signal);
    EXPECT_EQ(WTERMSIG(*status), signal);
    EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << strsignal(signal);
    EXPECT_TRUE(session.CursorVisible()) << strsignal(signal);
    // The greeting stays, and the prompt goes below it.
    EXPECT_TRUE(harness::RowIs(session, 1, "Folianto v1.00 --- Coded by: Zephrondalix")) << strsignal(signal);
    EXPECT_EQ(session.CursorRow(), 5) << strsignal(signal) << "\n" << session.ScreenDump();
    EXPECT_EQ(session.CursorColumn(), 1) << strsignal(signal);
  }
}

TEST(Signals, ACtrlBreakDuringTheGreetingEndsAtTheNextOutputWithStatus255) {
  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(session.WaitForText("Issue #5...", Patience));
  session.Signal(SIGINT);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 255);
  EXPECT_NE(session.ScreenDump().find("^C"), std::string::npos) << session.ScreenDump();
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
  EXPECT_TRUE(session.CursorVisible());
}

// Standard input on the user's terminal, standard output on another one: raw mode would be set
// on one and the screen drawn on the other, whose shell would read the answers to its questions.
// The reader says it needs a terminal and ends, as without one.
TEST(TwoTerminals, StandardInputAndOutputOnDifferentTerminalsAreNoTerminal) {
  const int other = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(grantpt(other), 0);
  ASSERT_EQ(unlockpt(other), 0);
  const std::string otherPath = ptsname(other);
  harness::SessionOptions options;
  options.Argv = {"/bin/sh", "-c", std::string("exec '") + FOLIANTO_BINARY + "' > " + otherPath};
  TerminalSession session(options);
  const auto status = session.WaitExit(Patience);
  close(other);
  ASSERT_TRUE(status.has_value()) << "the reader ran on two terminals";
  EXPECT_EQ(ExitCode(*status), 1);
  EXPECT_NE(session.ScreenDump().find("needs a terminal"), std::string::npos) << session.ScreenDump();
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
}

}  // namespace
}  // namespace faults
