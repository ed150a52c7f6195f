// The real terminal under the emulated screen: its modes, its size, its bytes, and the signals
// that concern it. Everything here is a thin layer over POSIX; the decisions are made above.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/colours.h"

struct TerminalSize {
  int Rows;
  int Columns;

  friend bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

// Signals noticed since the last call of TakeSignals, one bit each.
enum SignalBit : unsigned {
  SignalBreak = 1u << 0,     // SIGINT from outside: a Ctrl-Break
  SignalEnding = 1u << 1,    // an ending signal: SIGTERM, SIGHUP, SIGQUIT or any other that ends a process
  SignalStop = 1u << 2,      // SIGTSTP from outside: a stop
  SignalContinue = 1u << 3,  // SIGCONT: the shell gave the terminal back
  SignalResize = 1u << 4,    // SIGWINCH
};

// Whether standard input and standard output are both the same terminal.
bool HaveTerminal();

// The signal handlers, then, once the program's process group has the terminal in the
// foreground, the modes saved and raw mode on (keys typed from now on are queued, never echoed)
// and the terminal's modes set. False when the terminal could not be set up.
bool TakeTerminal();

// Whether the modes are the program's now (taken, and not handed back).
bool TerminalTaken();

// Puts the modes and the terminal back as they were before TakeTerminal, and discards input
// the program has not read, so that none of it reaches the shell. Writes nothing unless the
// program is in the foreground. Safe to call twice.
void ReleaseTerminal();
// ReleaseTerminal in two steps, for a caller that makes sure the terminal has read everything
// before the line mode comes back: the interrupt key flushes output the terminal has not read
// yet once the line mode's signals are on again. UndoScreenModes writes what undoes the
// program's modes, and is true when the line mode is still to be given back (the program holds
// the terminal in the foreground); GiveLineModeBack then gives it back.
bool UndoScreenModes();
void GiveLineModeBack();

// Raw mode and the terminal's modes again after the terminal was handed back to the shell,
// once the program is in the foreground again.
void RetakeTerminal();

// Modes only some terminals have, one bit each. Once the program knows the terminal has one,
// UseOptionalMode sets it at once, and from then on it is undone on every way out (the crash
// handler's and a stop's included) and set again when the terminal is taken back.
enum OptionalMode : unsigned {
  CursorShapeMode = 1u << 0,       // the PC's cursor, a blinking underline (DECSCUSR)
  KeyboardProtocolMode = 1u << 1,  // keys reported unambiguously, Esc as "CSI 27 u" (flag 1 pushed)
  CursorColourMode = 1u << 2,      // the cursor in the counter's light cyan (OSC 12)
};
void UseOptionalMode(OptionalMode mode);
// The same, for a caller that sends the returned text itself, in order with its other output
// (empty when the mode is in use already).
std::string_view TakeOptionalMode(OptionalMode mode);

// The cursor style (DECSCUSR 0-6) the terminal said it had, put back wherever the cursor shape
// is undone. The answer may come after the shape was set (it was asked before); without it the
// terminal's default (0) comes back.
void RestoreCursorShapeAs(int style);
// The cursor colour the terminal said it had, likewise, before the colour is first set.
void RestoreCursorColourAs(Rgb colour);

TerminalSize ReadTerminalSize();

// Sleeps until a signal arrives or `limit` passes.
void WaitForSignal(std::chrono::milliseconds limit);

// Writes all of `bytes` to the terminal. False when the terminal failed (gone, EIO, EPIPE,
// ENOSPC) or a signal asked the program to end while the write was stuck; once the program is
// ending, a terminal that takes nothing for a second is given up on.
bool WriteTerminal(std::string_view bytes);

// From now on writes are given up on as when a signal asked the program to end.
void BoundWrites();

enum class ReadResult { Bytes, Timeout, Signal, Closed };

// Waits until the terminal has bytes, a signal arrives or `timeout` passes (negative: no
// limit), then reads what is there without blocking. `count` is set to the bytes read. With no
// capacity the terminal is not watched: only a signal or the timeout ends the wait.
ReadResult ReadTerminal(uint8_t* buffer, size_t capacity, std::chrono::milliseconds timeout, size_t& count);
// The same for a short wait on the way out, which only a signal that ends the program cuts
// short: another one (noted, and left for TakeSignals) may still end it early.
ReadResult ReadTerminalUnlessEnding(uint8_t* buffer, size_t capacity, std::chrono::milliseconds timeout, size_t& count);

// The signals noticed and not yet taken, left for TakeSignals.
unsigned PeekSignals();
unsigned TakeSignals();

// Drops a noted SIGCONT: the caller has already taken the terminal back.
void ForgetContinue();

// The signal that asked the program to end, for re-raising it; 0 when none did.
int EndingSignal();

// Stops the program's job (its whole process group) as Ctrl-Z does in a shell; returns once
// it is continued.
void StopProcess();

// Ends the process by `signal` with its default action, as if it had not been caught.
[[noreturn]] void DieBySignal(int signal);
