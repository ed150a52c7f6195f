// The PC's colours as a terminal must show them, written out from the PC's colour numbering and
// the VGA palette rather than taken from the program's tables.
#pragma once

#include <cstdint>

// The terminal colour (0 black, 1 red, 2 green, 3 yellow, 4 blue, 5 magenta, 6 cyan, 7 white)
// of the PC colours 0-7: black, blue, green, cyan, red, magenta, brown, light grey.
inline constexpr int TerminalIndexOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

inline constexpr uint32_t VgaRgbOfPc[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
