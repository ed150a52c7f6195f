// The folianto-issue-text tool, run as a child process: the issue as UTF-8 lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> RunTool(int& status) {
  std::vector<std::string> lines;
#ifdef _WIN32
  // Read as bytes: a text-mode pipe would turn the CR LF the tool must not write into LF.
  FILE* pipe = popen(FOLIANTO_ISSUE_TEXT_TOOL, "rb");
#else
  FILE* pipe = popen(FOLIANTO_ISSUE_TEXT_TOOL, "r");
#endif
  if (pipe == nullptr) return lines;
  std::string line;
  for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(c);
    }
  }
  if (!line.empty()) lines.push_back(line + "<no newline>");
  status = pclose(pipe);
  return lines;
}

TEST(IssueTextTool, PrintsEveryLineAsUtf8WithoutPadding) {
  int status = -1;
  const std::vector<std::string> lines = RunTool(status);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(lines.size(), 322u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].empty() || lines[i].back() != ' ') << "line " << i + 1;
    EXPECT_EQ(lines[i].find('\r'), std::string::npos) << "line " << i + 1 << " has a CR";
  }
  EXPECT_EQ(lines[7], std::string(34, ' ') + "\u25A0issue #5\u25A0");
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[321], std::string(32, ' ') + "-[END OF FILE]-");
  EXPECT_EQ(lines[1].substr(0, 6), "   \u2588") << "the banner's drawing glyphs";
}

// The checked-in copy was written apart from the program, so this also checks the tool's way
// from code page 437 back to UTF-8.
TEST(IssueTextTool, PrintsTheCheckedInCopyOfTheIssue) {
  int status = -1;
  const std::vector<std::string> lines = RunTool(status);
  EXPECT_EQ(status, 0);
  std::ifstream golden(FOLIANTO_ISSUE_GOLDEN);
  std::vector<std::string> expected;
  for (std::string line; std::getline(golden, line);) expected.push_back(line);
  ASSERT_EQ(expected.size(), 322u) << "read " << FOLIANTO_ISSUE_GOLDEN;
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], expected[i]) << "line " << i + 1;
}

}  // namespace
