#include <cstdio>

#include "console/console.h"
#include "issue/issue_text.h"
#include "viewer/texts.h"
#include "viewer/viewer.h"

int main(int argc, char** argv) {
  SetUpConsole(argc, argv);
  LoadIssueText();
  DirectOutput = true;
  SetForeground(11);
  if (WantsInfoScreen()) ShowInfoScreen();
  if (!ConsoleHasTerminal()) {
    // Said before anything is written, so that nothing but the reason reaches the user.
    std::fputs("folianto: the reader needs a terminal for its screen and keys; start it in one (or use /INFO)\n",
               stderr);
    return 1;
  }
  WriteLine(TitleLine);
  WriteLine(CopyrightLine);
  WriteLine("");
  WriteLine(IssueGreeting);
  PauseMs(1200);
  RunViewer();
}
