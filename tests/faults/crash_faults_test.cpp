// The program itself going wrong: even a stack overflow, after which nothing on the program's
// stack can run, must leave the terminal usable.
#include <signal.h>
#include <sys/wait.h>

#include "e2e_support.h"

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
  EXPECT_GT(sent.rfind("\x1b[?7h"), sent.rfind("\x1b[?7l")) << "autowrap on again";
  EXPECT_GT(sent.rfind("\x1b[?2004l"), sent.rfind("\x1b[?2004h")) << "bracketed paste off again";
  EXPECT_EQ(session.CursorRow(), 25) << "the prompt goes below everything\n" << session.ScreenDump();
  EXPECT_EQ(session.CursorColumn(), 1);
}

}  // namespace
}  // namespace faults
