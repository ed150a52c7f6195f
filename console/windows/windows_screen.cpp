// The Windows console screen. The model's cells go straight into the
// console's buffer with WriteConsoleOutputW: the console keeps the PC's attribute byte as its
// own, so colours need no translation and nothing depends on the console's VT support. Keys
// come from ReadConsoleInputW, whose events carry the PC's scan codes: an extended key is known
// at once, and Esc needs no wait.
//
// Coordinates here are the console buffer's, 0-based; the model's rows 1 to 25 stand at buffer
// rows View.Origin to View.Origin + 24.
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "console/cp437.h"
#include "console/leaving.h"
#include "console/screen.h"
#include "console/size_rule.h"
#include "console/windows/windows_cells.h"
#include "console/windows/windows_command_line.h"
#include "console/windows/windows_keys.h"
#include "console/windows/windows_window.h"

namespace {

// Exit status when the console fails under the program or goes away.
constexpr int ConsoleFailureStatus = 1;
// How often the window's size is looked at while waiting for a key: a console window resized
// over a buffer taller than itself changes no buffer size, and so sends no event.
constexpr DWORD WindowCheckMs = 100;

bool Interactive = false;
HANDLE Input = INVALID_HANDLE_VALUE;
HANDLE Output = INVALID_HANDLE_VALUE;

// What the console was like before the program changed it, and whether its modes are changed.
struct ConsoleAtStart {
  DWORD InputMode = 0;
  DWORD OutputMode = 0;
  CONSOLE_CURSOR_INFO Cursor{};
  WORD Attribute = 0x07;
  bool ModesTaken = false;
};
ConsoleAtStart AtStart;

// The control handler runs on a thread of its own; it sets Signalled and wakes the key wait.
struct BreakState {
  volatile LONG Signalled = 0;
  bool Answering = false;  // a Ctrl-C is being answered: its status stands even if the console fails
  HANDLE Event = nullptr;
};
BreakState Break;
// Held while the console is drawn or handed back, so that a closing window cannot restore the
// modes in the middle of a frame.
CRITICAL_SECTION ConsoleLock;

// Where the model's rows stand in the console's buffer, and what the console is believed to show.
enum class Layout { Inline, FullScreen, TooSmall };
struct ConsoleView {
  Layout Mode = Layout::Inline;
  int Origin = 0;  // the buffer row of the model's row 1
  COORD BufferSize{80, 25};
  SMALL_RECT Window{0, 0, 79, 24};
  ShownCells Shown;
  uint32_t ShownScrolls = 0;
  uint32_t ShownClears = 0;
  uint32_t ShownBells = 0;
  int NoticeEndRow = 0;
};
ConsoleView View;

// The window grew to the screen's size for the reader: it goes back to its size before at exit,
// unless the user has resized it since.
struct WindowGrowth {
  bool Grown = false;
  WindowRect Before{};
  WindowRect After{};
};
WindowGrowth Growth;

bool PlainOutputFailed = false;  // text written without a console went nowhere

// ---------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------

// The input mode as it was, QuickEdit and insert mode included: the console changes those two
// only when the mode given carries ENABLE_EXTENDED_FLAGS.
DWORD InputModeToRestore() {
  const DWORD extended = ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE;
  return AtStart.InputMode | ((AtStart.InputMode & extended) != 0 ? ENABLE_EXTENDED_FLAGS : 0);
}

WindowRect RectOf(const SMALL_RECT& rect) { return {rect.Left, rect.Top, rect.Right, rect.Bottom}; }

SMALL_RECT SmallRectOf(const WindowRect& rect) {
  return {static_cast<SHORT>(rect.Left), static_cast<SHORT>(rect.Top), static_cast<SHORT>(rect.Right),
          static_cast<SHORT>(rect.Bottom)};
}

// The window's size as it was before the reader grew it, with the cursor (where the prompt
// comes) in view.
void GiveWindowBack() {
  if (!Growth.Grown) return;
  Growth.Grown = false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output, &info)) return;
  const WindowRect now = RectOf(info.srWindow);
  if (now.Rows() != Growth.After.Rows() || now.Columns() != Growth.After.Columns()) return;
  const SMALL_RECT back = SmallRectOf(GivenBackWindow(now, Growth.Before, info.dwCursorPosition.Y, info.dwSize.Y));
  SetConsoleWindowInfo(Output, TRUE, &back);
}

void RestoreModes() {
  if (!AtStart.ModesTaken) return;
  GiveWindowBack();
  SetConsoleMode(Input, InputModeToRestore());
  SetConsoleMode(Output, AtStart.OutputMode);
  SetConsoleCursorInfo(Output, &AtStart.Cursor);
  AtStart.ModesTaken = false;
}

[[noreturn]] void FailConsole() {
  RestoreModes();
  std::_Exit(Break.Answering ? 255 : ConsoleFailureStatus);
}

// Makes room below the buffer's last row: the console scrolls its whole buffer up a row, as
// after any output that reaches the bottom, and lines it pushes out go to the scrollback.
void LineFeedAtBottom() {
  SetConsoleCursorPosition(Output, COORD{0, static_cast<SHORT>(View.BufferSize.Y - 1)});
  DWORD written = 0;
  if (!WriteConsoleW(Output, L"\n", 1, &written, nullptr)) FailConsole();
}

void PlaceCursor(int row, int column) {
  if (row < 0) row = 0;
  if (column >= View.BufferSize.X) column = View.BufferSize.X - 1;
  while (row >= View.BufferSize.Y) {
    LineFeedAtBottom();
    --row;
  }
  SetConsoleCursorPosition(Output, COORD{static_cast<SHORT>(column), static_cast<SHORT>(row)});
}

// Blanks the buffer's cells from `start` to the end of buffer row `lastRow` in the console's
// own colours.
void BlankFrom(COORD start, int lastRow) {
  if (lastRow >= View.BufferSize.Y) lastRow = View.BufferSize.Y - 1;
  if (start.Y > lastRow) return;
  const DWORD count =
      static_cast<DWORD>(lastRow - start.Y + 1) * static_cast<DWORD>(View.BufferSize.X) - static_cast<DWORD>(start.X);
  DWORD done = 0;
  if (!FillConsoleOutputCharacterW(Output, L' ', count, start, &done) ||
      !FillConsoleOutputAttribute(Output, AtStart.Attribute, count, start, &done)) {
    FailConsole();
  }
}

void WriteSpan(int row, CellSpan span);
void BlankRows(int top, int bottom);

// What the program wrote last (the closing lines after Esc, the information screen) goes in
// place of the notice, in its colours, cut to the window's width; more rows than the window
// has scroll, as text output does. The prompt follows them.
void ShowModelRows(int lastRow) {
  const int windowColumns = View.Window.Right - View.Window.Left + 1;
  const int columns = windowColumns < ScreenColumns ? windowColumns : ScreenColumns;
  BlankRows(View.Window.Top, View.Window.Bottom);
  View.Origin = View.Window.Top;
  for (int row = 0; row < lastRow; ++row) {
    if (View.Origin + row >= View.BufferSize.Y) {
      LineFeedAtBottom();
      --View.Origin;
    }
    WriteSpan(row, CellSpan{0, columns - 1});
  }
  PlaceCursor(View.Origin + lastRow, 0);
}

// The prompt goes where the shell would put it after any command: after the last text
// written, with the console's own colours from there on, or below everything on the screen
// when the cursor stands above other text.
void PlacePromptCursor(bool programEnded) {
  if (View.Mode == Layout::TooSmall) {
    const int lastRow = LastContentRow(Screen);
    const int windowRows = View.Window.Bottom - View.Window.Top + 1;
    if (lastRow < windowRows || programEnded) {
      ShowModelRows(lastRow);
    } else {
      PlaceCursor(View.NoticeEndRow, 0);
    }
    return;
  }
  const int lastRow = View.Mode == Layout::Inline ? 0 : LastContentRow(Screen);
  if (lastRow < Screen.CursorRow) {
    PlaceCursor(View.Origin + Screen.CursorRow - 1, Screen.CursorColumn - 1);
    if (View.Mode == Layout::FullScreen) {
      CONSOLE_SCREEN_BUFFER_INFO info;
      if (GetConsoleScreenBufferInfo(Output, &info)) BlankFrom(info.dwCursorPosition, View.Origin + ScreenRows - 1);
    }
  } else {
    PlaceCursor(View.Origin + lastRow, 0);
  }
}

// `lineBelow` is written at the prompt's place, in the console's own colours.
void LeaveConsole(std::string_view lineBelow) {
  EnterCriticalSection(&ConsoleLock);
  PlacePromptCursor(lineBelow.empty());
  if (!lineBelow.empty()) {
    WCHAR wide[16];
    DWORD length = 0;
    for (const char c : lineBelow) {
      if (length < 16) wide[length++] = static_cast<WCHAR>(static_cast<unsigned char>(c));
    }
    DWORD written = 0;
    WriteConsoleW(Output, wide, length, &written, nullptr);
  }
  RestoreModes();
  LeaveCriticalSection(&ConsoleLock);
}

BOOL WINAPI OnControl(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      InterlockedExchange(&Break.Signalled, 1);
      SetEvent(Break.Event);
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // The console goes away; its modes are put back for any other program attached to it.
      // A frame being drawn is waited for, but not for long: the system ends the process soon.
      for (int tries = 0; tries < 100 && !TryEnterCriticalSection(&ConsoleLock); ++tries) Sleep(10);
      RestoreModes();
      ExitProcess(ConsoleFailureStatus);
    default: return FALSE;
  }
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS*) {
  RestoreModes();
  return EXCEPTION_CONTINUE_SEARCH;
}

void OnAbort(int) {
  RestoreModes();
  std::_Exit(3);
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

bool ReadConsoleGeometry() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output, &info)) return false;
  View.BufferSize = info.dwSize;
  View.Window = info.srWindow;
  return true;
}

int WindowRows() { return View.Window.Bottom - View.Window.Top + 1; }
int WindowColumns() { return View.Window.Right - View.Window.Left + 1; }

bool WindowFitsScreen() { return FitsScreen(WindowRows(), WindowColumns()) && View.BufferSize.X >= ScreenColumns; }

// Blanks buffer rows `top` to `bottom` in the console's own colours.
void BlankRows(int top, int bottom) {
  if (top < 0) top = 0;
  if (bottom >= View.BufferSize.Y) bottom = View.BufferSize.Y - 1;
  if (bottom < top) return;
  const DWORD count = static_cast<DWORD>(bottom - top + 1) * static_cast<DWORD>(View.BufferSize.X);
  const COORD start{0, static_cast<SHORT>(top)};
  DWORD done = 0;
  if (!FillConsoleOutputCharacterW(Output, L' ', count, start, &done) ||
      !FillConsoleOutputAttribute(Output, AtStart.Attribute, count, start, &done)) {
    FailConsole();
  }
}

// The full screen starts at buffer row `top`; what the window shows from there is blanked and
// every cell is drawn anew.
void LayOutFullScreen(int top) {
  View.Origin = top;
  BlankRows(top, top + WindowRows() - 1);
  ForgetShownCells(View.Shown);
  View.Mode = Layout::FullScreen;
}

// The first clear: what the shell had on the screen goes up out of the window, into the
// scrollback, and the screen takes the window over.
void EnterFullScreen() {
  int contentEnd = 0;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (GetConsoleScreenBufferInfo(Output, &info)) contentEnd = info.dwCursorPosition.Y;
  for (int row = 0; row < ScreenRows; ++row) {
    for (int column = 0; column < ScreenColumns; ++column) {
      if (View.Shown.Known[row][column] && View.Origin + row > contentEnd) contentEnd = View.Origin + row;
    }
  }
  // A window shorter than the screen (80 x 24 hides the key bar) grows to its 25 rows where the
  // buffer has them, as the terminal build asks its terminal to.
  WindowRect wanted = RectOf(View.Window);
  WindowRect grown{};
  const bool grows = GrownWindow(wanted, View.BufferSize.X, View.BufferSize.Y, grown);
  if (grows) wanted = grown;
  int top = contentEnd + 1;
  const int rows = wanted.Rows();
  while (top + rows > View.BufferSize.Y && top > 0) {
    LineFeedAtBottom();
    --top;
  }
  // A buffer taller than the window (the classic console's scrollback) keeps the shell's text
  // above; the window is moved down to the screen's first row and back to column 1.
  const SMALL_RECT moved = SmallRectOf({0, top, wanted.Columns() - 1, top + rows - 1});
  if (moved.Top != View.Window.Top || moved.Left != View.Window.Left || moved.Right != View.Window.Right ||
      moved.Bottom != View.Window.Bottom) {
    if (SetConsoleWindowInfo(Output, TRUE, &moved)) {
      if (grows) {
        Growth.Grown = true;
        Growth.Before = RectOf(View.Window);
        Growth.After = RectOf(moved);
      }
      View.Window = moved;
    } else if (grows) {
      // Larger than the console can show on this display: moved only, at the size it has.
      const SMALL_RECT kept = SmallRectOf({0, top, WindowColumns() - 1, top + WindowRows() - 1});
      if (SetConsoleWindowInfo(Output, TRUE, &kept)) View.Window = kept;
    }
  }
  LayOutFullScreen(top);
}

void WriteSpan(int row, CellSpan span) {
  const int bufferRow = View.Origin + row;
  if (bufferRow < 0 || bufferRow >= View.BufferSize.Y || span.First >= View.BufferSize.X) return;
  const int last = span.Last < View.BufferSize.X ? span.Last : View.BufferSize.X - 1;
  CHAR_INFO cells[ScreenColumns];
  for (int column = span.First; column <= last; ++column) {
    const ConsoleCell cell = ConsoleCellOf(Screen.Cells[row][column]);
    cells[column - span.First].Char.UnicodeChar = static_cast<WCHAR>(cell.Glyph);
    cells[column - span.First].Attributes = cell.Attribute;
  }
  SMALL_RECT region{static_cast<SHORT>(span.First), static_cast<SHORT>(bufferRow), static_cast<SHORT>(last),
                    static_cast<SHORT>(bufferRow)};
  if (!WriteConsoleOutputW(Output, cells, COORD{static_cast<SHORT>(last - span.First + 1), 1}, COORD{0, 0}, &region)) {
    FailConsole();
  }
}

void DrawCells(bool onlyWritten) {
  CellSpan spans[ScreenColumns];
  for (int row = 0; row < ScreenRows; ++row) {
    const int count = TakeChangedSpans(Screen, View.Shown, row, onlyWritten, spans);
    for (int k = 0; k < count; ++k) WriteSpan(row, spans[k]);
  }
  // A cursor on row 25 below a buffer of 24 rows waits on the last row: scrolling the buffer
  // here would move the screen.
  const int row = View.Origin + Screen.CursorRow - 1;
  const int column = Screen.CursorColumn - 1;
  SetConsoleCursorPosition(Output,
                           COORD{static_cast<SHORT>(column < View.BufferSize.X ? column : View.BufferSize.X - 1),
                                 static_cast<SHORT>(row < View.BufferSize.Y ? row : View.BufferSize.Y - 1)});
}

// Before the first clear the model's rows follow the text down the buffer as it scrolls.
void FollowInlineScrolls() {
  uint32_t scrolls = Screen.ScrollCount - View.ShownScrolls;
  View.ShownScrolls = Screen.ScrollCount;
  if (scrolls > ScreenRows) scrolls = ScreenRows;
  for (uint32_t k = 0; k < scrolls; ++k) {
    ShiftShownCellsUp(View.Shown, 1);
    if (View.Origin + ScreenRows < View.BufferSize.Y) {
      ++View.Origin;
    } else {
      LineFeedAtBottom();
    }
  }
  // The cursor's row must be in the buffer, which scrolls when the window is shorter than 25.
  while (View.Origin + Screen.CursorRow - 1 >= View.BufferSize.Y) {
    LineFeedAtBottom();
    --View.Origin;
  }
}

void ShowNotice() {
  BlankRows(View.Window.Top, View.Window.Bottom);
  NoticeText notice;
  ComposeNotice(WindowColumns(), WindowRows(), notice);
  for (int k = 0; k < notice.LineCount; ++k) {
    DWORD written = 0;
    const COORD at{View.Window.Left, static_cast<SHORT>(View.Window.Top + k)};
    if (!WriteConsoleOutputCharacterW(Output, reinterpret_cast<const WCHAR*>(notice.Text + notice.Lines[k].Start),
                                      static_cast<DWORD>(notice.Lines[k].Length), at, &written)) {
      FailConsole();
    }
  }
  View.NoticeEndRow = View.Window.Top + (notice.LineCount < WindowRows() ? notice.LineCount : WindowRows() - 1);
  SetConsoleCursorPosition(Output, COORD{View.Window.Left, static_cast<SHORT>(View.NoticeEndRow)});
  View.Mode = Layout::TooSmall;
}

// A window scrolled off the screen (the mouse wheel moves it through the scrollback) is moved
// back over it with the next frame.
void BringWindowBack() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output, &info)) return;
  WindowRect moved{};
  if (!WindowBackOnScreen(RectOf(info.srWindow), View.Origin, info.dwSize.Y, moved)) return;
  const SMALL_RECT window = SmallRectOf(moved);
  if (SetConsoleWindowInfo(Output, TRUE, &window)) View.Window = window;
}

// `leaving`: the last frame, which draws no notice: the rows left take the notice's place.
void FlushLocked(bool leaving) {
  if (Screen.BellCount != View.ShownBells) {
    View.ShownBells = Screen.BellCount;
    DWORD written = 0;
    WriteConsoleW(Output, L"\a", 1, &written, nullptr);
  }
  if (View.Mode == Layout::Inline) {
    if (Screen.ClearCount == View.ShownClears) {
      FollowInlineScrolls();
      DrawCells(true);
      return;
    }
    EnterFullScreen();
  }
  View.ShownClears = Screen.ClearCount;
  if (!WindowFitsScreen()) {
    if (leaving) {
      View.Mode = Layout::TooSmall;
    } else if (View.Mode != Layout::TooSmall) {
      ShowNotice();
    }
    return;
  }
  if (View.Mode == Layout::TooSmall) LayOutFullScreen(View.Window.Top);
  BringWindowBack();
  DrawCells(false);
}

void Flush(bool leaving = false) {
  if (!Interactive) return;
  EnterCriticalSection(&ConsoleLock);
  FlushLocked(leaving);
  LeaveCriticalSection(&ConsoleLock);
}

// A window resized (or a buffer reflowed) is drawn anew from its top.
void CheckWindow() {
  const COORD bufferBefore = View.BufferSize;
  const int rowsBefore = WindowRows();
  const int columnsBefore = WindowColumns();
  if (!ReadConsoleGeometry()) FailConsole();
  if (View.BufferSize.X == bufferBefore.X && View.BufferSize.Y == bufferBefore.Y && WindowRows() == rowsBefore &&
      WindowColumns() == columnsBefore) {
    return;
  }
  if (View.Mode == Layout::Inline) {
    // The console may have reflowed its text: nothing already drawn is trusted.
    ForgetShownCells(View.Shown);
    return;
  }
  EnterCriticalSection(&ConsoleLock);
  if (WindowFitsScreen()) {
    LayOutFullScreen(View.Window.Top);
  } else {
    View.Mode = Layout::FullScreen;  // so that the notice is shown for the new size
  }
  FlushLocked(false);
  LeaveCriticalSection(&ConsoleLock);
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

void ReadEvents() {
  INPUT_RECORD records[256];
  const size_t room = KeyRoom();
  DWORD count = 0;
  if (!ReadConsoleInputW(Input, records, room < 256 ? static_cast<DWORD>(room) : 256, &count)) FailConsole();
  for (DWORD k = 0; k < count; ++k) {
    if (records[k].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      CheckWindow();
      continue;
    }
    if (records[k].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& record = records[k].Event.KeyEvent;
    const PcKey key = PcKeyOf({record.bKeyDown != FALSE, record.wVirtualKeyCode, record.wVirtualScanCode,
                               static_cast<char16_t>(record.uChar.UnicodeChar), record.dwControlKeyState});
    if (key.Kind == PcKeyKind::None) continue;
    for (WORD repeat = 0; repeat < (record.wRepeatCount ? record.wRepeatCount : 1); ++repeat) {
      if (KeyRoom() == 0) break;
      QueueKey(key);
    }
  }
}

// Waits up to `timeout` milliseconds (INFINITE: until something happens) for keys or a Ctrl-C.
void PumpInput(DWORD timeout) {
  const HANDLE handles[2] = {Break.Event, Input};
  // A full queue is not read further; the wait is then for a Ctrl-C and the timeout alone.
  const DWORD handleCount = KeyRoom() == 0 ? 1 : 2;
  const DWORD result = WaitForMultipleObjects(handleCount, handles, FALSE, timeout);
  if (result == WAIT_OBJECT_0 + 1) ReadEvents();
  if (result == WAIT_FAILED) FailConsole();
}

// A Ctrl-C or Ctrl-Break the control handler noted.
void TakeBreak() {
  if (InterlockedExchange(&Break.Signalled, 0) != 0) RequestBreak();
}

// ---------------------------------------------------------------------------------------------
// Without a console: plain text on standard output
// ---------------------------------------------------------------------------------------------

}  // namespace

void WritePlainText(std::string_view text) {
  for (char c : text) {
    char bytes[3];
    const auto size = static_cast<size_t>(PlainTextBytes(static_cast<uint8_t>(c), bytes));
    PlainOutputFailed = PlainOutputFailed || std::fwrite(bytes, 1, size, stdout) != size;
  }
}

namespace {

bool TakeConsole() {
  Input = GetStdHandle(STD_INPUT_HANDLE);
  Output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (!GetConsoleMode(Input, &AtStart.InputMode) || !GetConsoleMode(Output, &AtStart.OutputMode)) return false;
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(Output, &info) || !GetConsoleCursorInfo(Output, &AtStart.Cursor)) return false;
  AtStart.Attribute = info.wAttributes;
  View.BufferSize = info.dwSize;
  View.Window = info.srWindow;
  InitializeCriticalSection(&ConsoleLock);
  Break.Event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (Break.Event == nullptr) return false;
  // A parent that ignores Ctrl-C (SetConsoleCtrlHandler(NULL, TRUE)) passes that on to the
  // programs it starts; the reader's Ctrl-C must still end it.
  SetConsoleCtrlHandler(nullptr, FALSE);
  SetConsoleCtrlHandler(OnControl, TRUE);
  SetUnhandledExceptionFilter(OnCrash);
  std::signal(SIGABRT, OnAbort);
  AtStart.ModesTaken = true;
  // Keys one by one and unechoed, Ctrl-C to the handler, key events rather than VT sequences
  // (a shell may have left VT input on), and the window's size changes reported. QuickEdit off:
  // with it on, a click in the window selects text and holds the program's output and keys
  // until another key; insert mode off with it, as nothing here edits a line.
  const DWORD inputMode =
      (AtStart.InputMode | ENABLE_PROCESSED_INPUT | ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS) &
      ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_MOUSE_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT |
                          ENABLE_QUICK_EDIT_MODE | ENABLE_INSERT_MODE);
  // Cells are written as they are; the only text output, a line feed at the bottom, must scroll.
  const DWORD outputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;
  if (!SetConsoleMode(Input, inputMode) || !SetConsoleMode(Output, outputMode)) {
    RestoreModes();
    return false;
  }
  return true;
}

}  // namespace

void ReadCommandTail(int, char**, FirstArgumentReader& reader) {
  const WCHAR* commandLine = GetCommandLineW();
  size_t length = 0;
  while (commandLine[length] != 0) ++length;
  FeedCommandLine(reader, std::u16string_view(reinterpret_cast<const char16_t*>(commandLine), length));
}

bool TakeScreen() {
  Interactive = TakeConsole();
  if (!Interactive) {
    // /INFO to a file or pipe: UTF-8 bytes as they are, no CR put before each LF.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stdin), _O_BINARY);
    return false;
  }
  CONSOLE_SCREEN_BUFFER_INFO info;
  GetConsoleScreenBufferInfo(Output, &info);
  // The PC's text attribute at the cursor: the console holds it in the cell itself.
  WORD attribute = info.wAttributes;
  DWORD read = 0;
  ReadConsoleOutputAttribute(Output, &attribute, 1, info.dwCursorPosition, &read);
  const int row = info.dwCursorPosition.Y - info.srWindow.Top + 1;
  // Its colours are the console's own until the program sets others: a blue console (`color 1F`)
  // cleared by the program is no content to keep when the program leaves.
  Screen.Reset(info.dwCursorPosition.X + 1, row, static_cast<uint8_t>(attribute & 0xFF), InheritedColours);
  View.Origin = info.dwCursorPosition.Y - (Screen.CursorRow - 1);
  ForgetShownCells(View.Shown);
  View.Mode = Layout::Inline;
  return true;
}

void TakeScreenRequests() { TakeBreak(); }

void ShowScreen() { Flush(); }

// The console takes each frame at once.
bool WaitForLastFrame() { return false; }

void ReadScreenInput(std::chrono::milliseconds timeout) {
  const DWORD milliseconds = timeout.count() < 0 || timeout.count() > static_cast<long long>(WindowCheckMs)
                                 ? WindowCheckMs
                                 : static_cast<DWORD>(timeout.count());
  if (!Interactive) {
    if (timeout.count() >= 0) {
      Sleep(milliseconds);
      return;
    }
    // Keys from a file or pipe, byte by byte. A NUL there is no extended key: a '?' stands in,
    // so that the next byte is not taken for a scan code.
    const int byte = std::fgetc(stdin);
    if (byte == EOF) EndProgram(ConsoleFailureStatus);
    QueueKey({PcKeyKind::Key, byte == 0 ? static_cast<uint8_t>('?') : static_cast<uint8_t>(byte)});
    return;
  }
  PumpInput(milliseconds);
  // The window is looked at while waiting, not when only the keys already there are taken.
  if (timeout.count() != 0) CheckWindow();
  TakeBreak();
}

// The Windows console has no stops.
bool StopStandsAlone() { return false; }
void StopScreen() {}
void ResumeScreen() {}

bool ScreenLaidOutFull() { return View.Mode != Layout::Inline; }

bool ScreenShowsNotice() { return View.Mode == Layout::TooSmall; }

void PrepareScreenForBreak() {
  // Its status stands even if the console fails now.
  Break.Answering = true;
  FlushConsoleInputBuffer(Input);
}

void LeaveScreen(std::string_view lineBelow) {
  Flush(true);
  LeaveConsole(lineBelow);
}

bool FinishPlainText() { return std::fflush(stdout) == 0 && !PlainOutputFailed; }

void EndProcess(int status) { std::_Exit(status); }
