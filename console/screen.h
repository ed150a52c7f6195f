// A screen: the platform under the console (a terminal, the Windows console, a web page). The
// console's rules are written once above it, in console_core.cpp: the key queue and WaitKey,
// when a break or a stop is acted on, the first argument, the ending. A screen only takes the
// display and gives it back, shows the model's cells, reads input as the PC's keys and the
// requests, and says what it has. Each screen's folder defines the functions of the first half;
// the core defines those of the second, which a screen calls while it reads input.
#pragma once

#include <chrono>
#include <cstddef>
#include <string_view>

#include "console/command_tail.h"
#include "console/pc_key.h"

// ---------------------------------------------------------------------------------------------
// What each screen defines
// ---------------------------------------------------------------------------------------------

// The command tail the program was started with, fed to `reader` (the terminal: the arguments;
// Windows: the command line as typed; a page: its query).
void ReadCommandTail(int argc, char** argv, FirstArgumentReader& reader);

// Takes the display: true when there is one to draw on and read keys from; `Screen` is then
// reset to the display's cursor and attribute. False without one: text output then goes to
// WritePlainText.
bool TakeScreen();

// Requests that came from outside the program's thread (signals, a control handler) and have
// not been reported yet are reported now (RequestBreak, RequestStop, RequestContinue).
void TakeScreenRequests();

// Brings the display up to the model, sending only what changed.
void ShowScreen();

// A display that is slow to take frames: while the last one is still on its way, waits for it
// (reading input meanwhile) and returns true, so that no frame is composed before it arrives.
// False at once when no frame is on its way.
bool WaitForLastFrame();

// Waits up to `timeout` (negative: no limit) for input and reports what came: keys through
// QueueKey, a Ctrl-Break or a stop as requests. A resize is the screen's own: it shows the model
// anew in the new size.
void ReadScreenInput(std::chrono::milliseconds timeout);

// Whether a stop asked for stands: a terminal drops a Ctrl-Z that came amid a paste.
bool StopStandsAlone();
// Gives the display back, stops the program until it is continued, then takes the display
// again and shows the screen anew.
void StopScreen();
// The program was continued after a stop it did not see coming: the display is taken anew.
void ResumeScreen();

// Whether the display shows the screen laid out on its own (after the first clear, or the
// too-small notice) rather than as lines among the shell's.
bool ScreenLaidOutFull();

// Whether the display shows the too-small notice instead of the screen (size_rule.h).
bool ScreenShowsNotice();

// A Ctrl-Break is ending the program: a display that has stopped taking output must not keep it
// from ending, and input not read yet is dropped.
void PrepareScreenForBreak();

// Shows the last frame and gives the display back with every mode the screen set undone. The
// screen stays as it is; the prompt goes where the shell would put it after any command: after
// the last text written when nothing stands below it, with the display's own colours from there
// on, or otherwise on a line below the screen. `lineBelow`, when there is one, is written at that
// place (a line of its own, with the prompt after it).
void LeaveScreen(std::string_view lineBelow);

// Text output without a display: plain UTF-8 text on standard output.
void WritePlainText(std::string_view text);
// Writes out the plain text still held; false when any of it could not be written.
bool FinishPlainText();

// Ends the process with `status`.
[[noreturn]] void EndProcess(int status);

// ---------------------------------------------------------------------------------------------
// What the core defines for the screens
// ---------------------------------------------------------------------------------------------

// A key read; dropped while a break is pending or the queue is full, and an extended key while
// the screen shows the too-small notice.
void QueueKey(PcKey key);
// How many more keys the queue takes: a screen reads no more than that.
size_t KeyRoom();

// A Ctrl-Break: the keys queued are gone, and the next text output or key read ends the program.
void RequestBreak();
bool BreakRequested();
// A stop (Ctrl-Z): acted on at the next text output or key read; more while one is pending cost
// nothing.
void RequestStop();
// A continue the program did not see coming (after a stop from outside).
void RequestContinue();
