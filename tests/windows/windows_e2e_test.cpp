// folianto.exe on the Windows console as wine gives it: wine's console draws its cell buffer
// onto the pseudo-terminal it was started in and turns the terminal's key sequences into
// console key events. What wine does differently from Windows is dealt with here, never in the
// program:
// - a lone Esc reaches the program as the Esc key with character 0, where Windows gives 0x1B;
//   the tests press it once, as a user does;
// - Alt and an arrow from the terminal arrive as the arrow with Alt held and no enhanced-key
//   flag, which Windows gives for Alt and a keypad key;
// - Home and End arrive with scan code 0 (not used here);
// - the window's size is not followed, so no test resizes it;
// - its console starts blank with the cursor at the top, whatever the terminal showed, and
//   draws at absolute positions: the tests start on an empty terminal.
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "e2e_support.h"
#include "typed_keys.h"

namespace e2e {
namespace {

using harness::RowIs;
using harness::TerminalSession;

// Wine may need a while for its first start in a new prefix.
constexpr auto WinePatience = 60s;

// As the screen shows them, written out rather than taken from the program's glyph table.
const std::string TitleBar = " ISSUE #05      .·(  K    O    V    R    A    L    i    S  )·.       Line: 023 ";
const std::string KeyBar = " Folianto v1.00 --- Coded by: Zephrondalix │ Use ↑/↓/PgUp/PgDn to scroll text. ";

using keys::Down;
using keys::Esc;
using keys::PgDn;
using keys::PgUp;
using keys::Up;
constexpr const char* AltUp = "\x1b[1;3A";
constexpr const char* AltPgDn = "\x1b[6;3~";
constexpr const char* CtrlPgDn = "\x1b[6;5~";

harness::SessionOptions WindowsReader(std::vector<std::string> arguments = {}) {
  harness::SessionOptions options;
  options.Argv = {WINE_BINARY, FOLIANTO_BINARY};
  for (auto& argument : arguments) options.Argv.push_back(argument);
  options.Environment = {{"WINEDEBUG", "-all"}};
  if (const char* prefix = std::getenv("WINEPREFIX")) options.Environment.emplace_back("WINEPREFIX", prefix);
  return options;
}

// The first screen, key bar included. Wine's console draws the buffer onto the terminal a part
// at a time, and the program writes the key bar last: a pane that shows without it is a frame
// still being drawn, and a key sent then comes before the program has finished it.
bool WaitForScreen(TerminalSession& session) {
  return session.WaitFor(
      [&] { return ShowsPage(session, 1) && session.RowText(25).substr(0, KeyBar.size()) == KeyBar; }, WinePatience);
}

TEST(WindowsReader, GreetsThenShowsTheIssueInItsColours) {
  TerminalSession session(WindowsReader());
  ASSERT_TRUE(session.WaitForText("This is [KOVRALiS] Issue #5...", WinePatience)) << session.ScreenDump();
  EXPECT_TRUE(session.WaitForText("Folianto v1.00 --- Coded by: Zephrondalix", Patience));
  ASSERT_TRUE(WaitForScreen(session)) << ShowsPage(session, 1);
  EXPECT_EQ(session.RowText(1).substr(0, TitleBar.size()), TitleBar);
  // The attribute bytes as the console took them: 0x1B light cyan on blue for the bars,
  // 0x0F white on black for the text.
  for (int row : {1, 25}) {
    EXPECT_EQ(session.Cell(row, 5).BackgroundIndex, 4) << session.ScreenDump();
    EXPECT_EQ(session.Cell(row, 5).ForegroundIndex, 14);
  }
  EXPECT_EQ(session.Cell(8, 36).ForegroundIndex, 15) << session.Cell(8, 36).Text;
  session.Send(Esc);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
}

TEST(WindowsReader, TheGreetingIsFourLinesFromTheCursor) {
  TerminalSession session(WindowsReader());
  ASSERT_TRUE(session.WaitForText("This is [KOVRALiS] Issue #5...", WinePatience)) << session.ScreenDump();
  EXPECT_TRUE(RowIs(session, 1, "Folianto v1.00 --- Coded by: Zephrondalix"));
  EXPECT_TRUE(RowIs(session, 2, "Copyright (c) 1995 Zephrondalix. All rights reserved."));
  EXPECT_TRUE(RowIs(session, 3, ""));
  EXPECT_TRUE(RowIs(session, 4, "This is [KOVRALiS] Issue #5..."));
  EXPECT_EQ(session.Cell(4, 1).ForegroundIndex, 14) << "light cyan, the colour set before the greeting";
  session.Send(Esc);
  ASSERT_TRUE(session.WaitExit(WinePatience).has_value());
}

TEST(WindowsReader, TheFourKeysMoveThePane) {
  const struct {
    const char* name;
    std::string keys;
    int topLine;
  } steps[] = {
      {"page down", PgDn, 24},
      {"down", Down, 25},
      {"up", Up, 24},
      {"page up", PgUp, 1},
      {"up at the top", Up, 1},
      {"to the last page",
       std::string(PgDn) + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn + PgDn,
       300},
      {"down at the bottom", Down, 300},
  };
  TerminalSession session(WindowsReader());
  ASSERT_TRUE(WaitForScreen(session)) << session.ScreenDump();
  for (const auto& step : steps) {
    session.Send(step.keys);
    EXPECT_TRUE(WaitForPage(session, step.topLine)) << step.name;
  }
  session.Send(Esc);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
  // The closing: the screen cleared, two lines, the prompt below them.
  EXPECT_TRUE(RowIs(session, 1, "Folianto v1.00 --- Coded by: Zephrondalix"));
  EXPECT_TRUE(RowIs(session, 2, "Copyright (c) 1995 Zephrondalix. All rights reserved."));
  for (int row = 3; row <= 25; ++row) EXPECT_TRUE(RowIs(session, row, "")) << row;
}

TEST(WindowsReader, At80By24EverythingButTheKeyBarShows) {
  auto options = WindowsReader();
  options.Rows = 24;
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitFor([&] { return static_cast<bool>(ShowsPage(session, 1)); }, WinePatience))
      << session.ScreenDump();
  session.Send(Down);
  EXPECT_TRUE(WaitForPage(session, 2));
  session.Send(Esc);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
}

TEST(WindowsReader, ASmallerWindowShowsTheNotice) {
  auto options = WindowsReader();
  options.Rows = 20;
  options.Columns = 70;
  TerminalSession session(options);
  ASSERT_TRUE(session.WaitForText("Folianto needs a window of at least 80 \u00D7 24", WinePatience))
      << session.ScreenDump();
  EXPECT_TRUE(session.WaitForText("this one is 70 \u00D7 20.", Patience)) << session.ScreenDump();
  EXPECT_EQ(session.ScreenDump().find("Line: 023"), std::string::npos);
  session.Send(Esc);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
}

TEST(WindowsReader, CtrlCWritesCaretCAndEndsWithStatus255) {
  TerminalSession session(WindowsReader());
  ASSERT_TRUE(WaitForScreen(session)) << session.ScreenDump();
  session.Send(PgDn);
  ASSERT_TRUE(WaitForPage(session, 24));
  session.Send("\x03");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 255);
  // "^C" stands on a line of its own below the screen, the key bar above it and the prompt's
  // line after it: at the cursor, after the counter, the prompt's line would push it out of
  // view with the title bar.
  const std::string dump = session.ScreenDump();
  int caretRow = 0;
  for (int row = 1; row <= session.Rows(); ++row) {
    if (RowIs(session, row, "^C")) caretRow = row;
  }
  ASSERT_GT(caretRow, 1) << dump;
  EXPECT_TRUE(RowIs(session, caretRow - 1, KeyBar)) << dump;
  EXPECT_GT(session.CursorRow(), caretRow) << dump;
  EXPECT_EQ(dump.find("046^C"), std::string::npos) << dump;
}

TEST(WindowsReader, InfoToAFileIsPlainUtf8WithoutCarriageReturns) {
  auto options = WindowsReader({"/INFO"});
  options.StdoutNotTerminal = true;
  TerminalSession session(options);
  const auto status = session.WaitExit(WinePatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
  const std::string text = session.StdoutText();
  EXPECT_EQ(text.find('\r'), std::string::npos);
  // The development tool as the cross compiler states its version (its build wrote it down).
  std::string compiler = harness::ReadFile(COMPILER_STATEMENT_FILE);
  compiler.erase(compiler.find('\n'));
  EXPECT_EQ(
      text.rfind("Folianto Version....... 1.00\nKOVRALiS Issue......... 05\nCoded By............... Zephrondalix\n"
                 "Coded In............... " +
                     compiler + "\n",
                 0),
      0u)
      << text;
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 13);
}

TEST(WindowsReader, InfoInTheConsoleClearsAndWritesFromTheTop) {
  TerminalSession session(WindowsReader({"/INFO", "more"}));
  const auto status = session.WaitExit(WinePatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
  EXPECT_TRUE(session.WaitForText("Program Memory Usage... Dunno<g>", Patience)) << session.ScreenDump();
  EXPECT_EQ(session.ScreenDump().find("Issue #5..."), std::string::npos) << "no greeting";
}

// The path by which a program under wine finds a file of the Linux tree: wine's drive Z: is /.
std::string WinePath(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return "Z:" + path;
}

TEST(WindowsReader, TheConsolesModesAndCursorComeBackOnEveryWayOut) {
  const struct {
    const char* name;
    const char* program;
    const char* waitFor;
    std::string keys;
    const char* status;
  } cases[] = {
      {"Esc", FOLIANTO_BINARY, "Line: 023", Esc, "status 0; modes kept"},
      {"Ctrl-C", FOLIANTO_BINARY, "Line: 023", "\x03", "status 255; modes kept"},
      {"Ctrl-C during the greeting", FOLIANTO_BINARY, "Issue #5...", "\x03", "status 255; modes kept"},
      // An access violation: the process ends with the exception's code, 0xC0000005.
      {"a crash", CRASH_BINARY, "about to crash", "", "status 3221225477; modes kept"},
      {"a failed write", WRITE_FAILS_BINARY, "about to lose the console", "", "status 1; modes kept"},
  };
  for (const auto& c : cases) {
    auto options = WindowsReader();
    options.Argv = {WINE_BINARY, PROBE_BINARY, WinePath(c.program)};
    options.Environment.emplace_back("WINEDLLOVERRIDES", "winedbg.exe=d");
    TerminalSession session(options);
    ASSERT_TRUE(session.WaitForText(c.waitFor, WinePatience)) << c.name << "\n" << session.ScreenDump();
    session.Send(c.keys);
    EXPECT_TRUE(session.WaitForText(c.status, WinePatience)) << c.name << "\n" << session.ScreenDump();
    const auto status = session.WaitExit(Patience);
    ASSERT_TRUE(status.has_value()) << c.name;
    EXPECT_EQ(ExitCode(*status), 0) << c.name;
  }
}

// The size changes come from inside the console (wine's window does not follow the terminal's),
// and the Esc that ends the run is the one Windows gives, with its character 0x1B.
TEST(WindowsReader, FollowsTheConsoleToASmallerSizeAndBack) {
  auto options = WindowsReader();
  options.Argv = {WINE_BINARY, RESIZE_BINARY, WinePath(FOLIANTO_BINARY)};
  TerminalSession session(options);
  EXPECT_TRUE(session.WaitForText("resize followed; status 0", WinePatience)) << session.ScreenDump();
  const auto status = session.WaitExit(WinePatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
}

// While the notice shows, the text cannot be seen: a PgDn pressed then turns no page. The screen
// that comes back in a window made large enough shows the first page, which PgDn turns from there.
TEST(WindowsReader, APgDnWhileTheNoticeShowsTurnsNoPage) {
  auto options = WindowsReader();
  options.Argv = {WINE_BINARY, RESIZE_BINARY, "/pgdn", WinePath(FOLIANTO_BINARY)};
  TerminalSession session(options);
  EXPECT_TRUE(session.WaitForText("resize followed; status 0", WinePatience)) << session.ScreenDump();
  const auto status = session.WaitExit(WinePatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
}

// What tests/windows/console_scene.cpp found on the console once the program had ended.
struct ConsoleReport {
  unsigned long Status = 0;
  unsigned long InputModeBefore = 0, InputModeRunning = 0, InputModeAfter = 0;
  int BufferColumns = 0, BufferRows = 0;
  int WindowLeft = 0, WindowTop = 0, WindowRight = 0, WindowBottom = 0;
  int RunningLeft = 0, RunningTop = 0, RunningRight = 0, RunningBottom = 0;  // once "Line: 023" showed
  std::string RunningLastRow;
  int NextFrameTop = 0;                 // with /scrollaway: the window's top once "Line: 046" showed
  int CursorColumn = 0, CursorRow = 0;  // 0-based, in the buffer
  struct Row {
    std::string Attributes;  // runs: "1fx80", "0bx80" or "0bx41,1fx39"
    std::string Text;        // without its trailing blanks
  };
  std::map<int, Row> Rows;  // by buffer row, the window's rows only
  std::string Text;         // the whole report, for failure messages

  int WindowRows() const { return WindowBottom - WindowTop + 1; }
  int RunningRows() const { return RunningBottom - RunningTop + 1; }
  // The window's rows from its top: 1 is the window's first row.
  const Row& WindowRow(int row) const { return Rows.at(WindowTop + row - 1); }
};

ConsoleReport ReadReport(const std::string& path) {
  ConsoleReport report;
  std::ifstream file(path);
  std::stringstream whole;
  whole << file.rdbuf();
  report.Text = whole.str();
  std::istringstream lines(report.Text);
  for (std::string line; std::getline(lines, line);) {
    int row = 0;
    char attributes[512] = "";
    if (std::sscanf(line.c_str(), "status %lu", &report.Status) == 1) continue;
    if (std::sscanf(line.c_str(), "input mode before %lx running %lx after %lx", &report.InputModeBefore,
                    &report.InputModeRunning, &report.InputModeAfter) == 3) {
      continue;
    }
    if (std::sscanf(line.c_str(), "buffer %d x %d", &report.BufferColumns, &report.BufferRows) == 2) continue;
    if (std::sscanf(line.c_str(), "window %d %d %d %d", &report.WindowLeft, &report.WindowTop, &report.WindowRight,
                    &report.WindowBottom) == 4) {
      continue;
    }
    if (std::sscanf(line.c_str(), "running window %d %d %d %d", &report.RunningLeft, &report.RunningTop,
                    &report.RunningRight, &report.RunningBottom) == 4) {
      continue;
    }
    int left = 0, right = 0, bottom = 0;
    if (std::sscanf(line.c_str(), "next frame window %d %d %d %d", &left, &report.NextFrameTop, &right, &bottom) == 4) {
      continue;
    }
    if (line.rfind("running last row |", 0) == 0) {
      report.RunningLastRow = line.substr(18, line.size() - 19);
      continue;
    }
    if (std::sscanf(line.c_str(), "cursor %d %d", &report.CursorColumn, &report.CursorRow) == 2) continue;
    if (std::sscanf(line.c_str(), "row %d %511s", &row, attributes) == 2) {
      const auto bar = line.find('|');
      report.Rows[row] = {attributes, line.substr(bar + 1, line.size() - bar - 2)};
    }
  }
  return report;
}

// The program run by console_scene on a console set up by `sceneOptions`, in a terminal of the
// window's size; the report is read once the program and the scene have ended.
class Scene {
 public:
  Scene(std::vector<std::string> sceneOptions, int rows = 25, int columns = 80,
        std::vector<std::string> arguments = {}) {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    reportPath_ = ::testing::TempDir() + "folianto-scene-" + test->name() + ".txt";
    std::remove(reportPath_.c_str());
    std::remove((reportPath_ + ".running").c_str());
    std::remove((reportPath_ + ".nextframe").c_str());
    auto options = WindowsReader();
    options.Rows = rows;
    options.Columns = columns;
    options.Argv = {WINE_BINARY, SCENE_BINARY, WinePath(reportPath_)};
    for (auto& option : sceneOptions) options.Argv.push_back(option);
    options.Argv.push_back("--");
    options.Argv.push_back(WinePath(FOLIANTO_BINARY));
    for (auto& argument : arguments) options.Argv.push_back(argument);
    session_ = std::make_unique<TerminalSession>(options);
  }
  ~Scene() {
    std::remove(reportPath_.c_str());
    std::remove((reportPath_ + ".running").c_str());
    std::remove((reportPath_ + ".nextframe").c_str());
  }

  TerminalSession& Session() { return *session_; }

  // Waits until the scene has noted the console as the running reader left it (and scrolled
  // the window away, with /scrollaway; ".nextframe": noted the frame after): keys typed before
  // would race that.
  bool WaitUntilNoted(const char* what = ".running") {
    const std::string noted = reportPath_ + what;
    // In short steps: the file comes with no output to wake the wait.
    const auto deadline = std::chrono::steady_clock::now() + WinePatience;
    while (std::chrono::steady_clock::now() < deadline) {
      if (session_->WaitFor([&] { return std::ifstream(noted).good(); }, 50ms)) return true;
    }
    return false;
  }

  // Waits for the scene to end and reads its report; false when it did not end in time.
  bool Finish(ConsoleReport& report) {
    const auto status = session_->WaitExit(2 * WinePatience);
    if (!status.has_value()) return false;
    report = ReadReport(reportPath_);
    return true;
  }

 private:
  std::string reportPath_;
  std::unique_ptr<TerminalSession> session_;
};

TEST(WindowsReader, OneEscQuits) {
  TerminalSession session(WindowsReader());
  ASSERT_TRUE(WaitForScreen(session)) << session.ScreenDump();
  session.Send(Esc);
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value()) << "one Esc did not end the reader\n" << session.ScreenDump();
  EXPECT_EQ(ExitCode(*status), 0);
  EXPECT_TRUE(RowIs(session, 1, "Folianto v1.00 --- Coded by: Zephrondalix"));
}

// Alt and an arrow or a page key reach the program as Alt and a keypad key do on Windows: the
// start of an Alt and keypad digits character, which moves nothing. Ctrl+PgDn is the PC's 0x76,
// no page down.
TEST(WindowsReader, AltAndKeypadKeysMoveNothing) {
  TerminalSession session(WindowsReader());
  ASSERT_TRUE(WaitForScreen(session)) << session.ScreenDump();
  session.Send(PgDn);
  ASSERT_TRUE(WaitForPage(session, 24));
  // Each key that moved would put the pane elsewhere than the one step up that follows.
  session.Send(std::string(AltUp) + AltPgDn + CtrlPgDn + Up);
  EXPECT_TRUE(WaitForPage(session, 23)) << session.ScreenDump();
  session.Send(Esc);
  ASSERT_TRUE(session.WaitExit(Patience).has_value());
}

// Keys made as input events by another program: a virtual key, no scan code, no character.
TEST(WindowsReader, KeysByTheirVirtualKeysAlone) {
  Scene scene({"/virtualkeys"});
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
  EXPECT_EQ(report.Status, 0u) << report.Text;
  EXPECT_EQ(report.WindowRow(1).Text, "Folianto v1.00 --- Coded by: Zephrondalix") << report.Text;
}

// QuickEdit on (Windows 10's default) would make a click in the window hold the reader until
// another key: off while it runs, the user's setting back afterwards.
TEST(WindowsReader, QuickEditIsOffWhileTheReaderRuns) {
  Scene scene({"/quickedit"});
  ASSERT_TRUE(scene.WaitUntilNoted()) << scene.Session().ScreenDump();
  scene.Session().Send(Esc);
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
  constexpr unsigned long QuickEdit = 0x40, Insert = 0x20;
  ASSERT_EQ(report.InputModeBefore & (QuickEdit | Insert), QuickEdit | Insert) << report.Text;
  EXPECT_EQ(report.InputModeRunning & (QuickEdit | Insert), 0u) << report.Text;
  EXPECT_EQ(report.InputModeAfter, report.InputModeBefore) << report.Text;
  EXPECT_EQ(report.Status, 0u) << report.Text;
}

// A parent that ignores Ctrl-C passes that on; the reader's Ctrl-C still ends it. (The Ctrl-C
// comes from the scene: see its /ctrlc.)
TEST(WindowsReader, CtrlCEndsTheReaderWhenItsParentIgnoresIt) {
  Scene scene({"/ignorectrlc", "/ctrlc"});
  ASSERT_TRUE(scene.WaitUntilNoted()) << scene.Session().ScreenDump();
  // Should the Ctrl-C be lost, an Esc ends the reader with status 0.
  if (!scene.Session().WaitForText("^C", Patience)) scene.Session().Send(Esc);
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
  EXPECT_EQ(report.Status, 255u) << report.Text;
}

// What Explorer's Properties show of folianto.exe: its version resource and its manifest.
TEST(WindowsReader, TheProgramSaysWhatItIsInItsProperties) {
  auto options = WindowsReader();
  options.Argv = {WINE_BINARY, FILE_PROPERTIES_BINARY, WinePath(FOLIANTO_BINARY)};
  options.StdoutNotTerminal = true;
  TerminalSession session(options);
  const auto status = session.WaitExit(WinePatience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(ExitCode(*status), 0);
  const std::string text = session.StdoutText();
  for (const char* line : {
           "file version 1.0.0.0\n",
           "product version 1.0.0.0\n",
           "FileVersion: 1.00\n",
           "ProductVersion: 1.00\n",
           "ProductName: Folianto\n",
           "CompanyName: Zephrondalix\n",
           "FileDescription: Folianto - reader for KOVRALiS Issue #5\n",
           "OriginalFilename: folianto.exe\n",
           // Windows 10 and 11 share one identifier; run as the user who starts it.
           "<supportedOS Id=\"{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}\"/>",
           "<requestedExecutionLevel level=\"asInvoker\"",
       }) {
    EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
  }
}

// 80 x 24 over a taller buffer: the window grows by the key bar's row while the reader runs,
// and has its 24 rows again afterwards, the closing lines and the prompt in view.
TEST(WindowsReader, A24RowWindowGrowsToShowTheKeyBarAndShrinksBack) {
  Scene scene({"/window:80x24", "/buffer:80x300"}, 24);
  ASSERT_TRUE(scene.WaitUntilNoted()) << scene.Session().ScreenDump();
  scene.Session().Send(Esc);
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
  EXPECT_EQ(report.RunningRows(), 25) << report.Text;
  EXPECT_EQ(report.RunningLastRow.rfind(" Folianto v1.00 --- Coded by: Zephrondalix ", 0), 0u) << report.Text;
  EXPECT_EQ(report.WindowRows(), 24) << report.Text;
  EXPECT_EQ(report.WindowRow(1).Text, "Folianto v1.00 --- Coded by: Zephrondalix") << report.Text;
  EXPECT_EQ(report.CursorRow, report.WindowTop + 2) << report.Text;
  EXPECT_EQ(report.Status, 0u) << report.Text;
}

// Where the buffer has no 25th row the window keeps its 24.
TEST(WindowsReader, A24RowBufferKeepsItsWindow) {
  Scene scene({"/window:80x24", "/buffer:80x24"}, 24);
  ASSERT_TRUE(scene.WaitUntilNoted()) << scene.Session().ScreenDump();
  scene.Session().Send(Esc);
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
  EXPECT_EQ(report.RunningRows(), 24) << report.Text;
  EXPECT_EQ(report.WindowRows(), 24) << report.Text;
  EXPECT_EQ(report.Status, 0u) << report.Text;
}

// The window scrolled away from the screen (as with the mouse wheel) comes back with the next
// frame. Wine's console does not draw the window anew on the terminal when it moves, so what
// counts is where the console says the window is.
TEST(WindowsReader, AWindowScrolledAwayComesBackAtTheNextFrame) {
  Scene scene({"/window:80x25", "/buffer:80x300", "/scrollaway"});
  auto& session = scene.Session();
  ASSERT_TRUE(scene.WaitUntilNoted()) << session.ScreenDump();
  session.Send(PgDn);
  ASSERT_TRUE(scene.WaitUntilNoted(".nextframe")) << session.ScreenDump();
  session.Send(Esc);
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << session.ScreenDump();
  EXPECT_GT(report.RunningTop, 0) << report.Text;
  EXPECT_EQ(report.NextFrameTop, report.RunningTop) << report.Text;
  EXPECT_EQ(report.WindowTop, report.RunningTop) << report.Text;
  EXPECT_EQ(report.WindowRow(1).Text, "Folianto v1.00 --- Coded by: Zephrondalix") << report.Text;
}

// A console whose colours are not white on black (cmd after `color 1F`): the greeting in light
// cyan on the console's blue, written after the prompt.
TEST(WindowsReader, TheGreetingIsOnTheConsolesBackground) {
  Scene scene({"/attribute:1F", "/prompt:C:\\>"});
  auto& session = scene.Session();
  ASSERT_TRUE(session.WaitForText("This is [KOVRALiS] Issue #5...", WinePatience)) << session.ScreenDump();
  EXPECT_TRUE(RowIs(session, 1, "C:\\>Folianto v1.00 --- Coded by: Zephrondalix"));
  // Wine draws the attribute as colours: light cyan 14 on blue 4, as the prompt's blue.
  for (int row : {1, 4}) {
    const int column = row == 1 ? 5 : 1;
    EXPECT_EQ(session.Cell(row, column).ForegroundIndex, 14) << row << "\n" << session.ScreenDump();
    EXPECT_EQ(session.Cell(row, column).BackgroundIndex, 4) << row;
  }
  EXPECT_EQ(session.Cell(1, 1).BackgroundIndex, 4) << "the prompt";
  ASSERT_TRUE(scene.WaitUntilNoted()) << session.ScreenDump();
  session.Send(Esc);
  ConsoleReport report;
  ASSERT_TRUE(scene.Finish(report)) << session.ScreenDump();
  EXPECT_EQ(report.Status, 0u) << report.Text;
}

// After Esc in a console of other colours: the closing lines in the PC's light cyan on black
// across the screen's 80 columns, and every other cell given back in the console's own colours,
// in which later output goes on.
TEST(WindowsReader, AfterEscTheConsoleHasItsOwnColoursBelowTheClosingLines) {
  const struct {
    const char* name;
    std::vector<std::string> scene;
    int rows, columns;
    std::string closingRow;
    std::string blankRow;
  } cases[] = {
      {"80 x 25", {"/attribute:1F", "/window:80x25"}, 25, 80, "0bx80", "1fx80"},
      {"120 x 30 over 9001 rows",
       {"/attribute:1F", "/window:120x30", "/buffer:120x9001"},
       30,
       120,
       "0bx80,1fx40",
       "1fx120"},
  };
  for (const auto& c : cases) {
    Scene scene(c.scene, c.rows, c.columns);
    ASSERT_TRUE(scene.WaitUntilNoted()) << c.name << "\n" << scene.Session().ScreenDump();
    scene.Session().Send(Esc);
    ConsoleReport report;
    ASSERT_TRUE(scene.Finish(report)) << c.name << "\n" << scene.Session().ScreenDump();
    EXPECT_EQ(report.Status, 0u) << c.name << "\n" << report.Text;
    ASSERT_EQ(report.WindowRows(), c.rows) << c.name << "\n" << report.Text;
    EXPECT_EQ(report.WindowRow(1).Text, "Folianto v1.00 --- Coded by: Zephrondalix") << c.name << "\n" << report.Text;
    EXPECT_EQ(report.WindowRow(2).Text, "Copyright (c) 1995 Zephrondalix. All rights reserved.") << c.name << "\n"
                                                                                                 << report.Text;
    for (int row : {1, 2}) EXPECT_EQ(report.WindowRow(row).Attributes, c.closingRow) << c.name << " row " << row;
    for (int row = 3; row <= c.rows; ++row) {
      EXPECT_EQ(report.WindowRow(row).Attributes, c.blankRow) << c.name << " row " << row << "\n" << report.Text;
      EXPECT_EQ(report.WindowRow(row).Text, "") << c.name << " row " << row;
    }
    // The prompt's place: the first row under the closing lines.
    EXPECT_EQ(report.CursorRow, report.WindowTop + 2) << c.name << "\n" << report.Text;
    EXPECT_EQ(report.CursorColumn, 0) << c.name;
  }
}

// Ctrl-C: "^C" on a line of its own below the screen, the prompt under it, the screen's last row
// (the key bar) still in view above it; in a window as tall as its buffer the screen scrolls up.
TEST(WindowsReader, CtrlCGoesOnALineOfItsOwnBelowTheScreen) {
  const struct {
    const char* name;
    std::vector<std::string> scene;
    int rows, columns;
  } cases[] = {
      {"80 x 25", {"/window:80x25"}, 25, 80},
      {"120 x 30 over 9001 rows", {"/window:120x30", "/buffer:120x9001"}, 30, 120},
      // Grown to 25 rows for the reader, 24 again afterwards, around the prompt.
      {"80 x 24 over 300 rows", {"/window:80x24", "/buffer:80x300"}, 24, 80},
  };
  for (const auto& c : cases) {
    Scene scene(c.scene, c.rows, c.columns);
    ASSERT_TRUE(scene.WaitUntilNoted()) << c.name << "\n" << scene.Session().ScreenDump();
    scene.Session().Send(PgDn);
    ASSERT_TRUE(scene.Session().WaitForText("Line: 046", WinePatience)) << c.name;
    scene.Session().Send("\x03");
    ConsoleReport report;
    ASSERT_TRUE(scene.Finish(report)) << c.name << "\n" << scene.Session().ScreenDump();
    EXPECT_EQ(report.Status, 255u) << c.name << "\n" << report.Text;
    EXPECT_EQ(report.WindowRows(), c.rows) << c.name << "\n" << report.Text;
    ASSERT_TRUE(report.Rows.count(report.CursorRow) && report.Rows.count(report.CursorRow - 1))
        << c.name << ": the prompt's row and the one above it in view\n"
        << report.Text;
    EXPECT_EQ(report.CursorColumn, 0) << c.name;
    EXPECT_EQ(report.Rows.at(report.CursorRow).Text, "") << c.name << "\n" << report.Text;
    EXPECT_EQ(report.Rows.at(report.CursorRow - 1).Text, "^C") << c.name << "\n" << report.Text;
    ASSERT_TRUE(report.Rows.count(report.CursorRow - 2)) << c.name << "\n" << report.Text;
    EXPECT_EQ(report.Rows.at(report.CursorRow - 2).Text.rfind(" Folianto v1.00 --- Coded by: Zephrondalix ", 0), 0u)
        << c.name << ": the key bar right above\n"
        << report.Text;
  }
}

// In a window too small for the screen whose buffer cannot grow, what the program wrote last
// takes the notice's place once it has ended: the information screen's last lines in view of a
// 12-row window, and after Esc the closing lines, the console's own colours below them.
TEST(WindowsReader, ASmallWindowShowsWhatTheProgramWroteLastInPlaceOfTheNotice) {
  const auto noNotice = [](const ConsoleReport& report) {
    for (const auto& [row, line] : report.Rows) {
      if (line.Text.find("larger") != std::string::npos) return false;
    }
    return true;
  };
  {
    Scene scene({"/attribute:1F", "/window:80x12", "/buffer:80x12"}, 12, 80, {"/INFO"});
    ConsoleReport report;
    ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
    EXPECT_EQ(report.Status, 0u) << report.Text;
    ASSERT_EQ(report.WindowRows(), 12) << report.Text;
    EXPECT_TRUE(noNotice(report)) << report.Text;
    EXPECT_EQ(report.WindowRow(1).Text, "Coded By............... Zephrondalix") << report.Text;
    EXPECT_EQ(report.WindowRow(10).Text,
              "changed, patched or disassembled. The right to modify Folianto in any way, in")
        << report.Text;
    EXPECT_EQ(report.WindowRow(11).Text, "whole or in part, is reserved solely to its author.") << report.Text;
    EXPECT_EQ(report.WindowRow(12).Text, "") << report.Text;
    EXPECT_EQ(report.CursorRow, report.WindowTop + 11) << report.Text;
    EXPECT_EQ(report.CursorColumn, 0) << report.Text;
  }
  {
    Scene scene({"/attribute:1F", "/window:80x20", "/buffer:80x20"}, 20);
    ASSERT_TRUE(scene.Session().WaitForText("Make the window larger.", WinePatience)) << scene.Session().ScreenDump();
    scene.Session().Send(Esc);
    ConsoleReport report;
    ASSERT_TRUE(scene.Finish(report)) << scene.Session().ScreenDump();
    EXPECT_EQ(report.Status, 0u) << report.Text;
    ASSERT_EQ(report.WindowRows(), 20) << report.Text;
    EXPECT_TRUE(noNotice(report)) << report.Text;
    EXPECT_EQ(report.WindowRow(1).Text, "Folianto v1.00 --- Coded by: Zephrondalix") << report.Text;
    EXPECT_EQ(report.WindowRow(2).Text, "Copyright (c) 1995 Zephrondalix. All rights reserved.") << report.Text;
    for (int row : {1, 2}) EXPECT_EQ(report.WindowRow(row).Attributes, "0bx80") << row << "\n" << report.Text;
    for (int row = 3; row <= 20; ++row) {
      EXPECT_EQ(report.WindowRow(row).Attributes, "1fx80") << row << "\n" << report.Text;
      EXPECT_EQ(report.WindowRow(row).Text, "") << row;
    }
    EXPECT_EQ(report.CursorRow, report.WindowTop + 2) << report.Text;
    EXPECT_EQ(report.CursorColumn, 0) << report.Text;
  }
}

}  // namespace
}  // namespace e2e
