// Helpers for the key decoder tests: building expected events, printing them, and feeding bytes
// with the checks that hold after every call.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ostream>
#include <span>
#include <string_view>
#include <vector>

#include "console/terminal/key_decoder.h"
#include "key_invariants.h"

using namespace std::chrono_literals;
using Events = std::vector<KeyEvent>;

constexpr KeyEvent Key(uint8_t code) { return {KeyEventKind::Key, code, 0, 0}; }
constexpr KeyEvent Extended(uint8_t scanCode) { return {KeyEventKind::Extended, scanCode, 0, 0}; }
constexpr KeyEvent Break() { return {KeyEventKind::Break, 0, 0, 0}; }
constexpr KeyEvent Stop() { return {KeyEventKind::Stop, 0, 0, 0}; }
constexpr KeyEvent CursorReport(uint16_t row, uint16_t column) { return {KeyEventKind::CursorReport, 0, row, column}; }
constexpr KeyEvent ModeReport(uint16_t mode, uint16_t value) { return {KeyEventKind::ModeReport, 0, mode, value}; }
constexpr KeyEvent StatusReport(uint16_t status) { return {KeyEventKind::StatusReport, 0, status, 0}; }
constexpr KeyEvent KeyboardFlagsReport(uint16_t flags) { return {KeyEventKind::KeyboardFlagsReport, 0, flags, 0}; }
constexpr KeyEvent CursorStyleReport(uint16_t style) { return {KeyEventKind::CursorStyleReport, 0, style, 0}; }
constexpr KeyEvent CursorColourReport(uint8_t red, uint16_t green, uint16_t blue) {
  return {KeyEventKind::CursorColourReport, red, green, blue};
}

constexpr uint8_t EscKey = 27;

inline void PrintTo(const KeyEvent& event, std::ostream* os) {
  const auto code = static_cast<unsigned>(event.Code);
  switch (event.Kind) {
    case KeyEventKind::Key:
      *os << "Key(0x" << std::hex << code << std::dec;
      if (code >= 0x20 && code < 0x7F) *os << " '" << static_cast<char>(code) << "'";
      *os << ")";
      return;
    case KeyEventKind::Extended: *os << "Extended(0x" << std::hex << code << std::dec << ")"; return;
    case KeyEventKind::Break: *os << "Break"; return;
    case KeyEventKind::Stop: *os << "Stop"; return;
    case KeyEventKind::CursorReport: *os << "CursorReport(" << event.First << ";" << event.Second << ")"; return;
    case KeyEventKind::ModeReport: *os << "ModeReport(" << event.First << ";" << event.Second << ")"; return;
    case KeyEventKind::StatusReport: *os << "StatusReport(" << event.First << ")"; return;
    case KeyEventKind::KeyboardFlagsReport: *os << "KeyboardFlagsReport(" << event.First << ")"; return;
    case KeyEventKind::CursorStyleReport: *os << "CursorStyleReport(" << event.First << ")"; return;
    case KeyEventKind::CursorColourReport:
      *os << "CursorColourReport(" << code << "," << event.First << "," << event.Second << ")";
      return;
  }
  *os << "KeyEvent(kind " << static_cast<int>(event.Kind) << ")";
}

inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// One DecodeKeys call. `out` gets spare room beyond what DecodeKeys may use, so a call that wrote
// too many events is seen as such instead of being cut off.
inline Events Feed(KeyDecoder& decoder, std::span<const uint8_t> bytes, std::chrono::milliseconds now) {
  constexpr size_t SpareRoom = 16;
  Events out(bytes.size() + 1 + SpareRoom);
  const size_t count = DecodeKeys(decoder, bytes, now, out);
  EXPECT_LE(count, bytes.size() + 1) << "more events than bytes.size() + 1";
  out.resize(std::min(count, out.size()));
  for (const KeyEvent& event : out) {
    if (const char* fault = KeyEventFault(event)) ADD_FAILURE() << fault << ": " << testing::PrintToString(event);
  }
  if (const char* fault = KeyDecoderFault(decoder, now)) ADD_FAILURE() << fault;
  return out;
}

inline Events Feed(KeyDecoder& decoder, std::string_view bytes, std::chrono::milliseconds now) {
  return Feed(decoder, AsBytes(bytes), now);
}

inline void Append(Events& to, const Events& more) { to.insert(to.end(), more.begin(), more.end()); }

// Everything `bytes` yields when it arrives in one read at `now`, with a later call at the
// deadline so that whatever was left pending is resolved too.
inline Events DecodeAll(std::string_view bytes, std::chrono::milliseconds now = 1000ms) {
  KeyDecoder decoder;
  Events events = Feed(decoder, bytes, now);
  if (const auto deadline = KeyDeadline(decoder)) Append(events, Feed(decoder, std::string_view{}, *deadline));
  return events;
}
