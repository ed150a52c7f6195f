// Every spelling of every known key, whole, split and back to back; and the two replies the
// console asks the terminal for.
#include <string>

#include "key_forms.h"
#include "key_test_support.h"

namespace {

std::string Describe(const KeyForm& form) {
  std::string text = std::string(form.Terminal) + ": ESC";
  for (const char byte : form.Bytes.substr(1)) text += std::string(" ") + byte;
  return text;
}

TEST(KeyForms, EachFormInOneReadIsItsScanCodeAtOnce) {
  for (const KeyForm& form : KeyForms) {
    KeyDecoder decoder;
    EXPECT_EQ(Feed(decoder, form.Bytes, 500ms), Events{Extended(form.ScanCode)}) << Describe(form);
    EXPECT_FALSE(KeyDeadline(decoder).has_value()) << Describe(form) << " left something pending";
  }
}

TEST(KeyForms, EachFormSplitInTwoAtAnyPointWithinTheTimeoutDecodes) {
  for (const KeyForm& form : KeyForms) {
    for (size_t split = 1; split < form.Bytes.size(); ++split) {
      KeyDecoder decoder;
      Events events = Feed(decoder, form.Bytes.substr(0, split), 500ms);
      EXPECT_TRUE(events.empty()) << Describe(form) << " split after " << split;
      Append(events, Feed(decoder, form.Bytes.substr(split), 500ms + EscapeTimeout - 1ms));
      EXPECT_EQ(events, Events{Extended(form.ScanCode)}) << Describe(form) << " split after " << split;
    }
  }
}

TEST(KeyForms, EachFormOneByteAMillisecondApartDecodes) {
  for (const KeyForm& form : KeyForms) {
    ASSERT_LT(std::chrono::milliseconds(form.Bytes.size()), EscapeTimeout) << Describe(form);
    KeyDecoder decoder;
    Events events;
    auto now = 500ms;
    for (const char byte : form.Bytes) Append(events, Feed(decoder, std::string_view(&byte, 1), now++));
    EXPECT_EQ(events, Events{Extended(form.ScanCode)}) << Describe(form);
  }
}

TEST(KeyForms, AllFormsBackToBackInOneReadEachDecode) {
  std::string stream;
  Events expected;
  for (const KeyForm& form : KeyForms) {
    stream += form.Bytes;
    expected.push_back(Extended(form.ScanCode));
  }
  EXPECT_EQ(DecodeAll(stream), expected);
}

struct ReportCase {
  const char* Name;
  std::string_view Bytes;
  KeyEvent Expected;
};

TEST(KeyForms, RepliesToTheConsolesQueriesAreReports) {
  const ReportCase cases[] = {
      {"cursor at the top left", "\033[1;1R", CursorReport(1, 1)},
      {"cursor at row 25, column 80", "\033[25;80R", CursorReport(25, 80)},
      {"rows and columns are not swapped", "\033[12;40R", CursorReport(12, 40)},
      {"largest number that fits", "\033[65535;3R", CursorReport(65535, 3)},
      {"leading zeros", "\033[007;010R", CursorReport(7, 10)},
      {"xterm Shift+F3 is taken as a report", "\033[1;2R", CursorReport(1, 2)},
      {"synchronised output supported, reset", "\033[?2026;2$y", ModeReport(2026, 2)},
      {"mode not recognised", "\033[?1049;0$y", ModeReport(1049, 0)},
      {"mode permanently set", "\033[?7;3$y", ModeReport(7, 3)},
      {"status: ready", "\033[0n", StatusReport(0)},
      {"status: in trouble", "\033[3n", StatusReport(3)},
      {"xterm's cursor style: a steady block", "\033P1$r2 q\033\\", CursorStyleReport(2)},
      {"a blinking underline", "\033P1$r3 q\033\\", CursorStyleReport(3)},
      {"the terminal's default", "\033P1$r0 q\033\\", CursorStyleReport(0)},
      {"with 0 for 1 in front, as some terminals put it", "\033P0$r6 q\033\\", CursorStyleReport(6)},
      {"xterm's black cursor", "\033]12;rgb:0000/0000/0000\033\\", CursorColourReport(0, 0, 0)},
      {"st's, ended by BEL", "\033]12;rgb:cccc/cccc/cccc\a", CursorColourReport(0xCC, 0xCC, 0xCC)},
      {"two digits a channel", "\033]12;rgb:55/ff/Ff\033\\", CursorColourReport(0x55, 0xFF, 0xFF)},
      {"one digit a channel", "\033]12;rgb:f/0/8\033\\", CursorColourReport(0xFF, 0, 0x88)},
  };
  for (const ReportCase& c : cases) {
    EXPECT_EQ(DecodeAll(c.Bytes), Events{c.Expected}) << c.Name;
    // A reply may reach us in pieces, like any other sequence.
    KeyDecoder decoder;
    Events events;
    auto now = 500ms;
    for (const char byte : c.Bytes) Append(events, Feed(decoder, std::string_view(&byte, 1), now++));
    EXPECT_EQ(events, Events{c.Expected}) << c.Name << ", one byte a read";
  }
}

// Device control strings that are no answer to the cursor style request are consumed whole;
// a control byte inside one acts, as inside any other sequence.
TEST(KeyForms, OtherDeviceControlStringsYieldNothing) {
  const struct {
    const char* Name;
    std::string_view Bytes;
    Events Expected;
  } cases[] = {
      {"the request not understood", "\033P0$r\033\\x", {Key('x')}},
      {"the answer for another setting", "\033P1$r0m\033\\x", {Key('x')}},
      {"a style of two digits", "\033P1$r12 q\033\\x", {Key('x')}},
      {"a style past 6", "\033P1$r7 q\033\\x", {Key('x')}},
      {"Ctrl-C inside", "\033P1$r\003x", {Break(), Key('x')}},
      {"cancelled by CAN", "\033P1$r2\030x", {Key('x')}},
      {"an Esc that begins a key", "\033P1$r\033[Bx", {Extended(0x50), Key('x')}},
      {"another colour's answer", "\033]11;rgb:0000/0000/0000\033\\x", {Key('x')}},
      {"a colour of two channels", "\033]12;rgb:00/00\ax", {Key('x')}},
      {"a colour of five digits a channel", "\033]12;rgb:00000/0/0\ax", {Key('x')}},
      {"a colour by name", "\033]12;red\ax", {Key('x')}},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeAll(c.Bytes), c.Expected) << c.Name;
}

TEST(KeyForms, ReportsBetweenKeysKeepEveryKey) {
  EXPECT_EQ(DecodeAll("a\033[3;9R\033[5~\033[?2026;1$yb\033[B"),
            (Events{Key('a'), CursorReport(3, 9), Extended(0x49), ModeReport(2026, 1), Key('b'), Extended(0x50)}));
}

}  // namespace
