#include "slow_line.h"

#include <cstdio>

namespace bench {
namespace {

using std::chrono::milliseconds;

constexpr int Keys = 10;
constexpr milliseconds KeyGap{100};
// At 960 bytes a second a page takes about a second: generous bounds, and a quiet time long
// enough that a pause between two frames on the line is not taken for the end.
constexpr milliseconds StepLimit{40000};
constexpr milliseconds Quiet{500};

// Every text row starts with its line; cells past a short line may hold what an earlier
// page left there.
bool ShowsTopLine(const TimedTerminal& terminal, const TextLayout& layout, int topLine,
                  const std::vector<std::string>& lines) {
  for (int k = 0; k < layout.TextRows; ++k) {
    if (terminal.RowText(layout.FirstTextRow + k).rfind(lines[topLine + k], 0) != 0) return false;
  }
  return true;
}

std::string Seconds(const SlowLineResult& result) {
  if (!result.LagSeconds) return "— (" + result.Problem + ")";
  char text[32];
  std::snprintf(text, sizeof text, "%.2f s", *result.LagSeconds);
  return text;
}

}  // namespace

SlowLineResult RunSlowLine(const ProgramUnderTest& program, const std::string& relay,
                           const std::vector<std::string>& issueLines) {
  SlowLineResult result;
  std::vector<std::string> argv = {relay};
  argv.insert(argv.end(), program.Argv.begin(), program.Argv.end());
  TimedTerminal terminal(argv, program.Environment, 25, 80);
  int topLine = 1;
  const Response first = terminal.Collect(
      terminal.Started(), [&] { return ShowsTopLine(terminal, program.Layout, topLine, issueLines); }, Quiet,
      Clock::now() + StepLimit);
  if (!first.Reached) {
    result.Problem = "no first screen";
    return result;
  }
  Clock::time_point lastKey;
  for (int key = 0; key < Keys; ++key) {
    lastKey = terminal.PressKey(VTERM_KEY_PAGEDOWN);
    topLine = program.Layout.TopLineAfter(topLine, KeyKind::PageDown);
    if (key + 1 < Keys) terminal.Collect(lastKey, [] { return false; }, Quiet, lastKey + KeyGap);
  }
  const Response last = terminal.Collect(
      lastKey, [&] { return ShowsTopLine(terminal, program.Layout, topLine, issueLines); }, Quiet,
      Clock::now() + StepLimit);
  if (!last.Reached || !last.LastByte) {
    result.Problem = "the last page did not appear";
  } else {
    result.LagSeconds = std::chrono::duration<double>(*last.LastByte - lastKey).count();
  }
  if (program.QuitWithEscape) {
    terminal.PressKey(VTERM_KEY_ESCAPE);
  } else {
    terminal.PressCharacter('q');
  }
  terminal.WaitExit(Clock::now() + StepLimit);
  return result;
}

std::string FormatSlowLine(const SlowLineResult& reader, const SlowLineResult& less) {
  std::string ratio = "—";
  if (reader.LagSeconds && less.LagSeconds && *less.LagSeconds > 0) {
    char text[16];
    std::snprintf(text, sizeof text, "%.2f", *reader.LagSeconds / *less.LagSeconds);
    ratio = text;
  }
  return "| slow line, 960 bytes/s: 10 PgDn 100 ms apart, last page after the last key | " + Seconds(reader) +
         " | " + Seconds(less) + " | — | " + ratio + " | — |\n";
}

}  // namespace bench
