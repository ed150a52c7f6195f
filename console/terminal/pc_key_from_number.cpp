#include "console/terminal/pc_key_from_number.h"

#include <string_view>

#include "console/cp437.h"
#include "console/pc_modified_keys.h"

namespace {

constexpr unsigned ShiftBit = 1;
constexpr unsigned AltBit = 2;
constexpr unsigned CtrlBit = 4;
// Super, Hyper and Meta: keys the PC keyboard did not have, so no combination with them has a code.
constexpr unsigned ForeignBits = 8 | 16 | 32;
// Caps Lock and Num Lock are states, not keys held down.
constexpr unsigned LockBits = 64 | 128;

constexpr uint16_t EscapeNumber = 27;
constexpr uint16_t EnterNumber = 13;
constexpr uint16_t TabNumber = 9;
constexpr uint16_t BackspaceNumber = 127;
constexpr uint16_t KeypadFirst = 57399;  // KP_0; the keypad runs to KP_BEGIN, 57427
constexpr uint16_t KeypadEnter = 57414;

KeyEvent Key(uint8_t code) { return {KeyEventKind::Key, code, 0, 0}; }
KeyEvent Extended(uint8_t scanCode) { return {KeyEventKind::Extended, scanCode, 0, 0}; }

// The US keyboard's scan codes for the keys that type ASCII, by unshifted character.
uint8_t UsScanCode(char c) {
  constexpr std::string_view Rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  constexpr uint8_t RowStart[] = {0x02, 0x10, 0x1E, 0x2B};
  for (int row = 0; row < 4; ++row) {
    const size_t at = Rows[row].find(c);
    if (at != std::string_view::npos) return static_cast<uint8_t>(RowStart[row] + at);
  }
  return 0;
}

char Shifted(char c) {
  if (c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  constexpr std::string_view Plain = "`1234567890-=[]\\;',./";
  constexpr std::string_view Shift = "~!@#$%^&*()_+{}|:\"<>?";
  const size_t at = Plain.find(c);
  return at == std::string_view::npos ? c : Shift[at];
}

// The keypad, Num Lock on for the digits and signs (the protocol numbers those apart from the
// cursor keys the same buttons give with Num Lock off). Ctrl with a cursor key gives the PC's
// Ctrl code; Alt with a keypad key was how the PC typed a character by its number, so it has none.
std::optional<KeyEvent> KeypadKey(uint16_t number, unsigned bits) {
  constexpr std::string_view Text = "0123456789./*-+\r=,";
  constexpr uint8_t Cursor[] = {0x4B, 0x4D, 0x48, 0x50, 0x49, 0x51, 0x47, 0x4F, 0x52, 0x53};
  const unsigned index = number - KeypadFirst;
  if (index < Text.size()) {
    if (bits & (AltBit | CtrlBit)) return std::nullopt;
    return Key(static_cast<uint8_t>(Text[index]));
  }
  if (index - Text.size() < sizeof Cursor) {
    if (bits & AltBit) return std::nullopt;
    return Extended(ModifiedScanCode(Cursor[index - Text.size()], bits & (CtrlBit | ShiftBit)));
  }
  return std::nullopt;  // KP_BEGIN, the middle key, gives nothing
}

std::optional<KeyEvent> EditingKey(uint16_t number, unsigned bits) {
  const bool alt = bits & AltBit;
  const bool ctrl = bits & CtrlBit;
  switch (number) {
    case EscapeNumber: return alt ? Extended(0x01) : Key(27);
    case EnterNumber: return alt ? Extended(0x1C) : Key(ctrl ? 10 : 13);
    case TabNumber:
      if (alt) return Extended(0xA5);
      if (ctrl) return Extended(0x94);
      return (bits & ShiftBit) ? Extended(0x0F) : Key(9);
    case BackspaceNumber: return alt ? Extended(0x0E) : Key(ctrl ? 0x7F : 8);
    default: return std::nullopt;
  }
}

// Alt wins over Ctrl, as in the PC's keyboard handler: Ctrl+Alt+C is Alt+C, not a break.
std::optional<KeyEvent> AltKey(char c) {
  if (c == ' ') return Key(' ');
  if (c >= '1' && c <= '9') return Extended(static_cast<uint8_t>(0x78 + (c - '1')));
  if (c == '0') return Extended(0x81);
  if (c == '-') return Extended(0x82);
  if (c == '=') return Extended(0x83);
  const uint8_t scanCode = UsScanCode(c);
  if (scanCode == 0) return std::nullopt;
  return Extended(scanCode);
}

std::optional<KeyEvent> CtrlKey(char c) {
  if (c == 'c') return KeyEvent{KeyEventKind::Break, 0, 0, 0};
  if (c == 'z') return KeyEvent{KeyEventKind::Stop, 0, 0, 0};
  if (c >= 'a' && c <= 'z') return Key(static_cast<uint8_t>(c - 'a' + 1));
  switch (c) {
    case '[': return Key(0x1B);
    case '\\': return Key(0x1C);
    case ']': return Key(0x1D);
    case '6': return Key(0x1E);
    case '-': return Key(0x1F);
    case '2': return Extended(0x03);
    case ' ': return Key(' ');
    default: return std::nullopt;
  }
}

}  // namespace

std::optional<KeyEvent> PcKeyFromNumber(uint16_t number, uint16_t modifiers) {
  unsigned bits = (modifiers > 0 ? modifiers - 1u : 0u) & ~LockBits;
  if (bits & ForeignBits) return std::nullopt;
  if (number == KeypadEnter) {
    number = EnterNumber;
  } else if (number >= KeypadFirst) {
    return KeypadKey(number, bits);
  }
  if (const auto editing = EditingKey(number, bits)) return editing;
  if (number >= 'A' && number <= 'Z') {
    number = static_cast<uint16_t>(number - 'A' + 'a');
    bits |= ShiftBit;
  }
  if (number >= 0x20 && number < 0x7F) {
    const char c = static_cast<char>(number);
    if (bits & AltBit) return AltKey(c);
    if (bits & CtrlBit) return CtrlKey(c);
    return Key(static_cast<uint8_t>((bits & ShiftBit) ? Shifted(c) : c));
  }
  // A character beyond ASCII, typed plainly (with Ctrl or Alt it has no PC code), becomes its
  // code page 437 code or '?', as typed text does. The protocol's private numbers for keys such
  // as F13 or Caps Lock have no PC code either.
  const bool privateNumber = number >= 0xE000 && number <= 0xF8FF;
  if (bits & (AltBit | CtrlBit) || number < 0x80 || privateNumber) return std::nullopt;
  const int code = Cp437FromUnicode(static_cast<char32_t>(number));
  return Key(code >= 0x20 && code != 0x7F ? static_cast<uint8_t>(code) : '?');
}
