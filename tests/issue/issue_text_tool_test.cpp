// The folianto-issue-text tool, run as a child process: the issue as UTF-8 lines.
#include <gtest/gtest.h>

#include <cstdio>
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

}  // namespace
