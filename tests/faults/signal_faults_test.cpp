// Signals are never lost: not when a parent started the reader with them blocked, and not a
// SIGTSTP from another program while keys are arriving or while the terminal takes no output.
#include <signal.h>
#include <sys/syscall.h>

#include <memory>

#include "e2e_support.h"
#include "file_text.h"
#include "job_control.h"
#include "output_stuck.h"
#include "process_probe.h"
#include "shell_prompt.h"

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

// A stop asked for while the terminal takes no output (a stalled connection, a window nobody
// reads) is acted on while it still takes none: the reader gives up the frame it cannot write.
// A terminal that answers may still answer the questions of frames it has not read: the reader
// then reads on until the terminal has read everything (it answers a status question asked
// last, or, where it answers only cursor questions, goes quiet after answering), and stops; one
// that never answers has nothing on its way, and the reader stops at once. Once the terminal reads again
// the shell has it, with nothing in its line but what the user types, and fg draws the reader
// anew.
enum class Answering { Everything, CursorQuestionsOnly, Nothing };

struct StuckStop {
  const char* name;
  Answering answers;
};

void PrintTo(const StuckStop& stop, std::ostream* out) { *out << stop.name; }

class ExternalStopWhileStuck : public ::testing::TestWithParam<StuckStop> {};

TEST_P(ExternalStopWhileStuck, StopsAndTheShellGetsNoAnswers) {
  const StuckStop& c = GetParam();
  harness::AnswerPlan plan;
  if (c.answers == Answering::Nothing) {
    plan = [](int, const std::string&) { return std::vector<harness::AnswerPiece>{}; };
  } else if (c.answers == Answering::CursorQuestionsOnly) {
    // As st: no answer to the status question ("CSI 5 n").
    plan = [](int, const std::string& answer) {
      return answer == "\x1b[0n" ? std::vector<harness::AnswerPiece>{}
                                 : std::vector<harness::AnswerPiece>{{{}, answer}};
    };
  }
  JobShell shell(plan);
  ASSERT_TRUE(shell.Ready());
  TerminalSession& session = shell.Terminal();
  shell.Type("stty -g > " + shell.PathOf("before") + "; '" FOLIANTO_BINARY "'");
  ASSERT_TRUE(e2e::WaitForPage(session, 1)) << session.ScreenDump();
  const pid_t reader = shell.WaitForReader();
  ASSERT_GT(reader, 0);
  if (!probe::WaitUntilBlocked(reader, Patience)) {
    GTEST_SKIP() << probe::NoBlockedCallNote;
  }
  const probe::ChildTerminal terminal(reader);
  ASSERT_TRUE(terminal.IsOpen());
  ASSERT_TRUE(MakeOutputStuck(session, terminal, reader, c.answers != Answering::Nothing));

  ASSERT_EQ(kill(reader, SIGTSTP), 0);
  // Still nobody reads: stopped, or (where an answer may come) waiting for the terminal, but no
  // longer in the write.
  EXPECT_TRUE(probe::WaitWithoutReading(
      [&] {
        const long call = probe::BlockedSystemCall(reader);
        return ProcessState(reader) == 'T' || (c.answers != Answering::Nothing && call >= 0 && call != SYS_write);
      },
      Patience))
      << "still blocked in system call " << probe::BlockedSystemCall(reader);

  // The terminal reads again.
  ASSERT_TRUE(shell.WaitUntilStopped(reader)) << session.ScreenDump();
  // fg is typed once the shell prompts for it: its prompt after the line about the stop.
  ASSERT_TRUE(session.WaitFor(
      [&] {
        const size_t stopped = session.Transcript().find("Stopped");
        return stopped != std::string::npos && session.Transcript().find("$ ", stopped) != std::string::npos;
      },
      Patience))
      << session.ScreenDump();
  const size_t beforeFg = session.TranscriptSize();
  shell.Type("fg");
  // Taken back, and drawn anew: bracketed paste on again after the stop turned it off.
  EXPECT_TRUE(session.WaitFor(
      [&] { return LastWrittenAfter(session.Transcript().substr(beforeFg), "\x1b[?2004h", "\x1b[?2004l"); }, Patience))
      << "fg did not reach the shell as typed\n"
      << session.ScreenDump();
  ASSERT_TRUE(e2e::WaitForReader(session)) << session.ScreenDump();
  session.Send("\x1b");
  // The prompt: what is typed before it may come before the reader has given the line mode back.
  ASSERT_TRUE(harness::WaitForShellPrompt(session, "All rights reserved.", Patience)) << session.ScreenDump();
  ASSERT_TRUE(shell.Run("stty -g > " + shell.PathOf("after"))) << session.ScreenDump();
  EXPECT_EQ(session.Transcript().find("command not found"), std::string::npos) << session.ScreenDump();
  EXPECT_FALSE(harness::ReadFile(shell.PathOf("before")).empty());
  EXPECT_EQ(harness::ReadFile(shell.PathOf("after")), harness::ReadFile(shell.PathOf("before")));
}

INSTANTIATE_TEST_SUITE_P(ExternalStop, ExternalStopWhileStuck,
                         ::testing::Values(StuckStop{"TerminalThatAnswers", Answering::Everything},
                                           StuckStop{"TerminalThatAnswersOnlyCursorQuestions",
                                                     Answering::CursorQuestionsOnly},
                                           StuckStop{"TerminalThatNeverAnswers", Answering::Nothing}),
                         [](const ::testing::TestParamInfo<StuckStop>& info) { return std::string(info.param.name); });

// A terminal that answered at start and then stopped answering, while it still reads: a stop
// that gave up a frame waits for an answer that never comes. A Ctrl-Z typed at it stops at once.
TEST(ExternalStop, WhileStuckATerminalThatStoppedAnsweringStopsOnCtrlZ) {
  auto silent = std::make_shared<bool>(false);
  JobShell shell([silent](int, const std::string& answer) {
    return *silent ? std::vector<harness::AnswerPiece>{} : std::vector<harness::AnswerPiece>{{{}, answer}};
  });
  ASSERT_TRUE(shell.Ready());
  TerminalSession& session = shell.Terminal();
  shell.Type("'" FOLIANTO_BINARY "'");
  ASSERT_TRUE(e2e::WaitForPage(session, 1)) << session.ScreenDump();
  const pid_t reader = shell.WaitForReader();
  ASSERT_GT(reader, 0);
  if (!probe::WaitUntilBlocked(reader, Patience)) {
    GTEST_SKIP() << probe::NoBlockedCallNote;
  }
  *silent = true;
  const probe::ChildTerminal terminal(reader);
  ASSERT_TRUE(terminal.IsOpen());
  ASSERT_TRUE(MakeOutputStuck(session, terminal, reader));
  const size_t stuck = session.TranscriptSize();
  ASSERT_EQ(kill(reader, SIGTSTP), 0);
  // The terminal reads again, as far as the status question the reader asks last.
  ASSERT_TRUE(probe::WaitPolling(
      session, [&] { return session.Transcript().find("\x1b[5n", stuck) != std::string::npos; }, Patience))
      << session.ScreenDump();
  EXPECT_NE(ProcessState(reader), 'T') << "stopped without the terminal's answer";
  session.Send("\x1a");
  ASSERT_TRUE(shell.WaitUntilStopped(reader)) << session.ScreenDump();
  ASSERT_TRUE(harness::WaitForShellPrompt(session, "Stopped", Patience)) << session.ScreenDump();
  shell.Type("fg");
  ASSERT_TRUE(e2e::WaitForReader(session)) << session.ScreenDump();
  EXPECT_TRUE(
      session.WaitFor([&] { return LastWrittenAfter(session.Transcript(), "\x1b[?2004h", "\x1b[?2004l"); }, Patience))
      << session.ScreenDump();
  session.Send("\x1b");
  EXPECT_TRUE(harness::WaitForShellPrompt(session, "All rights reserved.", Patience)) << session.ScreenDump();
}

}  // namespace
}  // namespace faults
