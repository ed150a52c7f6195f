#include "console/terminal/key_decoder.h"

#include "console/cp437.h"
#include "console/terminal/pc_key_from_number.h"
#include "console/pc_modified_keys.h"

// Terminals name the same key in many ways (CSI or SS3, with or without a modifier parameter,
// the Linux console's own F1-F5, rxvt's modifier finals). A finished sequence is first reduced to
// the one key it names, a TerminalKey, and only then looked up in the table of PC scan codes, so
// each spelling is handled in one place and each scan code is written once.

namespace {

using State = KeyDecoder::State;

constexpr uint8_t EscapeByte = 0x1B;
constexpr uint8_t CancelByte = 0x18;      // CAN
constexpr uint8_t SubstituteByte = 0x1A;  // SUB, also Ctrl-Z outside a sequence
constexpr uint8_t DeleteByte = 0x7F;
constexpr uint8_t Replacement = '?';  // what a character with no code page 437 code becomes

enum class TerminalKey : uint8_t {
  None,
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// The one table from keys to the scan codes a PC keyboard reports for them.
constexpr uint8_t PcScanCode(TerminalKey key) {
  switch (key) {
    case TerminalKey::Up: return 0x48;
    case TerminalKey::Down: return 0x50;
    case TerminalKey::Left: return 0x4B;
    case TerminalKey::Right: return 0x4D;
    case TerminalKey::Home: return 0x47;
    case TerminalKey::End: return 0x4F;
    case TerminalKey::Insert: return 0x52;
    case TerminalKey::Delete: return 0x53;
    case TerminalKey::PageUp: return 0x49;
    case TerminalKey::PageDown: return 0x51;
    case TerminalKey::F1: return 0x3B;
    case TerminalKey::F2: return 0x3C;
    case TerminalKey::F3: return 0x3D;
    case TerminalKey::F4: return 0x3E;
    case TerminalKey::F5: return 0x3F;
    case TerminalKey::F6: return 0x40;
    case TerminalKey::F7: return 0x41;
    case TerminalKey::F8: return 0x42;
    case TerminalKey::F9: return 0x43;
    case TerminalKey::F10: return 0x44;
    case TerminalKey::F11: return 0x85;  // the PC's F11 and F12 came later and sit apart
    case TerminalKey::F12: return 0x86;
    case TerminalKey::None: return 0;
  }
  return 0;
}

// A finished CSI or SS3 sequence, split into its parts.
struct Sequence {
  static constexpr int MaxParameters = 4;  // more than any key or report here carries
  bool Valid = true;                       // false when the bytes fit no key or report form
  uint8_t Marker = 0;                      // the private marker ('?' in a mode report), or 0
  int ParameterCount = 0;
  bool Present[MaxParameters] = {};  // an empty parameter (as in "; 5") is absent
  uint16_t Parameters[MaxParameters] = {};
  uint8_t Intermediate = 0;  // at most one is understood ('$' in a mode report)
  uint8_t Final = 0;
};

Sequence ParseSequence(const KeyDecoder& decoder, uint8_t finalByte) {
  Sequence sequence;
  sequence.Final = finalByte;
  int index = 0;
  const int length = decoder.PendingLength;
  if (index < length && decoder.Pending[index] >= 0x3C && decoder.Pending[index] <= 0x3F) {
    sequence.Marker = decoder.Pending[index++];
  }
  bool parameterStarted = false;
  uint32_t value = 0;
  auto finishParameter = [&] {
    if (sequence.ParameterCount == Sequence::MaxParameters) {
      sequence.Valid = false;
      return;
    }
    sequence.Present[sequence.ParameterCount] = parameterStarted;
    sequence.Parameters[sequence.ParameterCount] = static_cast<uint16_t>(value);
    ++sequence.ParameterCount;
    parameterStarted = false;
    value = 0;
  };
  bool anyParameterByte = false;
  for (; index < length && decoder.Pending[index] < 0x40 && decoder.Pending[index] >= 0x30; ++index) {
    const uint8_t byte = decoder.Pending[index];
    anyParameterByte = true;
    if (byte >= '0' && byte <= '9') {
      value = value * 10 + (byte - '0');
      if (value > 0xFFFF) sequence.Valid = false;
      if (!sequence.Valid) value = 0;  // keeps the arithmetic bounded; the sequence is refused anyway
      parameterStarted = true;
    } else if (byte == ';') {
      finishParameter();
    } else {
      sequence.Valid = false;  // sub-parameters (':') and stray markers are not understood
    }
  }
  if (anyParameterByte) finishParameter();
  if (index < length) sequence.Intermediate = decoder.Pending[index++];
  if (index < length) sequence.Valid = false;  // a second intermediate, or parameters after one
  if (sequence.Intermediate != 0 && (sequence.Intermediate < 0x20 || sequence.Intermediate > 0x2F)) {
    sequence.Valid = false;
  }
  return sequence;
}

// xterm and VT220 number the editing keypad and the F-keys: "ESC [ 5 ~" is PgUp.
TerminalKey KeyFromNumber(uint16_t number) {
  switch (number) {
    case 1: return TerminalKey::Home;  // the VT220's Find, where xterm-likes put Home
    case 2: return TerminalKey::Insert;
    case 3: return TerminalKey::Delete;
    case 4: return TerminalKey::End;  // the VT220's Select
    case 5: return TerminalKey::PageUp;
    case 6: return TerminalKey::PageDown;
    case 7: return TerminalKey::Home;  // rxvt
    case 8: return TerminalKey::End;   // rxvt
    case 11: return TerminalKey::F1;
    case 12: return TerminalKey::F2;
    case 13: return TerminalKey::F3;
    case 14: return TerminalKey::F4;
    case 15: return TerminalKey::F5;
    case 17: return TerminalKey::F6;
    case 18: return TerminalKey::F7;
    case 19: return TerminalKey::F8;
    case 20: return TerminalKey::F9;
    case 21: return TerminalKey::F10;
    case 23: return TerminalKey::F11;
    case 24: return TerminalKey::F12;
    default: return TerminalKey::None;
  }
}

// Cursor keys, Home, End and F1-F4 are named by their final byte, after CSI or SS3. rxvt sends
// the arrows' final in lower case when Shift or Ctrl is held.
TerminalKey KeyFromLetter(uint8_t finalByte) {
  switch (finalByte) {
    case 'A':
    case 'a': return TerminalKey::Up;
    case 'B':
    case 'b': return TerminalKey::Down;
    case 'C':
    case 'c': return TerminalKey::Right;
    case 'D':
    case 'd': return TerminalKey::Left;
    case 'H': return TerminalKey::Home;
    case 'F': return TerminalKey::End;
    case 'P': return TerminalKey::F1;
    case 'Q': return TerminalKey::F2;
    case 'R': return TerminalKey::F3;
    case 'S': return TerminalKey::F4;
    default: return TerminalKey::None;
  }
}

// The Linux console's "ESC [ [ A" to "ESC [ [ E".
TerminalKey KeyFromLinuxConsoleLetter(uint8_t finalByte) {
  switch (finalByte) {
    case 'A': return TerminalKey::F1;
    case 'B': return TerminalKey::F2;
    case 'C': return TerminalKey::F3;
    case 'D': return TerminalKey::F4;
    case 'E': return TerminalKey::F5;
    default: return TerminalKey::None;
  }
}

// A key and the modifiers held with it (ShiftModifier, AltModifier, CtrlModifier).
struct NamedKey {
  TerminalKey Key = TerminalKey::None;
  unsigned Modifiers = 0;
};

// The modifier parameter is 1 + a bit each for Shift, Alt, Ctrl, then keys the PC did not have
// (Meta or Super, Hyper), then Caps Lock and Num Lock, which are states, not keys held down.
constexpr unsigned ForeignModifiers = 8 | 16 | 32;
constexpr unsigned LockModifiers = 64 | 128;

NamedKey WithModifier(TerminalKey key, bool present, uint16_t parameter) {
  const unsigned bits = present && parameter > 0 ? (parameter - 1u) & ~LockModifiers : 0;
  // A PC key held with a key the PC did not have has no code.
  if (bits & ForeignModifiers) return {};
  return {key, bits};
}

// A numbered key is "n ~" or "n ; modifier ~" (rxvt ends Shift, Ctrl and Ctrl+Shift forms with
// '$', '^' and '@' instead of '~'). A lettered key has no parameters, or only the modifier (old
// xterms: "ESC O 5 A"), or "1 ; modifier"; rxvt sends Shift+arrow as CSI and Ctrl+arrow as SS3
// with the letter in lower case.
NamedKey NormaliseKey(State introducer, const Sequence& sequence) {
  if (!sequence.Valid || sequence.Marker != 0 || sequence.Intermediate != 0) return {};
  if (introducer == State::CsiBracket) {
    return sequence.ParameterCount == 0 ? NamedKey{KeyFromLinuxConsoleLetter(sequence.Final)} : NamedKey{};
  }
  const bool numbered =
      sequence.Final == '~' || sequence.Final == '$' || sequence.Final == '^' || sequence.Final == '@';
  if (numbered) {
    if (introducer != State::Csi || sequence.ParameterCount < 1 || sequence.ParameterCount > 2 ||
        !sequence.Present[0]) {
      return {};
    }
    const TerminalKey key = KeyFromNumber(sequence.Parameters[0]);
    if (sequence.Final == '$') return {key, ShiftModifier};
    if (sequence.Final == '^') return {key, CtrlModifier};
    if (sequence.Final == '@') return {key, CtrlModifier | ShiftModifier};
    return WithModifier(key, sequence.ParameterCount == 2 && sequence.Present[1], sequence.Parameters[1]);
  }
  const TerminalKey key = KeyFromLetter(sequence.Final);
  if (sequence.Final >= 'a' && sequence.Final <= 'd') {
    if (sequence.ParameterCount != 0) return {};
    return {key, introducer == State::Ss3 ? CtrlModifier : ShiftModifier};
  }
  switch (sequence.ParameterCount) {
    case 0: return {key};
    case 1: return WithModifier(key, sequence.Present[0], sequence.Parameters[0]);
    case 2:
      if (sequence.Present[0] && sequence.Parameters[0] != 1) return {};
      return WithModifier(key, sequence.Present[1], sequence.Parameters[1]);
    default: return {};
  }
}

bool IsCursorReport(const Sequence& sequence) {
  return sequence.Valid && sequence.Final == 'R' && sequence.Marker == 0 && sequence.Intermediate == 0 &&
         sequence.ParameterCount == 2 && sequence.Present[0] && sequence.Present[1];
}

bool IsKeyboardFlagsReport(const Sequence& sequence) {
  return sequence.Valid && sequence.Final == 'u' && sequence.Marker == '?' && sequence.Intermediate == 0 &&
         sequence.ParameterCount == 1 && sequence.Present[0];
}

// "CSI number u" or "CSI number ; modifiers u": a key as the progressive keyboard enhancement
// protocol reports it (Esc as "CSI 27 u", Ctrl-C as "CSI 99 ; 5 u").
bool IsNumberedKey(const Sequence& sequence) {
  return sequence.Valid && sequence.Final == 'u' && sequence.Marker == 0 && sequence.Intermediate == 0 &&
         (sequence.ParameterCount == 1 || sequence.ParameterCount == 2) && sequence.Present[0];
}

// "ESC [ 200 ~" starts a bracketed paste.
bool IsPasteStart(const Sequence& sequence) {
  return sequence.Valid && sequence.Final == '~' && sequence.Marker == 0 && sequence.Intermediate == 0 &&
         sequence.ParameterCount == 1 && sequence.Parameters[0] == 200;
}

bool IsModeReport(const Sequence& sequence) {
  return sequence.Valid && sequence.Final == 'y' && sequence.Marker == '?' && sequence.Intermediate == '$' &&
         sequence.ParameterCount == 2 && sequence.Present[0] && sequence.Present[1];
}

// "CSI 0 n", or "CSI 3 n" from a terminal in trouble; no key ends in 'n'.
bool IsStatusReport(const Sequence& sequence) {
  return sequence.Valid && sequence.Final == 'n' && sequence.Marker == 0 && sequence.Intermediate == 0 &&
         sequence.ParameterCount == 1 && sequence.Present[0];
}

// Never overruns `out`, even for a caller that gave less room than DecodeKeys promises to need.
struct EventWriter {
  std::span<KeyEvent> Out;
  size_t Count = 0;

  void Push(KeyEvent event) {
    if (Count < Out.size()) Out[Count++] = event;
  }
  void Key(uint8_t code) { Push({KeyEventKind::Key, code, 0, 0}); }
};

void Reset(KeyDecoder& decoder) {
  decoder.Mode = State::Ground;
  decoder.PendingLength = 0;
  decoder.PendingOverflow = false;
  decoder.Utf8Value = 0;
  decoder.Utf8Remaining = 0;
  decoder.Utf8Lower = 0x80;
  decoder.Utf8Upper = 0xBF;
  decoder.Utf8AfterEscape = false;
  decoder.AltPrefix = false;
  decoder.DcsEscape = false;
  decoder.PasteEndMatched = 0;
  decoder.PasteStartMatched = 0;
  decoder.PasteDepth = 0;
}

bool IsPrivateSequence(const KeyDecoder& decoder) {
  return decoder.PendingLength > 0 && decoder.Pending[0] >= 0x3C && decoder.Pending[0] <= 0x3F;
}

void Append(KeyDecoder& decoder, uint8_t byte) {
  if (decoder.PendingLength >= sizeof decoder.Pending) {
    decoder.PendingOverflow = true;
    return;
  }
  decoder.Pending[decoder.PendingLength++] = byte;
}

// An Esc that stood alone: the Esc key, but where a start-up answer is owed and the console says
// no user's Esc can be meant (AnswerKeepsEsc false), a terminal's stray byte, dropped.
void EscStoodAlone(const KeyDecoder& decoder, std::chrono::milliseconds now, EventWriter& writer) {
  if (decoder.AnswerDueBy.count() != 0 && decoder.AnswerDueBy > now && !decoder.AnswerKeepsEsc) return;
  writer.Key(EscapeByte);
}

void FinishSequence(KeyDecoder& decoder, uint8_t finalByte, std::chrono::milliseconds now, EventWriter& writer) {
  const State introducer = decoder.Mode;
  const bool overflowed = decoder.PendingOverflow;
  const bool alt = decoder.AltPrefix;
  const Sequence sequence = ParseSequence(decoder, finalByte);
  Reset(decoder);
  if (overflowed) return;
  // The terminal's answer right after a user's Esc is no Alt key: as without the Esc, a cursor
  // report is an answer, and the Esc stood alone.
  if (alt && introducer == State::Csi && IsCursorReport(sequence)) {
    EscStoodAlone(decoder, now, writer);
    writer.Push({KeyEventKind::CursorReport, 0, sequence.Parameters[0], sequence.Parameters[1]});
    return;
  }
  const NamedKey named = NormaliseKey(introducer, sequence);
  if (alt && named.Key != TerminalKey::None) {
    writer.Push({KeyEventKind::Extended, ModifiedScanCode(PcScanCode(named.Key), named.Modifiers | AltModifier), 0, 0});
    return;
  }
  // Anything else after an Esc and its own is that Esc alone, then the sequence.
  if (alt) EscStoodAlone(decoder, now, writer);
  if (introducer == State::Csi && IsPasteStart(sequence)) {
    decoder.Mode = State::Paste;
    decoder.PendingSince = now;
    decoder.PasteStartedAt = now;
    return;
  }
  if (introducer == State::Csi && IsCursorReport(sequence)) {
    writer.Push({KeyEventKind::CursorReport, 0, sequence.Parameters[0], sequence.Parameters[1]});
    return;
  }
  if (introducer == State::Csi && IsModeReport(sequence)) {
    writer.Push({KeyEventKind::ModeReport, 0, sequence.Parameters[0], sequence.Parameters[1]});
    return;
  }
  if (introducer == State::Csi && IsStatusReport(sequence)) {
    writer.Push({KeyEventKind::StatusReport, 0, sequence.Parameters[0], 0});
    return;
  }
  if (introducer == State::Csi && IsKeyboardFlagsReport(sequence)) {
    writer.Push({KeyEventKind::KeyboardFlagsReport, 0, sequence.Parameters[0], 0});
    return;
  }
  if (introducer == State::Csi && IsNumberedKey(sequence)) {
    const bool modified = sequence.ParameterCount == 2 && sequence.Present[1];
    if (const auto event = PcKeyFromNumber(sequence.Parameters[0], modified ? sequence.Parameters[1] : 1)) {
      writer.Push(*event);
    }
    return;
  }
  if (named.Key != TerminalKey::None) {
    writer.Push({KeyEventKind::Extended, ModifiedScanCode(PcScanCode(named.Key), named.Modifiers), 0, 0});
  }
}

// Sets up the wait for the continuation bytes of a UTF-8 character, following the well-formed
// byte ranges of Unicode's table 3-7. Returns false for a byte that cannot start one.
bool BeginUtf8(KeyDecoder& decoder, uint8_t lead) {
  uint8_t remaining = 0;
  uint8_t lower = 0x80;
  uint8_t upper = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    remaining = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    remaining = 2;
    if (lead == 0xE0) lower = 0xA0;  // shorter forms are overlong
    if (lead == 0xED) upper = 0x9F;  // higher ones are surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    remaining = 3;
    if (lead == 0xF0) lower = 0x90;
    if (lead == 0xF4) upper = 0x8F;  // past U+10FFFF
  } else {
    return false;
  }
  decoder.Mode = State::Utf8;
  decoder.Utf8Value = lead & (0x3F >> remaining);
  decoder.Utf8Remaining = remaining;
  decoder.Utf8Lower = lower;
  decoder.Utf8Upper = upper;
  return true;
}

KeyEvent GroundEvent(uint8_t byte) {
  switch (byte) {
    case 0x00: return {KeyEventKind::Extended, 0x03, 0, 0};  // Ctrl-Space, the PC's Ctrl-2
    case 0x03: return {KeyEventKind::Break, 0, 0, 0};
    case SubstituteByte: return {KeyEventKind::Stop, 0, 0, 0};
    case DeleteByte: return {KeyEventKind::Key, 8, 0, 0};  // the terminal's Backspace
    default: return {KeyEventKind::Key, byte, 0, 0};
  }
}

void DecodeGroundByte(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  if (byte == EscapeByte) {
    decoder.Mode = State::Escape;
    decoder.PendingSince = now;
    return;
  }
  if (byte >= 0x80) {
    if (BeginUtf8(decoder, byte)) {
      decoder.PendingSince = now;
    } else {
      writer.Key(Replacement);
    }
    return;
  }
  writer.Push(GroundEvent(byte));
}

// Any C0 control but CAN and SUB ends a sequence and then counts as itself, so a Ctrl-C typed
// into a broken sequence still breaks. CAN and SUB are the terminal's own "cancel this sequence".
void AbortSequence(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  Reset(decoder);
  if (byte != CancelByte && byte != SubstituteByte) DecodeGroundByte(decoder, byte, now, writer);
}

void DecodeAfterEscape(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  if (byte == '[') {
    decoder.Mode = State::Csi;
    return;
  }
  if (byte == 'O') {
    decoder.Mode = State::Ss3;
    return;
  }
  if (byte == EscapeByte) {
    // The first Esc may be Alt for the key the second begins; a third shows the first stood
    // alone. The wait counts from the latest, which may begin a sequence.
    if (decoder.AltPrefix) EscStoodAlone(decoder, now, writer);
    decoder.AltPrefix = true;
    decoder.PendingSince = now;
    return;
  }
  if (decoder.AltPrefix) {
    EscStoodAlone(decoder, now, writer);  // the first Esc stood alone; the second goes on as after any Esc
    decoder.AltPrefix = false;
  }
  if (byte == 'P' || byte == ']') {
    // A device control string or an operating system command: the terminal's answer to a
    // request. (Alt+Shift+P and Alt+], which have no PC code, start one too; what follows them
    // within the wait is dropped with them.)
    decoder.Mode = byte == 'P' ? State::Dcs : State::Osc;
    return;
  }
  if (byte < 0x20) {
    AbortSequence(decoder, byte, now, writer);
  } else if (byte < 0x80) {
    Reset(decoder);  // Alt plus an ASCII key (DEL included: Alt+Backspace)
  } else {
    Reset(decoder);
    if (BeginUtf8(decoder, byte)) {
      decoder.Utf8AfterEscape = true;  // PendingSince stays the Esc's: it is one sequence
    } else {
      writer.Key(Replacement);
    }
  }
}

void DecodeInSequence(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  if (byte < 0x20 || byte >= 0x80) {
    AbortSequence(decoder, byte, now, writer);
    return;
  }
  if (byte == DeleteByte) return;  // ignored inside a sequence, as a VT terminal's parser does
  if (decoder.Mode == State::Csi && decoder.PendingLength == 0 && byte == '[') {
    decoder.Mode = State::CsiBracket;
    return;
  }
  // rxvt ends Shift+PgUp and its kin with '$', which elsewhere is an intermediate byte (as in a
  // mode report, which is always private, "ESC [ ?").
  const bool rxvtFinal = byte == '$' && decoder.Mode == State::Csi && !IsPrivateSequence(decoder);
  if (byte >= 0x40 || rxvtFinal) {
    FinishSequence(decoder, byte, now, writer);
  } else {
    Append(decoder, byte);
  }
}

// "1 $ r Ps SP q": the cursor style in force (0-6), DECRQSS's answer for DECSCUSR. Some terminals
// put 0 for 1 in front; what counts is that the style is there.
void FinishDcs(KeyDecoder& decoder, EventWriter& writer) {
  const uint8_t* text = decoder.Pending;
  const bool valid = !decoder.PendingOverflow && decoder.PendingLength == 6 && (text[0] == '0' || text[0] == '1') &&
                     text[1] == '$' && text[2] == 'r' && text[3] >= '0' && text[3] <= '6' && text[4] == ' ' &&
                     text[5] == 'q';
  const auto style = static_cast<uint16_t>(text[3] - '0');
  Reset(decoder);
  if (valid) writer.Push({KeyEventKind::CursorStyleReport, 0, style, 0});
}

int HexDigit(uint8_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "12 ; rgb: R / G / B", each of one to four hex digits: the cursor's colour, the answer to
// "OSC 12 ; ?". Scaled to 8 bits a channel.
void FinishOsc(KeyDecoder& decoder, EventWriter& writer) {
  static constexpr char Prefix[] = "12;rgb:";
  const uint8_t* text = decoder.Pending;
  const int length = decoder.PendingLength;
  bool valid = !decoder.PendingOverflow && length > 7;
  for (int k = 0; valid && k < 7; ++k) valid = text[k] == static_cast<uint8_t>(Prefix[k]);
  int channels[3] = {};
  int channel = 0;
  int digits = 0;
  uint32_t value = 0;
  for (int k = 7; valid && k <= length; ++k) {
    if (k == length || text[k] == '/') {
      valid = digits >= 1 && channel < 3;
      if (!valid) break;
      channels[channel++] = static_cast<int>(value * 255 / ((1u << (4 * digits)) - 1));
      digits = 0;
      value = 0;
      continue;
    }
    const int digit = HexDigit(text[k]);
    valid = digit >= 0 && digits < 4;
    value = value * 16 + static_cast<uint32_t>(digit < 0 ? 0 : digit);
    ++digits;
  }
  Reset(decoder);
  if (valid && channel == 3) {
    writer.Push({KeyEventKind::CursorColourReport, static_cast<uint8_t>(channels[0]),
                 static_cast<uint16_t>(channels[1]), static_cast<uint16_t>(channels[2])});
  }
}

// Inside a device control string or an operating system command, up to its end, ST (ESC \\),
// or BEL for the latter (st ends its answers so); any other control byte aborts it, and acts, as
// in any other sequence.
void DecodeInDcs(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  const bool osc = decoder.Mode == State::Osc;
  if (decoder.DcsEscape) {
    if (byte == '\\') {
      if (osc) {
        FinishOsc(decoder, writer);
      } else {
        FinishDcs(decoder, writer);
      }
      return;
    }
    // The Esc began something else.
    Reset(decoder);
    decoder.Mode = State::Escape;
    decoder.PendingSince = now;
    DecodeAfterEscape(decoder, byte, now, writer);
    return;
  }
  if (byte == EscapeByte) {
    decoder.DcsEscape = true;
    return;
  }
  if (byte == 0x07 && osc) {
    FinishOsc(decoder, writer);
    return;
  }
  if (byte < 0x20 || byte >= 0x80) {
    AbortSequence(decoder, byte, now, writer);
    return;
  }
  Append(decoder, byte);
  // An answer of thirty bytes may come in pieces: each byte renews the wait, as long as the
  // string fits the buffer (no answer asked for is longer).
  if (!decoder.PendingOverflow) decoder.PendingSince = now;
}

void DecodeInUtf8(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  const bool afterEscape = decoder.Utf8AfterEscape;
  if (byte < decoder.Utf8Lower || byte > decoder.Utf8Upper) {
    // A cut-off character is one '?'; the byte that cut it off is decoded afresh.
    Reset(decoder);
    if (!afterEscape) writer.Key(Replacement);
    DecodeGroundByte(decoder, byte, now, writer);
    return;
  }
  decoder.Utf8Value = (decoder.Utf8Value << 6) | (byte & 0x3Fu);
  decoder.Utf8Lower = 0x80;
  decoder.Utf8Upper = 0xBF;
  if (--decoder.Utf8Remaining > 0) return;
  const int code = Cp437FromUnicode(static_cast<char32_t>(decoder.Utf8Value));
  Reset(decoder);
  // A typed character whose glyph sits on a control code (← is 27, ♥ is 3) must not act as
  // that control key: the PC keyboard could not type it either.
  const bool printable = code >= 0x20 && code != 0x7F;
  if (!afterEscape) writer.Key(printable ? static_cast<uint8_t>(code) : Replacement);
}

// Whether `byte` goes on with `mark` after `matched` of its bytes; a mismatching Esc begins it
// again (no other byte of a mark is an Esc).
uint8_t Match(std::span<const uint8_t> mark, uint8_t matched, uint8_t byte) {
  if (byte == mark[matched]) return static_cast<uint8_t>(matched + 1);
  return byte == EscapeByte ? 1 : 0;
}

// Compared without signed overflow, whatever times the caller passes.
bool HasLasted(std::chrono::milliseconds since, std::chrono::milliseconds now, std::chrono::milliseconds limit) {
  return now.count() >= since.count() && static_cast<uint64_t>(now.count()) - static_cast<uint64_t>(since.count()) >=
                                             static_cast<uint64_t>(limit.count());
}

// Pasted text is not keystrokes: no Esc, Ctrl-C, Ctrl-Z or movement comes out of it. Only the
// marks are looked for, a byte at a time, so a paste of any length needs no memory.
void DecodeInPaste(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  static constexpr uint8_t PasteStart[] = {EscapeByte, '[', '2', '0', '0', '~'};
  static constexpr uint8_t PasteEnd[] = {EscapeByte, '[', '2', '0', '1', '~'};
  if (byte == 0x03) {
    decoder.PasteEndMatched = 0;
    decoder.PasteStartMatched = 0;
    if (HasLasted(decoder.PasteStartedAt, now, PasteTimeLimit)) {
      Reset(decoder);
      writer.Push({KeyEventKind::Break, 0, 0, 0});
    }
    return;
  }
  decoder.PendingSince = now;
  decoder.PasteStartMatched = Match(PasteStart, decoder.PasteStartMatched, byte);
  decoder.PasteEndMatched = Match(PasteEnd, decoder.PasteEndMatched, byte);
  if (decoder.PasteStartMatched == sizeof PasteStart) {
    decoder.PasteStartMatched = 0;
    if (decoder.PasteDepth < UINT8_MAX) ++decoder.PasteDepth;
  }
  if (decoder.PasteEndMatched == sizeof PasteEnd) {
    decoder.PasteEndMatched = 0;
    if (decoder.PasteDepth == 0) {
      Reset(decoder);
      return;
    }
    --decoder.PasteDepth;
  }
}

void DecodeByte(KeyDecoder& decoder, uint8_t byte, std::chrono::milliseconds now, EventWriter& writer) {
  switch (decoder.Mode) {
    case State::Ground: DecodeGroundByte(decoder, byte, now, writer); return;
    case State::Escape: DecodeAfterEscape(decoder, byte, now, writer); return;
    case State::Csi:
    case State::CsiBracket:
    case State::Ss3: DecodeInSequence(decoder, byte, now, writer); return;
    case State::Dcs:
    case State::Osc: DecodeInDcs(decoder, byte, now, writer); return;
    case State::Utf8: DecodeInUtf8(decoder, byte, now, writer); return;
    case State::Paste: DecodeInPaste(decoder, byte, now, writer); return;
  }
  Reset(decoder);  // a corrupted state: start over rather than guess
  DecodeGroundByte(decoder, byte, now, writer);
}

// What can begin a cursor report (ESC, then ESC [ and its parameters), begun while one is owed.
bool MayBeOwedAnswer(const KeyDecoder& decoder) {
  const bool prefix = decoder.Mode == State::Escape || (decoder.Mode == State::Csi && !IsPrivateSequence(decoder));
  return prefix && decoder.AnswerDueBy.count() != 0 && decoder.AnswerDueBy > decoder.PendingSince;
}

std::chrono::milliseconds Patience(const KeyDecoder& decoder) {
  if (decoder.Mode == State::Paste) return decoder.PasteQuietWait;
  const auto wait = decoder.EscapeWait.count() > 0 ? decoder.EscapeWait : std::chrono::milliseconds(0);
  if (!MayBeOwedAnswer(decoder)) return wait;
  // Without signed overflow, whatever times the caller passes (AnswerDueBy is the later).
  const uint64_t due =
      static_cast<uint64_t>(decoder.AnswerDueBy.count()) - static_cast<uint64_t>(decoder.PendingSince.count());
  const uint64_t prefixWait =
      static_cast<uint64_t>(decoder.AnswerPrefixWait.count() > 0 ? decoder.AnswerPrefixWait.count() : 0);
  const auto answerWait = std::chrono::milliseconds(static_cast<int64_t>(due < prefixWait ? due : prefixWait));
  return answerWait > wait ? answerWait : wait;
}

bool HasTimedOut(const KeyDecoder& decoder, std::chrono::milliseconds now) {
  return HasLasted(decoder.PendingSince, now, Patience(decoder));
}

void ResolveTimeout(KeyDecoder& decoder, EventWriter& writer) {
  // Two Escs and silence: Alt+Esc, as rxvt sends it (and no hand types Esc twice that fast).
  if (decoder.Mode == State::Escape) {
    if (decoder.AltPrefix && (!MayBeOwedAnswer(decoder) || decoder.AnswerKeepsEsc)) {
      writer.Push({KeyEventKind::Extended, 0x01, 0, 0});
    } else if (!MayBeOwedAnswer(decoder) || decoder.AnswerKeepsEsc) {
      writer.Key(EscapeByte);
    }
  }
  if (decoder.Mode == State::Utf8 && !decoder.Utf8AfterEscape) writer.Key(Replacement);
  Reset(decoder);
}

}  // namespace

size_t DecodeKeys(KeyDecoder& decoder, std::span<const uint8_t> bytes, std::chrono::milliseconds now,
                  std::span<KeyEvent> out) {
  EventWriter writer{out};
  if (decoder.PendingLength > sizeof decoder.Pending) Reset(decoder);  // never trust a corrupted length
  if (decoder.Mode != State::Ground && HasTimedOut(decoder, now)) ResolveTimeout(decoder, writer);
  for (const uint8_t byte : bytes) DecodeByte(decoder, byte, now, writer);
  return writer.Count;
}

std::optional<std::chrono::milliseconds> KeyDeadline(const KeyDecoder& decoder) {
  if (decoder.Mode == State::Ground) return std::nullopt;
  const auto since = decoder.PendingSince.count();
  const auto wait = Patience(decoder).count();
  const auto latest = std::chrono::milliseconds::max().count() - wait;
  return std::chrono::milliseconds{since > latest ? std::chrono::milliseconds::max().count() : since + wait};
}
