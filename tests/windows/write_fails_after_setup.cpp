// A program that takes the console as the reader does and then loses its output, for the test
// that a failed write ends with status 1 and the console's input modes back.
#include <windows.h>

#include "console/console.h"

int main(int argc, char** argv) {
  SetUpConsole(argc, argv);
  WriteLine("about to lose the console");
  PauseMs(1);
  CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
  WriteLine("this cannot be shown");
  PauseMs(1);
  return 0;
}
