// The program itself going wrong: even a stack overflow, after which nothing on the program's
// stack can run, must leave the terminal usable.
#include <signal.h>
#include <sys/wait.h>

#include "e2e_support.h"
#include "job_control.h"

namespace faults {
namespace {

using e2e::Patience;
using harness::TerminalSession;

TEST(Crash, AStackOverflowStillGivesTheTerminalBack) {
  auto options = e2e::Reader();
  options.Environment = {{"LD_PRELOAD", STACK_OVERFLOW_SHIM},
                         // The shim comes before the sanitizer runtime in a sanitizer build.
                         {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  TerminalSession session(options);
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  session.Send("\x1b[B");
  ASSERT_TRUE(e2e::WaitForPage(session, 2));
  session.Send("OVERFLOW!");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
  EXPECT_EQ(WTERMSIG(*status), SIGSEGV);
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
  EXPECT_TRUE(session.CursorVisible());
  const std::string& sent = session.Transcript();
  EXPECT_TRUE(LastWrittenAfter(sent, "\x1b[?7h", "\x1b[?7l")) << "autowrap on again";
  EXPECT_TRUE(LastWrittenAfter(sent, "\x1b[?2004l", "\x1b[?2004h")) << "bracketed paste off again";
  EXPECT_EQ(session.CursorRow(), 25) << "the prompt goes below everything\n" << session.ScreenDump();
  EXPECT_EQ(session.CursorColumn(), 1);
}

// The window the reader had grown is asked back on the crash path too.
TEST(Crash, AWindowTheReaderGrewIsAskedBack) {
  auto options = e2e::Reader({}, 24, 80);
  options.Environment = {{"LD_PRELOAD", STACK_OVERFLOW_SHIM}, {"ASAN_OPTIONS", "verify_asan_link_order=0"}};
  TerminalSession session(options);
  ASSERT_TRUE(
      session.WaitFor([&] { return session.Transcript().find("\x1b[8;25;80t") != std::string::npos; }, Patience));
  session.Resize(25, 80);  // as a terminal that grants the request does, at once
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  // Page 1 looks the same on 24 rows: the key bar on row 25 says the reader has taken in the
  // grown window. Sent sooner, the cue could be read before the resize, and the crash would come
  // in a window the reader never knew it had grown.
  ASSERT_TRUE(session.WaitFor([&] { return session.RowText(25).find("Coded by") != std::string::npos; }, Patience))
      << session.ScreenDump();
  session.Send("OVERFLOW!");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFSIGNALED(*status)) << "status " << *status;
  const std::string& sent = session.Transcript();
  EXPECT_TRUE(LastWrittenAfter(sent, "\x1b[8;24;80t", "\x1b[8;25;80t")) << "the window asked back";
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
}

}  // namespace
}  // namespace faults
