// What every event from the key decoder must satisfy, whatever bytes it was fed. Shared by the
// tests and the fuzzer, so it uses nothing but the decoder's own header.
#pragma once

#include <chrono>
#include <cstdint>

#include "console/terminal/key_decoder.h"

// The scan codes the decoder may report: the cursor and editing keys, F1-F12, Ctrl-Space, those
// keys with Shift, Ctrl or Alt, and the Alt, Ctrl and Shift combinations a terminal with the
// keyboard enhancement protocol can tell.
constexpr bool IsYieldedScanCode(uint8_t code) {
  if (code >= 0x0E && code <= 0x1C) return true;  // Alt+Backspace, Shift+Tab, Alt+Q to Alt+Enter
  if (code >= 0x1E && code <= 0x29) return true;  // Alt+A to Alt+`
  if (code >= 0x2B && code <= 0x35) return true;  // Alt+\ to Alt+/
  if (code >= 0x78 && code <= 0x83) return true;  // Alt+1 to Alt+=
  // The cursor, editing and function keys held with Shift, Ctrl or Alt.
  if (code >= 0x54 && code <= 0x71) return true;  // Shift, Ctrl and Alt with F1-F10
  if (code >= 0x73 && code <= 0x77) return true;  // Ctrl with left, right, End, PgDn, Home
  if (code >= 0x87 && code <= 0x8D) return true;  // Shift, Ctrl and Alt with F11 and F12; Ctrl+up
  if (code >= 0x91 && code <= 0x93) return true;  // Ctrl with down, Ins, Del
  switch (code) {
    case 0x84:  // Ctrl+PgUp
    case 0x97:
    case 0x98:
    case 0x99:  // Alt with Home, up, PgUp
    case 0x9B:
    case 0x9D:  // Alt with left, right
    case 0x9F:
    case 0xA0:
    case 0xA1:
    case 0xA2:
    case 0xA3:  // Alt with End, down, PgDn, Ins, Del
      return true;
    default: break;
  }
  switch (code) {
    case 0x01:  // Alt+Esc
    case 0x94:
    case 0xA5:  // Ctrl+Tab, Alt+Tab
    case 0x03:  // Ctrl-Space (the PC's Ctrl-2)
    case 0x3B:
    case 0x3C:
    case 0x3D:
    case 0x3E:
    case 0x3F:  // F1-F5
    case 0x40:
    case 0x41:
    case 0x42:
    case 0x43:
    case 0x44:  // F6-F10
    case 0x47:
    case 0x48:
    case 0x49:  // Home, up, PgUp
    case 0x4B:
    case 0x4D:  // left, right
    case 0x4F:
    case 0x50:
    case 0x51:
    case 0x52:
    case 0x53:  // End, down, PgDn, Ins, Del
    case 0x85:
    case 0x86:  // F11, F12
      return true;
    default: return false;
  }
}

// Why `event` is not one the decoder may yield, or nullptr when it is fine.
constexpr const char* KeyEventFault(const KeyEvent& event) {
  switch (event.Kind) {
    case KeyEventKind::Key:
      if (event.Code == 0) return "a Key with code 0";
      if (event.First != 0 || event.Second != 0) return "a Key carrying report values";
      return nullptr;
    case KeyEventKind::Extended:
      if (!IsYieldedScanCode(event.Code)) return "an Extended key with an unknown scan code";
      if (event.First != 0 || event.Second != 0) return "an Extended key carrying report values";
      return nullptr;
    case KeyEventKind::Break:
    case KeyEventKind::Stop:
      if (event.Code != 0 || event.First != 0 || event.Second != 0) return "a Break or Stop with values";
      return nullptr;
    case KeyEventKind::CursorReport:
    case KeyEventKind::ModeReport:
    case KeyEventKind::StatusReport:
    case KeyEventKind::KeyboardFlagsReport:
    case KeyEventKind::CursorStyleReport:
      if (event.Code != 0) return "a report with a key code";
      return nullptr;
    case KeyEventKind::CursorColourReport:
      if (event.First > 255 || event.Second > 255) return "a colour channel past 255";
      return nullptr;
  }
  return "an event of no known kind";
}

// Why the decoder's state after a call at `now` is wrong, or nullptr when it is fine: whatever is
// still pending must have a deadline later than `now`, since a call resolves everything older.
inline const char* KeyDecoderFault(const KeyDecoder& decoder, std::chrono::milliseconds now) {
  if (decoder.PendingLength > sizeof decoder.Pending) return "the pending length is past the buffer";
  const auto deadline = KeyDeadline(decoder);
  if (decoder.Mode == KeyDecoder::State::Ground) {
    if (deadline.has_value()) return "a deadline with nothing pending";
    return nullptr;
  }
  if (!deadline.has_value()) return "something pending without a deadline";
  if (*deadline <= now) return "a pending sequence that should have been resolved";
  return nullptr;
}
