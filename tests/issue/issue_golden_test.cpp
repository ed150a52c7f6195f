// The words of the issue, pinned: every entry of IssueText after LoadIssueText against a
// checked-in copy of the issue (golden/issue.txt, UTF-8, one line per entry, trailing spaces
// left off). The layout checks fix the shape of the lines; only this copy notices two lines
// swapped or a word changed. The copy is decoded here with its own small table, so a wrong
// glyph in the program's code page table cannot make both sides agree.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "issue/issue_text.h"

namespace {

// The only characters the issue holds besides printable ASCII, with their code page 437 codes.
struct Glyph {
  const char* Utf8;
  unsigned char Code;
};
constexpr Glyph Glyphs[] = {
    {"\u2500", 0xC4},  // ─
    {"\u2588", 0xDB},  // █
    {"\u2584", 0xDC},  // ▄
    {"\u2580", 0xDF},  // ▀
    {"\u25A0", 0xFE},  // ■
};

// The golden line in code page 437, or nothing if it holds a character outside the table.
std::optional<std::string> Cp437Of(const std::string& utf8) {
  std::string codes;
  for (size_t at = 0; at < utf8.size();) {
    const unsigned char byte = utf8[at];
    if (byte >= 0x20 && byte <= 0x7E) {
      codes += static_cast<char>(byte);
      ++at;
      continue;
    }
    bool known = false;
    for (const Glyph& glyph : Glyphs) {
      const std::string sequence = glyph.Utf8;
      if (utf8.compare(at, sequence.size(), sequence) == 0) {
        codes += static_cast<char>(glyph.Code);
        at += sequence.size();
        known = true;
        break;
      }
    }
    if (!known) return std::nullopt;
  }
  return codes;
}

// An entry as readable text for failure messages, through the same small table.
std::string Utf8Of(const IssueLine& entry) {
  std::string text;
  for (int i = 0; i < entry.Length; ++i) {
    const unsigned char code = entry.Text[i];
    bool known = false;
    for (const Glyph& glyph : Glyphs) {
      if (glyph.Code == code) {
        text += glyph.Utf8;
        known = true;
      }
    }
    if (!known) {
      if (code >= 0x20 && code <= 0x7E) {
        text += static_cast<char>(code);
      } else {
        std::ostringstream hex;
        hex << "<0x" << std::hex << static_cast<int>(code) << ">";
        text += hex.str();
      }
    }
  }
  return text;
}

std::vector<std::string> ReadGoldenLines(std::string& whole) {
  std::ifstream file(FOLIANTO_ISSUE_GOLDEN, std::ios::binary);
  std::ostringstream content;
  content << file.rdbuf();
  whole = content.str();
  std::vector<std::string> lines;
  std::istringstream stream(whole);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

class IssueGolden : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { LoadIssueText(); }
};

TEST_F(IssueGolden, TheCopyHasOneLineForEachEntry) {
  std::string whole;
  const std::vector<std::string> lines = ReadGoldenLines(whole);
  ASSERT_EQ(lines.size(), 322u) << "read " << FOLIANTO_ISSUE_GOLDEN;
  EXPECT_EQ(whole.back(), '\n');
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].empty() || lines[i].back() != ' ') << "line " << i + 1 << " ends with a space";
  }
}

TEST_F(IssueGolden, EveryEntryReadsAsTheCopy) {
  std::string whole;
  const std::vector<std::string> lines = ReadGoldenLines(whole);
  ASSERT_EQ(lines.size(), 322u) << "read " << FOLIANTO_ISSUE_GOLDEN;
  for (int number = 1; number <= IssueLineCount; ++number) {
    const std::string& golden = lines[number - 1];
    const std::optional<std::string> codes = Cp437Of(golden);
    ASSERT_TRUE(codes.has_value()) << "line " << number << " of the copy holds an unexpected character";
    const IssueLine& entry = IssueText[number];
    ASSERT_LE(codes->size(), entry.Length) << "line " << number;
    const std::string expected = *codes + std::string(entry.Length - codes->size(), ' ');
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry.Text), entry.Length), expected)
        << "line " << number << "\n  copy:  " << golden << "\n  entry: " << Utf8Of(entry);
  }
}

}  // namespace
