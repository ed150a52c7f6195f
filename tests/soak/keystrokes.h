// Random keystrokes as terminals and users send them, each with what it must do to the pane.
//
// Every keystroke is complete in itself: an Esc byte only ever starts a sequence that ends
// within the same keystroke, so no split or pause can leave a lone Esc (which quits). Ctrl-C
// (0x03) and Ctrl-Z (0x1A, outside a sequence) never occur.
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace soak {

enum class Move : uint8_t { None, Up, Down, PageUp, PageDown };

struct Keystroke {
  std::string Bytes;
  Move Effect = Move::None;
  const char* Kind = "";  // for failure messages
};

// Where the pane's top line goes; the reader keeps it within 1 to 300.
int TopLineAfter(int topLine, Move move);

class KeystrokeSource {
 public:
  explicit KeystrokeSource(uint64_t seed) : random_(seed) {}
  Keystroke Next();

 private:
  int Between(int low, int high);  // inclusive
  template <typename T, size_t N>
  const T& OneOf(const T (&choices)[N]) {
    return choices[static_cast<size_t>(Between(0, static_cast<int>(N) - 1))];
  }

  Keystroke Navigation();
  Keystroke OtherKey();
  Keystroke Malformed();
  Keystroke ControlByte();
  Keystroke Character();
  Keystroke Garbage();

  std::mt19937_64 random_;
};

// Bytes shown readably, for failure messages.
std::string Printable(const std::string& bytes);

}  // namespace soak
