#include "key_script.h"

#include <algorithm>

#include "issue/issue_text.h"

namespace bench {

const char* KeyKindName(KeyKind kind) {
  switch (kind) {
    case KeyKind::Down: return "down";
    case KeyKind::Up: return "up";
    case KeyKind::PageDown: return "page_down";
    case KeyKind::PageUp: return "page_up";
    case KeyKind::Nothing: return "nothing";
  }
  return "?";
}

const char* KeyKindLabel(KeyKind kind) {
  switch (kind) {
    case KeyKind::Down: return "↓";
    case KeyKind::Up: return "↑";
    case KeyKind::PageDown: return "PgDn";
    case KeyKind::PageUp: return "PgUp";
    case KeyKind::Nothing: return "no change";
  }
  return "?";
}

VTermKey KeyFor(KeyKind kind) {
  switch (kind) {
    case KeyKind::Down: return VTERM_KEY_DOWN;
    case KeyKind::Up:
    case KeyKind::Nothing: return VTERM_KEY_UP;
    case KeyKind::PageDown: return VTERM_KEY_PAGEDOWN;
    case KeyKind::PageUp: return VTERM_KEY_PAGEUP;
  }
  return VTERM_KEY_NONE;
}

namespace {

void Repeat(std::vector<KeyKind>& keys, int count, KeyKind kind) {
  for (int k = 0; k < count; ++k) keys.push_back(kind);
}

}  // namespace

std::vector<KeyKind> RoundScript() {
  constexpr int NothingKeys = 20;
  constexpr int LineSteps = IssueLineCount - 23;  // from line 1 at the top to line 300 there
  constexpr int PageSteps = 13;                   // 1, 24, ..., 277, then 300 (and back)
  constexpr int PageSweeps = 3;
  std::vector<KeyKind> keys;
  Repeat(keys, NothingKeys, KeyKind::Nothing);
  Repeat(keys, LineSteps, KeyKind::Down);
  Repeat(keys, LineSteps, KeyKind::Up);
  for (int sweep = 0; sweep < PageSweeps; ++sweep) {
    Repeat(keys, PageSteps, KeyKind::PageDown);
    Repeat(keys, PageSteps, KeyKind::PageUp);
  }
  return keys;
}

int TextLayout::TopLineAfter(int topLine, KeyKind kind) const {
  int step = 0;
  switch (kind) {
    case KeyKind::Down: step = 1; break;
    case KeyKind::Up: step = -1; break;
    case KeyKind::PageDown: step = PageStep; break;
    case KeyKind::PageUp: step = -PageStep; break;
    case KeyKind::Nothing: step = 0; break;
  }
  return std::clamp(topLine + step, 1, LastTopLine);
}

TextLayout ReaderLayout() { return {2, 23, 23, IssueLineCount - 22}; }

TextLayout LessLayout() { return {1, 24, 24, IssueLineCount - 23}; }

}  // namespace bench
