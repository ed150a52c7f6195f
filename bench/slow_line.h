// The slow-line row: each program behind a line of 960 bytes a second (9600 baud), given 10
// PgDn 100 ms apart. The figure is the time from the last key to the last byte of the screen
// those keys lead to: how long a modem user waits for the page they asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "program_session.h"

namespace bench {

struct SlowLineResult {
  std::optional<double> LagSeconds;
  std::string Problem;  // empty when the run went through
};

// `relay` is the program that runs another behind the slow line (slow_line_relay).
SlowLineResult RunSlowLine(const ProgramUnderTest& program, const std::string& relay,
                           const std::vector<std::string>& issueLines);

std::string FormatSlowLine(const SlowLineResult& reader, const SlowLineResult& less);

}  // namespace bench
