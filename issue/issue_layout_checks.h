// The layout the viewer and the readers count on, checked while the issue compiles: a line
// moved, widened or wrongly blanked in issue_lines.h stops the build here instead of showing up
// as a crooked screen.
#pragma once

#include "issue/issue_lines.h"
#include "issue/issue_text.h"

inline constexpr int BlankLineCount = 80;
inline constexpr int DistinctLineConstantCount = 218;

// Line numbers count from 1, like the issue's.
consteval const LineConstant& IssueLineAt(int number) { return *IssueLines[number - 1]; }

consteval bool IsAllSpaces(const LineConstant& line) {
  for (int i = 0; i < line.Length; ++i) {
    if (line.Text[i] != ' ') return false;
  }
  return true;
}

// The column (from 1) of the first character that is not a space, or 0 on an empty row.
consteval int FirstTextColumn(const LineConstant& line) {
  for (int i = 0; i < line.Length; ++i) {
    if (line.Text[i] != ' ') return i + 1;
  }
  return 0;
}

// How many spaces end the row.
consteval int TrailingSpaces(const LineConstant& line) {
  int count = 0;
  while (count < line.Length && line.Text[line.Length - 1 - count] == ' ') ++count;
  return count;
}

// Whether `text` (its whole length) stands in `line` from `column` on.
consteval bool HoldsAt(const LineConstant& line, int column, const LineConstant& text) {
  if (column < 1 || column - 1 + text.Length > line.Length) return false;
  for (int i = 0; i < text.Length; ++i) {
    if (line.Text[column - 1 + i] != text.Text[i]) return false;
  }
  return true;
}

// Whether `line` is `text` and nothing else but spaces, with the text starting at `column`.
consteval bool IsTextAt(const LineConstant& line, int column, const LineConstant& text) {
  return HoldsAt(line, column, text) && FirstTextColumn(line) == column &&
         TrailingSpaces(line) == line.Length - (column - 1 + text.Length);
}

consteval bool IsCentred(const LineConstant& line) {
  const int before = FirstTextColumn(line) - 1;
  const int after = TrailingSpaces(line);
  return before >= 0 && (before == after || before + 1 == after);
}

consteval int CountUses(const LineConstant& constant) {
  int uses = 0;
  for (const LineConstant* entry : IssueLines) {
    if (entry == &constant) ++uses;
  }
  return uses;
}

consteval int CountDistinctConstants() {
  int distinct = 0;
  for (int i = 0; i < IssueLineCount; ++i) {
    bool seenBefore = false;
    for (int j = 0; j < i && !seenBefore; ++j) seenBefore = IssueLines[j] == IssueLines[i];
    if (!seenBefore) ++distinct;
  }
  return distinct;
}

// A row of spaces written as its own literal would be a second blank constant.
consteval bool EveryEmptyRowIsBlank() {
  for (const LineConstant* entry : IssueLines) {
    if (IsAllSpaces(*entry) && entry != &Blank) return false;
  }
  return true;
}

consteval int ExpectedWidth(int number) {
  if (number == 93 || number == 129) return 79;
  if (number == 89 || number == 155) return 81;
  return 80;
}

consteval bool WidthsHold() {
  for (int number = 1; number <= IssueLineCount; ++number) {
    if (IssueLineAt(number).Length != ExpectedWidth(number)) return false;
  }
  return true;
}

// Loading keeps 80 characters of a wider constant, so its last one must not be worth reading.
consteval bool CutCharactersAreSpaces() {
  for (const LineConstant* entry : IssueLines) {
    if (entry->Length > 80 && entry->Text[80] != ' ') return false;
  }
  return true;
}

consteval bool LinesAreBlank(int first, int last) {
  for (int number = first; number <= last; ++number) {
    if (&IssueLineAt(number) != &Blank) return false;
  }
  return true;
}

consteval bool GapsBetweenSectionsAreBlank() {
  return LinesAreBlank(7, 7) && LinesAreBlank(9, 9) && LinesAreBlank(29, 29) &&
         LinesAreBlank(31, 31) && LinesAreBlank(64, 65) && LinesAreBlank(99, 100) &&
         LinesAreBlank(112, 113) && LinesAreBlank(125, 126) && LinesAreBlank(159, 159) &&
         LinesAreBlank(254, 254) && LinesAreBlank(278, 279) && LinesAreBlank(299, 300) &&
         LinesAreBlank(310, 321);
}

consteval bool IsText(int number) { return !IsAllSpaces(IssueLineAt(number)); }

// Each banner row draws from column 4 to column 75, with nothing else on the row.
consteval bool BannerRowsAligned() {
  for (int number = 1; number <= 6; ++number) {
    const LineConstant& row = IssueLineAt(number);
    if (FirstTextColumn(row) != 4 || TrailingSpaces(row) != 5) return false;
  }
  return true;
}

consteval bool IntroductionIndented() {
  if (FirstTextColumn(IssueLineAt(10)) != 1) return false;
  for (int number = 11; number <= 28; ++number) {
    const int column = FirstTextColumn(IssueLineAt(number));
    if (column != 0 && column != 4) return false;
  }
  return true;
}

// Title, blank, body, blank, signature: the body has text on its first and last lines.
consteval bool ReviewFramed(int title, int bodyFirst, int bodyLast, int signature) {
  return IsCentred(IssueLineAt(title)) && &IssueLineAt(bodyFirst - 1) == &Blank &&
         IsText(bodyFirst) && FirstTextColumn(IssueLineAt(bodyFirst)) == 9 && IsText(bodyLast) &&
         &IssueLineAt(bodyLast + 1) == &Blank && &IssueLineAt(signature) == &ReviewSignature;
}

// From line 166, 24 turns that alternate between the two speakers, Morvane first: the speaker's
// label, at least one spoken line, then a blank line; the last blank is line 253.
consteval bool InterviewTurnsHold() {
  int number = 166;
  for (int turn = 0; turn < 24; ++turn) {
    const LineConstant& speaker = turn % 2 == 0 ? MorvaneSpeaks : ZephrondalixSpeaks;
    if (&IssueLineAt(number++) != &speaker || !IsText(number)) return false;
    while (IsText(number)) {
      const LineConstant* spoken = &IssueLineAt(number++);
      if (spoken == &MorvaneSpeaks || spoken == &ZephrondalixSpeaks) return false;
    }
    ++number;  // the blank line that ends the turn
  }
  return number == 254;
}

// A block's opening line ("In Virgin news..."), then 1 to 4 lines, the first indented 16
// spaces, then a blank line, except for the last block, which runs to line 277.
consteval bool NewsBlockHolds(int opening, int lineCount) {
  if (lineCount < 1 || lineCount > 4) return false;
  if (FirstTextColumn(IssueLineAt(opening)) != 1) return false;
  if (FirstTextColumn(IssueLineAt(opening + 1)) != 17) return false;
  for (int number = opening + 1; number <= opening + lineCount; ++number) {
    if (!IsText(number)) return false;
  }
  return opening + lineCount == 277 || &IssueLineAt(opening + lineCount + 1) == &Blank;
}

static_assert(sizeof(IssueLines) / sizeof(IssueLines[0]) == IssueLineCount,
              "the issue has exactly 322 lines");

// g++ with AddressSanitizer will not compare the addresses of two constants at compile time, so
// in that build the checks below run only as the issue's unit tests.
#if !(defined(__SANITIZE_ADDRESS__) && !defined(__clang__))
static_assert(IsAllSpaces(Blank) && Blank.Length == 80, "the blank constant is 80 spaces");
static_assert(CountUses(Blank) == BlankLineCount, "the issue has exactly 80 blank lines");
static_assert(EveryEmptyRowIsBlank(), "every empty row is the one blank constant");
static_assert(CountDistinctConstants() == DistinctLineConstantCount,
              "322 lines from 218 distinct constants: no line repeats but the shared ones");
static_assert(WidthsHold(), "every line is 80 wide, but 93 and 129 (79) and 89 and 155 (81)");
static_assert(CutCharactersAreSpaces(), "the 81st character of a wide line is a space");
static_assert(GapsBetweenSectionsAreBlank(), "the lines between sections are blank");

static_assert(BannerRowsAligned(), "every banner row spans columns 4 to 75");
static_assert(IsTextAt(IssueLineAt(8), 35, Line<u8"■issue #5■", 10>), "line 8 at column 35");
static_assert(IntroductionIndented(), "the introduction's lines 11 to 28 are indented 3");
static_assert(IsTextAt(IssueLineAt(30), 28, Line<u8"--  The Warez review  --", 24>),
              "line 30 at column 28");
static_assert(IsTextAt(IssueLineAt(280), 29, Line<u8"--    Fan/Hate mail   --", 24>),
              "line 280 at column 29");
static_assert(IsTextAt(IssueLineAt(301), 35, Line<u8"Coming Soon:", 12>), "line 301, centred");
static_assert(IsTextAt(IssueLineAt(322), 33, Line<u8"-[END OF FILE]-", 15>),
              "the end marker at column 33 of line 322");

static_assert(IsTextAt(ReviewSignature, 49, Line<u8"- Skarrow", 9>),
              "the review signature starts at column 49");
static_assert(CountUses(ReviewSignature) == 4, "one signature line per review");
static_assert(ReviewFramed(32, 34, 61, 63), "Dark Forces: title 32, body 34-61, signature 63");
static_assert(IsTextAt(IssueLineAt(32), 35, Line<u8"Dark Forces", 11>));
static_assert(ReviewFramed(66, 68, 96, 98), "X-Com 2: title 66, body 68-96, signature 98");
static_assert(IsTextAt(IssueLineAt(66), 26, Line<u8"X-Com 2: Terror from the Deep", 29>));
static_assert(ReviewFramed(101, 103, 109, 111), "Flying Tigers: 101, 103-109, 111");
static_assert(IsTextAt(IssueLineAt(101), 34, Line<u8"Flying Tigers", 13>));
static_assert(ReviewFramed(114, 117, 122, 124), "Magic Carpet: 114, 117-122, 124");
static_assert(IsTextAt(IssueLineAt(114), 35, Line<u8"Magic Carpet", 12>));
static_assert(IsTextAt(IssueLineAt(115), 33, Line<u8"*floppy version*", 16>),
              "the Magic Carpet subtitle, centred");

static_assert(IsCentred(IssueLineAt(127)) && &IssueLineAt(128) == &Blank && IsText(129) &&
                  IsText(158),
              "the feature: heading 127, body 129-158");
static_assert(IsCentred(IssueLineAt(160)) && &IssueLineAt(161) == &Blank && IsText(162) &&
                  IsText(163) && LinesAreBlank(164, 165),
              "the interview: heading 160, introduction 162-163");
static_assert(CountUses(MorvaneSpeaks) == 12 && CountUses(ZephrondalixSpeaks) == 12,
              "each speaker has 12 turns");
static_assert(InterviewTurnsHold(), "24 turns from line 166: label, spoken lines, blank");

static_assert(IsCentred(IssueLineAt(255)) && &IssueLineAt(256) == &Blank, "news heading 255");
static_assert(NewsBlockHolds(257, 2) && NewsBlockHolds(261, 2) && NewsBlockHolds(265, 3) &&
                  NewsBlockHolds(270, 4) && NewsBlockHolds(276, 1),
              "news blocks at 257, 261, 265, 270 and 276");
static_assert(HoldsAt(IssueLineAt(257), 1, Line<u8"In id Software news...", 22>) &&
              HoldsAt(IssueLineAt(261), 1, Line<u8"In Virgin news...", 17>) &&
              HoldsAt(IssueLineAt(265), 1, Line<u8"In New World news...", 20>) &&
              HoldsAt(IssueLineAt(270), 1, Line<u8"In Bullfrog news...", 19>) &&
              HoldsAt(IssueLineAt(276), 1, Line<u8"In 7th Level news...", 20>));

static_assert(&IssueLineAt(281) == &Blank && IsText(282) && IsText(283) &&
                  &IssueLineAt(284) == &Blank && IsText(285) && IsText(290) &&
                  &IssueLineAt(291) == &Blank && IsText(292) && IsText(298),
              "mail: note 282-283, letter 285-290, reply 292-298");
static_assert(IsText(303) && IsText(305) && IsText(307) && IsText(309) &&
                  LinesAreBlank(302, 302) && LinesAreBlank(304, 304) &&
                  LinesAreBlank(306, 306) && LinesAreBlank(308, 308),
              "four releases at 303, 305, 307 and 309");
#endif
