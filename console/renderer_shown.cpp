// What the terminal is believed to show, compared with what the model holds.
#include <cstring>

#include "console/renderer_internal.h"

namespace render {
namespace {

struct RowStates {
  ShownState States[ScreenColumns];
};

constexpr RowStates AllCellsKnown = [] {
  RowStates row{};
  for (ShownState& state : row.States) state = ShownState::Cell;
  return row;
}();

}  // namespace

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

bool RowKnown(const TerminalView& view, int row) {
  return std::memcmp(view.State[row], AllCellsKnown.States, sizeof AllCellsKnown.States) == 0;
}

// The quick test that spares the cell-by-cell comparison for rows that did not change.
bool RowShownExactly(const TerminalView& view, const ScreenModel& model, int modelRow, int shownRow) {
  return std::memcmp(view.Shown[shownRow], model.Cells[modelRow], sizeof(model.Cells[modelRow])) == 0 &&
         RowKnown(view, shownRow);
}

}  // namespace render
