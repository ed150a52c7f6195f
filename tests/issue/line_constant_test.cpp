#include "issue/line_constant.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string TextOf(const LineConstant& line) {
  return std::string(reinterpret_cast<const char*>(line.Text), line.Length);
}

TEST(LineConstant, PadsTheTextWithSpacesToItsWidth) {
  struct Case {
    const LineConstant& Line;
    int Width;
  };
  const Case cases[] = {
      {Line<u8"Dark Forces">, 80},
      {Line79<u8"Dark Forces">, 79},
      {Line81<u8"Dark Forces">, 81},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.Line.Length, c.Width);
    EXPECT_EQ(TextOf(c.Line), "Dark Forces" + std::string(c.Width - 11, ' '));
  }
}

TEST(LineConstant, EmptyTextIsAWholeRowOfSpaces) { EXPECT_EQ(TextOf(Line<u8"">), std::string(80, ' ')); }

TEST(LineConstant, TextOfExactlyTheWidthIsKeptWhole) {
  const LineConstant& full = Line<u8"12345678901234567890123456789012345678901234567890123456789012345678901234567890">;
  EXPECT_EQ(full.Length, 80);
  EXPECT_EQ(full.Text[0], '1');
  EXPECT_EQ(full.Text[79], '0');
}

TEST(LineConstant, EncodesGlyphsAsTheirCodePage437Codes) {
  const LineConstant& line = Line<u8"█▀▄─■é·│">;
  const uint8_t expected[] = {0xDB, 0xDF, 0xDC, 0xC4, 0xFE, 0x82, 0xFA, 0xB3, ' '};
  for (size_t i = 0; i < sizeof(expected); ++i) EXPECT_EQ(line.Text[i], expected[i]) << "at " << i;
}

TEST(LineConstant, KeepsEveryPrintableAsciiCharacterAsItself) {
  const LineConstant& line =
      Line<u8" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`abcdefghijklmno">;
  for (int i = 0; i < 80; ++i) EXPECT_EQ(line.Text[i], 0x20 + i);
}

TEST(LineConstant, NoBreakSpaceIsCodeFFNotAPlainSpace) { EXPECT_EQ(Line<u8"\u00A0">.Text[0], 0xFF); }

TEST(LineConstant, TheSameTextAtTheSameWidthIsOneObject) {
  const LineConstant* first = &Line<u8"- Skarrow">;
  const LineConstant* second = &Line<u8"- Skarrow">;
  EXPECT_EQ(first, second);
  EXPECT_NE(&Line<u8"- Skarrow">, &Line79<u8"- Skarrow">);
  EXPECT_NE(&Line<u8"- Skarrow">, &Line<u8"- Skarrow ">);
}

}  // namespace
