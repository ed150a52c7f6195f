#include <algorithm>
#include <chrono>
#include <cstdlib>

#include "console/byte_buffer.h"
#include "console/console.h"
#include "console/cp437.h"
#include "console/screen.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/renderer.h"
#include "console/terminal/terminal_charset.h"
#include "console/terminal/terminal_io.h"
#include "console/terminal/terminal_traits.h"
#include "console/terminal/window_growth.h"

// The terminal screen: the emulated screen drawn onto a terminal through the renderer, keys read
// from it through the key decoder.

namespace {

using std::chrono::milliseconds;

// Exit status when the terminal fails under the program or there is none.
constexpr int TerminalFailureStatus = 1;
// How long the terminal may take to say where its cursor is (a slow link included), where the
// program needs to know before it goes on (taking the terminal back after a stop).
constexpr milliseconds CursorReportWait{1000};
// Over a remote line one key's bytes can come in packets some way apart.
constexpr milliseconds RemoteEscapeWait{50};

// A slow line. Nothing local shows how much output still waits on its way to the terminal,
// but the terminal answers a cursor report only once it has taken everything written before
// the question. The first full screen is followed by that question: when the answer takes
// longer than the start-up question's round trip by more than SlowLineMargin, the line is slow,
// and from then on every frame is followed by the question and no frame is composed before
// the answer comes (keys read meanwhile are all taken before the next frame). A fast terminal
// pays for that one question and the few checks below, and waits for none of them.
constexpr milliseconds SlowLineMargin{100};
// The first answer can mislead: a link whose buffers take the first screen in one burst answers
// at once, and its pace shows only later. So on a line that counts as fast, a question still
// follows a frame once this much has gone out since the last one, and frames do not wait for it;
// its answer late, or not back in time, makes the line slow from then on. Each check answered
// in time doubles the amount, up to the most: a fast terminal pays a few questions of 4 bytes
// in its first pages and one in LongestRecheck after that, and never waits for any.
constexpr size_t FirstRecheck = 512;
constexpr size_t LongestRecheck = 64 * 1024;
// A frame's answer is waited for a few round trips of what the line has shown, never less than
// the shortest wait nor more than the longest; a terminal that does not answer in that time is
// drawn on without the question from then on.
constexpr int AnswerRoundTrips = 3;
constexpr milliseconds ShortestAnswerWait{300};
constexpr milliseconds LongestAnswerWait{5000};
// An answer that comes later still is taken as the question's, until this long after it, so that
// it is consumed rather than acted on or left for the shell.
constexpr milliseconds AnswerGiveUp{5000};
// A paste without its end mark ends after this many of the line's longest round trips without a
// pasted byte, and never sooner than after PasteSilenceLimit.
constexpr int PasteRoundTrips = 4;
// On the way out an owed answer is waited for at most this long: Esc ends within a second.
constexpr milliseconds LeaveAnswerWait{800};
// While a frame's answer is owed, an Esc waits at most this long for the rest of the answer it
// may begin before it counts as the Esc key.
constexpr milliseconds FrameAnswerEscWait{500};
// A terminal that grew the window on request shrinks it back as promptly.
constexpr milliseconds SizeGiveBackWait{1000};
enum class LineSpeed { Unknown, Fast, Slow };
// The line's speed as judged, how much has been drawn since the last question after a frame,
// and how much more is due before the next check.
struct LineJudgement {
  LineSpeed Speed = LineSpeed::Unknown;
  size_t DrawnSinceQuestion = 0;
  size_t RecheckBytes = FirstRecheck;
};
LineJudgement Line;

// The question the terminal owes an answer to. The start-up question (the keyboard protocol's
// query and a cursor report) goes out with the greeting and is waited for by nothing: its answer
// comes during the pause, telling a fast answer's round trip and whether the terminal speaks the
// protocol. The question after a frame says when the frame has reached the terminal: no frame is
// composed while it is owed, but only until WaitUntil. Until GiveUpAt an answer is still taken as
// the question's, so that a late one is consumed, never acted on as keys nor left for the shell.
// A check is the question after a frame on a line that counts as fast: it goes on judging the
// line, and no frame waits for it (see Line.RecheckBytes).
// The question on the way out follows the last output, so that the line mode comes back only
// once the terminal has read everything (see AwaitLastOutputRead).
enum class Question : uint8_t { None, Startup, Frame, Check, Leave };
struct OwedAnswer {
  Question Asked = Question::None;
  size_t Bytes = 0;  // what went out with the question, the question included
  milliseconds AskedAt{0};
  milliseconds WaitUntil{0};
  milliseconds GiveUpAt{0};
};
OwedAnswer Owed;
// What the line has shown: the start-up answer's round trip, and the longest of any answer's.
struct LineTimes {
  bool StartupAsked = false;  // decided: asked with the first output, or not needed
  bool StartupAnswered = false;
  bool Silent = false;  // an answer never came: the terminal has stopped answering
  milliseconds StartupRoundTrip{0};
  milliseconds LongestRoundTrip{0};
};
LineTimes Times;

bool Interactive = false;
TerminalEnvironment Environment;  // read once, when the terminal is first taken
TerminalView View;
TerminalTraits Traits;
ByteBuffer Frame;
KeyDecoder Decoder;
bool PlainOutputFailed = false;  // text written without a terminal went nowhere

// The cursor reports the terminal gave. At start a second report follows, after a character of
// two UTF-8 bytes; ProbeColumns is how many columns it moved the cursor, -1 where not seen.
struct CursorReports {
  bool Reported = false;
  int Row = 0;
  int Column = 0;
  int Reports = 0;
  int ProbeColumns = -1;
  int Total = 0;  // every report, whatever it answered
};
CursorReports CursorAnswer;
// A SIGTSTP is a stop asked for by a program (kill -TSTP, a shell), never part of a paste: the
// look for bytes behind a Ctrl-Z does not apply to it.
bool StopBySignal = false;
// The terminal's input has ended (or the terminal hung up): no answer can be read any more.
bool InputEnded = false;
// The terminal answered a status question ("CSI 5 n"), which is only asked on the way out of a
// stop that gave up a frame (AwaitTerminalReadingAgain); and a Ctrl-Z read meanwhile.
bool StatusReported = false;
bool StopKeyRead = false;
// A frame the terminal would not take was given up for a stop: nothing more is drawn until the
// stop is done, and what the terminal shows is unknown.
bool FrameGivenUp = false;

milliseconds Now() {
  return std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
}

// ---------------------------------------------------------------------------------------------
// Leaving
// ---------------------------------------------------------------------------------------------

size_t Decode(const uint8_t* bytes, size_t count);
void ExpireOwedAnswer();
milliseconds OwedAnswerDue();

// An owed answer must be read before the modes go back: after, the terminal's line discipline
// would echo it and the shell would read it as typed. It is waited for briefly, so that leaving
// stays quick on any line.
void AwaitOwedAnswer() {
  ExpireOwedAnswer();
  // An answer no longer expected (the terminal stopped answering) is not waited for.
  const milliseconds until = std::min(OwedAnswerDue(), Now() + LeaveAnswerWait);
  // Each wait's time is read once: a negative one has no limit.
  for (milliseconds left = until - Now(); Owed.Asked != Question::None && left > milliseconds(0);
       left = until - Now()) {
    uint8_t bytes[256];
    size_t count = 0;
    const ReadResult result = ReadTerminal(bytes, sizeof bytes, left, count);
    // A signal now is not waited through: the program is leaving anyway.
    if (result != ReadResult::Bytes) break;
    Decode(bytes, count);
  }
  Owed = {};
}

// A window that grew on request is asked back before the last frame, and the frame is drawn
// once the window has shrunk: in the window the user is left with. Asked back after it, the
// window would lose a row of what was drawn, and rxvt-unicode drops the top one, which after Esc
// is the first closing line. True when the window was asked back (it must be drawn anew).
bool GiveSizeBackFirst() {
  if (!TerminalTaken() || !SizeDueBack()) return false;
  // The terminal shrinks the window only once it has read that far.
  AwaitOwedAnswer();
  if (!GiveSizeBack(SizeGiveBackWait)) return false;
  const TerminalSize size = ReadTerminalSize();
  ResizeView(View, size.Rows, size.Columns);
  return true;
}

// How many cursor reports are still to come for the question owed.
int ReportsOwed() {
  switch (Owed.Asked) {
    case Question::None: return 0;
    case Question::Startup: return CursorAnswer.Reports < 2 ? 2 - CursorAnswer.Reports : 0;
    case Question::Frame:
    case Question::Check:
    case Question::Leave: return 1;
  }
  return 0;
}

// Whether the terminal can be asked to say it has read everything: it answered at start, and
// has not stopped answering since.
bool TerminalAnswers() { return Times.StartupAnswered && !Times.Silent && !InputEnded; }

// Once the line mode's signals are on again, an interrupt key (a Ctrl-C typed into a flood, say)
// makes the kernel drop the output the terminal has not read yet: on Linux all but the 4 KB its
// side holds already, and what undoes the modes is written last. A terminal answers a cursor
// report only once it has read everything written before the question, so the line mode comes
// back once the answer is in (answers owed before it come first, and are consumed with it), or
// after LeaveAnswerWait on a terminal too busy to read.
void AwaitLastOutputRead() {
  ExpireOwedAnswer();
  const int reportsDue = CursorAnswer.Total + ReportsOwed() + 1;
  if (!WriteTerminal("\x1b[6n")) return;
  const milliseconds asked = Now();
  const milliseconds until = asked + LeaveAnswerWait;
  Owed = {Question::Leave, 0, asked, until, until};
  // Each wait's time is read once: a negative one has no limit.
  for (milliseconds left = until - Now(); CursorAnswer.Total < reportsDue && left > milliseconds(0);
       left = until - Now()) {
    uint8_t bytes[256];
    size_t count = 0;
    const ReadResult result = ReadTerminalUnlessEnding(bytes, sizeof bytes, left, count);
    // Only a signal that ends the program is not waited through: the answer left behind would
    // be echoed on the shell's line.
    if (result == ReadResult::Signal && (PeekSignals() & SignalEnding) == 0) continue;
    if (result != ReadResult::Bytes) break;
    Decode(bytes, count);
  }
  Owed = {};
}

// Hands the terminal back: the screen stays, the prompt goes below it (after `lineBelow`), every
// mode is undone. A terminal the program does not hold (it waits in the background) is left
// alone.
void LeaveTerminal(bool programEnded = false, std::string_view lineBelow = {}) {
  if (!TerminalTaken()) {
    if (!lineBelow.empty()) WriteTerminal(lineBelow);
    return;
  }
  // Ways out that draw no last frame of their own (a signal, the end of input) still redraw
  // the screen in the window given back.
  const bool redraw = GiveSizeBackFirst();
  // An owed answer comes ahead of the answer asked for on the way out, and is read with it.
  const bool confirm = TerminalAnswers();
  if (!confirm) AwaitOwedAnswer();
  Frame.Clear();
  if (redraw) RenderFrame(Screen, View, Traits, Frame);
  RenderLeave(Screen, View, Traits, Frame, programEnded);
  if (!Frame.Overflowed) WriteTerminal(Frame.View());
  Frame.Clear();
  const bool holdingLineMode = UndoScreenModes();
  if (!lineBelow.empty()) WriteTerminal(lineBelow);
  if (!holdingLineMode) return;
  if (confirm) AwaitLastOutputRead();
  GiveLineModeBack();
}

[[noreturn]] void FailTerminal() {
  // The terminal cannot be written: put its modes back without drawing anything more.
  ReleaseTerminal();
  if (EndingSignal() != 0) DieBySignal(EndingSignal());
  // A Ctrl-Break ends with its status even when the terminal took no "^C" (the SIGINT may
  // have come while a write was stuck, not yet seen).
  const bool breaking = BreakRequested() || (TakeSignals() & SignalBreak) != 0;
  std::_Exit(breaking ? 255 : TerminalFailureStatus);
}

[[noreturn]] void EndBySignal() {
  LeaveTerminal();
  DieBySignal(EndingSignal());
}

// ---------------------------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------------------------

void ExpireOwedAnswer() {
  if (Owed.Asked == Question::None || Now() < Owed.GiveUpAt) return;
  // A frame answer that never came: the terminal does not answer, or not any more.
  if (Owed.Asked == Question::Frame || Owed.Asked == Question::Check) Times.Silent = true;
  if (Owed.Asked == Question::Frame && Line.Speed == LineSpeed::Unknown) Line.Speed = LineSpeed::Fast;
  if (Owed.Asked == Question::Check) Line.RecheckBytes = 0;  // no more checks
  Owed = {};
}

// How long a fast answer takes on this line.
milliseconds FastAnswer() { return Times.StartupRoundTrip + SlowLineMargin; }

// A check that is not back when a fast answer would be: the line is slow, and from now on the
// frame owes its answer before the next is composed. Nothing the line has shown says how slow:
// the answer is waited for as long as any.
void JudgeOwedCheck() {
  if (Owed.Asked != Question::Check || Now() - Owed.AskedAt <= FastAnswer()) return;
  Line.Speed = LineSpeed::Slow;
  Owed.Asked = Question::Frame;
  Owed.WaitUntil = Owed.AskedAt + LongestAnswerWait;
  if (Owed.GiveUpAt < Owed.WaitUntil) Owed.GiveUpAt = Owed.WaitUntil;
}

// The start-up question goes out with the first output at the cursor (the greeting), ahead of
// it, and nothing waits for its answer. A program that clears the screen before it writes
// anything (the information screen) needs no answer, and is asked nothing.
// The cursor report goes after two more questions, which a terminal answers before it or not at
// all: the query of the progressive keyboard enhancement protocol, and the requests for the
// cursor's style (DECRQSS for DECSCUSR) and colour (OSC 12), where the shape is set, so that the
// terminal's own come back exactly. The keyboard query is asked between a save and a restore of
// the cursor: st takes it for "restore the saved cursor", which would otherwise put the greeting
// over the shell's lines. Then "é" is written in UTF-8 (two bytes, both printable where a byte
// is a column) and the cursor asked for again: whether it moved one column says whether the
// terminal decodes UTF-8. The cursor goes back and the character is erased; the greeting is
// written there in the same frame.
void AskStartupQuestion() {
  if (Times.StartupAsked || View.Mode != ViewMode::Inline) return;
  Times.StartupAsked = true;
  if (Screen.ClearCount != View.ClearCount) return;
  Frame.Append(
      "\x1b"
      "7\x1b[?u\x1b"
      "8");
  if (CanSetCursorShape(Environment)) Frame.Append("\x1bP$q q\x1b\\\x1b]12;?\x1b\\");
  Frame.Append(
      "\x1b[6n\x1b"
      "7\xC3\xA9\x1b[6n\x1b"
      "8\x1b[2X");
  // The PC's cursor from the greeting on; the terminal has answered for its own before.
  if (CanSetCursorShape(Environment)) Frame.Append(TakeOptionalMode(CursorShapeMode));
  CursorAnswer.Reports = 0;
  const milliseconds now = Now();
  Owed = {Question::Startup, 0, now, now, now + AnswerGiveUp};
}

// The probe's report: glyphs in UTF-8 where the terminal counts the probe's character as one
// column, whatever the locale says (a Linux console with LANG unset shows them all; one in 8-bit
// mode with a UTF-8 locale would break its rows); where it could not be seen, as the locale
// says. Decided while the greeting (plain ASCII) shows; a later answer would change the glyphs
// of a screen already drawn, and is not used.
void TakeProbeReport(const KeyEvent& event) {
  const TerminalSize size = ReadTerminalSize();
  // At the right margin the character could not move the cursor by what it takes.
  CursorAnswer.ProbeColumns = event.First == CursorAnswer.Row && CursorAnswer.Column < size.Columns - 1
                                  ? event.Second - CursorAnswer.Column
                                  : -1;
  if (View.Mode != ViewMode::Inline) return;
  Traits.Utf8 =
      ShowsUtf8(CharsetOfLocale(Environment.LcAll, Environment.LcCtype, Environment.Lang), CursorAnswer.ProbeColumns);
}

// How long a frame's answer is waited for: a few round trips of what this line has shown.
milliseconds FrameAnswerWait() {
  const milliseconds shown =
      Line.Speed == LineSpeed::Slow ? Times.LongestRoundTrip : Times.StartupRoundTrip + SlowLineMargin;
  return std::clamp(AnswerRoundTrips * shown, ShortestAnswerWait, LongestAnswerWait);
}

// With `askAfter` false (the last frame before the terminal is handed back) no question follows
// the frame: nothing is then left owed on the way out.
// `leaving`: the last frame before the terminal is given back, after the program has ended.
void Flush(bool askAfter = true, bool leaving = false) {
  // In the background the terminal is the shell's: the frame waits until it is ours again.
  if (!Interactive || !TerminalTaken() || FrameGivenUp) return;
  ExpireOwedAnswer();
  Frame.Clear();
  AskStartupQuestion();
  RenderFrame(Screen, View, Traits, Frame, leaving);
  // A program that has ended has no more use for a larger window.
  if (View.Mode != ViewMode::Inline && !leaving) AskWindowToGrow(Frame, {View.Rows, View.Columns});
  if (Frame.Overflowed) {
    // Cannot happen with a 25 x 80 screen; should it, the next frame draws everything anew.
    ResizeView(View, View.Rows, View.Columns);
    Frame.Clear();
    return;
  }
  // Without the start-up answer there is nothing to judge the line by.
  if (Line.Speed == LineSpeed::Unknown && !Times.StartupAnswered && View.Mode != ViewMode::Inline)
    Line.Speed = LineSpeed::Fast;
  // A line that counts as fast is checked again once enough has been drawn (never one whose
  // start-up question went unanswered, nor one that stopped answering checks).
  const bool check = Line.Speed == LineSpeed::Fast && Times.StartupAnswered && Line.RecheckBytes != 0 &&
                     Line.DrawnSinceQuestion + Frame.Length >= Line.RecheckBytes;
  Line.DrawnSinceQuestion += Frame.Length;
  bool asked = false;
  if (askAfter && Frame.Length != 0 && View.Mode != ViewMode::Inline && (Line.Speed != LineSpeed::Fast || check) &&
      Owed.Asked == Question::None) {
    asked = true;
    Frame.Append("\x1b[6n");
    const milliseconds now = Now();
    const milliseconds wait = FrameAnswerWait();
    Owed = {check ? Question::Check : Question::Frame, Frame.Length, now, now + wait,
            now + std::max(wait, AnswerGiveUp)};
    Line.DrawnSinceQuestion = 0;
  }

  // A frame drawn anew anyway after a stop gives way to it; inline output (drawn once) and the
  // last frame do not.
  if (Frame.Length != 0 && (leaving || View.Mode == ViewMode::Inline)) {
    if (!WriteTerminal(Frame.View())) FailTerminal();
  } else if (Frame.Length != 0) {
    switch (WriteFrameUnlessStopped(Frame.View())) {
      case FrameWrite::Written: break;
      case FrameWrite::Failed: FailTerminal();
      case FrameWrite::GivenUpForStop:
        FrameGivenUp = true;
        ResizeView(View, View.Rows, View.Columns);
        // Its question, at its end, never went out whole.
        if (asked) Owed = {};
        break;
    }
  }
  Frame.Clear();
}

// ---------------------------------------------------------------------------------------------
// Input
// ---------------------------------------------------------------------------------------------

// On a slow line a key's bytes come as far apart as a frame's went out (a 300 baud line carries
// one in 33 ms, more than the Esc wait): the Esc wait follows the speed the frame's answer shows.
void FollowLineSpeed(milliseconds took) {
  if (Line.Speed != LineSpeed::Slow || took <= Times.StartupRoundTrip || Owed.Bytes == 0) return;
  const auto byteTime = std::chrono::duration_cast<std::chrono::microseconds>(took - Times.StartupRoundTrip) /
                        static_cast<long>(Owed.Bytes);
  const milliseconds wait = EscapeWaitOnLine(Decoder.EscapeWait, byteTime);
  if (wait > Decoder.EscapeWait) Decoder.EscapeWait = wait;
}

// A cursor report for the question owed: the start-up one's round trip is what a fast answer
// takes; a frame's, compared with it, tells a slow line. With no question owed it is the answer
// AskCursorPosition waits for.
void TakeAnswer(const KeyEvent& event) {
  const milliseconds took = Now() - Owed.AskedAt;
  ++CursorAnswer.Total;
  Times.Silent = false;
  switch (Owed.Asked) {
    case Question::None:
      CursorAnswer.Reported = true;
      CursorAnswer.Row = event.First;
      CursorAnswer.Column = event.Second;
      return;
    case Question::Startup:
      if (CursorAnswer.Reports++ == 0) {
        // Where the cursor was, and how long a fast answer takes; the probe's report follows.
        CursorAnswer.Reported = true;
        CursorAnswer.Row = event.First;
        CursorAnswer.Column = event.Second;
        Times.StartupAnswered = true;
        Times.StartupRoundTrip = took;
        if (took > Times.LongestRoundTrip) Times.LongestRoundTrip = took;
        return;
      }
      TakeProbeReport(event);
      break;
    case Question::Frame:
      // A slow line stays slow: a small frame's answer comes soon on any line.
      if (Line.Speed == LineSpeed::Unknown) Line.Speed = took > FastAnswer() ? LineSpeed::Slow : LineSpeed::Fast;
      FollowLineSpeed(took);
      break;
    // Asked on the way out, perhaps of a terminal that took nothing for minutes: it tells
    // nothing about the line.
    case Question::Leave: return;
    case Question::Check:
      if (took > FastAnswer()) {
        Line.Speed = LineSpeed::Slow;
        FollowLineSpeed(took);
      } else if (Line.RecheckBytes < LongestRecheck) {
        Line.RecheckBytes *= 2;
      }
      break;
  }
  if (took > Times.LongestRoundTrip) Times.LongestRoundTrip = took;
  Owed = {};
}

void Enqueue(const KeyEvent& event) {
  switch (event.Kind) {
    case KeyEventKind::Key: QueueKey({PcKeyKind::Key, event.Code}); return;
    case KeyEventKind::Extended: QueueKey({PcKeyKind::Extended, event.Code}); return;
    case KeyEventKind::Break: RequestBreak(); return;
    case KeyEventKind::Stop:
      StopKeyRead = true;
      RequestStop();
      return;
    case KeyEventKind::CursorReport: TakeAnswer(event); return;
    case KeyEventKind::KeyboardFlagsReport:
      // Esc then comes as "CSI 27 u", with no wait to tell it from the start of another key.
      if (Owed.Asked == Question::Startup) UseOptionalMode(KeyboardProtocolMode);
      return;
    case KeyEventKind::CursorColourReport:
      // The PC drew its cursor in the cell's colour, light cyan after the counter; the terminal's
      // own (black on a white theme, as xterm's and urxvt's) hides on the blue bar. Set only
      // where the terminal said what its own is, to give exactly that back: not all terminals
      // reset it on OSC 112 (st, urxvt).
      if (Owed.Asked == Question::Startup && CanSetCursorShape(Environment)) {
        RestoreCursorColourAs({event.Code, static_cast<uint8_t>(event.First), static_cast<uint8_t>(event.Second)});
        UseOptionalMode(CursorColourMode);
      }
      return;
    case KeyEventKind::CursorStyleReport:
      // The terminal's own shape, to put back on every way out.
      if (Owed.Asked == Question::Startup) RestoreCursorShapeAs(event.First);
      return;
    case KeyEventKind::ModeReport: return;
    case KeyEventKind::StatusReport: StatusReported = true; return;
  }
}

bool IsKeystroke(const KeyEvent& event) {
  return event.Kind != KeyEventKind::CursorReport && event.Kind != KeyEventKind::ModeReport &&
         event.Kind != KeyEventKind::StatusReport && event.Kind != KeyEventKind::KeyboardFlagsReport &&
         event.Kind != KeyEventKind::CursorStyleReport && event.Kind != KeyEventKind::CursorColourReport;
}

// Until when an owed answer is still expected. The start-up answer is waited for by nothing
// once the viewer shows; a frame's, a few round trips.
milliseconds OwedAnswerDue() {
  switch (Owed.Asked) {
    case Question::None: return milliseconds(0);
    case Question::Startup: return View.Mode == ViewMode::Inline ? Owed.AskedAt + CursorReportWait : Owed.AskedAt;
    case Question::Frame:
    case Question::Check:
    case Question::Leave: return Owed.WaitUntil;
  }
  return milliseconds(0);
}

// What the decoder must know of an owed answer: a split one's first bytes wait for the rest, and
// a lone Esc where the start-up answer should be is no key (only a frame's leaves room for a
// user's Esc, and holds it up no longer than FrameAnswerEscWait).
void TellDecoderOfAnswers() {
  ExpireOwedAnswer();
  // A paste stalls on a slow line as its frames do: its quiet wait follows the line's round trip.
  Decoder.PasteQuietWait = std::max(PasteSilenceLimit, PasteRoundTrips * Times.LongestRoundTrip);
  Decoder.AnswerDueBy = OwedAnswerDue();
  const bool afterFrame =
      Owed.Asked == Question::Frame || Owed.Asked == Question::Check || Owed.Asked == Question::Leave;
  Decoder.AnswerPrefixWait = afterFrame ? FrameAnswerEscWait : CursorReportWait;
  Decoder.AnswerKeepsEsc = afterFrame;
}

// Returns how many keystrokes (not the terminal's answers) the bytes held.
size_t Decode(const uint8_t* bytes, size_t count) {
  TellDecoderOfAnswers();
  KeyEvent events[1025];

  const size_t produced = DecodeKeys(Decoder, std::span<const uint8_t>(bytes, count), Now(), events);
  size_t keystrokes = 0;
  size_t lastKeystroke = 0;
  for (size_t k = 0; k < produced; ++k) {
    if (!IsKeystroke(events[k])) continue;
    ++keystrokes;
    lastKeystroke = k;
  }
  for (size_t k = 0; k < produced; ++k) {
    // A Ctrl-Z with more keys behind it in the same read was not typed: nobody types a key
    // within the same read as Ctrl-Z. It is part of a paste from a terminal that does not mark
    // pastes, and stopping there would hand the rest of the paste to the shell.
    if (events[k].Kind == KeyEventKind::Stop && k < lastKeystroke) continue;
    Enqueue(events[k]);
  }
  return keystrokes;
}

void HandleSignals();

// Reads and decodes what the terminal sends, waiting at most `timeout` (negative: until
// something happens). Signals are acted on here.
void PumpInput(milliseconds timeout) {
  TellDecoderOfAnswers();
  const auto deadline = KeyDeadline(Decoder);
  if (deadline) {
    const milliseconds untilDeadline = *deadline - Now();
    if (untilDeadline < milliseconds(0)) {
      timeout = milliseconds(0);
    } else if (timeout < milliseconds(0) || untilDeadline < timeout) {
      timeout = untilDeadline + milliseconds(1);
    }
  }
  uint8_t bytes[1024];
  size_t count = 0;
  // A full queue is not read further: the terminal keeps the rest, and the wait is for signals
  // and the timeout alone (returning at once would spin until the keys are taken).
  const size_t room = KeyRoom();
  const size_t capacity = room < sizeof bytes ? room : sizeof bytes;
  switch (ReadTerminal(bytes, capacity, timeout, count)) {
    case ReadResult::Bytes: Decode(bytes, count); break;
    case ReadResult::Timeout: Decode(bytes, 0); break;
    case ReadResult::Signal: HandleSignals(); break;
    case ReadResult::Closed:
      // End of input or a hung-up terminal: nobody can press a key any more. A terminal that
      // still takes output is left as every other way out leaves it, the prompt below the screen.
      InputEnded = true;
      LeaveTerminal();
      FailTerminal();
  }
}

// Where the cursor is now, waited for (at most CursorReportWait): taking the terminal back in
// the middle of output at the cursor.
void AskCursorPosition(int& row, int& column) {
  // An answer still owed would be taken for this one.
  Owed = {};
  CursorAnswer.Reported = false;
  const milliseconds asked = Now();
  if (!WriteTerminal("\x1b[6n")) FailTerminal();
  const milliseconds deadline = asked + CursorReportWait;
  // The time left is taken once a turn: a negative wait would be one without limit.
  for (milliseconds left = deadline - Now(); !CursorAnswer.Reported && left > milliseconds(0); left = deadline - Now())
    PumpInput(left);
  const TerminalSize size = ReadTerminalSize();
  if (CursorAnswer.Reported && CursorAnswer.Row >= 1 && CursorAnswer.Column >= 1) {
    row = CursorAnswer.Row <= size.Rows ? CursorAnswer.Row : size.Rows;
    column = CursorAnswer.Column;
  } else {
    // No answer: the prompt most often stands on the bottom row.
    row = size.Rows;
    column = 1;
  }
}

// Whether no frame may be composed yet: the last one is on its way over a slow line.
bool FrameOnItsWay() {
  JudgeOwedCheck();
  if (Owed.Asked != Question::Frame) return false;
  if (Now() < Owed.WaitUntil) return true;
  // Not back within a few round trips: the terminal has stopped answering (a late answer is
  // still consumed). The line is drawn on without the question, checks included: one would go
  // unanswered too and, taken for a slow line, hold the next frame up as long.
  if (Line.Speed == LineSpeed::Slow) Line.Speed = LineSpeed::Fast;
  Line.RecheckBytes = 0;
  return false;
}

// Waits while a frame is on its way over a slow line; keys read meanwhile are queued.
void WaitForFrame() { PumpInput(Owed.WaitUntil - Now()); }

// The terminal is ours again after the shell had it: raw mode, and the screen drawn anew.
void Regain() {
  RetakeTerminal();
  // Not taken: the program is ending by a signal that came while it waited for the foreground.
  if (!TerminalTaken()) return;
  // The window grew on request and was given back for the stop: asked to grow again, so that
  // the key bar comes back too.
  AllowGrowingAgain();
  const TerminalSize size = ReadTerminalSize();
  ResizeView(View, size.Rows, size.Columns);
  int row = size.Rows;
  int column = 1;
  if (View.Mode == ViewMode::Inline) AskCursorPosition(row, column);
  RegainView(View, Screen, row, column);
  Flush();
}

// Reads until the terminal has read everything written, the answers to questions it had not read
// with it: its answer to a status question asked last ("CSI 5 n"), or, from a terminal that
// answers only cursor questions, once it has answered one and then nothing more for
// LeaveAnswerWait. Only the terminal reading again ends the wait, or one of: a second stop, by
// a signal or a Ctrl-Z (stopping at once: a terminal that stopped answering while it still read
// would otherwise hold the stop for good), a break, an ending signal, the terminal hung up.
void AwaitTerminalReadingAgain() {
  if (!WriteTerminal("\x1b[6n\x1b[5n")) return;
  StatusReported = false;
  StopKeyRead = false;
  int reports = CursorAnswer.Total;
  milliseconds quietUntil{0};  // 0 until a cursor report has come
  while (!StatusReported && !StopKeyRead && !BreakRequested()) {
    const milliseconds now = Now();
    if (CursorAnswer.Total != reports) {
      reports = CursorAnswer.Total;
      quietUntil = now + LeaveAnswerWait;
    }
    if (quietUntil != milliseconds(0) && now >= quietUntil) break;
    // Owed, so that the decoder keeps an answer that comes in pieces whole.
    Owed = {Question::Leave, 0, now, now + AnswerGiveUp, now + AnswerGiveUp};
    uint8_t bytes[1024];
    size_t count = 0;
    const milliseconds timeout = quietUntil != milliseconds(0) ? quietUntil - now : milliseconds(-1);
    const ReadResult result = ReadTerminal(bytes, sizeof bytes, timeout, count);
    if (result == ReadResult::Bytes) Decode(bytes, count);
    if (result == ReadResult::Closed) {
      InputEnded = true;
      LeaveTerminal();
      FailTerminal();
    }
    if (result != ReadResult::Signal) continue;
    const unsigned signals = TakeSignals();
    if (signals & SignalEnding) EndBySignal();
    if (signals & SignalBreak) RequestBreak();
    // The size is read again on continuing; the window's growth still has to know of it.
    if (signals & SignalResize) NoteResize(ReadTerminalSize());
    if (signals & SignalStop) break;
  }
  Owed = {};
}

// A stop while the terminal takes no output (a stalled connection, a window nobody reads): the
// frame it would not take was given up, and what it has not read of the frames before is
// dropped, so that there is room for the screen and the modes' undoing. The kernel keeps what
// it has already passed on to the terminal (about 4 KB on a pseudo-terminal), and a question
// there is answered once the terminal reads again: with line mode back, the shell would take
// the answer as typed (and an interrupt key would drop the modes' undoing, see
// AwaitLastOutputRead). So from a terminal that answers, line mode comes back only once it has
// read everything.
void LeaveStuckTerminal() {
  DropUnreadOutput();
  Frame.Clear();
  // Ends a sequence the dropped output cut short; then the screen whole above the prompt, as
  // every stop leaves it.
  Frame.Append("\x18");
  RenderFrame(Screen, View, Traits, Frame);
  RenderLeave(Screen, View, Traits, Frame);
  if (!Frame.Overflowed) WriteTerminal(Frame.View());
  Frame.Clear();
  if (!UndoScreenModes()) return;
  // A terminal that never answered has nothing on its way. (What it answers later is not told
  // from what is typed: keys can look like answers.)
  if (Times.StartupAnswered && !InputEnded) AwaitTerminalReadingAgain();
  GiveLineModeBack();
}

}  // namespace

void StopScreen() {
  if (!FrameGivenUp) {
    GiveSizeBackFirst();
    Flush(false);
  }
  // The last frame may have been given up too, for a second stop.
  if (FrameGivenUp) {
    LeaveStuckTerminal();
  } else {
    LeaveTerminal();
  }
  FrameGivenUp = false;
  // Leaving drops unread input, an answer still owed with it.
  Owed = {};
  // A break while the terminal was awaited ends the program instead; the terminal is the
  // shell's already.
  if (BreakRequested()) return;
  StopProcess();
  // The SIGCONT that woke the program is answered here, not a second time later.
  ForgetContinue();
  Regain();
}

namespace {

void HandleSignals() {
  const unsigned signals = TakeSignals();
  if (signals & SignalEnding) EndBySignal();
  if (signals & SignalBreak) RequestBreak();
  if (signals & SignalStop) {
    RequestStop();
    StopBySignal = true;
  }
  if (signals & SignalContinue) RequestContinue();
  if (signals & SignalResize) {
    const TerminalSize size = ReadTerminalSize();
    NoteResize(size);
    ResizeView(View, size.Rows, size.Columns);
    // With a stop asked for as well, the screen is drawn once continued: a frame now could be
    // held up by a terminal that takes nothing, with no signal left to cut it short.
    if (!(signals & SignalStop)) Flush();
  }
}

}  // namespace

// A Ctrl-Z from a terminal that does not mark pastes is taken as typed only when nothing
// follows it within the wait that tells a lone Esc from a key's sequence. A SIGTSTP always is.
bool StopStandsAlone() {
  if (StopBySignal) {
    StopBySignal = false;
    return true;
  }
  const milliseconds deadline = Now() + Decoder.EscapeWait;
  bool lastLook = false;
  while (!BreakRequested()) {
    milliseconds left = deadline - Now();
    if (left <= milliseconds(0)) {
      // A program held up past the deadline (a loaded machine) looks once more without waiting:
      // bytes of the same paste may be waiting already.
      if (lastLook) return true;
      lastLook = true;
      left = milliseconds(0);
    }
    uint8_t bytes[1024];
    size_t count = 0;
    // A full queue is a flood: whatever the Ctrl-Z was, it was not typed alone.
    const size_t room = KeyRoom();
    if (room == 0) return false;
    const ReadResult result = ReadTerminal(bytes, room < sizeof bytes ? room : sizeof bytes, left, count);
    if (result == ReadResult::Timeout) return true;
    if (result != ReadResult::Bytes) return true;  // signals and a closed terminal are seen later
    // The terminal's answers are no keys; the start of a key's sequence is.
    if (Decode(bytes, count) != 0 || KeyDeadline(Decoder).has_value()) return false;
  }
  return false;
}

// Continued after a stop the program did not see coming (SIGSTOP): the shell may have changed
// the terminal's modes meanwhile.
void ResumeScreen() {
  ReleaseTerminal();
  Regain();
}

void TakeScreenRequests() { HandleSignals(); }

bool ScreenLaidOutFull() { return View.Mode != ViewMode::Inline; }

bool ScreenShowsNotice() { return View.Mode == ViewMode::TooSmall; }

// The terminal drops unread input itself when its modes go back.
void PrepareScreenForBreak() { BoundWrites(); }

void LeaveScreen(std::string_view lineBelow) {
  GiveSizeBackFirst();
  Flush(false, true);
  // A line below the screen ("^C") is written once the modes are undone.
  LeaveTerminal(lineBelow.empty(), lineBelow);
}

// ---------------------------------------------------------------------------------------------
// Without a terminal: plain text on standard output
// ---------------------------------------------------------------------------------------------

void WritePlainText(std::string_view text) {
  for (char c : text) {
    char bytes[3];
    Frame.Append(std::string_view(bytes, static_cast<size_t>(PlainTextBytes(static_cast<uint8_t>(c), bytes))));
  }
  if (Frame.Length > ByteBuffer::Capacity / 2) {
    PlainOutputFailed = PlainOutputFailed || !WriteTerminal(Frame.View());
    Frame.Clear();
  }
}

bool FinishPlainText() {
  const bool written = Frame.Length == 0 || WriteTerminal(Frame.View());
  Frame.Clear();
  return written && !PlainOutputFailed;
}

// ---------------------------------------------------------------------------------------------
// Taking the terminal
// ---------------------------------------------------------------------------------------------

namespace {

// The only place the terminal's environment is read.
TerminalEnvironment ReadTerminalEnvironment() {
  TerminalEnvironment environment;
  environment.LcAll = std::getenv("LC_ALL");
  environment.LcCtype = std::getenv("LC_CTYPE");
  environment.Lang = std::getenv("LANG");
  environment.ColourTerm = std::getenv("COLORTERM");
  environment.Term = std::getenv("TERM");
  environment.Sty = std::getenv("STY");
  environment.Tmux = std::getenv("TMUX");
  environment.KittyWindowId = std::getenv("KITTY_WINDOW_ID");
  environment.SshTty = std::getenv("SSH_TTY");
  environment.SshConnection = std::getenv("SSH_CONNECTION");
  return environment;
}

}  // namespace

void ReadCommandTail(int argc, char** argv, FirstArgumentReader& reader) { FeedArguments(reader, argc, argv); }

bool TakeScreen() {
  Interactive = HaveTerminal() && TakeTerminal();
  if (!Interactive) return false;
  Environment = ReadTerminalEnvironment();
  Traits = TraitsOf(Environment);
  if (IsRemote(Environment)) Decoder.EscapeWait = RemoteEscapeWait;
  // Glyphs as the locale says, until the terminal's answer at start says otherwise.
  Traits.Utf8 = ShowsUtf8(CharsetOfLocale(Environment.LcAll, Environment.LcCtype, Environment.Lang), -1);
  const TerminalSize size = ReadTerminalSize();
  // Where the cursor is, is not waited for: output at the cursor goes there by relative moves
  // alone, from the bottom row as far as the view knows (a shell's prompt most often stands
  // there). The cursor is asked for with the first output (AskStartupQuestion).
  const int row = size.Rows;
  const int column = 1;
  // The PC's text attribute at the cursor: the DOS prompt's light grey on black.
  Screen.Reset(column, row, 0x07, InheritedColours);
  BeginInlineView(View, Screen, size.Rows, size.Columns, row, column);
  return true;
}

void ShowScreen() { Flush(); }

bool WaitForLastFrame() {
  if (!FrameOnItsWay()) return false;
  WaitForFrame();
  return true;
}

void ReadScreenInput(std::chrono::milliseconds timeout) { PumpInput(timeout); }

void EndProcess(int status) { std::exit(status); }
