// The text output rule code by code and at the screen's edges: only codes 7, 8, 10 and 13 act,
// a character in column 80 wraps, and only moving below row 25 scrolls.
#include <gtest/gtest.h>

#include <string>

#include "console/screen_model.h"

namespace {

ScreenModel Cleared(uint8_t attribute) {
  ScreenModel model;
  model.Reset(1, 1, attribute);
  model.ClearScreen();
  return model;
}

int CellsNotBlank(const ScreenModel& model) {
  int count = 0;
  for (const auto& row : model.Cells) {
    for (const ScreenCell& cell : row) count += cell.Character != ' ' || cell.Attribute != 0x1E;
  }
  return count;
}

TEST(ScreenModelCodes, EveryCodeButTheFourThatActShowsItsGlyphInOneColumn) {
  for (int code = 0; code < 256; ++code) {
    if (code == 7 || code == 8 || code == 10 || code == 13) continue;
    ScreenModel model = Cleared(0x1E);
    model.MoveCursor(10, 5);
    model.WriteText(std::string{'a', static_cast<char>(code), 'b'});
    EXPECT_EQ(model.Cells[4][10].Character, code) << "code " << code;
    EXPECT_EQ(model.Cells[4][9].Character, 'a') << "code " << code;
    EXPECT_EQ(model.Cells[4][11].Character, 'b') << "code " << code;
    EXPECT_EQ(model.Cells[4][10].Attribute, 0x1E) << "code " << code;
    EXPECT_EQ(model.CursorColumn, 13) << "code " << code;
    EXPECT_EQ(model.CursorRow, 5) << "code " << code;
    EXPECT_EQ(model.ScrollCount, 0u) << "code " << code;
    EXPECT_EQ(model.ClearCount, 1u) << "code " << code;
    EXPECT_EQ(model.BellCount, 0u) << "code " << code;
    // Nothing else on the screen changed (a space written is still a blank cell).
    EXPECT_EQ(CellsNotBlank(model), code == ' ' ? 2 : 3) << "code " << code;
  }
}

TEST(ScreenModelCodes, BackspaceStaysOnItsRowAndErasesNothing) {
  const struct {
    const char* name;
    int column, row;
    const char* text;
    int endColumn, endRow;
    const char* rowText;  // the cursor's row, columns 1 to 4
  } cases[] = {
      {"at column 1 of row 2", 1, 2, "\b\bX", 2, 2, "X   "},
      {"at column 1 of row 25", 1, 25, "\b", 1, 25, "    "},
      {"after text", 1, 3, "abc\b", 3, 3, "abc "},
      {"back to column 1", 1, 3, "ab\b\b\b\b", 1, 3, "ab  "},
  };
  for (const auto& c : cases) {
    ScreenModel model = Cleared(0x1E);
    model.MoveCursor(c.column, c.row);
    model.WriteText(c.text);
    EXPECT_EQ(model.CursorColumn, c.endColumn) << c.name;
    EXPECT_EQ(model.CursorRow, c.endRow) << c.name;
    std::string row;
    for (int column = 0; column < 4; ++column) row += static_cast<char>(model.Cells[c.row - 1][column].Character);
    EXPECT_EQ(row, c.rowText) << c.name;
    EXPECT_EQ(model.ScrollCount, 0u) << c.name;
  }
}

TEST(ScreenModelCodes, WrapAndScrollAtTheEdges) {
  const struct {
    const char* name;
    int column, row;
    std::string text;
    int endColumn, endRow;
    uint32_t scrolls;
  } cases[] = {
      {"80 characters fill row 1", 1, 1, std::string(80, 'x'), 1, 2, 0},
      {"79 characters leave the cursor in column 80", 1, 1, std::string(79, 'x'), 80, 1, 0},
      {"column 80 of row 24", 80, 24, "x", 1, 25, 0},
      {"column 80 of row 25", 80, 25, "x", 1, 25, 1},
      {"line feed on row 24", 7, 24, "\n", 7, 25, 0},
      {"line feed on row 25", 7, 25, "\n", 7, 25, 1},
      {"two line feeds on row 24", 7, 24, "\n\n", 7, 25, 1},
      {"carriage return in column 80", 80, 25, "\r", 1, 25, 0},
      {"two rows' worth on row 25", 1, 25, std::string(160, 'x'), 1, 25, 2},
      {"the whole screen from the top", 1, 1, std::string(80 * 25, 'x'), 1, 25, 1},
      {"the whole screen less one", 1, 1, std::string(80 * 25 - 1, 'x'), 80, 25, 0},
  };
  for (const auto& c : cases) {
    ScreenModel model = Cleared(0x07);
    model.MoveCursor(c.column, c.row);
    model.WriteText(c.text);
    EXPECT_EQ(model.CursorColumn, c.endColumn) << c.name;
    EXPECT_EQ(model.CursorRow, c.endRow) << c.name;
    EXPECT_EQ(model.ScrollCount, c.scrolls) << c.name;
  }
}

TEST(ScreenModelCodes, AScrollMovesEveryRowUpOneAndBlanksRow25InTheCurrentAttribute) {
  ScreenModel model = Cleared(0x07);
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      model.PutCell(row, column, static_cast<uint8_t>('A' + row), static_cast<uint8_t>(row * 3 + column % 4));
    }
  }
  model.SetForeground(14);
  model.SetBackground(4);
  model.MoveCursor(33, 25);
  model.WriteText("\n");
  for (int row = 0; row < ScreenRows - 1; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      ASSERT_EQ(model.Cells[row][column].Character, 'A' + row + 1) << "row " << row + 1 << " column " << column + 1;
      ASSERT_EQ(model.Cells[row][column].Attribute, (row + 1) * 3 + column % 4) << "row " << row + 1;
    }
  }
  for (int column = 0; column < ScreenColumns; ++column) {
    ASSERT_EQ(model.Cells[24][column].Character, ' ') << "column " << column + 1;
    ASSERT_EQ(model.Cells[24][column].Attribute, 0x4E) << "column " << column + 1;
  }
  EXPECT_EQ(model.CursorColumn, 33);
  EXPECT_EQ(model.CursorRow, 25);
}

}  // namespace
