// The keys every program gets, in the same order, and what each program's screen must show
// after each of them, so that the bench knows a response is complete and not merely paused.
#pragma once

#include <vterm_keycodes.h>

#include <string>
#include <vector>

namespace bench {

enum class KeyKind { Down, Up, PageDown, PageUp, Nothing };
inline constexpr KeyKind AllKeyKinds[] = {KeyKind::Down, KeyKind::Up, KeyKind::PageDown, KeyKind::PageUp,
                                          KeyKind::Nothing};

const char* KeyKindName(KeyKind kind);   // "down", "up", ...
const char* KeyKindLabel(KeyKind kind);  // as the table shows it

// The key the terminal sends for a kind. The key that changes nothing is ↑ with the first
// line already at the top: the reader only repaints its counter with the same digits.
VTermKey KeyFor(KeyKind kind);

// One round, starting and ending with line 1 at the top: the do-nothing key, ↓ all the way
// down and ↑ all the way back (every line of the issue comes into view once each way), then
// page down to the end and page up to the top, three times.
std::vector<KeyKind> RoundScript();

// How a program lays the text out and moves it: the rows it shows the text on and its steps.
struct TextLayout {
  int FirstTextRow;
  int TextRows;
  int PageStep;
  int LastTopLine;

  int TopLineAfter(int topLine, KeyKind kind) const;
};

// The reader: text on rows 2 to 24, a page of 23 lines, the last page from line 300.
TextLayout ReaderLayout();
// less on 25 rows: text on rows 1 to 24 (the prompt below), a page of 24 lines, and it stops
// when line 322 is on the last text row.
TextLayout LessLayout();

}  // namespace bench
