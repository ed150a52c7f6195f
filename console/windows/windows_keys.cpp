#include "console/windows/windows_keys.h"

#include "console/cp437.h"
#include "console/pc_modified_keys.h"

namespace {

// The virtual keys of shift, lock and system keys, which the PC never reported as keys.
bool IsShiftOrLockKey(uint16_t virtualKey) {
  switch (virtualKey) {
    case 0x10:  // VK_SHIFT
    case 0x11:  // VK_CONTROL
    case 0x12:  // VK_MENU
    case 0x14:  // VK_CAPITAL
    case 0x5B:  // VK_LWIN
    case 0x5C:  // VK_RWIN
    case 0x90:  // VK_NUMLOCK
    case 0x91:  // VK_SCROLL
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:
    case 0xA4:
    case 0xA5:  // left and right shifts
      return true;
    default: return false;
  }
}

constexpr uint16_t AltKey = 0x12;
constexpr uint16_t EscapeKey = 0x1B;  // VK_ESCAPE
constexpr uint8_t EscapeScanCode = 0x01;
// The keypad's keys, 7 to Del, by their scan codes.
constexpr uint8_t KeypadFirst = 0x47;
constexpr uint8_t KeypadLast = 0x53;

unsigned ModifiersOf(uint32_t controlKeys) {
  unsigned modifiers = 0;
  if (controlKeys & ShiftPressed) modifiers |= ShiftModifier;
  if (controlKeys & (LeftCtrlPressed | RightCtrlPressed)) modifiers |= CtrlModifier;
  if (controlKeys & (LeftAltPressed | RightAltPressed)) modifiers |= AltModifier;
  return modifiers;
}

// The keys the viewer moves by, as the PC's scan codes, from their virtual keys; 0 for others.
// An event may carry a virtual key without the scan code, or the other way round: programs
// that make input events fill in one of them, and either one names the key.
uint8_t MovementScanCode(uint16_t virtualKey) {
  switch (virtualKey) {
    case 0x26: return 0x48;  // VK_UP
    case 0x21: return 0x49;  // VK_PRIOR, PgUp
    case 0x28: return 0x50;  // VK_DOWN
    case 0x22: return 0x51;  // VK_NEXT, PgDn
    default: return 0;
  }
}

PcKey CharacterKey(char16_t character) {
  // Below 0x80 code page 437 and Unicode agree, the control codes included (Enter 13, Esc 27).
  if (character < 0x80) return {PcKeyKind::Key, static_cast<uint8_t>(character)};
  const int code = Cp437FromUnicode(character);
  if (code < 0) return {PcKeyKind::None, 0};
  return {PcKeyKind::Key, static_cast<uint8_t>(code)};
}

}  // namespace

PcKey PcKeyOf(const WindowsKeyEvent& event) {
  if (!event.KeyDown) {
    // A character typed as Alt and digits on the keypad comes with the release of Alt.
    if (event.VirtualKey == AltKey && event.Character != 0) return CharacterKey(event.Character);
    return {PcKeyKind::None, 0};
  }
  if (event.Character != 0) return CharacterKey(event.Character);
  if (IsShiftOrLockKey(event.VirtualKey)) return {PcKeyKind::None, 0};
  // Esc without its character, as wine's console and some programs that make input events
  // send it: still the key that quits.
  if (event.VirtualKey == EscapeKey || (event.VirtualKey == 0 && event.ScanCode == EscapeScanCode)) {
    return {PcKeyKind::Key, 27};
  }
  uint8_t plain = MovementScanCode(event.VirtualKey);
  if (plain == 0) {
    // An event that names neither a key nor a scan code says nothing the PC could have said.
    if (event.VirtualKey == 0 && event.ScanCode == 0) return {PcKeyKind::None, 0};
    plain = static_cast<uint8_t>(event.ScanCode & 0xFF);
  }
  // With Alt (or AltGr) held, a keypad key is a digit of a character typed as Alt and digits,
  // which comes with Alt's release; it moves nothing.
  const bool alt = (event.ControlKeys & (LeftAltPressed | RightAltPressed)) != 0;
  const bool keypad = (event.ControlKeys & EnhancedKey) == 0 && plain >= KeypadFirst && plain <= KeypadLast;
  if (alt && keypad) return {PcKeyKind::None, 0};
  // A grey key held with Shift, Ctrl or Alt gives the PC's own code, as on the terminal
  // (Ctrl+PgDn is 0x76, Alt+Up 0x98).
  return {PcKeyKind::Extended, ModifiedScanCode(plain, ModifiersOf(event.ControlKeys))};
}
