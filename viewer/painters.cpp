#include "console/console.h"
#include "issue/issue_text.h"
#include "viewer/texts.h"
#include "viewer/viewer.h"

int PaneRow;
int PaneColumn;
int PaneLine;
int PaneCharacter;

// The pane is never cleared: a line shorter than 80 leaves the cells past its end as an
// earlier paint left them.
void PaintTextPane() {
  for (PaneRow = 1; PaneRow <= PaneRows; ++PaneRow) {
    PaneLine = TopLine + PaneRow - 1;
    for (PaneCharacter = 1; PaneCharacter <= IssueText[PaneLine].Length; ++PaneCharacter) {
      PaneColumn = PaneCharacter - 1;
      PutCell(PaneRow, PaneColumn, IssueText[PaneLine].Text[PaneCharacter - 1], 0x0F);
    }
  }
}

void PaintBars() {
  SetForeground(11);
  SetBackground(1);
  MoveCursor(1, 1);
  WriteText(TitleBar);
  MoveCursor(1, 25);
  WriteText(KeyBar);
  SetBackground(0);
}

void PaintLineCounter() {
  SetForeground(11);
  SetBackground(1);
  MoveCursor(76, 1);
  const int bottomLine = TopLine + PaneRows - 1;
  if (bottomLine < 100) {
    WriteText("0");
    WriteText(static_cast<long>(bottomLine));
  }
  if (bottomLine >= 100) WriteText(static_cast<long>(bottomLine));
  SetBackground(0);
}
