// The ways terminals send the keys the decoder knows, with the PC scan code each must give.
// Used by the table tests and, as known keys to hide in noise, by the random stream tests.
#pragma once

#include <cstdint>
#include <string_view>

struct KeyForm {
  const char* Terminal;  // who sends it this way
  std::string_view Bytes;
  uint8_t ScanCode;
};

// "\033" rather than "\x1b": an octal escape stops after three digits, so "\033" "B" cannot
// run together into one character the way "\x1bB" would.
inline constexpr KeyForm KeyForms[] = {
    // The four keys the viewer scrolls with, in every spelling.
    {"xterm normal cursor mode", "\033[A", 0x48},
    {"xterm normal cursor mode", "\033[B", 0x50},
    {"xterm application cursor mode", "\033OA", 0x48},
    {"xterm application cursor mode", "\033OB", 0x50},
    {"xterm Ctrl", "\033[1;5A", 0x48},
    {"xterm Shift", "\033[1;2B", 0x50},
    {"xterm Ctrl+Alt+Shift", "\033[1;8A", 0x48},
    {"xterm, empty key number", "\033[;5B", 0x50},
    {"old xterm, modifier alone", "\033O5A", 0x48},
    {"old xterm, modifier alone", "\033O2B", 0x50},
    {"modifier alone after CSI, read like the SS3 form", "\033[5A", 0x48},
    {"rxvt Shift", "\033[a", 0x48},
    {"rxvt Ctrl", "\033Ob", 0x50},
    {"VT220, Linux console, tmux, screen", "\033[5~", 0x49},
    {"VT220, Linux console, tmux, screen", "\033[6~", 0x51},
    {"xterm Shift", "\033[5;2~", 0x49},
    {"xterm Ctrl", "\033[6;5~", 0x51},
    {"rxvt Shift", "\033[5$", 0x49},
    {"rxvt Ctrl", "\033[6^", 0x51},
    {"rxvt Ctrl+Shift", "\033[5@", 0x49},
    // The other cursor and editing keys.
    {"xterm", "\033[D", 0x4B},
    {"xterm", "\033[C", 0x4D},
    {"xterm application cursor mode", "\033OD", 0x4B},
    {"xterm Alt", "\033[1;3C", 0x4D},
    {"xterm", "\033[H", 0x47},
    {"xterm", "\033[F", 0x4F},
    {"xterm application cursor mode", "\033OH", 0x47},
    {"xterm application cursor mode", "\033OF", 0x4F},
    {"xterm Ctrl", "\033[1;5H", 0x47},
    {"Linux console, screen, tmux", "\033[1~", 0x47},
    {"Linux console, screen, tmux", "\033[4~", 0x4F},
    {"rxvt", "\033[7~", 0x47},
    {"rxvt", "\033[8~", 0x4F},
    {"VT220", "\033[2~", 0x52},
    {"VT220", "\033[3~", 0x53},
    {"xterm Shift", "\033[3;2~", 0x53},
    // F1-F12.
    {"xterm", "\033OP", 0x3B},
    {"xterm", "\033OQ", 0x3C},
    {"xterm", "\033OR", 0x3D},
    {"xterm", "\033OS", 0x3E},
    {"xterm Ctrl", "\033[1;5P", 0x3B},
    {"xterm Shift", "\033[1;2S", 0x3E},
    {"old xterm Shift", "\033O2Q", 0x3C},
    {"VT220 style, rxvt", "\033[11~", 0x3B},
    {"VT220 style, rxvt", "\033[12~", 0x3C},
    {"VT220 style, rxvt", "\033[13~", 0x3D},
    {"VT220 style, rxvt", "\033[14~", 0x3E},
    {"xterm, rxvt", "\033[15~", 0x3F},
    {"xterm", "\033[17~", 0x40},
    {"xterm", "\033[18~", 0x41},
    {"xterm", "\033[19~", 0x42},
    {"xterm", "\033[20~", 0x43},
    {"xterm", "\033[21~", 0x44},
    {"xterm", "\033[23~", 0x85},
    {"xterm", "\033[24~", 0x86},
    {"xterm Ctrl", "\033[24;5~", 0x86},
    {"Linux console", "\033[[A", 0x3B},
    {"Linux console", "\033[[B", 0x3C},
    {"Linux console", "\033[[C", 0x3D},
    {"Linux console", "\033[[D", 0x3E},
    {"Linux console", "\033[[E", 0x3F},
};
