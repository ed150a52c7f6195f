#include "tests/console/fake_screen.h"

#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "console/console.h"
#include "console/console_clock.h"
#include "console/screen.h"

FakeScreen Fake;

void ResetFake() { Fake = FakeScreen(); }

namespace {

void Report(const FakeInput& input) {
  for (const PcKey key : input.Keys) QueueKey(key);
  if (input.Break) RequestBreak();
  if (input.Stop) RequestStop();
  if (input.Continue) RequestContinue();
}

// The ending's calls are a death test's: what the tests look for goes to standard error.
void Say(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  std::fflush(stderr);
}

}  // namespace

void ReadCommandTail(int argc, char** argv, FirstArgumentReader& reader) { FeedArguments(reader, argc, argv); }

bool TakeScreen() {
  if (Fake.HasDisplay) Screen.Reset(5, 10, 0x1F);
  return Fake.HasDisplay;
}

void TakeScreenRequests() {
  Fake.Calls.push_back("requests");
  if (Fake.Outside.empty()) return;
  Report(Fake.Outside.front());
  Fake.Outside.pop_front();
}

void ShowScreen() { Fake.Calls.push_back("show"); }

bool WaitForLastFrame() { return false; }

std::chrono::milliseconds ConsoleClock() { return Fake.Clock; }

void ReadScreenInput(std::chrono::milliseconds timeout) {
  Fake.Calls.push_back(timeout.count() < 0 ? "read wait" : timeout.count() == 0 ? "read 0" : "read pause");
  if (Fake.Script.empty()) {
    // A wait with no limit and nothing to come would never end.
    if (timeout.count() < 0) throw std::logic_error("the core waits for input the script does not have");
    if (timeout.count() > 0) Fake.Clock += timeout;
    return;
  }
  Fake.ShowsNotice = Fake.Script.front().Notice;
  Report(Fake.Script.front());
  Fake.Script.pop_front();
}

bool StopStandsAlone() {
  Fake.Calls.push_back("stop?");
  return Fake.StopsStandAlone;
}

void StopScreen() {
  Fake.Calls.push_back("stop");
  if (Fake.StopDuringStop) RequestStop();
}

void ResumeScreen() { Fake.Calls.push_back("resume"); }

void WritePlainText(std::string_view text) { Fake.Calls.push_back("plain " + std::string(text)); }

bool ScreenLaidOutFull() { return Fake.LaidOutFull; }

bool ScreenShowsNotice() { return Fake.ShowsNotice; }

void PrepareScreenForBreak() { Say("prepare"); }

void LeaveScreen(std::string_view lineBelow) {
  std::string below(lineBelow);
  if (below.size() >= 2 && below.compare(below.size() - 2, 2, "\r\n") == 0) below.resize(below.size() - 2);
  Say("leave" + (below.empty() ? "" : " below " + below) + " at " + std::to_string(Screen.CursorColumn) + "," +
      std::to_string(Screen.CursorRow));
}

bool FinishPlainText() { return Fake.PlainTextWritten; }

void EndProcess(int status) {
  Say("exit " + std::to_string(status));
  _exit(status);
}
