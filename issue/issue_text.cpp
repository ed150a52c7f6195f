#include "issue/issue_text.h"

#include "issue/issue_layout_checks.h"
#include "issue/issue_lines.h"

IssueLine IssueText[IssueLineCount + 1];

namespace {

constexpr int ScreenWidth = 80;

// A constant wider than the screen keeps only the characters that fit.
void AssignIssueLine(IssueLine& entry, const LineConstant& constant) {
  entry.Length = constant.Length < ScreenWidth ? constant.Length : ScreenWidth;
  for (int i = 0; i < entry.Length; ++i) entry.Text[i] = constant.Text[i];
}

}  // namespace

void LoadIssueText() {
  for (int number = 1; number <= IssueLineCount; ++number) {
    AssignIssueLine(IssueText[number], *IssueLines[number - 1]);
  }
}
