// A small program on the console alone, for trying the terminal layer by hand and in the
// end-to-end tests: it writes text, puts cells and shows the codes of the keys it reads.
//
//   console-demo          greeting at the cursor, then a cleared screen showing key codes; Esc ends
//   console-demo lines N  N numbered lines through text output (wrapping and scrolling), then keys
#include <cstdlib>
#include <string>

#include "console/console.h"

namespace {

void ShowKeys() {
  SetForeground(14);
  SetBackground(1);
  MoveCursor(1, 1);
  WriteText(" console demo \xB3 keys show their codes \xB3 Esc ends ");
  SetBackground(0);
  for (int column = 0; column < 80; ++column) PutCell(24, column, static_cast<uint8_t>(0xB0 + column % 3), 0x02);
  MoveCursor(1, 3);
  SetForeground(7);
  for (;;) {
    const uint8_t key = WaitKey();
    if (key == 27) break;
    if (key == 0) {
      WriteText("extended ");
      WriteText(static_cast<long>(WaitKey()));
    } else {
      WriteText("key ");
      WriteText(static_cast<long>(key));
    }
    WriteText("\r\n");
  }
  ClearScreen();
  WriteLine("demo done");
  EndProgram(0);
}

}  // namespace

int main(int argc, char** argv) {
  SetUpConsole(argc, argv);
  if (!ConsoleHasTerminal()) return 1;  // it pauses and reads keys, which need a terminal
  const std::string mode = argc > 1 ? argv[1] : "";
  SetForeground(11);
  WriteLine("console demo: before the first clear");
  PauseMs(300);
  ClearScreen();
  if (mode == "lines") {
    const int count = argc > 2 ? std::atoi(argv[2]) : 30;
    for (int line = 1; line <= count; ++line) {
      WriteText("line ");
      WriteText(static_cast<long>(line));
      WriteText("\r\n");
    }
  }
  ShowKeys();
}
