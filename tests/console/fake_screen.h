// A screen for the console core's unit tests: the input it reports comes from a script, and
// what the core asks of it is written down, so that the core's rules are proved once for every
// real screen.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "console/pc_key.h"

// What one read of the screen reports.
struct FakeInput {
  std::vector<PcKey> Keys;
  // Whether the too-small notice shows while this read's keys come, and until the next read
  // (requests from outside leave it as it is).
  bool Notice = false;
  bool Break = false;
  bool Stop = false;
  bool Continue = false;
};

struct FakeScreen {
  bool HasDisplay = true;
  bool StopsStandAlone = true;
  // One entry a read; a read with the script used up reports nothing.
  std::deque<FakeInput> Script;
  // The console's clock (ConsoleClock), which only the reads move: a read with a limit answers
  // from the script at once, and with the script used up waits its whole limit out. So a pause
  // reads what the script holds however slowly the test runs.
  std::chrono::milliseconds Clock{0};
  // Requests that come from outside (a signal), reported by TakeScreenRequests.
  std::deque<FakeInput> Outside;
  // What the core did, one entry a call: "show", "read 0" (no wait), "read wait" (no limit),
  // "read pause" (a limit), "requests", "stop?", "stop", "resume", "plain <text>". The ending's
  // calls go to standard error instead, one line each, for the death tests: "prepare" (for a
  // break), "leave at C,R" or "leave below TEXT at C,R" (the model's cursor), "exit STATUS".
  std::vector<std::string> Calls;
  // A stop asked for while the program is stopped.
  bool StopDuringStop = false;
  // Whether the display shows the screen laid out on its own (after the first clear).
  bool LaidOutFull = false;
  // Whether the too-small notice shows: set by each read of the script.
  bool ShowsNotice = false;
  // Whether the plain text written without a display could all be written.
  bool PlainTextWritten = true;
};

extern FakeScreen Fake;

inline FakeInput StopInput() {
  FakeInput input;
  input.Stop = true;
  return input;
}
inline FakeInput BreakInput(std::vector<PcKey> keysBefore = {}) {
  FakeInput input;
  input.Keys = std::move(keysBefore);
  input.Break = true;
  return input;
}
inline FakeInput NoticeInput(std::vector<PcKey> keys) {
  FakeInput input;
  input.Keys = std::move(keys);
  input.Notice = true;
  return input;
}
inline FakeInput ContinueInput() {
  FakeInput input;
  input.Continue = true;
  return input;
}

inline PcKey Key(uint8_t code) { return {PcKeyKind::Key, code}; }
inline PcKey Extended(uint8_t code) { return {PcKeyKind::Extended, code}; }

// Empties the script and the calls; the display is there again.
void ResetFake();
