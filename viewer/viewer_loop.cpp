#include "console/console.h"
#include "issue/issue_text.h"
#include "viewer/texts.h"
#include "viewer/viewer.h"

int16_t TopLine;
uint8_t Key;

namespace {

constexpr uint8_t EscKey = 27;
constexpr uint8_t UpKey = 0x48;
constexpr uint8_t PgUpKey = 0x49;
constexpr uint8_t DownKey = 0x50;
constexpr uint8_t PgDnKey = 0x51;

}  // namespace

int16_t NavigatedTopLine(int16_t topLine, uint8_t scanCode, bool& repaint) {
  repaint = false;
  switch (scanCode) {
    case UpKey:
      if (topLine == 1) return topLine;
      repaint = true;
      return static_cast<int16_t>(topLine - 1);
    case DownKey:
      if (topLine + 22 < IssueLineCount) {
        repaint = true;
        return static_cast<int16_t>(topLine + 1);
      }
      return topLine;
    case PgUpKey:
      if (topLine == 1) return topLine;
      repaint = true;
      if (topLine <= PageStep) return 1;
      return static_cast<int16_t>(topLine - PageStep);
    case PgDnKey:
      // Repainted even when already on the last page.
      repaint = true;
      if (topLine + 22 < LastTopLine) return static_cast<int16_t>(topLine + PageStep);
      return LastTopLine;
    default: return topLine;
  }
}

void RunViewer() {
  TopLine = 1;
  ClearScreen();
  PaintBars();
  PaintTextPane();
  for (;;) {
    PaintLineCounter();
    Key = WaitKey();
    if (Key == EscKey) break;
    if (Key != 0) continue;
    Key = WaitKey();
    bool repaint = false;
    TopLine = NavigatedTopLine(TopLine, Key, repaint);
    if (repaint) PaintTextPane();
  }
  ClearScreen();
  WriteLine(TitleLine);
  WriteLine(CopyrightLine);
  EndProgram(0);
}
