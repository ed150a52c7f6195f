// The floor of every key of the script, from the reader's screen as the lines make it.
#pragma once

#include <cstddef>
#include <vector>

#include "key_script.h"

namespace bench {

struct KeyFloors {
  size_t Plain = 0;        // as the issue counts it: text, cursor motion, scrolling, the counter
  size_t WithColours = 0;  // and the colour changes the PC screen's two renditions need
};

// One entry per key, in the script's order, starting from the reader's first screen.
std::vector<KeyFloors> ScriptFloors(const std::vector<KeyKind>& script);

KeyFloors FirstScreenFloors();

}  // namespace bench
