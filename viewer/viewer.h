// The reader: its state, the painters of its screen, the key loop and the information screen.
#pragma once

#include <cstdint>

inline constexpr int PaneRows = 23;
inline constexpr int PageStep = 23;
// The last page shows lines 300 to 322.
inline constexpr int16_t LastTopLine = 300;

// The issue line shown on screen row 2. Written only by the key loop, read by the painters.
extern int16_t TopLine;
// The code most recently returned by WaitKey.
extern uint8_t Key;

// Where the pane painter is: kept between its steps like TopLine, nothing else stored.
extern int PaneRow;
extern int PaneColumn;
extern int PaneLine;
extern int PaneCharacter;

void PaintTextPane();
void PaintBars();
void PaintLineCounter();

// What an extended key does to TopLine; sets `repaint` when the pane must be painted again.
int16_t NavigatedTopLine(int16_t topLine, uint8_t scanCode, bool& repaint);

void RunViewer();

// True when the first argument asks for the information screen.
bool WantsInfoScreen();
[[noreturn]] void ShowInfoScreen();
