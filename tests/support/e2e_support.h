// What the tests of the whole program share (end-to-end, fault, soak and the Windows build's
// end-to-end tests): where the binaries are, the issue's lines as the terminal must show them,
// and waits for the reader's screen.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "file_text.h"
#include "issue/issue_text.h"
#include "screen_expect.h"
#include "shell_prompt.h"
#include "terminal_session.h"

namespace e2e {

using namespace std::chrono_literals;
using harness::ReadFile;

inline constexpr auto Patience = 10s;  // the bound on every wait for the program

inline harness::SessionOptions Reader(std::vector<std::string> arguments = {}, int rows = 25, int columns = 80) {
  harness::SessionOptions options;
  options.Argv = {FOLIANTO_BINARY};
  for (auto& argument : arguments) options.Argv.push_back(argument);
  options.Rows = rows;
  options.Columns = columns;
  return options;
}

// The issue's lines as the screen must show them, in UTF-8 with the padding trimmed: the
// checked-in golden copy of the issue (tests/issue/golden), so that the expected screens do not
// come from the program's own line table or glyph table. Numbered from 1.
inline const std::string& ExpectedLine(int number) {
  static const std::vector<std::string> lines = [] {
    std::string folder = __FILE__;
    folder.erase(folder.find_last_of('/') + 1);
    std::istringstream text(harness::ReadFile(folder + "../issue/golden/issue.txt"));
    std::vector<std::string> read(1);
    for (std::string line; std::getline(text, line);) read.push_back(line);
    return read;
  }();
  return lines.at(static_cast<size_t>(number));
}

// The two lines of 79 characters: past their end, column 80 keeps what an earlier paint left.
inline constexpr int ShortLines[] = {93, 129};

inline bool IsShortLine(int number) {
  return std::find(std::begin(ShortLines), std::end(ShortLines), number) != std::end(ShortLines);
}

// The program's own entry, for what a test assumes about the issue (never for expected text).
inline const IssueLine& Line(int number) {
  static const bool loaded = [] {
    LoadIssueText();
    return true;
  }();
  (void)loaded;
  return IssueText[number];
}

// Columns 76 to 78 of the title bar (by cell: the bar's glyphs take more than a byte).
inline std::string Counter(const harness::TerminalSession& session) {
  return session.Cell(1, 76).Text + session.Cell(1, 77).Text + session.Cell(1, 78).Text;
}

inline std::string ThreeDigits(int number) {
  std::string text = std::to_string(number);
  return std::string(3 - text.size(), '0') + text;
}

// The pane shows lines topLine to topLine + 22, and the counter says so.
inline ::testing::AssertionResult ShowsPage(const harness::TerminalSession& session, int topLine) {
  if (Counter(session) != ThreeDigits(topLine + 22)) {
    return ::testing::AssertionFailure() << "counter " << Counter(session) << ", expected " << ThreeDigits(topLine + 22)
                                         << "\n"
                                         << session.ScreenDump();
  }
  for (int row = 2; row <= 24; ++row) {
    const int line = topLine + row - 2;
    // Only the line's own cells: past a short line, column 80 shows what an earlier paint left.
    std::string shown;
    for (int column = 1; column <= (IsShortLine(line) ? 79 : 80); ++column) shown += session.Cell(row, column).Text;
    shown = harness::TrimTrailingSpaces(shown);
    if (shown != ExpectedLine(line)) {
      return ::testing::AssertionFailure() << "row " << row << " should show line " << line << ":\n  \""
                                           << ExpectedLine(line) << "\"\nbut shows\n  \"" << shown << "\"\n"
                                           << session.ScreenDump();
    }
  }
  return ::testing::AssertionSuccess();
}

// On a timeout, says what differs.
inline ::testing::AssertionResult WaitForPage(harness::TerminalSession& session, int topLine) {
  if (session.WaitFor([&] { return static_cast<bool>(ShowsPage(session, topLine)); }, Patience)) {
    return ::testing::AssertionSuccess();
  }
  return ShowsPage(session, topLine);
}

inline bool WaitForReader(harness::TerminalSession& session) {
  return session.WaitFor([&] { return session.RowText(1).find("Line: ") != std::string::npos; }, Patience);
}

// How often `part` occurs in `text` (a mode set in the transcript, a question asked).
inline size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Esc ends the reader with status 0 and the terminal's modes as they were before it.
inline void ExpectEscEndsCleanly(harness::TerminalSession& session, const std::string& name = {}) {
  session.Send("\x1b");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value()) << name;
  EXPECT_EQ(ExitCode(*status), 0) << name;
  EXPECT_EQ(session.CurrentModes(), session.InitialModes()) << name;
}

// A bash with job control on the terminal, prompting "$ ", as a user's shell would be.
inline harness::SessionOptions InteractiveShell() {
  harness::SessionOptions options;
  options.Argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
  options.Environment = {{"PS1", "$ "}};
  return options;
}

}  // namespace e2e
