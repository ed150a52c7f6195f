// The PC's text output rules, as tables of operations and what the screen holds afterwards.
#include "console/screen_model.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

ScreenModel Cleared(uint8_t attribute = 0x07) {
  ScreenModel model;
  model.Reset(1, 1, attribute);
  model.ClearScreen();
  return model;
}

std::string RowText(const ScreenModel& model, int row) {
  std::string text;
  for (const ScreenCell& cell : model.Cells[row - 1]) text += static_cast<char>(cell.Character);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

TEST(ScreenModel, ForegroundAndBackgroundKeepTheOtherBits) {
  struct Case {
    uint8_t start;
    bool foreground;
    int colour;
    uint8_t expected;
  };
  const Case cases[] = {
      {0x07, true, 11, 0x0B},
      {0x1B, true, 15, 0x1F},
      {0x8E, true, 3, 0x03},  // blink is not kept
      {0x0B, false, 1, 0x1B},
      {0x1B, false, 0, 0x0B},
      {0x8B, false, 9, 0x9B},  // only 3 bits of colour
      {0x70, true, 31, 0x7F},
      {0x0F, false, 7, 0x7F},
      // A background of 8 or more keeps only its low three bits: it never turns blink on.
      {0x0B, false, 9, 0x1B},
      {0x07, false, 15, 0x77},
      {0x0F, false, 8, 0x0F},
  };
  for (const Case& c : cases) {
    ScreenModel model = Cleared();
    model.CurrentAttribute = c.start;
    if (c.foreground) {
      model.SetForeground(c.colour);
    } else {
      model.SetBackground(c.colour);
    }
    EXPECT_EQ(model.CurrentAttribute, c.expected) << "start " << int(c.start) << " colour " << c.colour;
  }
}

TEST(ScreenModel, StartsWithTheAttributeUnderTheCursorWithoutBlink) {
  ScreenModel model;
  model.Reset(5, 30, 0x87);
  EXPECT_EQ(model.CurrentAttribute, 0x07);
  EXPECT_EQ(model.CursorColumn, 5);
  EXPECT_EQ(model.CursorRow, 25);
  EXPECT_FALSE(model.Written[24][4]);
}

TEST(ScreenModel, MoveCursorIgnoresPositionsOffTheScreen) {
  const struct {
    int column, row;
    int expectedColumn, expectedRow;
  } cases[] = {{80, 25, 80, 25}, {1, 1, 1, 1},    {0, 5, 10, 10},  {81, 5, 10, 10},
               {5, 0, 10, 10},   {5, 26, 10, 10}, {-3, -3, 10, 10}};
  for (const auto& c : cases) {
    ScreenModel model = Cleared();
    model.MoveCursor(10, 10);
    model.MoveCursor(c.column, c.row);
    EXPECT_EQ(model.CursorColumn, c.expectedColumn);
    EXPECT_EQ(model.CursorRow, c.expectedRow);
  }
}

TEST(ScreenModel, ClearFillsEveryCellInTheCurrentAttributeAndHomesTheCursor) {
  ScreenModel model;
  model.Reset(40, 12, 0x07);
  model.SetBackground(1);
  model.ClearScreen();
  for (const auto& row : model.Cells) {
    for (const ScreenCell& cell : row) {
      ASSERT_EQ(cell.Character, ' ');
      ASSERT_EQ(cell.Attribute, 0x17);
    }
  }
  EXPECT_EQ(model.CursorColumn, 1);
  EXPECT_EQ(model.CursorRow, 1);
}

TEST(ScreenModel, ControlCodesThatActAndCodesThatShowTheirGlyph) {
  struct Case {
    const char* name;
    std::string text;
    int column, row;   // where the cursor ends
    std::string row1;  // what row 1 then holds
    uint32_t bells;
  };
  const Case cases[] = {
      {"bell",
       "ab\x07"
       "c",
       4, 1, "abc", 1},
      {"backspace", "abc\x08\x08X", 3, 1, "aXc", 0},
      {"backspace stops at column 1", "\x08\x08\x08Z", 2, 1, "Z", 0},
      {"line feed keeps the column", "ab\ncd", 5, 2, "ab", 0},
      {"carriage return", "abc\rX", 2, 1, "Xbc", 0},
      {"arrows are glyphs", "\x18\x19", 3, 1, "\x18\x19", 0},
      {"tab is a glyph", "\t", 2, 1, "\t", 0},
      {"escape is a glyph", "\x1b[2J", 5, 1, "\x1b[2J", 0},
      {"nul is a glyph", std::string("a\0b", 3), 4, 1, std::string("a\0b", 3), 0},
      {"high codes", "\xFA\xB3\xDB", 4, 1, "\xFA\xB3\xDB", 0},
  };
  for (const Case& c : cases) {
    ScreenModel model = Cleared();
    model.WriteText(c.text);
    EXPECT_EQ(model.CursorColumn, c.column) << c.name;
    EXPECT_EQ(model.CursorRow, c.row) << c.name;
    EXPECT_EQ(RowText(model, 1), c.row1) << c.name;
    EXPECT_EQ(model.BellCount, c.bells) << c.name;
  }
}

TEST(ScreenModel, WrapsAfterColumn80) {
  ScreenModel model = Cleared();
  model.MoveCursor(79, 3);
  model.WriteText("xyz");
  EXPECT_EQ(model.Cells[2][78].Character, 'x');
  EXPECT_EQ(model.Cells[2][79].Character, 'y');
  EXPECT_EQ(model.Cells[3][0].Character, 'z');
  EXPECT_EQ(model.CursorColumn, 2);
  EXPECT_EQ(model.CursorRow, 4);
}

TEST(ScreenModel, ACharacterInColumn80OfRow25ScrollsTheScreen) {
  ScreenModel model = Cleared();
  model.MoveCursor(1, 1);
  model.WriteText("top");
  model.MoveCursor(1, 2);
  model.WriteText("second");
  model.SetBackground(1);
  model.MoveCursor(80, 25);
  model.WriteText("!");
  EXPECT_EQ(model.ScrollCount, 1u);
  EXPECT_EQ(RowText(model, 1), "second");
  EXPECT_EQ(model.Cells[23][79].Character, '!');
  // The new bottom row is blank in the attribute current at the time.
  for (const ScreenCell& cell : model.Cells[24]) {
    ASSERT_EQ(cell.Character, ' ');
    ASSERT_EQ(cell.Attribute, 0x17);
  }
  EXPECT_EQ(model.CursorColumn, 1);
  EXPECT_EQ(model.CursorRow, 25);
}

TEST(ScreenModel, LineFeedOnRow25Scrolls) {
  ScreenModel model = Cleared();
  model.MoveCursor(1, 25);
  model.WriteText("last\r\n");
  EXPECT_EQ(model.ScrollCount, 1u);
  EXPECT_EQ(RowText(model, 24), "last");
  EXPECT_EQ(model.CursorRow, 25);
  EXPECT_EQ(model.CursorColumn, 1);
}

TEST(ScreenModel, A79CharacterBarOnRow25DoesNotScroll) {
  ScreenModel model = Cleared();
  model.MoveCursor(1, 25);
  model.WriteText(std::string(79, '#'));
  EXPECT_EQ(model.ScrollCount, 0u);
  EXPECT_EQ(model.CursorColumn, 80);
  EXPECT_EQ(model.Cells[24][79].Character, ' ');
}

TEST(ScreenModel, NumbersAreDecimalWithoutPadding) {
  const struct {
    long number;
    const char* text;
  } cases[] = {{0, "0"},
               {7, "7"},
               {23, "23"},
               {100, "100"},
               {322, "322"},
               {-45, "-45"},
               // The most negative number, whose magnitude its own type cannot hold.
               {std::numeric_limits<long>::min(), sizeof(long) == 8 ? "-9223372036854775808" : "-2147483648"}};
  for (const auto& c : cases) {
    ScreenModel model = Cleared();
    char digits[24];
    model.WriteText(FormatDecimal(c.number, digits));
    EXPECT_EQ(RowText(model, 1), c.text);
  }
}

TEST(ScreenModel, PutCellStoresBothBytesAndLeavesCursorAndAttributeAlone) {
  ScreenModel model = Cleared(0x0B);
  model.MoveCursor(10, 5);
  model.PutCell(24, 79, 0xDB, 0x4E);  // the bottom-right cell: nothing scrolls
  model.PutCell(1, 0, 'A', 0x0F);
  model.PutCell(25, 0, 'B', 0x0F);  // off the screen: ignored
  model.PutCell(0, 80, 'C', 0x0F);
  EXPECT_EQ(model.Cells[24][79].Character, 0xDB);
  EXPECT_EQ(model.Cells[24][79].Attribute, 0x4E);
  EXPECT_EQ(model.Cells[1][0].Character, 'A');
  EXPECT_EQ(model.ScrollCount, 0u);
  EXPECT_EQ(model.CursorColumn, 10);
  EXPECT_EQ(model.CursorRow, 5);
  EXPECT_EQ(model.CurrentAttribute, 0x0B);
  // The cell buffer's layout: (row * 80 + column) * 2, the attribute after the character.
  const auto* bytes = reinterpret_cast<const uint8_t*>(model.Cells);
  EXPECT_EQ(bytes[(24 * 80 + 79) * 2], 0xDB);
  EXPECT_EQ(bytes[(24 * 80 + 79) * 2 + 1], 0x4E);
}

}  // namespace
