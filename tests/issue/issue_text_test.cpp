// The issue table as the viewer reads it after LoadIssueText, and the layout facts of its line
// constants.
#include "issue/issue_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "issue/issue_layout_checks.h"
#include "issue/issue_lines.h"

// Found by GoogleTest beside LayoutFact, so that a failing fact is reported by its name.
void PrintTo(const LayoutFact& fact, std::ostream* out) { *out << fact.Name; }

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
      {7, 7},     {9, 9},     {18, 18},   {25, 25},   {29, 29},   {31, 31},   {33, 33},   {62, 62},
      {64, 65},   {67, 67},   {97, 97},   {99, 100},  {102, 102}, {110, 110}, {112, 113}, {116, 116},
      {123, 123}, {125, 126}, {128, 128}, {159, 159}, {161, 161}, {164, 165}, {254, 254}, {256, 256},
      {260, 260}, {264, 264}, {269, 269}, {275, 275}, {278, 279}, {281, 281}, {284, 284}, {291, 291},
      {299, 300}, {302, 302}, {304, 304}, {306, 306}, {308, 308}, {310, 321},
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
    EXPECT_EQ(TextOf(number), std::string(reinterpret_cast<const char*>(constant.Text), kept)) << "line " << number;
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
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(Blank.Text), Blank.Length), std::string(80, ' '));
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

// The layout facts the build checks, run again here: in the sanitizer build g++ cannot check
// them while compiling, so this is where they hold or fail there.
class LayoutFactHolds : public ::testing::TestWithParam<LayoutFact> {};

TEST_P(LayoutFactHolds, OnTheLineConstants) { EXPECT_TRUE(GetParam().Holds()) << GetParam().Name; }

INSTANTIATE_TEST_SUITE_P(IssueLayout, LayoutFactHolds, ::testing::ValuesIn(LayoutFacts),
                         [](const ::testing::TestParamInfo<LayoutFact>& info) { return std::string(info.param.Name); });

}  // namespace
