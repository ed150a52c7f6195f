#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "screen_expect.h"
#include "shell_session.h"
#include "terminal_session.h"

namespace harness {
namespace {

TEST(TerminalSize, TheChildSeesTheSizeItWasStartedWith) {
  constexpr struct {
    int Rows, Columns;
  } Sizes[] = {{25, 80}, {30, 100}, {10, 40}};
  for (const auto& size : Sizes) {
    SCOPED_TRACE(std::to_string(size.Rows) + "x" + std::to_string(size.Columns));
    SessionOptions options = ShellScript("stty size; exec cat");
    options.Rows = size.Rows;
    options.Columns = size.Columns;
    TerminalSession session(options);
    const std::string expected = std::to_string(size.Rows) + " " + std::to_string(size.Columns);
    EXPECT_TRUE(session.WaitFor(RowBecomes(session, 1, expected), Patience))
        << session.ScreenDump();
    EXPECT_EQ(session.RowText(size.Rows).size(), static_cast<size_t>(size.Columns));
  }
}

TEST(TerminalSize, ResizeReachesTheEmulatorAndTheChildAsSigwinch) {
  TerminalSession session(ShellScript(
      "trap 'stty size; kill $!; exit 0' WINCH; sleep 100 & echo ready; wait"));
  ASSERT_TRUE(session.WaitForText("ready", Patience)) << session.ScreenDump();

  session.Resize(40, 120);
  EXPECT_EQ(session.Rows(), 40);
  EXPECT_EQ(session.RowText(40).size(), 120u);
  EXPECT_TRUE(session.WaitForText("40 120", Patience)) << session.ScreenDump();
  const std::optional<int> status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST(TerminalSize, TextOutsideAShrunkScreenIsCutOff) {
  TerminalSession session(ShellScript("printf '%079dZ\\n' 0; read line; stty size; exec cat"));
  ASSERT_TRUE(session.WaitForText("Z", Patience)) << session.ScreenDump();
  session.Resize(25, 40);
  EXPECT_EQ(session.RowText(1), std::string(40, '0'));
  session.Send("\r");
  EXPECT_TRUE(session.WaitForText("25 40", Patience)) << session.ScreenDump();
}

}  // namespace
}  // namespace harness
