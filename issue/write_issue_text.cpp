// Prints the issue as the program holds it, one line of UTF-8 per issue line with the padding
// trimmed, so that the text can be read, searched or fed to another pager.
#include <cstdio>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "console/cp437.h"
#include "issue/issue_text.h"

int main() {
#ifdef _WIN32
  // UTF-8 lines as they are: a text-mode stdout would put a CR before every LF.
  _setmode(_fileno(stdout), _O_BINARY);
#endif
  LoadIssueText();
  for (int number = 1; number <= IssueLineCount; ++number) {
    const IssueLine& entry = IssueText[number];
    int length = entry.Length;
    while (length > 0 && entry.Text[length - 1] == ' ') --length;
    char utf8[80 * 3 + 2];
    int size = 0;
    for (int i = 0; i < length; ++i) size += EncodeUtf8(Cp437ToUnicode(entry.Text[i]), utf8 + size);
    utf8[size++] = '\n';
    if (std::fwrite(utf8, 1, size, stdout) != static_cast<size_t>(size)) return 1;
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
