// The window asked to grow to the screen's size, and given back: the one place of this feature
// and of its state. The terminal screen asks and gives back before its last frame; the terminal
// layer gives back on the ways out that draw nothing (the crash handler's included).
//
// A terminal grants the request at once (rxvt-unicode does; xterm only with allowWindowOps); a
// window reaching the asked size later is the user's doing and is left as it is.
#pragma once

#include <chrono>

#include "console/byte_buffer.h"
#include "console/terminal/terminal_io.h"

// Appends the standard window-size request to `frame` when the window (`now`) is smaller than
// the screen, once until the window is given back; terminals that do not allow it ignore it.
void AskWindowToGrow(ByteBuffer& frame, TerminalSize now);

// The window has a new size (SIGWINCH). Reached soon after the request, it is the request's
// doing: from then on the window is asked back on every way out, as long as it still has that size.
void NoteResize(TerminalSize now);

// Whether the window would be asked back on the way out.
bool SizeDueBack();

// Asks the window back at once where it would be on the way out (the request changed its size
// and it still has that size), then waits up to `wait` for the window to take another size.
// True when it was asked; it is then not asked again on the way out.
bool GiveSizeBack(std::chrono::milliseconds wait);

// After a stop: a window given back for it may be asked to grow again.
void AllowGrowingAgain();

// Asks the window back where it is due, with nothing but write(2): safe in the crash handler.
void WriteSizeUndo();
