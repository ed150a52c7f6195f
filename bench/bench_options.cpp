#include "bench_options.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace bench {
namespace {

bool ParseNumber(const char* text, int low, int high, int& value) {
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  if (end == text || *end != 0 || number < low || number > high) return false;
  value = static_cast<int>(number);
  return true;
}

}  // namespace

const char BenchUsage[] =
    "usage: folianto-bench [--json FILE] [--runs N] [--quiet-ms N] [--time-limit SECONDS]\n"
    "                      [--folianto PATH] [--less PATH]\n"
    "\n"
    "Runs folianto and less (no options) in 80 x 25 pseudo-terminals on the same text with the\n"
    "same keys, and prints their bytes, latencies, start-up, exit, memory and CPU time beside the\n"
    "floor computed from the issue's lines. --runs: runs of each program (default 3); --quiet-ms:\n"
    "silence that ends a response once the screen shows what it must (default 15); --time-limit:\n"
    "the whole bench stops after this (default 300).\n";

bool ParseBenchOptions(int argc, char** argv, BenchOptions& options, bool& help) {
  help = false;
  for (int k = 1; k < argc; ++k) {
    const std::string name = argv[k];
    if (name == "--help" || name == "-h") {
      help = true;
      return true;
    }
    if (k + 1 >= argc) return false;
    const char* value = argv[++k];
    if (name == "--json") {
      options.JsonPath = value;
    } else if (name == "--folianto") {
      options.Viewer = value;
    } else if (name == "--less") {
      options.Less = value;
    } else if (name == "--runs") {
      if (!ParseNumber(value, 1, 100, options.Runs)) return false;
    } else if (name == "--quiet-ms") {
      if (!ParseNumber(value, 1, 1000, options.QuietMs)) return false;
    } else if (name == "--time-limit") {
      if (!ParseNumber(value, 10, 3600, options.TimeLimitSeconds)) return false;
    } else {
      return false;
    }
  }
  return true;
}

std::string FindOnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string candidate = (folder.empty() ? "." : folder) + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

}  // namespace bench
