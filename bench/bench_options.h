// The bench's command line.
#pragma once

#include <string>

namespace bench {

struct BenchOptions {
  std::string JsonPath;  // empty: no JSON
  std::string Viewer;
  std::string Less;  // empty: found on the PATH
  int Runs = 3;
  int QuietMs = 15;
  int TimeLimitSeconds = 300;
};

extern const char BenchUsage[];

// False on anything it does not know; `help` is set for --help.
bool ParseBenchOptions(int argc, char** argv, BenchOptions& options, bool& help);

// The first executable `name` in the folders of PATH; empty when there is none.
std::string FindOnPath(const std::string& name);

}  // namespace bench
