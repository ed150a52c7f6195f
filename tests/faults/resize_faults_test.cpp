// The window changing size under the reader faster and further than any user drags it.
#include <chrono>
#include <iostream>
#include <utility>
#include <vector>

#include "e2e_support.h"
#include "process_probe.h"
#include "typed_keys.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using e2e::ExpectEscEndsCleanly;
using e2e::Patience;
using harness::TerminalSession;

using keys::PgDn;

// What the notice's first row shows at this width: it is word-wrapped, and cut at one column.
std::string NoticeStart(int columns) { return std::string("Folianto").substr(0, static_cast<size_t>(columns)); }

TEST(ResizeStorm, AThousandResizesInOneSecond) {
  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  session.Send(PgDn);
  ASSERT_TRUE(e2e::WaitForPage(session, 24));
  const auto start = std::chrono::steady_clock::now();
  const auto cpuBefore = probe::ProcessorTime(session.Pid());
  for (int k = 0; k < 1000; ++k) {
    // Sizes from 10 × 5 to 169 × 54, many of them too small for the screen.
    session.Resize(5 + (k * 7) % 50, 10 + (k * 13) % 160);
    // A terminal window reads on while it is dragged: one resize every millisecond.
    const auto next = start + (k + 1) * 1ms;
    const auto now = std::chrono::steady_clock::now();
    if (next > now) session.ReadFor(std::chrono::ceil<std::chrono::milliseconds>(next - now));
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  session.Resize(25, 80);
  ASSERT_TRUE(e2e::WaitForPage(session, 24)) << "the last size is drawn";
  const auto cpu = probe::ProcessorTime(session.Pid()) - cpuBefore;
  std::cout << "resize storm: 1000 resizes in " << elapsed.count() << " s, " << cpu.count()
            << " ms of the reader's processor time" << std::endl;
  const auto idle = probe::IdleProcessorTime(session, 300ms);
  ASSERT_TRUE(idle.has_value()) << "the program keeps writing\n" << session.ScreenDump();
  EXPECT_LE(*idle, 30ms) << "the reader spins after the storm";
  // A line moves by the terminal's scrolling, within a region the reader sets: the region
  // the storm left behind must not get in the way.
  session.Send("\x1b[B");
  EXPECT_TRUE(e2e::WaitForPage(session, 25));
  session.Send(PgDn);
  EXPECT_TRUE(e2e::WaitForPage(session, 48));
  ExpectEscEndsCleanly(session, "after the storm");
}

TEST(SmallWindow, ShrunkBelowTheMinimumAndGrownBack) {
  const struct {
    int smallRows, smallColumns;  // too small: the notice
    int rows, columns;            // large enough again
  } cases[] = {
      {24, 79, 25, 80},    // one column short
      {23, 80, 24, 80},    // one row short, back to the most common size
      {1, 1, 25, 80},      // as small as a window gets
      {10, 200, 50, 132},  // wide but flat, then larger than the screen
  };
  for (const auto& c : cases) {
    const std::string name = std::to_string(c.smallColumns) + " x " + std::to_string(c.smallRows) + " then " +
                             std::to_string(c.columns) + " x " + std::to_string(c.rows);
    TerminalSession session(e2e::Reader());
    ASSERT_TRUE(e2e::WaitForPage(session, 1)) << name;
    session.Resize(c.smallRows, c.smallColumns);
    ASSERT_TRUE(
        session.WaitFor([&] { return session.RowText(1).rfind(NoticeStart(c.smallColumns), 0) == 0; }, Patience))
        << name << "\n"
        << session.ScreenDump();
    // A key that moves the text moves nothing while the screen cannot be seen. (Read by the
    // reader before the window grows: an empty input queue could also mean not arrived yet.)
    const uint64_t readBefore = session.ChildBytesRead();
    session.Send(PgDn);
    // Read, and dealt with: only once the reader waits again has it dropped the key, and only
    // then may the window grow (a key still in hand would count on the larger screen).
    ASSERT_TRUE(probe::WaitPolling(
        session,
        [&] {
          return session.ChildBytesRead() >= readBefore + std::string_view(PgDn).size() &&
                 probe::BlockedSystemCall(session.Pid()) >= 0;
        },
        Patience))
        << name;
    session.Resize(c.rows, c.columns);
    EXPECT_TRUE(e2e::WaitForPage(session, 1)) << name;
    session.Send(PgDn);
    EXPECT_TRUE(e2e::WaitForPage(session, 24)) << name;
    ExpectEscEndsCleanly(session, name);
  }
}

// Started in a 10 x 5 window, the reader asks for 80 x 25. Only a change its own request made
// is asked back at the end: one the terminal makes at once, not one the user makes after
// reading the notice.
TEST(SmallWindow, TheSizeIsAskedBackOnlyWhenTheRequestChangedIt) {
  const struct {
    const char* name;
    std::chrono::milliseconds delay;  // from the request to the window growing
    bool askedBack;
  } cases[] = {{"the terminal grants the request", 0ms, true}, {"the user enlarges the window", 2500ms, false}};
  for (const auto& c : cases) {
    TerminalSession session(e2e::Reader({}, 5, 10));
    ASSERT_TRUE(
        session.WaitFor([&] { return session.Transcript().find("\x1b[8;25;80t") != std::string::npos; }, Patience))
        << c.name;
    // The user reads the notice, then drags the window; a terminal does it at once.
    if (c.delay > 0ms) session.ReadFor(c.delay);
    session.Resize(25, 80);
    ASSERT_TRUE(e2e::WaitForPage(session, 1)) << c.name;
    ExpectEscEndsCleanly(session, c.name);
    EXPECT_EQ(session.Transcript().find("\x1b[8;5;10t") != std::string::npos, c.askedBack) << c.name;
  }
}

// The user drags an 80 x 24 window (whose terminal ignores the reader's request to grow) to
// 100 x 30 and back to 80 x 25 within a second: the window reached the asked size, but not by
// the terminal's grant. It is the user's: nothing is asked back at the end, and nothing waits
// for a shrink that never comes.
TEST(ResizeByTheUser, AWindowThatReachesTheAskedSizeAfterAnotherIsNotAskedBack) {
  const struct {
    const char* name;
    std::vector<std::pair<int, int>> sizes;  // rows, columns, in order
  } cases[] = {
      {"larger, then the asked size", {{30, 100}, {25, 80}}},
      {"a storm ending at the asked size", {{26, 81}, {20, 70}, {31, 120}, {24, 79}, {25, 80}}},
  };
  for (const auto& c : cases) {
    for (const char* key : {"\x1b", "\x03"}) {
      TerminalSession session(e2e::Reader({}, 24, 80));
      ASSERT_TRUE(
          session.WaitFor([&] { return session.Transcript().find("\x1b[8;25;80t") != std::string::npos; }, Patience))
          << c.name << ": the reader asked to grow";
      ASSERT_TRUE(e2e::WaitForReader(session)) << c.name;
      // A user's drag: the reader redraws in each size before the next.
      for (const auto& [rows, columns] : c.sizes) {
        const size_t drawn = session.TranscriptSize();
        session.Resize(rows, columns);
        ASSERT_TRUE(session.WaitFor([&] { return session.TranscriptSize() > drawn; }, Patience)) << c.name;
        session.WaitForQuiet(50ms, Patience);
      }
      ASSERT_TRUE(e2e::WaitForPage(session, 1)) << c.name;
      const size_t before = session.TranscriptSize();
      session.Send(key);
      const auto status = session.WaitExit(Patience);
      ASSERT_TRUE(status.has_value()) << c.name;
      EXPECT_EQ(session.Transcript().find("\x1b[8;", before), std::string::npos)
          << c.name << ": the window the user sized was asked back";
      EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << c.name;
    }
  }
}

// The information screen is plain lines under 80 columns: written at any window size, the
// lines that do not fit scrolled up, as text output scrolls, instead of the too-small notice.
TEST(SmallWindow, TheInformationScreenIsWrittenAtAnySize) {
  for (const auto& [rows, columns] : std::vector<std::pair<int, int>>{{12, 80}, {20, 80}, {24, 60}}) {
    const std::string name = std::to_string(columns) + " x " + std::to_string(rows);
    TerminalSession session(e2e::Reader({"/INFO"}, rows, columns));
    const auto status = session.WaitExit(Patience);
    ASSERT_TRUE(status.has_value()) << name;
    EXPECT_EQ(e2e::ExitCode(*status), 0) << name;
    std::string all;
    for (const std::string& line : session.Scrollback()) all += harness::TrimTrailingSpaces(line) + "\n";
    for (int row = 1; row <= session.Rows(); ++row) all += harness::TrimTrailingSpaces(session.RowText(row)) + "\n";
    for (const char* line :
         {"Folianto Version....... 1.00", "KOVRALiS Issue......... 05", "Program Memory Usage... Dunno<g>"}) {
      EXPECT_NE(all.find(std::string(line).substr(0, static_cast<size_t>(columns))), std::string::npos)
          << name << ": \"" << line << "\" not written\n"
          << all;
    }
    EXPECT_EQ(all.find("larger"), std::string::npos) << name << ": the notice instead\n" << all;
    // Not even for a moment: a terminal that keeps a cleared screen in its history (tmux) would
    // show the notice above the information, and one that grants the request to grow (urxvt)
    // would be left larger than the user made it.
    EXPECT_EQ(session.Transcript().find("larger"), std::string::npos) << name << ": the notice drawn first";
    EXPECT_EQ(session.Transcript().find("\x1b[8;"), std::string::npos) << name << ": the window asked to grow";
    EXPECT_EQ(session.CursorColumn(), 1) << name;
    EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << name;
  }
}

}  // namespace
}  // namespace faults
