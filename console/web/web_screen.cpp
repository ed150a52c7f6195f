// The web page's screen under the console core (screen.h), built to WebAssembly with
// emscripten. The model's cells are drawn as the VGA adapter draws its text mode into a pixel
// buffer here, and the page copies the changed part onto its canvas. Keys come from the page as
// the PC's codes; the page decides which browser keys are the program's.
//
// The program's loop stays its own: where the core waits for input (WaitKey, PauseMs) the module
// is suspended by Asyncify until the page has input for it or the cursor's next blink, and the
// browser runs meanwhile. Nothing reaches the module while it runs, so the page's input is read
// only there.
#include <emscripten.h>

#include "console/screen.h"
#include "console/screen_model.h"
#include "console/web/canvas_cells.h"
#include "console/web/page_command_line.h"
#include "console/web/vga_font.h"

extern ScreenModel Screen;

namespace {

// Input from the page, one number an event: its kind, plus the code for a key.
constexpr int PageKeyInput = 0x100;       // an ordinary key's code (Esc 27)
constexpr int PageExtendedInput = 0x200;  // an extended key's scan code
constexpr int PageBreakInput = 0x300;     // Ctrl+Break or Ctrl+C
constexpr int NoPageInput = -1;

// What the page shows and reads its pixels from.
struct CanvasState {
  CanvasPixels Pixels;
  CanvasShown Shown;
  double StartedAtMs = 0;  // the adapter's blink counts from here
};
CanvasState Canvas;

// The page's side: FoliantoPage, defined by index.html before the module starts.
// clang-format off
EM_JS(void, AttachPage, (const void* pixels, int width, int height, const void* cells, const int* cursorColumn,
                         const int* cursorRow), {
  FoliantoPage.attach(pixels, width, height, cells, cursorColumn, cursorRow);
});
EM_JS(int, ReadPageQuery, (char16_t* out, int capacity), {
  const query = FoliantoPage.query();
  const length = Math.min(query.length, capacity);
  for (let k = 0; k < length; ++k) HEAPU16[(out >> 1) + k] = query.charCodeAt(k);
  return length;
});
EM_JS(double, PageNowMs, (), { return performance.now(); });
EM_JS(void, ShowPixels, (int left, int top, int width, int height), {
  FoliantoPage.show(left, top, width, height);
});
EM_JS(int, TakePageInput, (), { return FoliantoPage.takeInput(); });
// Asyncify suspends the module here and resumes it when the page's promise is done; what the
// module then throws (a fault, or the exit's unwinding) is handed to the page, since a promise's
// callback has nobody else to catch it.
EM_JS(void, WaitForPageInput, (double timeoutMs, int forKey), {
  return Asyncify.handleSleep((wakeUp) => {
    FoliantoPage.waitForInput(timeoutMs, forKey !== 0).then(() => {
      try {
        wakeUp();
      } catch (error) {
        FoliantoPage.thrown(error);
      }
    });
  });
});
EM_JS(void, ReportEnd, (int status), { FoliantoPage.ended(status); });
// clang-format on

double ElapsedMs() { return PageNowMs() - Canvas.StartedAtMs; }

void Draw(BlinkPhase phase) {
  const CellBox box = DrawChangedCells(Screen, Canvas.Shown, Canvas.Pixels, VgaFont, phase);
  if (box.Right < box.Left) return;
  ShowPixels(box.Left * CellWidth, box.Top * CellHeight, (box.Right - box.Left + 1) * CellWidth,
             (box.Bottom - box.Top + 1) * CellHeight);
}

// Reports what the page has: keys while the queue has room, a break as a request. True when
// anything came.
bool TakePageInputs() {
  bool any = false;
  while (KeyRoom() != 0) {
    const int input = TakePageInput();
    if (input == NoPageInput) break;
    any = true;
    const int kind = input & 0xF00;
    const auto code = static_cast<uint8_t>(input & 0xFF);
    if (kind == PageBreakInput) {
      RequestBreak();
    } else if (kind == PageKeyInput) {
      QueueKey({PcKeyKind::Key, code});
    } else if (kind == PageExtendedInput) {
      QueueKey({PcKeyKind::Extended, code});
    }
  }
  return any;
}

}  // namespace

void ReadCommandTail(int, char**, FirstArgumentReader& reader) {
  char16_t query[1024];
  const int length = ReadPageQuery(query, static_cast<int>(sizeof query / sizeof query[0]));
  FeedQuery(reader, std::u16string_view(query, static_cast<size_t>(length)));
}

bool TakeScreen() {
  // A page starts as the PC after booting: a blank screen, light grey on black, the cursor at
  // the top left.
  Screen.Reset(1, 1, 0x07);
  ForgetCanvas(Canvas.Shown);
  Canvas.StartedAtMs = PageNowMs();
  AttachPage(&Canvas.Pixels.Bytes[0][0][0], CanvasWidth, CanvasHeight, &Screen.Cells[0][0], &Screen.CursorColumn,
             &Screen.CursorRow);
  return true;
}

// The page's input reaches the module only while it waits (ReadScreenInput).
void TakeScreenRequests() {}

void ShowScreen() { Draw(BlinkPhaseAt(ElapsedMs())); }

// The canvas takes each frame at once.
bool WaitForLastFrame() { return false; }

void ReadScreenInput(std::chrono::milliseconds timeout) {
  const double deadline = timeout.count() < 0 ? -1 : ElapsedMs() + static_cast<double>(timeout.count());
  while (!TakePageInputs() && timeout.count() != 0) {
    const double now = ElapsedMs();
    if (deadline >= 0 && now >= deadline) return;
    // Asleep until input comes, the deadline passes or the blink changes; a blink only
    // changes the cursor's cell and blinking text.
    double wake = NextBlinkChangeMs(now);
    if (deadline >= 0 && deadline < wake) wake = deadline;
    WaitForPageInput(wake - now, timeout.count() < 0 ? 1 : 0);
    ShowScreen();
  }
}

// A page has no stops.
bool StopStandsAlone() { return false; }
void StopScreen() {}
void ResumeScreen() {}

// The page is the PC's screen itself, with no shell's lines around it: "^C" goes at the cursor,
// as on the PC, and nothing is ever written below the screen.
bool ScreenLaidOutFull() { return false; }

// The page scales the canvas to whatever window it has (shrunk where even one pixel a pixel does
// not fit): it never shows the too-small notice.
bool ScreenShowsNotice() { return false; }

void PrepareScreenForBreak() {
  while (TakePageInput() != NoPageInput) {
  }
}

// The last screen stays as it is, without a cursor: nothing reads keys any more.
void LeaveScreen(std::string_view) { Draw({false, true}); }

// The page always has its screen.
void WritePlainText(std::string_view) {}
bool FinishPlainText() { return true; }

void EndProcess(int status) {
  ReportEnd(status);
  emscripten_force_exit(status);
  __builtin_unreachable();
}
