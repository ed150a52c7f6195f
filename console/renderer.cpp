#include "console/renderer.h"

#include <cstdio>
#include <cstring>

#include "console/cp437.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Glyphs and looks
// ---------------------------------------------------------------------------------------------

struct GlyphBytes {
  char Bytes[3];
  uint8_t Length;
};

struct GlyphTable {
  GlyphBytes Utf8[256];
  GlyphBytes Ascii[256];
};

constexpr GlyphTable MakeGlyphTable() {
  GlyphTable table{};
  for (int code = 0; code < 256; ++code) {
    char bytes[3] = {};
    const int length = EncodeUtf8(Cp437ToUnicode(static_cast<uint8_t>(code)), bytes);
    table.Utf8[code] = {{bytes[0], bytes[1], bytes[2]}, static_cast<uint8_t>(length)};
    table.Ascii[code] = {{Cp437ToAscii(static_cast<uint8_t>(code)), 0, 0}, 1};
  }
  return table;
}

constexpr GlyphTable Glyphs = MakeGlyphTable();

const GlyphBytes& GlyphFor(uint8_t code, const TerminalTraits& traits) {
  return traits.Utf8 ? Glyphs.Utf8[code] : Glyphs.Ascii[code];
}

// Codes whose glyph is empty: only their background shows.
bool IsBlank(uint8_t code) { return code == 0x00 || code == 0x20 || code == 0xFF; }

int BackgroundOf(uint8_t attribute) { return (attribute >> 4) & 7; }

bool SameLook(const ScreenCell& a, const ScreenCell& b) {
  if (IsBlank(a.Character) && IsBlank(b.Character)) return BackgroundOf(a.Attribute) == BackgroundOf(b.Attribute);
  return a.Character == b.Character && a.Attribute == b.Attribute;
}

// Whether the terminal already shows what model cell (row, column) holds (0-based).
bool Matches(const TerminalView& view, const ScreenModel& model, int row, int column) {
  const ScreenCell& wanted = model.Cells[row][column];
  switch (view.State[row][column]) {
    case ShownState::Cell:
      return SameLook(view.Shown[row][column], wanted);
    case ShownState::TerminalBlank:
      // Before the first clear a blank line of the terminal passes for a blank PC line, so the
      // greeting does not paint black stripes across a light terminal.
      return view.Mode == ViewMode::Inline && IsBlank(wanted.Character) && BackgroundOf(wanted.Attribute) == 0;
    case ShownState::Unknown:
      return false;
  }
  return false;
}

bool NeedsDrawing(const TerminalView& view, const ScreenModel& model, int row, int column) {
  if (view.Mode == ViewMode::Inline && !model.Written[row][column]) return false;
  return !Matches(view, model, row, column);
}

void SetRowState(TerminalView& view, int row, ShownState state) {
  for (int column = 0; column < ScreenColumns; ++column) {
    view.State[row][column] = state;
    view.Shown[row][column] = {' ', 0x07};
  }
}

void SetAllState(TerminalView& view, ShownState state) {
  for (int row = 0; row < ScreenRows; ++row) SetRowState(view, row, state);
}

void ResetRendition(TerminalView& view, ByteBuffer& out) {
  if (view.SgrIsDefault) return;
  out.Append("\x1b[0m");
  view.Sgr = Rendition{};
  view.SgrIsDefault = true;
}

void ApplyRendition(TerminalView& view, const TerminalTraits& traits, ByteBuffer& out, uint8_t attribute,
                    bool spaceOnly) {
  if (view.SgrIsDefault) {
    // After SGR 0 the terminal's own colours are in force: every part must be set.
    view.Sgr = Rendition{};
    view.SgrIsDefault = false;
  }
  AppendRendition(out, view.Sgr, attribute, traits.Colours, traits.BoldForBright, spaceOnly);
}

// What writing cell (row, column) costs when the current rendition already fits; a large number
// when it does not.
int RewriteCost(const TerminalView& view, const ScreenModel& model, const TerminalTraits& traits, int row,
                int column) {
  const ScreenCell& cell = model.Cells[row][column];
  if (view.SgrIsDefault) return 1000;
  const int foreground = cell.Attribute & 0x0F;
  const int blink = (cell.Attribute >> 7) & 1;
  if (view.Sgr.Background != BackgroundOf(cell.Attribute) || view.Sgr.Blink != blink) return 1000;
  if (!IsBlank(cell.Character) && view.Sgr.Foreground != foreground) return 1000;
  return GlyphFor(cell.Character, traits).Length;
}

int DigitCount(int number) { return number >= 100 ? 3 : (number >= 10 ? 2 : 1); }

// ---------------------------------------------------------------------------------------------
// Cursor motion
// ---------------------------------------------------------------------------------------------

// A line feed moves down one row without scrolling only away from the bottom of the scroll
// region and of the terminal.
bool LineFeedIsSafe(const TerminalView& view) {
  const int bottom = view.RegionTop != 0 ? view.RegionBottom : view.Rows;
  return view.CursorRow != bottom && view.CursorRow < view.Rows;
}

int AbsoluteMoveCost(int row, int column) {
  return 2 + (row == 1 && column == 1 ? 0 : DigitCount(row) + (column == 1 ? 0 : 1 + DigitCount(column))) + 1;
}

// Full-screen moves: absolute positioning, or a shorter relative move where one exists.
int MoveCost(const TerminalView& view, int row, int column) {
  int best = AbsoluteMoveCost(row, column);
  if (!view.CursorKnown) return best;
  if (view.CursorRow == row && view.CursorColumn == column) return 0;
  auto sameRow = [&](int fromColumn) {
    if (fromColumn == column) return 0;
    if (column == 1) return 1;
    if (column > fromColumn) return column - fromColumn == 1 ? 3 : 3 + DigitCount(column - fromColumn);
    return column - 1 < fromColumn - column ? 1 + (column - 1 == 1 ? 3 : 3 + DigitCount(column - 1))
                                            : (fromColumn - column == 1 ? 3 : 3 + DigitCount(fromColumn - column));
  };
  if (view.CursorRow == row) best = sameRow(view.CursorColumn) < best ? sameRow(view.CursorColumn) : best;
  if (view.CursorRow + 1 == row && LineFeedIsSafe(view)) {
    const int viaLineFeed = 1 + sameRow(view.CursorColumn);
    if (viaLineFeed < best) best = viaLineFeed;
  }
  return best;
}

void AppendCsi(ByteBuffer& out, int count, char final) {
  out.Append("\x1b[");
  if (count != 1) out.AppendNumber(static_cast<unsigned>(count));
  out.Append(final);
}

void MoveWithinRow(TerminalView& view, ByteBuffer& out, int column) {
  const int from = view.CursorColumn;
  if (from == column) return;
  if (column == 1) {
    out.Append('\r');
  } else if (column > from) {
    AppendCsi(out, column - from, 'C');
  } else if (column - 1 < from - column) {
    out.Append('\r');
    AppendCsi(out, column - 1, 'C');
  } else {
    AppendCsi(out, from - column, 'D');
  }
  view.CursorColumn = column;
}

void MoveTo(TerminalView& view, ByteBuffer& out, int row, int column) {
  if (view.CursorKnown && view.CursorRow == row && view.CursorColumn == column) return;
  const int absolute = AbsoluteMoveCost(row, column);
  const int relative = MoveCost(view, row, column);
  if (view.CursorKnown && relative < absolute) {
    if (view.CursorRow + 1 == row) {
      out.Append('\n');
      view.CursorRow = row;
    }
    MoveWithinRow(view, out, column);
    return;
  }
  out.Append("\x1b[");
  if (row != 1 || column != 1) {
    out.AppendNumber(static_cast<unsigned>(row));
    if (column != 1) {
      out.Append(';');
      out.AppendNumber(static_cast<unsigned>(column));
    }
  }
  out.Append('H');
  view.CursorRow = row;
  view.CursorColumn = column;
  view.CursorKnown = true;
}

// Inline moves are relative only: the shell's text is above and around, and its true rows are
// known only as well as the terminal reported the cursor.
void MoveInline(TerminalView& view, ByteBuffer& out, int row, int column) {
  if (row < view.CursorRow) {
    AppendCsi(out, view.CursorRow - row, 'A');
  } else if (row > view.CursorRow) {
    AppendCsi(out, row - view.CursorRow, 'B');
  }
  view.CursorRow = row;
  MoveWithinRow(view, out, column);
}

// ---------------------------------------------------------------------------------------------
// Cells
// ---------------------------------------------------------------------------------------------

// Writes model cell (row, column) (0-based) at the terminal's cursor, which is on it.
void WriteCell(TerminalView& view, const ScreenModel& model, const TerminalTraits& traits, ByteBuffer& out, int row,
               int column) {
  const ScreenCell& cell = model.Cells[row][column];
  // Most cells of a run share the rendition in force; only a change is worth the call.
  if (RewriteCost(view, model, traits, row, column) >= 1000) {
    ApplyRendition(view, traits, out, cell.Attribute, IsBlank(cell.Character));
  }
  const GlyphBytes& glyph = GlyphFor(cell.Character, traits);
  out.Append(std::string_view(glyph.Bytes, glyph.Length));
  view.Shown[row][column] = cell;
  view.State[row][column] = ShownState::Cell;
  // Autowrap is off: a glyph in the last column leaves the cursor there.
  if (view.CursorColumn < view.Columns) ++view.CursorColumn;
}

struct RowStates {
  ShownState States[ScreenColumns];
};

constexpr RowStates AllCellsKnown = [] {
  RowStates row{};
  for (ShownState& state : row.States) state = ShownState::Cell;
  return row;
}();

// Whether the terminal is known to show every cell of row `row` as Shown[][] says.
bool RowKnown(const TerminalView& view, int row) {
  return std::memcmp(view.State[row], AllCellsKnown.States, sizeof AllCellsKnown.States) == 0;
}

// Whether terminal row `shownRow` holds exactly the cells of model row `modelRow`: the quick
// test that spares the cell-by-cell comparison for rows that did not change.
bool RowShownExactly(const TerminalView& view, const ScreenModel& model, int modelRow, int shownRow) {
  return std::memcmp(view.Shown[shownRow], model.Cells[modelRow], sizeof(model.Cells[modelRow])) == 0 &&
         RowKnown(view, shownRow);
}

// Draws what differs in one full-screen row (0-based), in runs; short unchanged gaps are
// rewritten when that is cheaper than jumping over them, and a blank tail is erased.
void DrawRow(TerminalView& view, const ScreenModel& model, const TerminalTraits& traits, ByteBuffer& out, int row) {
  if (RowShownExactly(view, model, row, row)) return;
  bool need[ScreenColumns];
  bool any = false;
  for (int column = 0; column < ScreenColumns; ++column) {
    need[column] = NeedsDrawing(view, model, row, column);
    any = any || need[column];
    // A cell that looks right is recorded as the model holds it, so that the row compares
    // equal byte for byte from now on and later frames skip it at once.
    if (!need[column] && view.State[row][column] == ShownState::Cell) {
      view.Shown[row][column] = model.Cells[row][column];
    }
  }
  if (!any) return;

  // The blank tail: the longest run of blanks of one background that ends in column 80.
  const ScreenCell& last = model.Cells[row][ScreenColumns - 1];
  int tail = ScreenColumns;
  if (IsBlank(last.Character)) {
    while (tail > 0 && IsBlank(model.Cells[row][tail - 1].Character) &&
           BackgroundOf(model.Cells[row][tail - 1].Attribute) == BackgroundOf(last.Attribute)) {
      --tail;
    }
  }
  int eraseFrom = -1;
  for (int column = tail; column < ScreenColumns; ++column) {
    if (need[column]) {
      eraseFrom = column;
      break;
    }
  }
  // Erasing costs 3 or 4 bytes; shorter tails are cheaper written out.
  if (eraseFrom >= 0 && ScreenColumns - eraseFrom < 5) eraseFrom = -1;
  const int drawEnd = eraseFrom >= 0 ? eraseFrom : ScreenColumns;

  int column = 0;
  while (column < drawEnd) {
    if (!need[column]) {
      ++column;
      continue;
    }
    MoveTo(view, out, row + 1, column + 1);
    WriteCell(view, model, traits, out, row, column);
    ++column;
    while (column < drawEnd) {
      if (need[column]) {
        WriteCell(view, model, traits, out, row, column);
        ++column;
        continue;
      }
      int next = column;
      while (next < drawEnd && !need[next]) ++next;
      if (next == drawEnd) {
        column = drawEnd;
        break;
      }
      int gapCost = 0;
      for (int k = column; k < next && gapCost < 1000; ++k) gapCost += RewriteCost(view, model, traits, row, k);
      if (gapCost <= MoveCost(view, row + 1, next + 1)) {
        while (column < next) WriteCell(view, model, traits, out, row, column++);
      } else {
        column = next;
        break;
      }
    }
  }

  if (eraseFrom >= 0) {
    MoveTo(view, out, row + 1, eraseFrom + 1);
    ApplyRendition(view, traits, out, model.Cells[row][eraseFrom].Attribute, true);
    // Erase in line would also blank the columns past 80 of a wider terminal.
    if (view.Columns == ScreenColumns) {
      out.Append("\x1b[K");
    } else {
      AppendCsi(out, ScreenColumns - eraseFrom, 'X');
    }
    for (int k = eraseFrom; k < ScreenColumns; ++k) {
      view.Shown[row][k] = model.Cells[row][k];
      view.State[row][k] = ShownState::Cell;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------------------------

constexpr uint64_t Unmatchable = 0;

uint64_t Mix(uint64_t hash, uint64_t value) { return (hash ^ value) * 0x100000001B3ULL; }

// The hash only picks the rows worth comparing; RowsMatch decides. So it may be coarse: it
// leaves out the foreground and blink, which a blank does not show, and takes four cells at a
// time in four interleaved lanes, so that a row costs 20 multiplies that do not wait on one
// another. (A glyph that changed only its colour hashes as unchanged and is simply not scrolled.)
uint64_t RowHash(const ScreenCell (&cells)[ScreenColumns]) {
  static_assert(sizeof cells == 20 * sizeof(uint64_t));
  constexpr uint64_t WithoutForeground = 0x70FF70FF70FF70FFULL;  // bytes: character, attribute
  uint64_t lanes[4] = {0xCBF29CE484222325ULL, 0x84222325CBF29CE4ULL, 0x9CE484222325CBF2ULL, 0x2325CBF29CE48422ULL};
  for (int word = 0; word < 20; word += 4) {
    for (int lane = 0; lane < 4; ++lane) {
      uint64_t four;
      std::memcpy(&four, &cells[(word + lane) * 4], sizeof four);
      lanes[lane] = Mix(lanes[lane], four & WithoutForeground);
    }
  }
  return Mix(Mix(Mix(lanes[0], lanes[1]), lanes[2]), lanes[3]) | 1;
}

uint64_t ModelRowHash(const ScreenModel& model, int row) { return RowHash(model.Cells[row]); }

uint64_t ShownRowHash(const TerminalView& view, int row) {
  return RowKnown(view, row) ? RowHash(view.Shown[row]) : Unmatchable;
}

// Only asked where the hashes agree, so every cell of the terminal row is known (a row with an
// unknown cell hashes to Unmatchable, which no model row does).
bool RowsMatch(const TerminalView& view, const ScreenModel& model, int modelRow, int shownRow) {
  const ScreenCell* shown = view.Shown[shownRow];
  const ScreenCell* wanted = model.Cells[modelRow];
  if (std::memcmp(shown, wanted, sizeof(model.Cells[modelRow])) == 0) return true;
  for (int column = 0; column < ScreenColumns; ++column) {
    if (!SameLook(shown[column], wanted[column])) return false;
  }
  return true;
}

// The glyphs drawing full-screen row `row` in place would send, and a cursor move. A glyph looks
// right only where the terminal holds exactly that cell, so bytes are compared, not looks.
int RowDrawEstimate(const TerminalView& view, const ScreenModel& model, int row) {
  int cost = 3;
  for (int column = 0; column < ScreenColumns; ++column) {
    const ScreenCell& wanted = model.Cells[row][column];
    const ScreenCell& shown = view.Shown[row][column];
    const bool same = view.State[row][column] == ShownState::Cell && shown.Character == wanted.Character &&
                      shown.Attribute == wanted.Attribute;
    cost += !same && !IsBlank(wanted.Character);
  }
  return cost;
}

struct ScrollPlan {
  int Top = 0;     // 0-based rows of the region
  int Bottom = 0;
  int Shift = 0;   // > 0: content moves up; < 0: down
  int Gain = 0;
  int Moved = 0;   // rows the scroll brings into place
};

// What drawing model row `row` over what the terminal shows costs, roughly: the cells that
// differ and a cursor move.
int InPlaceEstimate(const TerminalView& view, const ScreenModel& model, int row) {
  if (RowShownExactly(view, model, row, row)) return 0;
  int cost = 0;
  for (int column = 0; column < ScreenColumns; ++column) {
    if (!Matches(view, model, row, column)) ++cost;
  }
  return cost == 0 ? 0 : cost + 3;
}

// The same onto a line left blank in `background`: only its glyphs and other backgrounds.
int BlankLineEstimate(const ScreenModel& model, int row, int background) {
  int cost = 0;
  for (const ScreenCell& cell : model.Cells[row]) {
    if (!IsBlank(cell.Character) || BackgroundOf(cell.Attribute) != background) ++cost;
  }
  return cost == 0 ? 0 : cost + 3;
}

int RegionOverhead(const TerminalView& view, int top, int bottom) {
  const bool sameRegion = view.RegionTop == top + 1 && view.RegionBottom == bottom + 1;
  return (sameRegion ? 0 : 8) + 6;
}

// A frame that replaces most rows with new text (a page) is cheaper drawn on blank lines than
// over the old text, which would have to be erased or overwritten cell by cell. The run of rows
// that gains most is blanked by scrolling it by its own height, one LF a line. Only where the
// terminal is 80 columns wide: elsewhere scrolled-in lines keep the terminal's own colours and
// must be drawn in full anyway. Rows the terminal has just erased, or whose content is unknown,
// are left out: they hold no old text to get rid of.
ScrollPlan PlanBlanking(const TerminalView& view, const ScreenModel& model, int visibleRows) {
  ScrollPlan best;
  if (view.Columns != ScreenColumns) return best;
  int runTop = 0;
  int runGain = 0;
  for (int row = 0; row < visibleRows; ++row) {
    if (!RowKnown(view, row)) {
      runGain = 0;
      continue;
    }
    if (runGain <= 0) {
      runTop = row;
      runGain = 0;
    }
    const int background = BackgroundOf(model.Cells[runTop][0].Attribute);
    runGain += InPlaceEstimate(view, model, row) - BlankLineEstimate(model, row, background);
    const int height = row - runTop + 1;
    const int gain = runGain - RegionOverhead(view, runTop, row) - height;
    if (height >= 2 && gain > best.Gain) best = {runTop, row, height, gain, 0};
  }
  return best;
}

// Finds the region and shift that let the terminal's scrolling bring the most rows into place,
// or, where few rows can be brought into place, the rows best blanked before drawing.
ScrollPlan PlanScroll(const TerminalView& view, const ScreenModel& model, int visibleRows) {
  uint64_t modelHash[ScreenRows];
  uint64_t shownHash[ScreenRows];
  int firstChanged = -1;
  int lastChanged = -1;
  int changed = 0;
  for (int row = 0; row < visibleRows; ++row) {
    modelHash[row] = ModelRowHash(model, row);
    shownHash[row] = ShownRowHash(view, row);
    if (modelHash[row] != shownHash[row]) {
      if (firstChanged < 0) firstChanged = row;
      lastChanged = row;
      ++changed;
    }
  }
  ScrollPlan best;
  if (firstChanged < 0 || firstChanged == lastChanged) return best;
  // Rows are estimated once, however many shifts they take part in.
  int estimates[ScreenRows];
  for (int& estimate : estimates) estimate = -1;
  auto estimateOf = [&](int row) {
    if (estimates[row] < 0) estimates[row] = RowDrawEstimate(view, model, row);
    return estimates[row];
  };
  for (int shift = 1; shift <= lastChanged - firstChanged; ++shift) {
    for (int direction = 1; direction >= -1; direction -= 2) {
      // Rows r whose content stands at r + shift (up) or r - shift (down) on the terminal.
      int row = firstChanged;
      while (row <= lastChanged) {
        const int from = row + direction * shift;
        if (from < 0 || from >= visibleRows || modelHash[row] != shownHash[from] || modelHash[row] == shownHash[row] ||
            !RowsMatch(view, model, row, from)) {
          ++row;
          continue;
        }
        int runEnd = row;
        int gain = 0;
        while (runEnd <= lastChanged) {
          const int source = runEnd + direction * shift;
          if (source < 0 || source >= visibleRows || modelHash[runEnd] != shownHash[source] ||
              !RowsMatch(view, model, runEnd, source)) {
            break;
          }
          gain += estimateOf(runEnd);
          ++runEnd;
        }
        const int top = direction > 0 ? row : row - shift;
        const int bottom = direction > 0 ? runEnd - 1 + shift : runEnd - 1;
        const int overhead = RegionOverhead(view, top, bottom) + shift * (direction > 0 ? 1 : 2);
        if (gain - overhead > best.Gain) best = {top, bottom, direction * shift, gain - overhead, runEnd - row};
        row = runEnd;
      }
    }
  }
  if (best.Moved * 2 < changed) {
    const ScrollPlan blanking = PlanBlanking(view, model, visibleRows);
    if (blanking.Gain > best.Gain) best = blanking;
  }
  return best;
}

void ApplyScroll(const ScrollPlan& plan, TerminalView& view, const ScreenModel& model, const TerminalTraits& traits,
                 ByteBuffer& out) {
  if (view.RegionTop != plan.Top + 1 || view.RegionBottom != plan.Bottom + 1) {
    out.Append("\x1b[");
    out.AppendNumber(static_cast<unsigned>(plan.Top + 1));
    out.Append(';');
    out.AppendNumber(static_cast<unsigned>(plan.Bottom + 1));
    out.Append('r');
    view.RegionTop = plan.Top + 1;
    view.RegionBottom = plan.Bottom + 1;
    view.CursorRow = 1;
    view.CursorColumn = 1;
    view.CursorKnown = true;
  }
  const int shift = plan.Shift > 0 ? plan.Shift : -plan.Shift;
  const int firstNewRow = plan.Shift > 0 ? plan.Bottom - shift + 1 : plan.Top;
  // Scrolled-in lines take the current background across the whole terminal. Where the
  // terminal is 80 columns wide, that of the rows about to be drawn there is picked, so their
  // blanks need no drawing; a wider terminal keeps its own colours past column 80.
  const bool exactWidth = view.Columns == ScreenColumns;
  int column = 1;
  if (exactWidth) {
    // Where the new row's first glyph stands on that background, its foreground goes in the
    // same sequence: the row is drawn next and would need it at once.
    const ScreenCell* newRow = model.Cells[firstNewRow];
    const uint8_t background = static_cast<uint8_t>(BackgroundOf(newRow[0].Attribute));
    int glyph = 0;
    while (glyph < ScreenColumns && IsBlank(newRow[glyph].Character) &&
           BackgroundOf(newRow[glyph].Attribute) == background) {
      ++glyph;
    }
    const bool sameBackground = glyph < ScreenColumns && BackgroundOf(newRow[glyph].Attribute) == background;
    ApplyRendition(view, traits, out, sameBackground ? newRow[glyph].Attribute : newRow[0].Attribute,
                   !sameBackground);
    // Index and reverse index keep the column: where the edge row is the only new one, the
    // cursor goes straight to where its text starts.
    if (shift == 1 && glyph < ScreenColumns) column = glyph + 1;
  } else {
    ResetRendition(view, out);
  }
  if (plan.Shift > 0) {
    MoveTo(view, out, plan.Bottom + 1, column);
    for (int k = 0; k < shift; ++k) out.Append('\n');
    std::memmove(view.Shown[plan.Top], view.Shown[plan.Top + shift],
                 sizeof(view.Shown[0]) * static_cast<size_t>(plan.Bottom - plan.Top + 1 - shift));
    std::memmove(view.State[plan.Top], view.State[plan.Top + shift],
                 sizeof(view.State[0]) * static_cast<size_t>(plan.Bottom - plan.Top + 1 - shift));
  } else {
    MoveTo(view, out, plan.Top + 1, column);
    for (int k = 0; k < shift; ++k) out.Append("\x1bM");
    std::memmove(view.Shown[plan.Top + shift], view.Shown[plan.Top],
                 sizeof(view.Shown[0]) * static_cast<size_t>(plan.Bottom - plan.Top + 1 - shift));
    std::memmove(view.State[plan.Top + shift], view.State[plan.Top],
                 sizeof(view.State[0]) * static_cast<size_t>(plan.Bottom - plan.Top + 1 - shift));
  }
  const uint8_t blank = static_cast<uint8_t>(view.Sgr.Background << 4);
  for (int k = 0; k < shift; ++k) {
    const int row = firstNewRow + k;
    for (int column = 0; column < ScreenColumns; ++column) {
      view.Shown[row][column] = {' ', blank};
      view.State[row][column] = exactWidth ? ShownState::Cell : ShownState::TerminalBlank;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Modes
// ---------------------------------------------------------------------------------------------

void ResetRegion(TerminalView& view, ByteBuffer& out) {
  if (view.RegionTop == 0) return;
  out.Append("\x1b[r");
  view.RegionTop = 0;
  view.RegionBottom = 0;
  view.CursorRow = 1;
  view.CursorColumn = 1;
}

void EraseTerminal(TerminalView& view, ByteBuffer& out) {
  // The region is reset even when none is believed set: after a resize or a stop the terminal's
  // is not known (libvterm, for one, keeps it across a resize, cut to the smaller size, and the
  // rows drawn next would scroll inside it).
  out.Append("\x1b[r");
  view.RegionTop = 0;
  view.RegionBottom = 0;
  ResetRendition(view, out);
  out.Append("\x1b[H\x1b[2J");
  view.CursorRow = 1;
  view.CursorColumn = 1;
  view.CursorKnown = true;
  SetAllState(view, ShownState::TerminalBlank);
  view.NeedsClear = false;
}

bool FitsScreen(const TerminalView& view) { return view.Rows >= MinimumRows && view.Columns >= MinimumColumns; }

int VisibleRows(const TerminalView& view) { return view.Rows < ScreenRows ? view.Rows : ScreenRows; }

// The notice, word-wrapped to the terminal's width (autowrap is off, so the terminal would
// cut it instead).
void ShowNotice(TerminalView& view, const TerminalTraits& traits, ByteBuffer& out) {
  EraseTerminal(view, out);
  char text[160];
  const char* times = traits.Utf8 ? "\xC3\x97" : "x";
  const int written = std::snprintf(text, sizeof text,
                                    "Folianto needs a terminal of at least 80 %s 24 (80 %s 25 shows the key bar); "
                                    "this one is %d %s %d. Make the window larger.",
                                    times, times, view.Columns, times, view.Rows);
  const int capacity = static_cast<int>(sizeof text) - 1;
  const int length = written < 0 ? 0 : (written < capacity ? written : capacity);

  // Width in columns, counting a UTF-8 sequence as one.
  const int width = view.Columns < 1 ? 1 : view.Columns;
  int row = 1;
  int start = 0;
  while (start < length && row <= view.Rows) {
    int columns = 0;
    int end = start;
    int lastSpace = -1;
    while (end < length && columns < width) {
      if (text[end] == ' ') lastSpace = end;
      if ((static_cast<unsigned char>(text[end]) & 0xC0) != 0x80) ++columns;
      ++end;
      while (end < length && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) ++end;
    }
    if (end < length && lastSpace > start) end = lastSpace;
    out.Append("\x1b[");
    out.AppendNumber(static_cast<unsigned>(row));
    out.Append('H');
    out.Append(std::string_view(text + start, static_cast<size_t>(end - start)));
    start = end;
    while (start < length && text[start] == ' ') ++start;
    ++row;
  }
  view.CursorRow = row <= view.Rows ? row : view.Rows;
  view.CursorColumn = 1;
  out.Append("\x1b[");
  out.AppendNumber(static_cast<unsigned>(view.CursorRow));
  out.Append('H');
  view.NoticeShown = true;
}

// Scrolls the whole terminal up one line from its bottom row, in the terminal's own colours.
void ScrollTerminal(TerminalView& view, ByteBuffer& out) {
  ResetRendition(view, out);
  MoveInline(view, out, view.Rows, view.CursorColumn);
  out.Append('\n');
}

void ShiftInlineUp(TerminalView& view) {
  std::memmove(view.Shown[0], view.Shown[1], sizeof(view.Shown[0]) * (ScreenRows - 1));
  std::memmove(view.State[0], view.State[1], sizeof(view.State[0]) * (ScreenRows - 1));
  SetRowState(view, ScreenRows - 1, ShownState::Unknown);
}

void MarkTerminalBottomBlank(TerminalView& view) {
  const int modelRow = view.Rows - view.RowOffset;
  if (modelRow >= 1 && modelRow <= ScreenRows) SetRowState(view, modelRow - 1, ShownState::TerminalBlank);
}

void RenderInline(const ScreenModel& model, TerminalView& view, const TerminalTraits& traits, ByteBuffer& out) {
  uint32_t scrolls = model.ScrollCount - view.ScrollCount;
  view.ScrollCount = model.ScrollCount;
  if (scrolls > ScreenRows) scrolls = ScreenRows;
  for (uint32_t k = 0; k < scrolls; ++k) {
    // The model's rows move up one: either the window moves down the terminal, or, where it
    // already reaches the bottom, the terminal scrolls.
    ShiftInlineUp(view);
    if (ScreenRows + view.RowOffset < view.Rows) {
      ++view.RowOffset;
    } else {
      ScrollTerminal(view, out);
      MarkTerminalBottomBlank(view);
    }
  }
  // The cursor's row must be on the terminal, which scrolls when the model's cursor goes
  // below the terminal's bottom row (a terminal of fewer than 25 rows).
  while (model.CursorRow + view.RowOffset > view.Rows) {
    ScrollTerminal(view, out);
    --view.RowOffset;
    MarkTerminalBottomBlank(view);
  }

  for (int row = 0; row < ScreenRows; ++row) {
    const int terminalRow = row + 1 + view.RowOffset;
    if (terminalRow < 1 || terminalRow > view.Rows) continue;
    for (int column = 0; column < ScreenColumns && column < view.Columns; ++column) {
      if (!NeedsDrawing(view, model, row, column)) continue;
      MoveInline(view, out, terminalRow, column + 1);
      WriteCell(view, model, traits, out, row, column);
    }
  }
  const int cursorRow = model.CursorRow + view.RowOffset;
  if (cursorRow >= 1) {
    MoveInline(view, out, cursorRow, model.CursorColumn <= view.Columns ? model.CursorColumn : view.Columns);
  }
}

// The first clear: what the shell had on the terminal goes into the scrollback, and the screen
// takes the terminal over.
void EnterFullScreen(TerminalView& view, ByteBuffer& out) {
  int contentRows = view.CursorRow;
  for (int row = 0; row < ScreenRows; ++row) {
    const int terminalRow = row + 1 + view.RowOffset;
    if (terminalRow > contentRows && terminalRow <= view.Rows && view.State[row][0] == ShownState::Cell) {
      contentRows = terminalRow;
    }
  }
  ResetRendition(view, out);
  MoveInline(view, out, view.Rows, 1);
  for (int k = 0; k < contentRows && k < view.Rows; ++k) out.Append('\n');
  view.Mode = ViewMode::FullScreen;
  view.RowOffset = 0;
  view.NeedsClear = true;
}

// Draws the frame with the scrolling of `plan`. The cursor's row goes last, so that a frame
// that ends writing next to the cursor (the title bar's counter) needs no move at the end, or
// first, before the scrolling, when the rendition in force already suits it (the counter's
// colours, left by the frame before).
void DrawFrame(const ScrollPlan& plan, bool cursorRowFirst, const ScreenModel& model, TerminalView& view,
               const TerminalTraits& traits, ByteBuffer& out) {
  const int visible = VisibleRows(view);
  const int cursorRow = model.CursorRow - 1;
  if (cursorRowFirst && cursorRow < visible) DrawRow(view, model, traits, out, cursorRow);
  if (plan.Shift != 0) ApplyScroll(plan, view, model, traits, out);
  for (int row = 0; row < visible; ++row) {
    if (row != cursorRow) DrawRow(view, model, traits, out, row);
  }
  if (!cursorRowFirst && cursorRow < visible) DrawRow(view, model, traits, out, cursorRow);
  MoveTo(view, out, model.CursorRow <= visible ? model.CursorRow : visible, model.CursorColumn);
}

// Whether the rendition in force suits the first cell of `row` that must be drawn: only then
// can drawing that row first save a change of rendition. False when nothing there is to draw.
bool RenditionSuitsRow(const TerminalView& view, const ScreenModel& model, const TerminalTraits& traits, int row) {
  if (RowShownExactly(view, model, row, row)) return false;
  for (int column = 0; column < ScreenColumns; ++column) {
    if (NeedsDrawing(view, model, row, column)) return RewriteCost(view, model, traits, row, column) < 1000;
  }
  return false;
}

void RenderFullScreen(const ScreenModel& model, TerminalView& view, const TerminalTraits& traits, ByteBuffer& out) {
  if (view.NeedsClear) EraseTerminal(view, out);
  const int visible = VisibleRows(view);
  const ScrollPlan plan = PlanScroll(view, model, visible);
  const int cursorRow = model.CursorRow - 1;
  // Drawn before the scrolling, a row inside the region would only be moved away.
  const bool cursorRowMayGoFirst =
      cursorRow < visible && (plan.Shift == 0 || cursorRow < plan.Top || cursorRow > plan.Bottom);
  if (!cursorRowMayGoFirst || !RenditionSuitsRow(view, model, traits, cursorRow)) {
    DrawFrame(plan, false, model, view, traits, out);
    return;
  }
  // Both orders are built one after the other in the buffer, and the shorter is kept.
  const size_t start = out.Length;
  TerminalView trial = view;
  DrawFrame(plan, false, model, view, traits, out);
  const size_t lastLength = out.Length - start;
  const bool lastOverflowed = out.Overflowed;
  DrawFrame(plan, true, model, trial, traits, out);
  const size_t firstLength = out.Length - start - lastLength;
  if (!out.Overflowed && firstLength < lastLength) {
    std::memmove(out.Data + start, out.Data + start + lastLength, firstLength);
    out.Length = start + firstLength;
    view = trial;
    return;
  }
  out.Length = start + lastLength;
  out.Overflowed = lastOverflowed;
}

// The last row holding anything: a glyph or a background other than black.
int LastContentRow(const ScreenModel& model) {
  for (int row = ScreenRows - 1; row >= 0; --row) {
    for (const ScreenCell& cell : model.Cells[row]) {
      if (!IsBlank(cell.Character) || BackgroundOf(cell.Attribute) != 0) return row + 1;
    }
  }
  return 0;
}

}  // namespace

void BeginInlineView(TerminalView& view, const ScreenModel& model, int rows, int columns, int cursorRow,
                     int cursorColumn) {
  view = TerminalView{};
  view.Rows = rows;
  view.Columns = columns;
  view.Mode = ViewMode::Inline;
  view.RowOffset = cursorRow - model.CursorRow;
  view.CursorRow = cursorRow;
  view.CursorColumn = cursorColumn;
  view.CursorKnown = true;
  view.ScrollCount = model.ScrollCount;
  view.ClearCount = model.ClearCount;
  view.BellCount = model.BellCount;
  SetAllState(view, ShownState::Unknown);
}

void RenderFrame(const ScreenModel& model, TerminalView& view, const TerminalTraits& traits, ByteBuffer& out) {
  if (model.BellCount != view.BellCount) {
    out.Append('\a');
    view.BellCount = model.BellCount;
  }
  if (view.Mode == ViewMode::Inline && model.ClearCount != view.ClearCount) EnterFullScreen(view, out);
  view.ClearCount = model.ClearCount;
  if (view.Mode == ViewMode::Inline) {
    RenderInline(model, view, traits, out);
    return;
  }
  // Full-screen scrolling is found by comparing rows instead.
  view.ScrollCount = model.ScrollCount;
  if (!FitsScreen(view)) {
    if (view.Mode != ViewMode::TooSmall || !view.NoticeShown) {
      view.Mode = ViewMode::TooSmall;
      ShowNotice(view, traits, out);
    }
    return;
  }
  if (view.Mode == ViewMode::TooSmall) {
    view.Mode = ViewMode::FullScreen;
    view.NeedsClear = true;
  }
  RenderFullScreen(model, view, traits, out);
}

void ResizeView(TerminalView& view, int rows, int columns) {
  view.Rows = rows;
  view.Columns = columns;
  if (view.Mode == ViewMode::Inline) {
    // The terminal may have reflowed its text: nothing already drawn is trusted.
    view.CursorKnown = false;
    if (view.CursorRow > rows) view.CursorRow = rows;
    return;
  }
  view.NeedsClear = true;
  view.NoticeShown = false;
  view.RegionTop = 0;
  view.RegionBottom = 0;
  view.CursorKnown = false;
  view.SgrIsDefault = false;
  view.Sgr = Rendition{};
}

void RegainView(TerminalView& view, const ScreenModel& model, int cursorRow, int cursorColumn) {
  view.RegionTop = 0;
  view.RegionBottom = 0;
  view.Sgr = Rendition{};
  view.SgrIsDefault = false;
  if (view.Mode == ViewMode::Inline) {
    // The shell wrote below what was drawn: carry on from its cursor, drawing nothing again.
    view.RowOffset = cursorRow - model.CursorRow;
    view.CursorRow = cursorRow;
    view.CursorColumn = cursorColumn;
    view.CursorKnown = true;
    for (int row = 0; row < ScreenRows; ++row) {
      for (int column = 0; column < ScreenColumns; ++column) {
        view.Shown[row][column] = model.Cells[row][column];
        view.State[row][column] = ShownState::Cell;
      }
    }
    return;
  }
  view.NeedsClear = true;
  view.NoticeShown = false;
  view.CursorKnown = false;
}

void RenderLeave(const ScreenModel& model, TerminalView& view, const TerminalTraits& traits, ByteBuffer& out) {
  ResetRegion(view, out);
  if (view.Mode == ViewMode::Inline) {
    ResetRendition(view, out);
    return;
  }
  if (view.Mode == ViewMode::TooSmall) {
    ResetRendition(view, out);
    MoveTo(view, out, view.CursorRow, 1);
    return;
  }
  const int lastRow = LastContentRow(model);
  const int visible = VisibleRows(view);
  if (lastRow < model.CursorRow && model.CursorRow <= visible) {
    // Nothing below the cursor: the prompt follows the last text written, as after any command.
    MoveTo(view, out, model.CursorRow, model.CursorColumn);
    ResetRendition(view, out);
    return;
  }
  // Rows of the screen below the terminal's bottom are shown by scrolling them into view, so
  // the whole screen stays readable above the prompt.
  int row = lastRow < visible ? lastRow : visible;
  if (row < 1) row = 1;
  MoveTo(view, out, row, 1);
  for (int next = visible + 1; next <= lastRow; ++next) {
    ResetRendition(view, out);
    out.Append("\r\n");
    view.CursorColumn = 1;
    for (int column = 0; column < ScreenColumns; ++column) {
      view.State[next - 1][column] = ShownState::Unknown;
      WriteCell(view, model, traits, out, next - 1, column);
    }
  }
  ResetRendition(view, out);
  if (lastRow < visible) {
    MoveTo(view, out, lastRow + 1, 1);
  } else {
    out.Append("\r\n");
  }
  view.CursorColumn = 1;
}
