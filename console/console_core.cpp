// The console's rules, the same on every screen: the key queue and WaitKey, the keys dropped
// while the too-small notice shows, when a break or a stop is acted on (at the next text output
// or key read, never while input is being read), the pause, the first argument and the ending
// with where "^C" goes. What is drawn and read is the screen's (screen.h).
#include <chrono>

#include "console/command_tail.h"
#include "console/console_clock.h"
#include "console/console.h"
#include "console/key_queue.h"
#include "console/screen.h"

namespace {

using std::chrono::milliseconds;

// Exit status when text written without a display could not be written.
constexpr int PlainOutputFailureStatus = 1;

// Requests from the keyboard or from outside, waiting for the next text output or key read.
struct Requests {
  bool Break = false;
  bool Stop = false;
  bool Continue = false;
};

// Until SetUpConsole runs (in unit tests) text output only changes the model.
bool SetUp = false;
bool Interactive = false;
KeyQueue Keys;
Requests Pending;
FirstArgumentReader Arguments;

// Stops and continues asked for since the last text output or key read.
void ActOnStops() {
  if (Pending.Stop) {
    if (!StopStandsAlone()) {
      Pending.Stop = false;
      return;
    }
    Pending.Stop = false;
    Pending.Continue = false;
    StopScreen();
    // Stops asked for while the program was stopped or taking the display back are dropped.
    Pending.Stop = false;
  } else if (Pending.Continue) {
    Pending.Continue = false;
    ResumeScreen();
  }
}

// Ctrl-Break: pending keys are gone, "^C" and a line break are written, status 255.
[[noreturn]] void EndByBreak() {
  Keys.Clear();
  PrepareScreenForBreak();
  if (Interactive && ScreenLaidOutFull()) {
    // At the cursor, "^C" would land on the title bar, which the prompt's line then scrolls out
    // of view (for good where there is no scrollback). It goes on a line of its own below the
    // screen, with the prompt after it.
    LeaveScreen("^C\r\n");
    EndProcess(255);
  }
  Screen.WriteText("^C\r\n");
  EndProgram(255);
}

void CheckBreak() {
  if (Interactive) {
    TakeScreenRequests();
    if (!Pending.Break) ActOnStops();
  }
  if (Pending.Break) EndByBreak();
}

}  // namespace

void QueueKey(PcKey key) {
  if (Pending.Break) return;
  // While the notice stands in for the screen the text cannot be seen, and a key that moved it
  // (the arrows, PgUp, PgDn: the extended keys) would move it out of sight. Esc, Ctrl-C and
  // Ctrl-Z still act.
  if (key.Kind == PcKeyKind::Extended && ScreenShowsNotice()) return;
  Keys.Add(key);
}

size_t KeyRoom() { return Keys.Room(); }

void RequestBreak() {
  Pending.Break = true;
  Keys.Clear();
}

bool BreakRequested() { return Pending.Break; }
void RequestStop() { Pending.Stop = true; }
void RequestContinue() { Pending.Continue = true; }

void SetUpConsole(int argc, char** argv) {
  ReadCommandTail(argc, argv, Arguments);
  SetUp = true;
  Interactive = TakeScreen();
  if (!Interactive) Screen.Reset(1, 1, 0x07);
}

bool ConsoleHasTerminal() { return Interactive; }

void WriteText(std::string_view text) {
  CheckBreak();
  Screen.WriteText(text);
  if (SetUp && !Interactive) WritePlainText(text);
}

void PauseMs(int milliseconds) {
  ShowScreen();
  const auto deadline = ConsoleClock() + std::chrono::milliseconds(milliseconds);
  // Keys pressed meanwhile are read (a Ctrl-C among them is noticed) and kept for WaitKey. The
  // time left is taken once: held up past the deadline between a look at the clock and the next,
  // a negative wait would be one without limit.
  for (;;) {
    const std::chrono::milliseconds left = deadline - ConsoleClock();
    if (left.count() <= 0) break;
    ReadScreenInput(left);
    if (!Pending.Break && (Pending.Stop || Pending.Continue)) {
      ActOnStops();
      ShowScreen();
    }
  }
}

uint8_t WaitKey() {
  uint8_t code = 0;
  if (Keys.TakeScanCode(code)) return code;
  for (;;) {
    CheckBreak();
    if (Keys.Take(code)) return code;
    // Draw only when about to wait: keys that are already there are taken without a frame.
    ReadScreenInput(milliseconds(0));
    if (!Keys.Empty() || Pending.Break || Pending.Stop || Pending.Continue) continue;
    if (WaitForLastFrame()) continue;
    ShowScreen();
    ReadScreenInput(milliseconds(-1));
  }
}

std::string_view FirstArgument() { return Arguments.Argument(); }

void EndProgram(int status) {
  if (!Interactive) EndProcess(!FinishPlainText() && status == 0 ? PlainOutputFailureStatus : status);
  LeaveScreen({});
  EndProcess(status);
}
