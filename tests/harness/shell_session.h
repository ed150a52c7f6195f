#pragma once

#include <chrono>
#include <string>

#include "session_options.h"

namespace harness {

// Generous, because the self-tests also run in parallel under the sanitizers.
inline constexpr std::chrono::milliseconds Patience{10000};

inline SessionOptions ShellScript(std::string script) {
  SessionOptions options;
  options.Argv = {"/bin/sh", "-c", std::move(script)};
  return options;
}

}  // namespace harness
