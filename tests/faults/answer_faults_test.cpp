// Terminals that answer the reader's questions badly: in pieces, with a lone Esc, late, with
// garbage, or not at all after a while. None of it may quit the reader, hold up its screen or
// its exit, or reach the shell.
#include <memory>
#include <vector>

#include "e2e_support.h"
#include "typed_keys.h"

namespace faults {
namespace {

using namespace std::chrono_literals;
using e2e::Count;
using e2e::Patience;
using harness::AnswerPiece;
using harness::TerminalSession;
using keys::PgDn;
using keys::PgUp;

constexpr const char* CursorQuestion = "\x1b[6n";

// A plan for the cursor reports alone, numbered among themselves (0 and 1: the start-up ones,
// the second after the UTF-8 probe); the terminal's other answers (the cursor's style and
// colour) go at once.
harness::SessionOptions ReaderAnswering(harness::AnswerPlan plan) {
  harness::SessionOptions options = e2e::Reader();
  auto reports = std::make_shared<int>(0);
  options.Answers = [plan = std::move(plan), reports](int, const std::string& answer) {
    if (answer.empty() || answer.back() != 'R') return std::vector<AnswerPiece>{{0ms, answer}};
    return plan((*reports)++, answer);
  };
  return options;
}

// The start-up answer in pieces, or a lone Esc in its place: bytes that can begin the answer
// belong to it, and are no Esc key that quits the reader before its screen shows.
TEST(StartupAnswer, InPiecesOrALoneEscIsNoKey) {
  const struct {
    const char* name;
    harness::AnswerPlan plan;
  } cases[] = {
      {"ESC, then the rest 30 ms later",
       [](int, const std::string& answer) {
         return std::vector<AnswerPiece>{{0ms, answer.substr(0, 1)}, {30ms, answer.substr(1)}};
       }},
      {"ESC [ 5 ;, then the rest 200 ms later",
       [](int, const std::string& answer) {
         const size_t semicolon = answer.find(';');
         return std::vector<AnswerPiece>{{0ms, answer.substr(0, semicolon + 1)}, {200ms, answer.substr(semicolon + 1)}};
       }},
      {"a lone ESC", [](int, const std::string&) { return std::vector<AnswerPiece>{{0ms, "\x1b"}}; }},
  };
  for (const auto& c : cases) {
    TerminalSession session(ReaderAnswering(c.plan));
    EXPECT_TRUE(session.WaitFor([&] { return session.HasExited() || e2e::ShowsPage(session, 1); }, Patience)) << c.name;
    ASSERT_FALSE(session.HasExited()) << c.name << ": the answer was taken for Esc\n" << session.ScreenDump();
    session.Send("\x1b[B");
    EXPECT_TRUE(e2e::WaitForPage(session, 2)) << c.name;
    e2e::ExpectEscEndsCleanly(session, c.name);
  }
}

// Nothing waits for the start-up answer: the greeting goes out with the question, and an answer
// that comes while the greeting shows still tells the line's round trip, so the first screen is
// followed by the question that tells a slow line.
TEST(StartupAnswer, AnAnswerThatComesDuringTheGreetingIsUsed) {
  TerminalSession session(e2e::Reader());
  session.HoldReplies(true);
  ASSERT_TRUE(session.WaitForText("Issue #5...", Patience)) << session.ScreenDump();
  session.HoldReplies(false);
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  EXPECT_TRUE(session.WaitFor([&] { return Count(session.Transcript(), CursorQuestion) == 3; }, Patience))
      << "the answer that came during the greeting was not used";
  session.Send("\x1b");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(e2e::ExitCode(*status), 0);
}

// The information screen reads no key and needs no cursor: it asks the terminal nothing, so
// nothing holds it up, whatever the terminal answers.
TEST(StartupAnswer, TheInformationScreenAsksNothing) {
  auto options = e2e::Reader({"/INFO"});
  options.Answers = [](int, const std::string&) { return std::vector<AnswerPiece>{}; };
  TerminalSession info(options);
  const auto status = info.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(e2e::ExitCode(*status), 0);
  EXPECT_NE(info.ScreenDump().find("Folianto Version....... 1.00"), std::string::npos) << info.ScreenDump();
  EXPECT_EQ(info.Transcript().find(CursorQuestion), std::string::npos) << "the terminal was asked where its cursor is";
  EXPECT_EQ(info.CurrentModes(), info.InitialModes());
}

// A line judged slow (the answer after the first screen comes late), whose terminal then stops
// answering: once an answer is not back within a few round trips, the reader draws on without
// asking, and a key costs no wait for an answer that will not come.
TEST(FrameAnswer, ATerminalThatStopsAnsweringIsNoLongerAsked) {
  TerminalSession session(ReaderAnswering([](int index, const std::string& answer) {
    if (index <= 1) return std::vector<AnswerPiece>{{0ms, answer}};
    if (index == 2) return std::vector<AnswerPiece>{{400ms, answer}};
    return std::vector<AnswerPiece>{};
  }));
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  // The slow answer (nothing is drawn meanwhile), then the question after the next frame, which
  // goes unanswered.
  ASSERT_TRUE(session.WaitForQuiet(800ms, Patience));
  session.Send("\x1b[B");
  ASSERT_TRUE(e2e::WaitForPage(session, 2));
  ASSERT_TRUE(session.WaitFor([&] { return Count(session.Transcript(), CursorQuestion) >= 4; }, Patience))
      << "the line was not judged slow";
  const size_t silentFrom = session.TranscriptSize();
  for (int line = 3; line <= 6; ++line) {
    session.Send("\x1b[B");
    ASSERT_TRUE(e2e::WaitForPage(session, line));
  }
  EXPECT_LE(Count(session.Transcript().substr(silentFrom), CursorQuestion), 1u)
      << "a terminal that stopped answering was asked after every frame";
  e2e::ExpectEscEndsCleanly(session);
}

// A terminal that answers at start but not the question after the first screen has stopped
// answering: it is drawn on without the question from then on, also once the 5 s in which a late
// answer is still taken have passed. A question then would go unanswered again, and hold a frame
// up for seconds each time.
TEST(FrameAnswer, ATerminalThatStoppedAnsweringIsNotAskedAgainLater) {
  TerminalSession session(ReaderAnswering([](int index, const std::string& answer) {
    if (index <= 1) return std::vector<AnswerPiece>{{0ms, answer}};
    return std::vector<AnswerPiece>{};
  }));
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  ASSERT_TRUE(session.WaitFor([&] { return Count(session.Transcript(), CursorQuestion) >= 3; }, Patience))
      << "no question after the first screen";
  session.Send(PgDn);
  ASSERT_TRUE(e2e::WaitForPage(session, 24));
  // Past the time in which the late answer would still be taken.
  session.ReadFor(6s);
  const size_t silentFrom = session.TranscriptSize();
  for (int page = 0; page < 6; ++page) {
    session.Send(page % 2 == 0 ? PgDn : PgUp);
    ASSERT_TRUE(e2e::WaitForPage(session, page % 2 == 0 ? 47 : 24)) << "page " << page;
  }
  EXPECT_EQ(Count(session.Transcript().substr(silentFrom), CursorQuestion), 0u)
      << "a terminal that had stopped answering was asked again";
  e2e::ExpectEscEndsCleanly(session);
}

// On a slow line Esc waits for what is owed once: the closing frame asks nothing, and the one
// question on the way out follows the modes' undoing, so that the line mode comes back once
// the terminal has read all of it. Its answer is read, not left for the shell.
TEST(FrameAnswer, TheWayOutAsksOnceWhenTheModesAreUndone) {
  TerminalSession session(ReaderAnswering([](int index, const std::string& answer) {
    return std::vector<AnswerPiece>{{index <= 1 ? 0ms : 300ms, answer}};
  }));
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  ASSERT_TRUE(session.WaitForQuiet(800ms, Patience));
  session.Send("\x1b[B");
  ASSERT_TRUE(e2e::WaitForPage(session, 2));
  ASSERT_TRUE(session.WaitFor([&] { return Count(session.Transcript(), CursorQuestion) >= 4; }, Patience))
      << "the line was not judged slow";
  ASSERT_TRUE(session.WaitForQuiet(500ms, Patience));
  const size_t before = session.TranscriptSize();
  session.Send("\x1b");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(e2e::ExitCode(*status), 0);
  const std::string wayOut = session.Transcript().substr(before);
  EXPECT_EQ(Count(wayOut, CursorQuestion), 1u) << "asked more than once on the way out";
  const size_t pasteOff = wayOut.find("\x1b[?2004l");
  ASSERT_NE(pasteOff, std::string::npos) << "the modes were not undone";
  EXPECT_GT(wayOut.find(CursorQuestion), pasteOff) << "the closing frame asked where the cursor is";
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
  EXPECT_EQ(session.CursorColumn(), 1) << "an answer reached the shell's line\n" << session.ScreenDump();
}

}  // namespace
}  // namespace faults
