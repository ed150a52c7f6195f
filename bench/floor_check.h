// The floor is only a floor if its bytes really make the screen: they are fed to libvterm,
// key by key, and every cell (and, with colours, every colour) and the cursor are compared
// with the reader's screen.
#pragma once

#include <string>
#include <vector>

#include "key_script.h"

namespace bench {

// Empty when the floor's bytes show every screen of the script; otherwise what went wrong.
std::vector<std::string> CheckFloorBytes(const std::vector<KeyKind>& script);

}  // namespace bench
