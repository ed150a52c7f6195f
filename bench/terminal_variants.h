// The reader in terminals that differ from the bench's xterm-like one: a terminal with the
// progressive keyboard enhancement protocol, where Esc comes as "CSI 27 u" and needs no wait,
// beside a lone Esc in the same run; and GNU screen without bce, where every blank is written.
#pragma once

#include <string>
#include <vector>

#include "bench_figures.h"
#include "bench_report.h"
#include "program_session.h"

namespace bench {

struct VariantFigures {
  ProgramFigures LoneEsc;           // quit-only runs: start, first screen, Esc
  ProgramFigures ProtocolEsc;       // the same with the keyboard protocol
  ProgramFigures ScreenWithoutBce;  // the whole key script with STY set
};

// `reader` is the reader as the main table runs it; `quitRuns` quit-only runs of each kind and
// `scriptRuns` runs of the key script under GNU screen's settings.
VariantFigures RunTerminalVariants(const ProgramUnderTest& reader, const std::vector<KeyKind>& script,
                                   const std::vector<std::string>& lines, const SessionLimits& limits, int quitRuns,
                                   int scriptRuns);

// A Markdown table against the main run's reader figures, and the goals for these terminals.
std::string FormatTerminalVariants(const VariantFigures& variants, const ProgramFigures& reader);
std::vector<GoalCheck> CheckTerminalVariantGoals(const VariantFigures& variants);

}  // namespace bench
