#include "frame_floor.h"

#include <algorithm>
#include <iterator>
#include <vector>

#include "console/colours.h"
#include "console/cp437.h"

namespace bench {
namespace {

constexpr int RegionTop = 2;
constexpr int RegionBottom = 24;

// The terminal's cursor and rendition as the encoding goes along; -1 where not yet known.
struct Pen {
  int Row = 1;
  int Column = 1;
  int Foreground = -1;
  int Background = -1;
};

bool IsBlank(uint8_t code) { return code == 0x00 || code == 0x20 || code == 0xFF; }
int ForegroundOf(uint8_t attribute) { return attribute & 0x0F; }
int BackgroundOf(uint8_t attribute) { return (attribute >> 4) & 0x07; }

void AppendGlyph(std::string& out, uint8_t code) {
  if (IsBlank(code)) {
    out += ' ';
    return;
  }
  char bytes[4];
  out.append(bytes, static_cast<size_t>(EncodeUtf8(Cp437ToUnicode(code), bytes)));
}

bool SameLook(const PcCell& a, const PcCell& b, const FloorOptions& options) {
  if (IsBlank(a.Code) && IsBlank(b.Code)) {
    return !options.WithColours || BackgroundOf(a.Attribute) == BackgroundOf(b.Attribute);
  }
  if (a.Code != b.Code) return false;
  return !options.WithColours || a.Attribute == b.Attribute;
}

// ---------------------------------------------------------------------------------------------
// Cursor motion: every candidate is built and the shortest kept
// ---------------------------------------------------------------------------------------------

std::string Position(int row, int column) {
  std::string out = "\x1b[";
  if (row != 1 || column != 1) {
    out += std::to_string(row);
    if (column != 1) out += ';' + std::to_string(column);
  }
  return out + 'H';
}

std::string Horizontal(int count, char final) {
  return count == 1 ? std::string("\x1b[") + final : "\x1b[" + std::to_string(count) + final;
}

// Within the row; empty when there is nothing to do. Backwards: cursor backward, or CR and
// forward, whichever is shorter.
std::string WithinRow(int from, int to) {
  if (from == to) return {};
  if (to == 1) return "\r";
  if (to > from) return Horizontal(to - from, 'C');
  const std::string back = Horizontal(from - to, 'D');
  const std::string viaReturn = "\r" + Horizontal(to - 1, 'C');
  return back.size() <= viaReturn.size() ? back : viaReturn;
}

std::string Move(const Pen& pen, int row, int column) {
  if (pen.Row == row && pen.Column == column) return {};
  std::string best = Position(row, column);
  if (pen.Row == row) {
    const std::string along = WithinRow(pen.Column, column);
    if (along.size() < best.size()) best = along;
  }
  // LF goes down a row without scrolling except on the region's bottom row and the last one.
  if (pen.Row + 1 == row && pen.Row != RegionBottom && pen.Row != PcRows) {
    const std::string down = "\n" + WithinRow(pen.Column, column);
    if (down.size() < best.size()) best = down;
  }
  return best;
}

void MoveTo(Pen& pen, int row, int column, std::string& out) {
  out += Move(pen, row, column);
  pen.Row = row;
  pen.Column = column;
}

// ---------------------------------------------------------------------------------------------
// Rendition
// ---------------------------------------------------------------------------------------------

// The SGR sequence that gives a cell its look: the background always, the foreground only
// for a glyph. Empty without colours or when the look is already in force.
std::string Rendition(const Pen& pen, const PcCell& cell, const FloorOptions& options) {
  if (!options.WithColours) return {};
  const int foreground = ForegroundOf(cell.Attribute);
  const int background = BackgroundOf(cell.Attribute);
  std::vector<int> parts;
  if (!IsBlank(cell.Code) && pen.Foreground != foreground) {
    parts.push_back((foreground & 8 ? 90 : 30) + TerminalColour(foreground & 7));
  }
  if (pen.Background != background) parts.push_back(40 + TerminalColour(background));
  if (parts.empty()) return {};
  std::string out = "\x1b[";
  for (size_t k = 0; k < parts.size(); ++k) out += (k ? ";" : "") + std::to_string(parts[k]);
  return out + 'm';
}

void TakeRendition(Pen& pen, const PcCell& cell, const FloorOptions& options, std::string& out) {
  out += Rendition(pen, cell, options);
  if (!options.WithColours) return;
  if (!IsBlank(cell.Code)) pen.Foreground = ForegroundOf(cell.Attribute);
  pen.Background = BackgroundOf(cell.Attribute);
}

// ---------------------------------------------------------------------------------------------
// Rows
// ---------------------------------------------------------------------------------------------

using Row = PcCell[PcColumns];

// Writes the changed cells of row `row` in columns [0, limit), leaving the pen after the last.
void DrawCells(Pen& pen, const Row& shown, const Row& wanted, int row, int limit, const FloorOptions& options,
               std::string& out) {
  bool wroteAny = false;
  for (int column = 0; column < limit; ++column) {
    if (SameLook(shown[column], wanted[column], options)) continue;
    std::string move = Move(pen, row, column + 1);
    if (wroteAny && !move.empty()) {
      // Rewriting the unchanged gap puts the cursor here too, and may be shorter.
      std::string rewrite;
      bool possible = true;
      for (int k = pen.Column - 1; k < column && possible && rewrite.size() < move.size(); ++k) {
        possible = Rendition(pen, wanted[k], options).empty();
        AppendGlyph(rewrite, wanted[k].Code);
      }
      if (possible && rewrite.size() < move.size()) move = rewrite;
    }
    out += move;
    TakeRendition(pen, wanted[column], options, out);
    AppendGlyph(out, wanted[column].Code);
    pen.Row = row;
    pen.Column = column + 1 < PcColumns ? column + 2 : PcColumns;  // autowrap is off
    wroteAny = true;
  }
}

// One row: the shorter of writing every changed cell and ending with an erase of a blank tail.
void DrawRow(Pen& pen, Row& shown, const Row& wanted, int row, const FloorOptions& options, std::string& out) {
  Pen writing = pen;
  std::string written;
  DrawCells(writing, shown, wanted, row, PcColumns, options, written);

  const PcCell& last = wanted[PcColumns - 1];
  int blankFrom = PcColumns;
  while (blankFrom > 0 && IsBlank(wanted[blankFrom - 1].Code) &&
         BackgroundOf(wanted[blankFrom - 1].Attribute) == BackgroundOf(last.Attribute)) {
    --blankFrom;
  }
  int eraseFrom = -1;
  for (int column = blankFrom; column < PcColumns && eraseFrom < 0; ++column) {
    if (!SameLook(shown[column], wanted[column], options)) eraseFrom = column;
  }
  Pen erasing = pen;
  std::string erased;
  if (eraseFrom >= 0) {
    DrawCells(erasing, shown, wanted, row, eraseFrom, options, erased);
    MoveTo(erasing, row, eraseFrom + 1, erased);
    TakeRendition(erasing, PcCell{' ', last.Attribute}, options, erased);
    erased += "\x1b[K";
  }
  const bool erase = eraseFrom >= 0 && erased.size() < written.size();
  pen = erase ? erasing : writing;
  out += erase ? erased : written;
  std::copy(std::begin(wanted), std::end(wanted), std::begin(shown));
}

int FirstChangedColumn(const Row& shown, const Row& wanted, const FloorOptions& options) {
  for (int column = 0; column < PcColumns; ++column) {
    if (!SameLook(shown[column], wanted[column], options)) return column + 1;
  }
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Frames
// ---------------------------------------------------------------------------------------------

// Moves the pane by `shift` lines with the terminal's scrolling; the rows that come in are
// blank in the current background.
void Scroll(Pen& pen, PcScreen& shown, const PcScreen& wanted, int shift, const FloorOptions& options,
            std::string& out) {
  TakeRendition(pen, PcCell{'A', PaneAttribute}, options, out);
  const int lines = shift > 0 ? shift : -shift;
  const PcCell blank{' ', static_cast<uint8_t>(std::max(pen.Background, 0) << 4)};
  auto copyRow = [&](int from, int to) {
    std::copy(std::begin(shown.Cells[from - 1]), std::end(shown.Cells[from - 1]), std::begin(shown.Cells[to - 1]));
  };
  auto blankRow = [&](int row) { std::fill(std::begin(shown.Cells[row - 1]), std::end(shown.Cells[row - 1]), blank); };
  if (shift > 0) {
    for (int row = RegionTop; row <= RegionBottom - lines; ++row) copyRow(row + lines, row);
    for (int row = RegionBottom - lines + 1; row <= RegionBottom; ++row) blankRow(row);
  } else {
    for (int row = RegionBottom; row >= RegionTop + lines; --row) copyRow(row - lines, row);
    for (int row = RegionTop; row < RegionTop + lines; ++row) blankRow(row);
  }
  // Index and reverse index keep the column: the cursor goes where the edge row's new text
  // starts when that row is the first one drawn.
  const int edgeRow = shift > 0 ? RegionBottom : RegionTop;
  const bool edgeDrawnFirst = shift < 0 || lines == 1;
  const int column =
      edgeDrawnFirst ? FirstChangedColumn(shown.Cells[edgeRow - 1], wanted.Cells[edgeRow - 1], options) : 1;
  MoveTo(pen, edgeRow, column, out);
  for (int k = 0; k < lines; ++k) out += shift > 0 ? "\n" : "\x1bM";
}

// Pane rows first (the scrolled-in ones leading), then the key bar, then the title bar, whose
// counter leaves the cursor where the reader rests it.
std::vector<int> DrawingOrder(int shift) {
  std::vector<int> order;
  const int lines = shift > 0 ? shift : -shift;
  if (shift > 0) {
    for (int row = RegionBottom - lines + 1; row <= RegionBottom; ++row) order.push_back(row);
  } else if (shift < 0) {
    for (int row = RegionTop; row < RegionTop + lines; ++row) order.push_back(row);
  }
  for (int row = RegionTop; row <= RegionBottom; ++row) {
    if (std::find(order.begin(), order.end(), row) == order.end()) order.push_back(row);
  }
  order.push_back(PcRows);
  order.push_back(1);
  return order;
}

void DrawScreen(Pen& pen, PcScreen& shown, const PcScreen& wanted, int shift, const FloorOptions& options,
                std::string& out) {
  for (int row : DrawingOrder(shift)) DrawRow(pen, shown.Cells[row - 1], wanted.Cells[row - 1], row, options, out);
  MoveTo(pen, 1, CursorRestColumn, out);
}

Pen RestingPen(const FloorOptions& options) {
  Pen pen;
  pen.Row = 1;
  pen.Column = CursorRestColumn;
  if (options.WithColours) {
    pen.Foreground = ForegroundOf(BarAttribute);
    pen.Background = BackgroundOf(BarAttribute);
  }
  return pen;
}

}  // namespace

std::string KeyFloorBytes(const PcScreen& before, const PcScreen& after, int shift, FloorOptions options) {
  Pen inPlacePen = RestingPen(options);
  PcScreen inPlace = before;
  std::string best;
  DrawScreen(inPlacePen, inPlace, after, 0, options, best);
  // The pane moved with the text, or blanked whole by scrolling it up its full height (23 LFs,
  // cheaper than 23 reverse indexes when a page goes back).
  for (const int scroll : {shift, PaneRows}) {
    const int lines = scroll > 0 ? scroll : -scroll;
    if (lines == 0 || lines > PaneRows) continue;
    Pen scrollPen = RestingPen(options);
    PcScreen scrolled = before;
    std::string viaScroll;
    Scroll(scrollPen, scrolled, after, scroll, options, viaScroll);
    DrawScreen(scrollPen, scrolled, after, scroll, options, viaScroll);
    if (viaScroll.size() < best.size()) best = viaScroll;
  }
  return best;
}

std::string FirstScreenFloorBytes(const PcScreen& first, FloorOptions options) {
  std::string out;
  Pen pen;
  pen.Row = -1;  // anywhere
  PcScreen shown = ClearedScreen();
  // The erase fills with the current background: with colours, the clear's black goes first.
  TakeRendition(pen, PcCell{' ', ClearAttribute}, options, out);
  out += "\x1b[2J\x1b[2;24r";  // setting the region homes the cursor
  pen.Row = 1;
  pen.Column = 1;
  DrawScreen(pen, shown, first, 0, options, out);
  return out;
}

}  // namespace bench
