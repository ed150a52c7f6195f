// The magazine issue as the program carries it: 322 display lines of code page 437 text, each
// already laid out for an 80-column screen, copied at start-up into one global table.
#pragma once

#include <cstdint>

inline constexpr int IssueLineCount = 322;

// A length byte (0 to 80) and room for 80 characters: 81 bytes. Only characters 1 to Length
// are meaningful.
struct IssueLine {
  uint8_t Length;
  uint8_t Text[80];
};
static_assert(sizeof(IssueLine) == 81);

// Numbered 1 to IssueLineCount like the issue's lines; entry 0 is never used.
extern IssueLine IssueText[IssueLineCount + 1];

// Fills IssueText from the line constants, entry 1 first, one assignment per entry.
void LoadIssueText();
