#include "reader_screen.h"

#include <algorithm>
#include <iterator>

#include "issue/issue_text.h"
#include "viewer/texts.h"

namespace bench {
namespace {

void WriteBar(PcScreen& screen, int row, const char* text) {
  for (int column = 0; text[column] != 0 && column < PcColumns; ++column) {
    screen.Cells[row - 1][column] = {static_cast<uint8_t>(text[column]), BarAttribute};
  }
}

}  // namespace

PcScreen ClearedScreen() {
  PcScreen screen;
  for (auto& row : screen.Cells) std::fill(std::begin(row), std::end(row), PcCell{' ', ClearAttribute});
  return screen;
}

ReaderScreen::ReaderScreen() : screen_(ClearedScreen()) {
  WriteBar(screen_, 1, TitleBar);
  WriteBar(screen_, PcRows, KeyBar);
  PaintPane();
  PaintCounter();
}

void ReaderScreen::ShowTopLine(int topLine) {
  if (topLine == topLine_) return;
  topLine_ = topLine;
  PaintPane();
  PaintCounter();
}

void ReaderScreen::PaintPane() {
  for (int k = 0; k < PaneRows; ++k) {
    const IssueLine& line = IssueText[topLine_ + k];
    for (int column = 0; column < line.Length; ++column)
      screen_.Cells[k + 1][column] = {line.Text[column], PaneAttribute};
  }
}

void ReaderScreen::PaintCounter() {
  int number = topLine_ + PaneRows - 1;
  for (int digit = 2; digit >= 0; --digit) {
    screen_.Cells[0][CounterColumn - 1 + digit] = {static_cast<uint8_t>('0' + number % 10), BarAttribute};
    number /= 10;
  }
}

}  // namespace bench
