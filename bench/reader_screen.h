// The reader's 80 x 25 PC screen as the lines make it, built here from the issue
// table by the reader's documented rules and not by its painters, so that the floor does not
// inherit a fault of the program it measures.
#pragma once

#include <cstdint>

namespace bench {

inline constexpr int PcRows = 25;
inline constexpr int PcColumns = 80;
inline constexpr int PaneRows = 23;          // rows 2 to 24
inline constexpr int CounterColumn = 76;     // the three digits fill columns 76 to 78
inline constexpr int CursorRestColumn = 79;  // the cursor waits just after the counter

inline constexpr uint8_t BarAttribute = 0x1B;    // light cyan on blue
inline constexpr uint8_t PaneAttribute = 0x0F;   // white on black
inline constexpr uint8_t ClearAttribute = 0x0B;  // light cyan on black: the screen's clear

struct PcCell {
  uint8_t Code;  // code page 437
  uint8_t Attribute;
};

struct PcScreen {
  PcCell Cells[PcRows][PcColumns];  // [row - 1][column - 1]
};

// The screen right after the reader's clear: blanks in the clear's colours.
PcScreen ClearedScreen();

// The reader's screen as it changes: the bars once, then the pane and the counter for each
// top line. The pane is never cleared, so a line shorter than 80 leaves the cells past its
// end as an earlier paint left them.
class ReaderScreen {
 public:
  ReaderScreen();  // the first screen: bars, lines 1 to 23, counter 023
  void ShowTopLine(int topLine);
  int TopLine() const { return topLine_; }
  const PcScreen& Screen() const { return screen_; }

 private:
  void PaintPane();
  void PaintCounter();

  PcScreen screen_;
  int topLine_ = 1;
};

}  // namespace bench
