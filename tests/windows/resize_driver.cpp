// Drives a program on the same console as a user resizing the window would: once the program
// shows `ready`, the console's buffer and window shrink to 70 x 20, then grow back, and after
// each change the driver waits for what the program must show. Then it types Esc the way
// Windows reports it (the character 0x1B) and passes the program's exit status on. Every wait
// is for a text in the console's own cells or for the program to have read its input, bounded
// by a deadline.
//
// With /pgdn before the program, PgDn is pressed while the notice shows: the screen that comes
// back must still show the first page, and a PgDn then must turn it.
#include <windows.h>

#include <cstdio>
#include <cwchar>

#include "console_buffer_text.h"

namespace {

HANDLE Output() { return GetStdHandle(STD_OUTPUT_HANDLE); }
HANDLE Input() { return GetStdHandle(STD_INPUT_HANDLE); }

bool Resize(SHORT columns, SHORT rows) {
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(Output(), &info);
  const SMALL_RECT tiny{0, 0, 0, 0};
  // The window must fit the buffer at every step: shrink it first, then set both.
  SetConsoleWindowInfo(Output(), TRUE, &tiny);
  const SMALL_RECT window{0, 0, static_cast<SHORT>(columns - 1), static_cast<SHORT>(rows - 1)};
  return SetConsoleScreenBufferSize(Output(), COORD{columns, rows}) && SetConsoleWindowInfo(Output(), TRUE, &window);
}

// A key pressed and released as Windows reports it.
void TypeKey(WORD virtualKey, WORD scanCode, wchar_t character, DWORD controlKeys) {
  INPUT_RECORD records[2]{};
  for (int k = 0; k < 2; ++k) {
    records[k].EventType = KEY_EVENT;
    records[k].Event.KeyEvent.bKeyDown = k == 0;
    records[k].Event.KeyEvent.wRepeatCount = 1;
    records[k].Event.KeyEvent.wVirtualKeyCode = virtualKey;
    records[k].Event.KeyEvent.wVirtualScanCode = scanCode;
    records[k].Event.KeyEvent.uChar.UnicodeChar = character;
    records[k].Event.KeyEvent.dwControlKeyState = controlKeys;
  }
  DWORD written = 0;
  WriteConsoleInputW(Input(), records, 2, &written);
}

void TypeEsc() { TypeKey(VK_ESCAPE, 0x01, 0x1B, 0); }
void TypePgDn() { TypeKey(VK_NEXT, 0x51, 0, ENHANCED_KEY); }
// A letter, which the reader takes and does nothing with.
void TypeX() { TypeKey('X', 0x2D, L'x', 0); }

// Until the program has read every event typed.
bool WaitForInputRead(HANDLE process) {
  const ULONGLONG deadline = GetTickCount64() + 30000;
  while (GetTickCount64() < deadline) {
    DWORD pending = 1;
    if (!GetNumberOfConsoleInputEvents(Input(), &pending)) return false;
    if (pending == 0) return true;
    if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return false;
  }
  return false;
}

// Waits for either text; returns 1 or 2 for the one shown, 0 when neither came.
int WaitForEitherText(const wchar_t* first, const wchar_t* second, HANDLE process) {
  const ULONGLONG deadline = GetTickCount64() + 30000;
  while (GetTickCount64() < deadline) {
    if (ConsoleBufferShows(first)) return 1;
    if (ConsoleBufferShows(second)) return 2;
    if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return 0;
  }
  return 0;
}

const char* PgDnDuringTheNotice(HANDLE process) {
  TypePgDn();
  if (!WaitForInputRead(process)) return "PgDn was not read while the notice showed";
  // The program reads no more input until it has dealt with every key it queued: once the
  // letter typed after PgDn is read, PgDn has been dropped or has turned the page, and only then
  // does the window grow (a key still in hand would count on the larger screen).
  TypeX();
  if (!WaitForInputRead(process)) return "a letter was not read while the notice showed";
  if (!Resize(80, 25)) return "the console cannot be resized back";
  switch (WaitForEitherText(L"Line: 023", L"Line: 046", process)) {
    case 1: break;
    case 2: return "PgDn pressed while the notice showed turned the page";
    default: return "the screen did not come back at 80 x 25";
  }
  TypePgDn();
  if (!WaitForConsoleText(L"Line: 046", process)) return "PgDn did not turn the page once the screen was back";
  return nullptr;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  const bool pgDn = argc == 3 && std::wcscmp(argv[1], L"/pgdn") == 0;
  if (argc != 2 && !pgDn) return 2;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, argv[argc - 1], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return 3;
  }
  const char* failed = nullptr;
  if (!WaitForConsoleText(L"Line: 023", process.hProcess)) {
    failed = "the screen never showed";
  } else if (!Resize(70, 20)) {
    failed = "the console cannot be resized";
  } else if (!WaitForConsoleText(L"this one is 70 \u00D7 20", process.hProcess)) {
    failed = "no notice for 70 x 20";
  } else if (pgDn) {
    failed = PgDnDuringTheNotice(process.hProcess);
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
