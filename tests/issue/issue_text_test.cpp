// The issue table as the viewer reads it after LoadIssueText: its shape, the lines that sit at
// fixed places, and the characters it may hold.
#include "issue/issue_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "issue/issue_lines.h"

namespace {

class IssueText_ : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadIssueText(); }
};

std::string TextOf(int number) {
  const IssueLine& entry = IssueText[number];
  return std::string(reinterpret_cast<const char*>(entry.Text), entry.Length);
}

bool IsBlank(int number) {
  const std::string text = TextOf(number);
  return text.find_first_not_of(' ') == std::string::npos;
}

// The blank lines of the layout: the gaps between sections, and inside them the separators
// around titles, signatures, the editor's contents list, the interview's turns and the news.
std::set<int> ExpectedBlankLines() {
  const std::vector<std::pair<int, int>> ranges = {
      {7, 7},     {9, 9},     {18, 18},   {25, 25},   {29, 29},   {31, 31},   {33, 33},
      {62, 62},   {64, 65},   {67, 67},   {97, 97},   {99, 100},  {102, 102}, {110, 110},
      {112, 113}, {116, 116}, {123, 123}, {125, 126}, {128, 128}, {159, 159}, {161, 161},
      {164, 165}, {254, 254}, {256, 256}, {260, 260}, {264, 264}, {269, 269}, {275, 275},
      {278, 279}, {281, 281}, {284, 284}, {291, 291}, {299, 300}, {302, 302}, {304, 304},
      {306, 306}, {308, 308}, {310, 321},
  };
  std::set<int> lines;
  for (const auto& [first, last] : ranges) {
    for (int number = first; number <= last; ++number) lines.insert(number);
  }
  // Each of the 24 interview turns ends with a blank line; read their positions from the labels.
  for (int number = 166; number <= 253; ++number) {
    if (IssueLines[number - 1] == &MorvaneSpeaks || IssueLines[number - 1] == &ZephrondalixSpeaks) {
      int end = number + 1;
      while (end <= 253 && IssueLines[end - 1] != &Blank) ++end;
      lines.insert(end);
    }
  }
  return lines;
}

TEST_F(IssueText_, EveryEntryIsAFullRowExceptTheTwoShortOnes) {
  for (int number = 1; number <= IssueLineCount; ++number) {
    const int expected = (number == 93 || number == 129) ? 79 : 80;
    EXPECT_EQ(IssueText[number].Length, expected) << "line " << number;
  }
}

TEST_F(IssueText_, EntryZeroIsNeverWritten) { EXPECT_EQ(IssueText[0].Length, 0); }

TEST_F(IssueText_, EachEntryHoldsItsConstantUpToEightyCharacters) {
  for (int number = 1; number <= IssueLineCount; ++number) {
    const LineConstant& constant = *IssueLines[number - 1];
    const int kept = std::min<int>(constant.Length, 80);
    EXPECT_EQ(TextOf(number), std::string(reinterpret_cast<const char*>(constant.Text), kept))
        << "line " << number;
  }
}

TEST_F(IssueText_, TheTwoWideConstantsLoseTheirEightyFirstCharacter) {
  for (int number : {89, 155}) {
    const LineConstant& constant = *IssueLines[number - 1];
    EXPECT_EQ(constant.Length, 81) << "line " << number;
    EXPECT_EQ(constant.Text[80], ' ') << "the character cut from line " << number;
    EXPECT_EQ(IssueText[number].Length, 80) << "line " << number;
    EXPECT_EQ(TextOf(number), std::string(reinterpret_cast<const char*>(constant.Text), 80));
  }
}

TEST_F(IssueText_, BlankLinesAreExactlyTheLayoutsSeparators) {
  const std::set<int> expected = ExpectedBlankLines();
  EXPECT_EQ(expected.size(), 80u);
  for (int number = 1; number <= IssueLineCount; ++number) {
    EXPECT_EQ(IsBlank(number), expected.count(number) == 1) << "line " << number;
  }
}

TEST_F(IssueText_, AllBlankLinesComeFromOneConstantOfEightySpaces) {
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Blank.Text), Blank.Length),
            std::string(80, ' '));
  int blanks = 0;
  for (int number = 1; number <= IssueLineCount; ++number) {
    if (IsBlank(number)) {
      ++blanks;
      EXPECT_EQ(IssueLines[number - 1], &Blank) << "line " << number;
    }
  }
  EXPECT_EQ(blanks, 80);
}

TEST_F(IssueText_, TheLastPageEndsWithTheEndMarkerOnItsBottomRow) {
  for (int number = 310; number <= 321; ++number) EXPECT_TRUE(IsBlank(number)) << number;
  EXPECT_EQ(TextOf(322), std::string(32, ' ') + "-[END OF FILE]-" + std::string(33, ' '));
}

struct FixedLine {
  int Number;
  int Column;
  std::string Text;
};

// Lines whose place on the row is fixed: text starts at the column with only spaces around it.
TEST_F(IssueText_, FixedLinesStandAtTheirColumns) {
  const FixedLine fixed[] = {
      {8, 35, "\xFEissue #5\xFE"},
      {30, 28, "--  The Warez review  --"},
      {32, 35, "Dark Forces"},
      {63, 49, "- Skarrow"},
      {66, 26, "X-Com 2: Terror from the Deep"},
      {98, 49, "- Skarrow"},
      {101, 34, "Flying Tigers"},
      {111, 49, "- Skarrow"},
      {114, 35, "Magic Carpet"},
      {115, 33, "*floppy version*"},
      {124, 49, "- Skarrow"},
      {280, 29, "--    Fan/Hate mail   --"},
      {301, 35, "Coming Soon:"},
      {322, 33, "-[END OF FILE]-"},
  };
  for (const FixedLine& line : fixed) {
    const std::string expected = std::string(line.Column - 1, ' ') + line.Text;
    EXPECT_EQ(TextOf(line.Number), expected + std::string(80 - expected.size(), ' '))
        << "line " << line.Number;
  }
}

TEST_F(IssueText_, IdenticalLinesShareOneConstant) {
  const std::set<const LineConstant*> constants(std::begin(IssueLines), std::end(IssueLines));
  EXPECT_EQ(constants.size(), 218u);
  std::set<std::string> texts;
  for (int number = 1; number <= IssueLineCount; ++number) texts.insert(TextOf(number));
  EXPECT_EQ(texts.size(), 218u) << "no two constants may hold the same line";

  const auto uses = [](const LineConstant& constant) {
    return std::count(std::begin(IssueLines), std::end(IssueLines), &constant);
  };
  EXPECT_EQ(uses(Blank), 80);
  EXPECT_EQ(uses(ReviewSignature), 4);
  EXPECT_EQ(uses(MorvaneSpeaks), 12);
  EXPECT_EQ(uses(ZephrondalixSpeaks), 12);
}

TEST_F(IssueText_, HoldsOnlyPrintableAsciiAndTheFiveGlyphs) {
  const std::set<int> glyphs = {0xC4, 0xDB, 0xDC, 0xDF, 0xFE};
  for (int number = 1; number <= IssueLineCount; ++number) {
    for (int i = 0; i < IssueText[number].Length; ++i) {
      const int code = IssueText[number].Text[i];
      EXPECT_TRUE((code >= 0x20 && code <= 0x7E) || glyphs.count(code) == 1)
          << "line " << number << " column " << i + 1 << " holds 0x" << std::hex << code;
    }
  }
}

TEST_F(IssueText_, TheBannerIsDrawnInColumnsFourToSeventyFive) {
  const std::set<int> drawing = {' ', 0xC4, 0xDB, 0xDC, 0xDF};
  for (int number = 1; number <= 6; ++number) {
    const std::string row = TextOf(number);
    EXPECT_EQ(row.substr(0, 3), "   ") << "line " << number;
    EXPECT_EQ(row.substr(75), "     ") << "line " << number;
    EXPECT_NE(row[3], ' ') << "line " << number;
    EXPECT_NE(row[74], ' ') << "line " << number;
    for (unsigned char code : row) EXPECT_EQ(drawing.count(code), 1u) << "line " << number;
  }
}

TEST_F(IssueText_, NewsBlocksOpenOnTheirLinesWithAnIndentedFirstLine) {
  const std::pair<int, std::string> blocks[] = {
      {257, "In id Software news..."}, {261, "In Virgin news..."},
      {265, "In New World news..."},   {270, "In Bullfrog news..."},
      {276, "In 7th Level news..."},
  };
  for (const auto& [number, opening] : blocks) {
    EXPECT_EQ(TextOf(number).substr(0, opening.size()), opening) << "line " << number;
    const std::string first = TextOf(number + 1);
    EXPECT_EQ(first.find_first_not_of(' '), 16u) << "line " << number + 1;
  }
}

TEST_F(IssueText_, InterviewTurnsAlternateFromLine166) {
  int number = 166;
  for (int turn = 0; turn < 24; ++turn) {
    const std::string label = turn % 2 == 0 ? "Morvane:" : "Zephrondalix:";
    ASSERT_EQ(TextOf(number), label + std::string(80 - label.size(), ' ')) << "line " << number;
    ++number;
    ASSERT_FALSE(IsBlank(number)) << "turn " << turn + 1 << " says nothing";
    while (!IsBlank(number)) ++number;
    ++number;
  }
  EXPECT_EQ(number, 254) << "the last turn ends with the blank line 253";
}

}  // namespace
