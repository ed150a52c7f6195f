#pragma once

#include <termios.h>

#include <string>

namespace harness {

// The modes an interactive shell leaves the terminal in when it runs a command: line editing,
// echo, signal keys, CR to NL on input and NL to CR NL on output, UTF-8 aware erase.
void SetShellCookedModes(termios& modes);

// The modes as `stty -g` prints them (iflag:oflag:cflag:lflag:cc0:...:cc31 in hexadecimal), so
// a test can compare them with what a child printed.
std::string FormatTerminalModes(const termios& modes);

// The modes of the terminal open on `fd`, formatted as above; empty when they cannot be read.
std::string ReadTerminalModes(int fd);

}  // namespace harness
