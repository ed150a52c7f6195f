// What the helpers of the Windows end-to-end tests wait for: a text in the console's own cells,
// looked for every 20 ms until a deadline or until the program under test has ended.
#pragma once

#include <windows.h>

#include <cwchar>

inline bool ConsoleBufferShows(const wchar_t* text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(output, &info)) return false;
  static wchar_t row[512];
  for (SHORT y = 0; y < info.dwSize.Y; ++y) {
    DWORD read = 0;
    const DWORD width = info.dwSize.X < 511 ? static_cast<DWORD>(info.dwSize.X) : 511;
    if (!ReadConsoleOutputCharacterW(output, row, width, COORD{0, y}, &read)) return false;
    row[read] = 0;
    if (std::wcsstr(row, text) != nullptr) return true;
  }
  return false;
}

inline bool WaitForConsoleText(const wchar_t* text, HANDLE process) {
  const ULONGLONG deadline = GetTickCount64() + 30000;
  while (GetTickCount64() < deadline) {
    if (ConsoleBufferShows(text)) return true;
    if (WaitForSingleObject(process, 20) == WAIT_OBJECT_0) return false;
  }
  return false;
}
