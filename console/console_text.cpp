// The console's text interface that is the same on every platform: colours, the cursor, cells
// and whole lines go to the screen model; each platform's console file has WriteText itself,
// since only that looks at Ctrl-Break and the output without a terminal.
#include "console/console.h"
#include "console/screen_model.h"

ScreenModel Screen;
bool DirectOutput = true;

void SetForeground(int colour) { Screen.SetForeground(colour); }
void SetBackground(int colour) { Screen.SetBackground(colour); }
void MoveCursor(int column, int row) { Screen.MoveCursor(column, row); }
void ClearScreen() { Screen.ClearScreen(); }

void WriteText(long number) {
  char digits[24];
  WriteText(FormatDecimal(number, digits));
}

void WriteLine(std::string_view text) {
  WriteText(text);
  WriteText("\r\n");
}

void PutCell(int row, int column, uint8_t character, uint8_t attribute) {
  Screen.PutCell(row, column, character, attribute);
}
