// Cursor motion: absolute positioning, or the shorter relative move where one exists.
#include "console/renderer_internal.h"

namespace render {
namespace {

int DigitCount(int number) { return number >= 100 ? 3 : (number >= 10 ? 2 : 1); }

// A line feed moves down one row without scrolling only away from the bottom of the scroll
// region and of the terminal.
bool LineFeedIsSafe(const TerminalView& view) {
  const int bottom = view.RegionTop != 0 ? view.RegionBottom : view.Rows;
  return view.CursorRow != bottom && view.CursorRow < view.Rows;
}

int AbsoluteMoveCost(int row, int column) {
  return 2 + (row == 1 && column == 1 ? 0 : DigitCount(row) + (column == 1 ? 0 : 1 + DigitCount(column))) + 1;
}

}  // namespace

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

// The shell's text is above and around, and its true rows are known only as well as the
// terminal reported the cursor.
void MoveInline(TerminalView& view, ByteBuffer& out, int row, int column) {
  if (row < view.CursorRow) {
    AppendCsi(out, view.CursorRow - row, 'A');
  } else if (row > view.CursorRow) {
    AppendCsi(out, row - view.CursorRow, 'B');
  }
  view.CursorRow = row;
  MoveWithinRow(view, out, column);
}

}  // namespace render
