// What the PC keyboard reports for a cursor, editing or function key held with Shift, Ctrl or
// Alt: other scan codes, not the plain key's (Ctrl+PgDn is 0x76, not 0x51). Pure; the terminal's
// key decoder and the Windows console's keys both use it.
#pragma once

#include <cstdint>

// The modifiers as the terminal's modifier parameter names them, less one: bit 0 Shift, bit 1
// Alt, bit 2 Ctrl.
inline constexpr unsigned ShiftModifier = 1;
inline constexpr unsigned AltModifier = 2;
inline constexpr unsigned CtrlModifier = 4;

// The scan code of the key whose plain scan code is `plainScanCode`, held with `modifiers`. Alt
// wins over Ctrl and Ctrl over Shift, as in the PC's keyboard handler; Shift leaves the cursor and
// editing keys as they are. A key outside the table keeps its plain code.
uint8_t ModifiedScanCode(uint8_t plainScanCode, unsigned modifiers);
