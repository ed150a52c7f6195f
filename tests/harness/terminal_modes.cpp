#include "terminal_modes.h"

#include <cstdio>

namespace harness {

void SetShellCookedModes(termios& modes) {
  modes.c_iflag = ICRNL | IXON | IUTF8;
  modes.c_oflag = OPOST | ONLCR;
  modes.c_cflag = CS8 | CREAD;
  modes.c_lflag = ISIG | ICANON | IEXTEN | ECHO | ECHOE | ECHOK | ECHOCTL | ECHOKE;
  for (cc_t& control : modes.c_cc) control = 0;
  modes.c_cc[VINTR] = 0x03;     // ^C
  modes.c_cc[VQUIT] = 0x1c;     // ^backslash
  modes.c_cc[VERASE] = 0x7f;    // DEL, what terminals send for Backspace
  modes.c_cc[VKILL] = 0x15;     // ^U
  modes.c_cc[VEOF] = 0x04;      // ^D
  modes.c_cc[VSTART] = 0x11;    // ^Q
  modes.c_cc[VSTOP] = 0x13;     // ^S
  modes.c_cc[VSUSP] = 0x1a;     // ^Z
  modes.c_cc[VREPRINT] = 0x12;  // ^R
  modes.c_cc[VDISCARD] = 0x0f;  // ^O
  modes.c_cc[VWERASE] = 0x17;   // ^W
  modes.c_cc[VLNEXT] = 0x16;    // ^V
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  cfsetispeed(&modes, B38400);
  cfsetospeed(&modes, B38400);
}

std::string FormatTerminalModes(const termios& modes) {
  char field[64];
  std::snprintf(field, sizeof field, "%lx:%lx:%lx:%lx", static_cast<unsigned long>(modes.c_iflag),
                static_cast<unsigned long>(modes.c_oflag), static_cast<unsigned long>(modes.c_cflag),
                static_cast<unsigned long>(modes.c_lflag));
  std::string text = field;
  for (cc_t control : modes.c_cc) {
    std::snprintf(field, sizeof field, ":%x", static_cast<unsigned>(control));
    text += field;
  }
  return text;
}

std::string ReadTerminalModes(int fd) {
  termios modes{};
  if (fd < 0 || tcgetattr(fd, &modes) != 0) return {};
  return FormatTerminalModes(modes);
}

}  // namespace harness
