// Drives a program on the same console as a user resizing the window would: once the program
// shows `ready`, the console's buffer and window shrink to 70 x 20, then grow back, and after
// each change the driver waits for what the program must show. Then it types Esc the way
// Windows reports it (the character 0x1B) and passes the program's exit status on. Every wait
// is for a text in the console's own cells, bounded by a deadline.
#include <windows.h>

#include <cstdio>

#include "console_buffer_text.h"

namespace {

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool Resize(SHORT columns, SHORT rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(Output(), &info);
  const SMALL_RECT tiny{0, 0, 0, 0};
  // The window must fit the buffer at every step: shrink it first, then set both.
  SetConsoleWindowInfo(Output(), TRUE, &tiny);
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  return SetConsoleScreenBufferSize(Output(), COORD{columns, rows}) && SetConsoleWindowInfo(Output(), TRUE, &window);
}

void TypeEsc() {
  INPUT_RECORD records[2]{};
  for (int k = 0; k < 2; ++k) {
    records[k].EventType = KEY_EVENT;
    records[k].Event.KeyEvent.bKeyDown = k == 0;
    records[k].Event.KeyEvent.wRepeatCount = 1;
    records[k].Event.KeyEvent.wVirtualKeyCode = VK_ESCAPE;
    records[k].Event.KeyEvent.wVirtualScanCode = 0x01;
    records[k].Event.KeyEvent.uChar.UnicodeChar = 0x1B;
  }
  DWORD written = 0;
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), records, 2, &written);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, argv[1], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return 3;
  const char* failed = nullptr;
  if (!WaitForConsoleText(L"Line: 023", process.hProcess)) {
    failed = "the screen never showed";
  } else if (!Resize(70, 20)) {
    failed = "the console cannot be resized";
  } else if (!WaitForConsoleText(L"this one is 70 \u00D7 20", process.hProcess)) {
    failed = "no notice for 70 x 20";
  } else if (!Resize(80, 25)) {
    failed = "the console cannot be resized back";
  } else if (!WaitForConsoleText(L"Line: 023", process.hProcess)) {
    failed = "the screen did not come back at 80 x 25";
  }
  if (failed == nullptr) TypeEsc();
  if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  std::printf("\n%s; status %lu\n", failed ? failed : "resize followed", status);
  std::fflush(stdout);
  return failed ? 1 : 0;
}
