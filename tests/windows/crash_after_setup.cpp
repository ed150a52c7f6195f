// A program that takes the console as the reader does and then crashes, for the test that the
// console's modes survive a crash.
#include "console/console.h"

int main(int argc, char** argv) {
  SetUpConsole(argc, argv);
  WriteLine("about to crash");
  PauseMs(1);
  *static_cast<volatile int*>(nullptr) = 1;
  return 0;
}
