// The PC-style text console the program draws on: an 80 x 25 colour text screen of code page
// 437 cells, a keyboard with extended keys, a millisecond pause, the command line and the exit.
//
// Cursor positions are 1-based (column 1-80, row 1-25); direct cell writes are 0-based.
#pragma once

#include <cstdint>
#include <string_view>

#include "console/screen_model.h"

// The emulated screen; what the terminal shows is drawn from it.
extern ScreenModel Screen;

// When on (the default), text output stores straight into the screen's cells.
extern bool DirectOutput;

// Sets the console up: the terminal in raw mode at once, the cursor where the shell left it,
// the command line kept for FirstArgument. Called first thing in main.
void SetUpConsole(int argc, char** argv);

// Whether the console has a terminal to draw on and read keys from. Without one, text output
// is written to standard output as plain UTF-8 text.
bool ConsoleHasTerminal();

void SetForeground(int colour);
void SetBackground(int colour);
void MoveCursor(int column, int row);
void ClearScreen();
void WriteText(std::string_view text);
void WriteText(long number);
void WriteLine(std::string_view text);
void PutCell(int row, int column, uint8_t character, uint8_t attribute);
void PauseMs(int milliseconds);

// Waits for a key. An extended key gives 0, and the next call returns its scan code at once.
uint8_t WaitKey();

// The first run of characters above code 32 in the command tail (the arguments joined by
// single spaces); empty when there is none.
std::string_view FirstArgument();

// Ends the process with `status`; the screen stays as it is, the terminal's modes go back.
[[noreturn]] void EndProgram(int status);
