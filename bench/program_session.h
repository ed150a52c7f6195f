// One run of one program through the key script: start it, wait for its first full screen,
// send every key and wait for its response to end, then quit it and reap it.
//
// A response has ended when the screen shows what the key must show and then no byte has come
// for the quiet time. Its latency is from the moment the key was written to the terminal to
// the moment the last byte of the response was read; nothing is subtracted.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "key_script.h"
#include "terminal_session.h"

namespace bench {

using harness::Clock;

struct ProgramUnderTest {
  std::string Name;
  std::vector<std::string> Argv;
  std::vector<std::pair<std::string, std::string>> Environment;
  TextLayout Layout;
  bool IsReader = false;        // the reader: a greeting and a pause first, its own screen to expect
  bool QuitWithEscape = false;  // otherwise with q
  // The terminal speaks the keyboard enhancement protocol; Esc is then sent as "CSI 27 u".
  bool KeyboardProtocol = false;
};

struct SessionLimits {
  std::chrono::milliseconds Quiet{15};
  std::chrono::milliseconds PerStep{3000};  // start-up, one key, the exit
  Clock::time_point Deadline;               // the whole bench's
};

struct KeySample {
  KeyKind Kind;
  size_t Bytes = 0;
  std::optional<double> LatencyMs;  // none when the key brought no byte
  bool Reached = false;
};

struct SessionResult {
  std::optional<double> StartToFirstByteMs;
  size_t GreetingBytes = 0;  // the reader's greeting, before its pause; not counted elsewhere
  size_t FirstScreenBytes = 0;
  bool FirstScreenShown = false;
  std::vector<KeySample> Keys;
  std::optional<uint64_t> KeyScriptCpuNanoseconds;
  std::optional<double> ExitMs;
  size_t ExitBytes = 0;
  bool Exited = false;
  int ExitStatus = 0;
  long PeakRssKilobytes = 0;
  double WholeRunCpuMs = 0;  // user + system, from wait4
  std::vector<std::string> Problems;
};

// The issue's lines as UTF-8, numbered from 1 (entry 0 empty), trailing blanks removed.
std::vector<std::string> IssueLinesUtf8();

SessionResult RunSession(const ProgramUnderTest& program, const std::vector<KeyKind>& script,
                         const std::vector<std::string>& issueLines, const SessionLimits& limits);

}  // namespace bench
