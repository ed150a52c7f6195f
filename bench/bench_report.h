// The bench's figures for people (a Markdown table and the goals it is read against) and for
// machines (JSON).
#pragma once

#include <string>
#include <vector>

#include "bench_figures.h"

namespace bench {

struct RunSettings {
  std::string LessCommand;  // as it was started, for the record
  int Runs = 0;
  int QuietMs = 0;
  size_t ScriptKeys = 0;
};

struct GoalCheck {
  std::string Goal;
  std::string Measured;
  bool Met = false;
};

std::vector<GoalCheck> CheckGoals(const ProgramFigures& reader, const ProgramFigures& less, const FloorFigures& floors);

std::string FormatTable(const ProgramFigures& reader, const ProgramFigures& less, const FloorFigures& floors);
std::string FormatGoals(const std::vector<GoalCheck>& goals);

// What wrapping every frame in synchronized output (CSI ? 2026 h ... CSI ? 2026 l, 16 bytes)
// would add to the reader's bytes, computed from the measured frames: every key that brought a
// byte would bring 16 more.
std::string FormatSynchronizedOutput(const ProgramFigures& reader, const FloorFigures& floors);
std::string FormatJson(const ProgramFigures& reader, const ProgramFigures& less, const FloorFigures& floors,
                       const std::vector<GoalCheck>& goals, const RunSettings& settings);

}  // namespace bench
