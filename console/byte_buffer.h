// A fixed buffer that one frame of terminal output is built in before it is written at once.
#pragma once

#include <cstddef>
#include <string_view>

struct ByteBuffer {
  // A full repaint of all 2,000 cells, each with a cursor move, a colour change and a
  // three-byte glyph, stays far below this.
  static constexpr size_t Capacity = 256 * 1024;
  char Data[Capacity];
  size_t Length = 0;
  bool Overflowed = false;  // never expected; a frame that overflowed is dropped whole

  void Clear() {
    Length = 0;
    Overflowed = false;
  }
  void Append(std::string_view bytes);
  void Append(char byte);
  void AppendNumber(unsigned number);
  std::string_view View() const { return {Data, Length}; }
};
