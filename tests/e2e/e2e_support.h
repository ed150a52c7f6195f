// What the end-to-end tests share: where the binaries are, the issue's lines as the terminal
// shows them, and waits for the reader's screen.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "console/cp437.h"
#include "issue/issue_text.h"
#include "screen_expect.h"
#include "terminal_session.h"

namespace e2e {

using namespace std::chrono_literals;

inline constexpr auto Patience = 10s;  // the bound on every wait for the program

inline harness::SessionOptions Reader(std::vector<std::string> arguments = {}, int rows = 25, int columns = 80) {
  harness::SessionOptions options;
  options.Argv = {FOLIANTO_BINARY};
  for (auto& argument : arguments) options.Argv.push_back(argument);
  options.Rows = rows;
  options.Columns = columns;
  return options;
}

// Code page 437 text as the terminal shows it in UTF-8.
inline std::string Utf8Of(const uint8_t* text, int length) {
  std::string out;
  for (int k = 0; k < length; ++k) {
    char bytes[3];
    out.append(bytes, static_cast<size_t>(EncodeUtf8(Cp437ToUnicode(text[k]), bytes)));
  }
  return out;
}

inline std::string Utf8Of(std::string_view text) {
  return Utf8Of(reinterpret_cast<const uint8_t*>(text.data()), static_cast<int>(text.size()));
}

inline const IssueLine& Line(int number) {
  static const bool loaded = [] {
    LoadIssueText();
    return true;
  }();
  (void)loaded;
  return IssueText[number];
}

inline std::string LineText(int number) { return Utf8Of(Line(number).Text, Line(number).Length); }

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
    return ::testing::AssertionFailure() << "counter " << Counter(session) << ", expected "
                                         << ThreeDigits(topLine + 22) << "\n" << session.ScreenDump();
  }
  for (int row = 2; row <= 24; ++row) {
    const int line = topLine + row - 2;
    // Only the line's own cells: past a short line, column 80 shows what an earlier paint left.
    std::string shown;
    for (int column = 1; column <= Line(line).Length; ++column) shown += session.Cell(row, column).Text;
    if (shown != LineText(line)) {
      return ::testing::AssertionFailure() << "row " << row << " should show line " << line << ":\n  \""
                                           << LineText(line) << "\"\nbut shows\n  \"" << shown << "\"\n"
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

inline int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// A bash with job control on the terminal, prompting "$ ", as a user's shell would be.
inline harness::SessionOptions InteractiveShell() {
  harness::SessionOptions options;
  options.Argv = {"/bin/bash", "--norc", "--noprofile", "-i"};
  options.Environment = {{"PS1", "$ "}};
  return options;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace e2e
