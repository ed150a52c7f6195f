#pragma once

#include <cstddef>
#include <cstdint>

namespace screenshot {

// One UTF-8 character from data[at]; moves `at` past it. Returns 0 for a malformed one.
inline char32_t DecodeUtf8(const uint8_t* data, size_t size, size_t& at) {
  const uint8_t lead = data[at++];
  int more = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
  if (more < 0) return 0;
  char32_t code_point = more == 0 ? lead : lead & (0x3F >> more);
  for (; more > 0; --more) {
    if (at >= size || (data[at] & 0xC0) != 0x80) return 0;
    code_point = (code_point << 6) | (data[at++] & 0x3F);
  }
  return code_point;
}

}  // namespace screenshot
