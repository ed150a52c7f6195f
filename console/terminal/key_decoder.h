// Turns the bytes a terminal sends for keys into PC key codes.
//
// Pure: it is fed bytes and the time they arrived, and never reads a clock or a file, so every
// case (split reads, a lone Esc, garbage) can be tested with plain tables.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// A lone Esc is taken as the Esc key once this long has passed with no byte after it; an
// unfinished escape sequence is dropped after the same time. This is the wait on a local
// terminal; KeyDecoder::EscapeWait is the one in force.
inline constexpr std::chrono::milliseconds EscapeTimeout{20};

// Everything between "ESC [ 200 ~" and its "ESC [ 201 ~" (a bracketed paste) is consumed without
// effect; a start mark inside the paste needs an end mark of its own before the paste ends. A
// paste whose end mark never comes ends after this long with no pasted byte (KeyDecoder's
// PasteQuietWait, longer on a slow line), so that the keyboard is not swallowed for ever. A
// Ctrl-C does not keep a paste going: it is a user trying to get out.
inline constexpr std::chrono::milliseconds PasteSilenceLimit{1000};
// A paste that has gone on this long without its end mark is no longer trusted with a Ctrl-C:
// a Ctrl-C in it ends it and breaks, however busy the line (a key held down, a stream that
// never stops).
inline constexpr std::chrono::milliseconds PasteTimeLimit{10000};

enum class KeyEventKind : uint8_t {
  Key,           // an ordinary key: Code is its non-zero code (Esc 27, Enter 13, Backspace 8, ...)
  Extended,      // an extended key: Code is its PC scan code (up 0x48, PgUp 0x49, down 0x50, PgDn 0x51, ...)
  Break,         // Ctrl-C, the terminal's stand-in for Ctrl-Break
  Stop,          // Ctrl-Z
  CursorReport,  // reply to a cursor position query: First is the row, Second the column (1-based)
  ModeReport,    // reply to a DEC private mode query: First is the mode, Second its state
  // Reply to a device status query ("CSI 5 n"): First is the status, 0 for ready.
  StatusReport,
  // Reply to "CSI ? u", the query of the progressive keyboard enhancement protocol: the terminal
  // speaks it. First holds the flags in force.
  KeyboardFlagsReport,
  // Reply to DECRQSS for DECSCUSR ("DCS $ q SP q ST"): First is the cursor style in force (0-6).
  CursorStyleReport,
  // Reply to "OSC 12 ; ?", the cursor's colour: Code is its red, First its green, Second its blue
  // (0-255 each).
  CursorColourReport,
};

// Code is 0 for every kind but Key and Extended; First and Second are 0 for every kind but the
// reports.
struct KeyEvent {
  KeyEventKind Kind;
  uint8_t Code;
  uint16_t First;
  uint16_t Second;

  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

// The decoder's memory between calls: an unfinished sequence and when it began. Fixed size, so a
// flood of input cannot make it grow.
struct KeyDecoder {
  // Dcs and Osc are the strings a terminal answers some requests with, up to ST (ESC \\).
  enum class State : uint8_t { Ground, Escape, Csi, CsiBracket, Ss3, Dcs, Osc, Utf8, Paste } Mode = State::Ground;
  // How long an unfinished sequence may wait for its next byte (a lone Esc included).
  std::chrono::milliseconds EscapeWait = EscapeTimeout;
  // While the terminal owes an answer (a cursor report), an Esc or an unfinished CSI sequence
  // that comes may be the answer's first bytes, ahead of the rest: it waits for them until
  // AnswerDueBy (a time on the clock DecodeKeys is given; 0 while no answer is owed), but no
  // longer than AnswerPrefixWait, instead of EscapeWait. A lone Esc that times out so is the Esc
  // key only with AnswerKeepsEsc (a user may have pressed it); else it is dropped.
  std::chrono::milliseconds AnswerDueBy{0};
  std::chrono::milliseconds AnswerPrefixWait{0};
  bool AnswerKeepsEsc = true;
  // How long a paste may go without a pasted byte before it is taken as ended.
  std::chrono::milliseconds PasteQuietWait = PasteSilenceLimit;
  // Since when the sequence has waited; in a paste, since its last pasted byte.
  std::chrono::milliseconds PendingSince{0};
  std::chrono::milliseconds PasteStartedAt{0};
  uint8_t Pending[32] = {};  // parameter and intermediate bytes of the sequence being read
  uint8_t PendingLength = 0;
  bool PendingOverflow = false;  // a sequence longer than Pending: still consumed whole, never decoded
  uint32_t Utf8Value = 0;
  uint8_t Utf8Remaining = 0;
  // The range the next continuation byte must fall in: narrower than 0x80..0xBF right after some
  // lead bytes, so that overlong forms, surrogates and values past U+10FFFF are refused.
  uint8_t Utf8Lower = 0x80;
  uint8_t Utf8Upper = 0xBF;
  bool Utf8AfterEscape = false;  // Alt plus a non-ASCII character: consumed whole, yields nothing
  // An Esc came before the one that began the sequence: Alt held with the key, as rxvt and
  // xterm's metaSendsEscape send it (Alt+Down is "ESC ESC [ B").
  bool AltPrefix = false;
  bool DcsEscape = false;         // in such a string, an Esc that may begin its end (ESC \\)
  uint8_t PasteEndMatched = 0;    // in a paste, how many bytes of its end mark have come
  uint8_t PasteStartMatched = 0;  // ... and of a start mark inside it
  uint8_t PasteDepth = 0;         // start marks inside the paste not yet ended
};

// The Esc wait on a line that carries one byte in `byteTime` or more: a key's bytes come that
// far apart, so a lone Esc is waited for three of them, never less than `base` nor more than
// half a second.
constexpr std::chrono::milliseconds EscapeWaitOnLine(std::chrono::milliseconds base,
                                                     std::chrono::microseconds byteTime) {
  const auto wait = std::chrono::ceil<std::chrono::milliseconds>(3 * byteTime);
  if (wait <= base) return base;
  return wait < std::chrono::milliseconds(500) ? wait : std::chrono::milliseconds(500);
}

// Decodes `bytes`, which arrived at `now` (any monotonic clock, in milliseconds). First, an
// unfinished sequence that began EscapeWait or more before `now` is resolved (a lone Esc
// becomes the Esc key, a cut-off UTF-8 character a '?', any other unfinished sequence is
// dropped), as is a paste silent for PasteQuietWait; then the bytes are decoded. Writes at most bytes.size() + 1
// events into `out` (which must have that much room) and returns how many. Calling it with no bytes only resolves a
// timed-out sequence.
size_t DecodeKeys(KeyDecoder& decoder, std::span<const uint8_t> bytes, std::chrono::milliseconds now,
                  std::span<KeyEvent> out);

// When DecodeKeys must next be called, even with no new bytes, to resolve an unfinished
// sequence; empty while nothing is pending.
std::optional<std::chrono::milliseconds> KeyDeadline(const KeyDecoder& decoder);
