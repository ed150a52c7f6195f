#include "program_session.h"

#include <sys/wait.h>

#include <algorithm>

#include "console/cp437.h"
#include "issue/issue_text.h"
#include "reader_screen.h"
#include "viewer/texts.h"

namespace bench {
namespace {

using std::chrono::duration;
using std::chrono::milliseconds;

// After this many keys that did not show what they should, the run stops: the rest would
// only measure a program that is somewhere else.
constexpr int MissedKeysLimit = 3;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return duration<double, std::milli>(to - from).count();
}

std::string TrimmedUtf8(const uint8_t* codes, int count) {
  std::string text;
  for (int k = 0; k < count; ++k) {
    char bytes[4];
    text.append(bytes, static_cast<size_t>(EncodeUtf8(Cp437ToUnicode(codes[k]), bytes)));
  }
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// (row, text) pairs the screen must show.
using ExpectedRows = std::vector<std::pair<int, std::string>>;

ExpectedRows ReaderRows(const PcScreen& screen) {
  ExpectedRows rows;
  for (int row = 1; row <= PcRows; ++row) {
    uint8_t codes[PcColumns];
    for (int column = 0; column < PcColumns; ++column) codes[column] = screen.Cells[row - 1][column].Code;
    rows.emplace_back(row, TrimmedUtf8(codes, PcColumns));
  }
  return rows;
}

ExpectedRows TextRows(const TextLayout& layout, int topLine, const std::vector<std::string>& lines) {
  ExpectedRows rows;
  for (int k = 0; k < layout.TextRows; ++k) rows.emplace_back(layout.FirstTextRow + k, lines[topLine + k]);
  return rows;
}

bool Shows(const TimedTerminal& terminal, const ExpectedRows& rows) {
  return std::all_of(rows.begin(), rows.end(),
                     [&](const auto& row) { return terminal.RowText(row.first) == row.second; });
}

bool ShowsText(const TimedTerminal& terminal, const std::string& text) {
  for (int row = 1; row <= PcRows; ++row) {
    if (terminal.RowText(row).find(text) != std::string::npos) return true;
  }
  return false;
}

Clock::time_point StepDeadline(const SessionLimits& limits) {
  return std::min(Clock::now() + limits.PerStep, limits.Deadline);
}

void RunKeys(TimedTerminal& terminal, const ProgramUnderTest& program, const std::vector<KeyKind>& script,
             const std::vector<std::string>& lines, const SessionLimits& limits, SessionResult& result) {
  ReaderScreen reader;
  int topLine = 1;
  int missed = 0;
  for (KeyKind kind : script) {
    if (Clock::now() >= limits.Deadline) {
      result.Problems.push_back("the bench's time limit ended the key script");
      return;
    }
    topLine = program.Layout.TopLineAfter(topLine, kind);
    ExpectedRows expected;
    if (program.IsReader) {
      reader.ShowTopLine(topLine);
      expected = ReaderRows(reader.Screen());
    } else {
      expected = TextRows(program.Layout, topLine, lines);
    }
    const Clock::time_point sent = terminal.PressKey(KeyFor(kind));
    const Response response = terminal.Collect(
        sent, [&] { return Shows(terminal, expected); }, limits.Quiet, StepDeadline(limits));
    KeySample sample{kind, response.Bytes, std::nullopt, response.Reached};
    if (response.LastByte) sample.LatencyMs = MillisecondsBetween(sent, *response.LastByte);
    result.Keys.push_back(sample);
    if (!response.Reached) {
      const int firstRow = program.Layout.FirstTextRow;
      result.Problems.push_back("key " + std::to_string(result.Keys.size()) + " (" + KeyKindName(kind) +
                                ") did not bring line " + std::to_string(topLine) + " to the top; row " +
                                std::to_string(firstRow) + " shows \"" + terminal.RowText(firstRow) + "\"");
      if (++missed == MissedKeysLimit) return;
    }
  }
}

void Quit(TimedTerminal& terminal, const ProgramUnderTest& program, const SessionLimits& limits,
          SessionResult& result) {
  const Clock::time_point sent = program.KeyboardProtocol ? terminal.SendBytes("\x1b[27u")
                                 : program.QuitWithEscape  ? terminal.PressKey(VTERM_KEY_ESCAPE)
                                                           : terminal.PressCharacter('q');
  // The quit gets its own bounded wait even after the bench's time is up, so the program ends
  // as it should rather than being killed.
  const ExitResult exit = terminal.WaitExit(Clock::now() + limits.PerStep);
  result.Exited = exit.Exited;
  if (!exit.Exited) {
    result.Problems.push_back("it did not end after its quit key");
    return;
  }
  result.ExitMs = MillisecondsBetween(sent, exit.At);
  result.ExitBytes = exit.Bytes;
  result.ExitStatus = exit.Status;
  result.PeakRssKilobytes = exit.Usage.ru_maxrss;
  const auto seconds = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1000.0 + time.tv_usec / 1000.0;
  };
  result.WholeRunCpuMs = seconds(exit.Usage.ru_utime) + seconds(exit.Usage.ru_stime);
  if (!WIFEXITED(exit.Status) || WEXITSTATUS(exit.Status) != 0)
    result.Problems.push_back("it did not exit with status 0");
}

}  // namespace

std::vector<std::string> IssueLinesUtf8() {
  std::vector<std::string> lines(IssueLineCount + 1);
  for (int number = 1; number <= IssueLineCount; ++number) {
    lines[number] = TrimmedUtf8(IssueText[number].Text, IssueText[number].Length);
  }
  return lines;
}

SessionResult RunSession(const ProgramUnderTest& program, const std::vector<KeyKind>& script,
                         const std::vector<std::string>& issueLines, const SessionLimits& limits) {
  SessionResult result;
  TimedTerminal terminal(program.Argv, program.Environment, PcRows, PcColumns);
  if (program.KeyboardProtocol) terminal.SpeakKeyboardProtocol();

  Clock::time_point firstScreenFrom = terminal.Started();
  if (program.IsReader) {
    // The greeting and then the pause: the first screen is counted from the pause's end.
    const Response greeting = terminal.Collect(
        terminal.Started(), [&] { return ShowsText(terminal, IssueGreeting); }, limits.Quiet, StepDeadline(limits));
    result.GreetingBytes = greeting.Bytes;
    if (!greeting.Reached) {
      result.Problems.push_back("the greeting did not appear");
      return result;
    }
    firstScreenFrom = Clock::now();
  }
  const ReaderScreen firstScreen;
  const ExpectedRows first =
      program.IsReader ? ReaderRows(firstScreen.Screen()) : TextRows(program.Layout, 1, issueLines);
  const Response screen = terminal.Collect(
      firstScreenFrom, [&] { return Shows(terminal, first); }, limits.Quiet,
      std::min(Clock::now() + limits.PerStep + milliseconds(program.IsReader ? 1200 : 0), limits.Deadline));
  result.FirstScreenBytes = screen.Bytes;
  result.FirstScreenShown = screen.Reached;
  if (terminal.FirstByte()) result.StartToFirstByteMs = MillisecondsBetween(terminal.Started(), *terminal.FirstByte());
  if (!screen.Reached) {
    result.Problems.push_back("the first screen did not appear");
    return result;
  }

  const std::optional<uint64_t> cpuBefore = terminal.CpuNanoseconds();
  RunKeys(terminal, program, script, issueLines, limits, result);
  const std::optional<uint64_t> cpuAfter = terminal.CpuNanoseconds();
  if (cpuBefore && cpuAfter) result.KeyScriptCpuNanoseconds = *cpuAfter - *cpuBefore;

  Quit(terminal, program, limits, result);
  return result;
}

}  // namespace bench
