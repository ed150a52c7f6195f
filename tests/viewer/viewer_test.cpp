// The reader's pure rules: where a key takes the top line, and what the painters leave on the
// screen model.
#include <gtest/gtest.h>

#include <string>

#include "console/console.h"
#include "issue/issue_text.h"
#include "viewer/viewer.h"

namespace {

constexpr uint8_t Up = 0x48, PgUp = 0x49, Down = 0x50, PgDn = 0x51;

TEST(Navigation, EveryRowOfTheTable) {
  const struct {
    int16_t from;
    uint8_t scanCode;
    int16_t to;
    bool repaint;
  } cases[] = {
      {1, Up, 1, false},       {2, Up, 1, true},        {300, Up, 299, true},    {1, Down, 2, true},
      {299, Down, 300, true},  {300, Down, 300, false}, {1, PgUp, 1, false},     {2, PgUp, 1, true},
      {23, PgUp, 1, true},     {24, PgUp, 1, true},     {47, PgUp, 24, true},    {300, PgUp, 277, true},
      {1, PgDn, 24, true},     {277, PgDn, 300, true},  {278, PgDn, 300, true},  {300, PgDn, 300, true},
      {254, PgDn, 277, true},  {150, 0x4B, 150, false}, {150, 0x47, 150, false}, {150, 0x3B, 150, false},
      {150, 0x00, 150, false},
  };
  for (const auto& c : cases) {
    bool repaint = !c.repaint;
    EXPECT_EQ(NavigatedTopLine(c.from, c.scanCode, repaint), c.to) << "from " << c.from << " scan " << int(c.scanCode);
    EXPECT_EQ(repaint, c.repaint) << "from " << c.from << " scan " << int(c.scanCode);
  }
}

TEST(Navigation, NoKeySequenceLeavesTheBounds) {
  const uint8_t keys[] = {Up, PgUp, Down, PgDn};
  int16_t topLine = 1;
  uint32_t state = 1;
  for (int step = 0; step < 100000; ++step) {
    state = state * 1103515245u + 12345u;
    bool repaint = false;
    topLine = NavigatedTopLine(topLine, keys[(state >> 16) % 4], repaint);
    ASSERT_GE(topLine, 1);
    ASSERT_LE(topLine, LastTopLine);
  }
}

class Painters : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadIssueText();
    Screen.Reset(1, 1, 0x07);
    SetForeground(11);
    ClearScreen();
  }

  static std::string Row(int row, int from = 1, int to = 80) {
    std::string text;
    for (int column = from; column <= to; ++column)
      text += static_cast<char>(Screen.Cells[row - 1][column - 1].Character);
    return text;
  }
};

TEST_F(Painters, CounterShowsTheBottomPaneLineInThreeDigits) {
  PaintBars();
  const struct {
    int16_t topLine;
    const char* counter;
  } cases[] = {{1, "023"}, {77, "099"}, {78, "100"}, {300, "322"}};
  for (const auto& c : cases) {
    TopLine = c.topLine;
    PaintLineCounter();
    EXPECT_EQ(Row(1, 76, 78), c.counter);
    EXPECT_EQ(Row(1, 70, 75), "Line: ");
    for (int column = 76; column <= 78; ++column) EXPECT_EQ(Screen.Cells[0][column - 1].Attribute, 0x1B);
    // The cursor waits just after the counter, the background back to black.
    EXPECT_EQ(Screen.CursorColumn, 79);
    EXPECT_EQ(Screen.CursorRow, 1);
    EXPECT_EQ(Screen.CurrentAttribute, 0x0B);
  }
}

TEST_F(Painters, BarsCoverColumns1To79AndNeverScroll) {
  SetBackground(0);
  PaintBars();
  // Code page 437, written out here: 0xFA the middle dot, 0xB3 the vertical line, 0x18 and
  // 0x19 the arrows.
  EXPECT_EQ(Row(1, 1, 79), " ISSUE #05      .\xFA(  K    O    V    R    A    L    i    S  )\xFA.       Line: 000 ");
  EXPECT_EQ(Row(25, 1, 79), " Folianto v1.00 --- Coded by: Zephrondalix \xB3 Use \x18/\x19/PgUp/PgDn to scroll text. ");
  EXPECT_EQ(Screen.Cells[0][75].Character, '0');
  EXPECT_EQ(Screen.Cells[24][43].Character, 0xB3);
  for (int row : {1, 25}) {
    for (int column = 1; column <= 79; ++column) ASSERT_EQ(Screen.Cells[row - 1][column - 1].Attribute, 0x1B);
    // Column 80 keeps what the clear left.
    EXPECT_EQ(Screen.Cells[row - 1][79].Character, ' ');
    EXPECT_EQ(Screen.Cells[row - 1][79].Attribute, 0x0B);
  }
  EXPECT_EQ(Screen.ScrollCount, 0u);
  EXPECT_EQ(Screen.CurrentAttribute, 0x0B);
}

TEST_F(Painters, BarsAndCounterSetTheirOwnColoursWhateverWasCurrent) {
  // The program only ever calls them with light cyan on black current; the painters must not
  // count on that.
  for (uint8_t before : {0x00, 0x4E, 0x8C, 0x7F, 0xF1}) {
    Screen.CurrentAttribute = before;
    PaintBars();
    EXPECT_EQ(Screen.Cells[0][0].Attribute, 0x1B) << "title bar after " << int(before);
    EXPECT_EQ(Screen.Cells[24][78].Attribute, 0x1B) << "key bar after " << int(before);
    EXPECT_EQ(Screen.CurrentAttribute, 0x0B) << "after the bars, from " << int(before);
    Screen.CurrentAttribute = before;
    TopLine = 1;
    PaintLineCounter();
    for (int column = 76; column <= 78; ++column) {
      EXPECT_EQ(Screen.Cells[0][column - 1].Attribute, 0x1B) << "counter after " << int(before);
    }
    EXPECT_EQ(Screen.CurrentAttribute, 0x0B) << "after the counter, from " << int(before);
  }
}

TEST_F(Painters, ThePaneShowsTwentyThreeLinesFromTopLineInWhiteOnBlack) {
  for (int16_t topLine : {1, 150, 300}) {
    TopLine = topLine;
    PaintTextPane();
    for (int k = 0; k < 23; ++k) {
      const IssueLine& line = IssueText[topLine + k];
      ASSERT_EQ(Row(k + 2, 1, line.Length), std::string(reinterpret_cast<const char*>(line.Text), line.Length))
          << "row " << k + 2 << " from " << topLine;
      ASSERT_EQ(Screen.Cells[k + 1][0].Attribute, 0x0F);
    }
  }
}

TEST_F(Painters, AShortLineLeavesColumn80AsAnEarlierPaintLeftIt) {
  // Lines 93 and 129 are 79 characters long.
  for (int line : {93, 129}) {
    ASSERT_EQ(IssueText[line].Length, 79);
    TopLine = static_cast<int16_t>(line - 5);
    PaintTextPane();
    Screen.PutCell(6, 79, 'X', 0x4E);  // row 7 shows line TopLine + 5
    PaintTextPane();
    EXPECT_EQ(Screen.Cells[6][79].Character, 'X');
    EXPECT_EQ(Screen.Cells[6][79].Attribute, 0x4E);
    EXPECT_EQ(Screen.Cells[5][79].Attribute, 0x0F) << "a full line paints column 80";
  }
}

}  // namespace
