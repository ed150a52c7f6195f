#include "console/terminal/window_growth.h"

#include <csignal>
#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

#include "console/screen_model.h"

namespace {

constexpr int OutputFd = STDOUT_FILENO;
// A terminal grants the request at once; a window reaching that size later is the user's doing.
constexpr std::chrono::milliseconds SizeGrantWindow{1000};

struct WindowGrowth {
  bool Asked = false;      // since the window was last given back
  bool Requested = false;  // a request's grant is still looked for: Before, AskedSize, AskedAt hold it
  TerminalSize Before{0, 0};
  TerminalSize AskedSize{0, 0};
  std::chrono::steady_clock::time_point AskedAt;
  // The request that gives the window back, once the window took the asked size. Read by the
  // crash handler, so written before its length.
  char Undo[32];
  volatile sig_atomic_t UndoLength = 0;
  volatile sig_atomic_t GivenBack = 0;
};
WindowGrowth Growth;

bool HasAskedSize() {
  winsize size = {};
  return ioctl(OutputFd, TIOCGWINSZ, &size) == 0 && size.ws_row == Growth.AskedSize.Rows &&
         size.ws_col == Growth.AskedSize.Columns;
}

// The window is asked back only while it still has the size the program asked for: one the
// user resized since stays as it is. Once asked, not again until the program asks it to grow.
// (TIOCGWINSZ is a plain ioctl, safe in the crash handler too.)
bool SizeUndoDue() { return Growth.UndoLength != 0 && Growth.GivenBack == 0 && HasAskedSize(); }

}  // namespace

void AskWindowToGrow(ByteBuffer& frame, TerminalSize now) {
  if (Growth.Asked) return;
  if (now.Rows >= ScreenRows && now.Columns >= ScreenColumns) return;
  const TerminalSize asked{now.Rows > ScreenRows ? now.Rows : ScreenRows,
                           now.Columns > ScreenColumns ? now.Columns : ScreenColumns};
  frame.Append("\x1b[8;");
  frame.AppendNumber(static_cast<unsigned>(asked.Rows));
  frame.Append(';');
  frame.AppendNumber(static_cast<unsigned>(asked.Columns));
  frame.Append('t');
  Growth.Before = now;
  Growth.AskedSize = asked;
  Growth.AskedAt = std::chrono::steady_clock::now();
  Growth.Asked = true;
  Growth.Requested = true;
}

void NoteResize(TerminalSize now) {
  if (!Growth.Requested || Growth.UndoLength != 0) return;
  // The terminal's grant is the first size the window takes after the request: another size in
  // between was the user's doing (a drag that may end at the asked size by chance), and the
  // window is then the user's to keep.
  if (now != Growth.AskedSize) {
    Growth.Requested = false;
    return;
  }
  if (std::chrono::steady_clock::now() - Growth.AskedAt > SizeGrantWindow) return;
  const int length =
      std::snprintf(Growth.Undo, sizeof Growth.Undo, "\x1b[8;%d;%dt", Growth.Before.Rows, Growth.Before.Columns);
  if (length > 0 && static_cast<size_t>(length) < sizeof Growth.Undo) Growth.UndoLength = length;
}

bool SizeDueBack() { return SizeUndoDue(); }

bool GiveSizeBack(std::chrono::milliseconds wait) {
  if (!SizeUndoDue()) return false;
  if (!WriteTerminal(std::string_view(Growth.Undo, static_cast<size_t>(Growth.UndoLength)))) return false;
  Growth.GivenBack = 1;
  // The terminal says it has resized the window by SIGWINCH; the signal's bit stays noted.
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (HasAskedSize()) {
    // A program asked to end is not held up by a window that does not shrink.
    if (PeekSignals() & SignalEnding) break;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    WaitForSignal(left);
  }
  return true;
}

void AllowGrowingAgain() {
  if (Growth.GivenBack == 0) return;
  Growth.GivenBack = 0;
  Growth.Asked = false;
}

void WriteSizeUndo() {
  if (!SizeUndoDue()) return;
  [[maybe_unused]] const ssize_t ignored = write(OutputFd, Growth.Undo, static_cast<size_t>(Growth.UndoLength));
  Growth.GivenBack = 1;
}
