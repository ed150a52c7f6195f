// The console core's rules, proved against a fake screen: what every real screen gets. Endings
// end the process, so they are death tests.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "console/command_tail.h"
#include "console/console.h"
#include "console/key_queue.h"
#include "console/leaving.h"
#include "console/screen.h"
#include "console/size_rule.h"
#include "tests/console/fake_screen.h"

namespace {

// A writable array rather than a literal, because argv holds plain char pointers and C++ does not
// let a string literal convert to one.
char ProgramName[] = "folianto";

// Sets up the console with a display and no arguments. `script` holds what successive screen reads
// deliver, one FakeInput per read; what arrives outside a read goes into Fake.Outside, which the
// tests fill after this returns.
void SetUpWith(std::deque<FakeInput> script) {
  ResetFake();
  Fake.Script = std::move(script);
  char* argv[] = {ProgramName, nullptr};
  SetUpConsole(1, argv);
  // Forgets the calls made by set-up, so a test's expected list starts with the first call it
  // causes itself.
  Fake.Calls.clear();
}

// Counts codes, not keys: an extended key uses up two of `count`, so PgDn alone needs WaitKeys(2)
// to give 0 and 0x51.
std::vector<int> WaitKeys(size_t count) {
  std::vector<int> codes;
  for (size_t k = 0; k < count; ++k) codes.push_back(WaitKey());
  return codes;
}

using Calls = std::vector<std::string>;

TEST(ConsoleCore, WaitKeyGivesAnExtendedKeyAsZeroThenItsScanCode) {
  const struct {
    const char* name;
    std::vector<PcKey> keys;
    std::vector<int> codes;
  } cases[] = {
      {"an ordinary key", {Key('a')}, {'a'}},
      {"Esc", {Key(27)}, {27}},
      {"PgDn", {Extended(0x51)}, {0, 0x51}},
      {"keys of both kinds", {Extended(0x48), Key('x'), Extended(0x50), Key(13)}, {0, 0x48, 'x', 0, 0x50, 13}},
  };
  for (const auto& c : cases) {
    SetUpWith({FakeInput{c.keys}});
    EXPECT_EQ(WaitKeys(c.codes.size()), c.codes) << c.name;
  }
}

// The first WaitKey takes the key and gives its 0; the second only hands over the scan code still
// owed. An unchanged call count proves that nothing was read, shown or checked between the two
// halves.
TEST(ConsoleCore, TheScanCodeComesAtOnceWithoutLookingAtTheScreen) {
  SetUpWith({FakeInput{{Extended(0x49)}}});
  ASSERT_EQ(WaitKey(), 0);
  const size_t callsBefore = Fake.Calls.size();
  EXPECT_EQ(WaitKey(), 0x49);
  EXPECT_EQ(Fake.Calls.size(), callsBefore);
}

// One read delivers all three keys, which make four codes. No "show" may appear, since a frame is
// due only when the queue and a read that does not wait both come up empty.
TEST(ConsoleCore, KeysAlreadyReadAreTakenWithoutAFrame) {
  SetUpWith({FakeInput{{Key('a'), Key('b'), Extended(0x51)}}});
  EXPECT_EQ(WaitKeys(4), (std::vector<int>{'a', 'b', 0, 0x51}));
  for (const std::string& call : Fake.Calls) EXPECT_NE(call, "show");
}

TEST(ConsoleCore, TheScreenIsShownOnlyJustBeforeAWait) {
  // The empty first entry answers "read 0", the look that does not wait. Having found no key,
  // WaitKey shows the screen and then blocks in "read wait", which takes the second entry with its
  // 'a'.
  SetUpWith({FakeInput{}, FakeInput{{Key('a')}}});
  EXPECT_EQ(WaitKey(), 'a');
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "read 0", "show", "read wait", "requests"}));
}

TEST(ConsoleCore, APauseShowsTheScreenFirstAndKeepsKeysForWaitKey) {
  SetUpWith({FakeInput{{Key('q')}}});
  PauseMs(5);
  // Stops the test here if nothing was called, because front() on an empty vector is undefined.
  ASSERT_FALSE(Fake.Calls.empty());
  EXPECT_EQ(Fake.Calls.front(), "show");
  EXPECT_EQ(Fake.Calls.at(1), "read pause");
  // The key is read and the pause goes on to its end: it is no key wait.
  EXPECT_EQ(Fake.Calls, (Calls{"show", "read pause", "read pause"}));
  // The pause took 'q' from the screen but left it in the queue, so this call finds it there.
  EXPECT_EQ(WaitKey(), 'q');
}

TEST(ConsoleCore, AStopIsActedOnAtTheNextTextOutput) {
  SetUpWith({});
  Fake.Outside = {StopInput()};
  WriteText("x");
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "stop?", "stop"}));
  // Cells counts from 0 and the cursor reports count from 1: the fake's cursor starts at column 5,
  // row 10, which is Cells[9][4].
  EXPECT_EQ(Screen.Cells[9][4].Character, 'x') << "the text is written after the stop";
}

// The screen is asked once, in "stop?", and its refusal uses the request up: the second write
// checks for requests but does not ask again.
TEST(ConsoleCore, AStopThatDoesNotStandAloneIsDropped) {
  SetUpWith({});
  Fake.StopsStandAlone = false;
  Fake.Outside = {StopInput()};
  WriteText("x");
  WriteText("y");
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "stop?", "requests"}));
}

// A second stop arrives while the first is being acted on. If it were kept, the second write would
// show another "stop?" and "stop" after its "requests".
TEST(ConsoleCore, StopsAskedForWhileStoppedAreDropped) {
  SetUpWith({});
  Fake.StopDuringStop = true;
  Fake.Outside = {StopInput()};
  WriteText("x");
  WriteText("y");
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "stop?", "stop", "requests"}));
}

// No stop came before this continue, so the console had no chance to take the display back itself;
// "resume" does it when the text output finds the request.
TEST(ConsoleCore, AContinueNotSeenComingTakesTheDisplayAgain) {
  SetUpWith({});
  Fake.Outside = {ContinueInput()};
  WriteText("x");
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "resume"}));
}

TEST(ConsoleCore, AStopTypedDuringAPauseIsActedOnInThePause) {
  SetUpWith({StopInput()});
  PauseMs(5);
  const Calls expectedStart{"show", "read pause", "stop?", "stop", "show"};
  // Makes sure that begin() + 5 below stays within the list.
  ASSERT_GE(Fake.Calls.size(), expectedStart.size());
  EXPECT_EQ(Calls(Fake.Calls.begin(), Fake.Calls.begin() + 5), expectedStart);
  // After the stop the pause waits out the rest of its time.
  EXPECT_EQ(Fake.Calls, (Calls{"show", "read pause", "stop?", "stop", "show", "read pause"}));
}

// The stop comes out of the first "read 0". It is acted on at once and the read is tried again,
// which finds 'a', so neither "show" nor a blocking read is needed.
TEST(ConsoleCore, AStopTypedBeforeAKeyReadIsActedOnBeforeAnyFrame) {
  SetUpWith({StopInput(), FakeInput{{Key('a')}}});
  EXPECT_EQ(WaitKey(), 'a');
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "read 0", "requests", "stop?", "stop", "read 0", "requests"}));
}

// While the notice stands in for the screen, a key that moved the text would move it out of
// sight: the extended keys are dropped as they are read. The keys with a character still count.
TEST(ConsoleCore, WhileTheNoticeShowsTheExtendedKeysAreDropped) {
  const struct {
    const char* name;
    std::deque<FakeInput> script;
    std::vector<int> codes;
  } cases[] = {
      {"PgDn during the notice, then PgDn once the screen is back",
       {NoticeInput({Extended(0x51)}), FakeInput{{Extended(0x51)}}},
       {0, 0x51}},
      {"the arrows, PgUp and Ctrl+PgDn",
       {NoticeInput({Extended(0x48), Extended(0x50), Extended(0x49), Extended(0x76)}), FakeInput{{Key('a')}}},
       {'a'}},
      {"Esc, Enter and a letter among them",
       {NoticeInput({Extended(0x51), Key(27), Key(13), Extended(0x50), Key('x')})},
       {27, 13, 'x'}},
  };
  for (const auto& c : cases) {
    SetUpWith(c.script);
    EXPECT_EQ(WaitKeys(c.codes.size()), c.codes) << c.name;
    // Full room means an empty queue, so this also catches an extended key queued behind the last
    // expected code, which comparing the codes alone would miss.
    EXPECT_EQ(KeyRoom(), KeyQueue::Capacity) << c.name << ": a key left over";
  }
}

TEST(ConsoleCore, WhileTheNoticeShowsAStopStillActs) {
  FakeInput stop = NoticeInput({});
  stop.Stop = true;
  SetUpWith({stop, FakeInput{{Key('a')}}});
  EXPECT_EQ(WaitKey(), 'a');
  // The same calls as for a stop without the notice: the notice filters keys, not requests.
  EXPECT_EQ(Fake.Calls, (Calls{"requests", "read 0", "requests", "stop?", "stop", "read 0", "requests"}));
}

TEST(ConsoleCore, WithoutADisplayTextIsPlainAndTheScreenStartsInTheCorner) {
  ResetFake();
  // Must come between the reset and SetUpConsole, which is why SetUpWith does not serve here. The
  // calls are not cleared afterwards either, so the single "plain hi" below also shows that set-up
  // made no recorded call.
  Fake.HasDisplay = false;
  char* argv[] = {ProgramName, nullptr};
  SetUpConsole(1, argv);
  EXPECT_FALSE(ConsoleHasTerminal());
  EXPECT_EQ(Screen.CurrentAttribute, 0x07);
  WriteText("hi");
  EXPECT_EQ(Fake.Calls, (Calls{"plain hi"}));
  EXPECT_EQ(Screen.Cells[0][0].Character, 'h');
}

// ---------------------------------------------------------------------------------------------
// Endings
// ---------------------------------------------------------------------------------------------

TEST(ConsoleCoreDeathTest, ABreakDiscardsTheKeysQueuedAndEndsAtTheKeyRead) {
  // EXPECT_EXIT runs the block in a child process and matches its stderr against the pattern. Had
  // WaitKey returned, a "key" line and status 0 would fail both checks. The cursor leaves from
  // 1,11 because it started at 5,10 and the break moves to the start of the next line.
  EXPECT_EXIT(
      {
        SetUpWith({BreakInput({Key('a'), Key('b')})});
        std::fprintf(stderr, "key %d\n", WaitKey());
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^prepare\nleave at 1,11\nexit 255\n$");
}

TEST(ConsoleCoreDeathTest, KeysAfterABreakAreDropped) {
  // Neither RequestBreak nor QueueKey ends the program, so the block reaches its own exit with
  // status 0. The room of 4096 is the whole queue: 'a' was not added.
  EXPECT_EXIT(
      {
        SetUpWith({});
        RequestBreak();
        QueueKey(Key('a'));
        std::fprintf(stderr, "room %zu\n", KeyRoom());
        std::_Exit(0);
      },
      testing::ExitedWithCode(0), "^room 4096\n$");
}

TEST(ConsoleCoreDeathTest, WhileTheNoticeShowsABreakStillEnds) {
  EXPECT_EXIT(
      {
        FakeInput ctrlC = BreakInput();
        ctrlC.Notice = true;
        SetUpWith({ctrlC});
        std::fprintf(stderr, "key %d\n", WaitKey());
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^prepare\nleave at 1,11\nexit 255\n$");
}

TEST(ConsoleCoreDeathTest, ABreakDuringAPauseEndsAtTheNextTextOutput) {
  // "paused" in the output proves that PauseMs returned normally and left the break pending;
  // WriteText is what ends the program.
  EXPECT_EXIT(
      {
        SetUpWith({BreakInput({Key('a')})});
        PauseMs(5);
        std::fprintf(stderr, "paused\n");
        WriteText("x");
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^paused\nprepare\nleave at 1,11\nexit 255\n$");
}

TEST(ConsoleCoreDeathTest, ABreakFromOutsideEndsAtTheNextTextOutput) {
  EXPECT_EXIT(
      {
        SetUpWith({});
        Fake.Outside = {BreakInput()};
        WriteText("x");
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^prepare\nleave at 1,11\nexit 255\n$");
}

// Before the first clear "^C" follows the text at the cursor, as on the PC; after it, at the
// cursor it would land on the title bar, which the prompt's line then pushes out of view.
TEST(ConsoleCoreDeathTest, OnAScreenLaidOutFullTheCaretCGoesOnALineBelowIt) {
  // The cursor is still reported at 5,10, not 1,11 as in the other breaks: "^C" is handed over to
  // be put below the screen instead of being written at the cursor.
  EXPECT_EXIT(
      {
        SetUpWith({});
        Fake.LaidOutFull = true;
        Fake.Outside = {BreakInput()};
        WriteText("x");
        std::_Exit(0);
      },
      testing::ExitedWithCode(255), "^prepare\nleave below \\^C at 5,10\nexit 255\n$");
}

TEST(ConsoleCoreDeathTest, EndProgramEndsWithItsStatus) {
  // An ordinary end has no "prepare" step and leaves the cursor where it was, at 5,10.
  EXPECT_EXIT(
      {
        SetUpWith({});
        EndProgram(3);
      },
      testing::ExitedWithCode(3), "^leave at 5,10\nexit 3\n$");
}

TEST(ConsoleCoreDeathTest, WithoutADisplayAFailedPlainWriteTurnsStatus0IntoAFailure) {
  const struct {
    int status;
    bool written;
    int exit;
  } cases[] = {{0, true, 0}, {0, false, 1}, {3, false, 3}, {3, true, 3}};
  for (const auto& c : cases) {
    // A lambda because EXPECT_EXIT is a macro: the comma inside the braces of argv would split its
    // arguments. Only a status of 0 is replaced, by 1; a 3 stays 3 even when the write failed.
    const auto end = [&] {
      ResetFake();
      Fake.HasDisplay = false;
      Fake.PlainTextWritten = c.written;
      char* argv[] = {ProgramName, nullptr};
      SetUpConsole(1, argv);
      EndProgram(c.status);
    };
    EXPECT_EXIT(end(), testing::ExitedWithCode(c.exit), "^exit " + std::to_string(c.exit) + "\n$")
        << c.status << (c.written ? " written" : " not written");
  }
}

TEST(ConsoleCoreDeathTest, TheFirstArgumentIsTheCommandTailsFirstRun) {
  // The empty argument adds nothing, the leading blanks of the second are skipped, and the blank
  // after "/INFO" ends the run, so "more" is never part of it.
  const auto setUpAndSay = [] {
    ResetFake();
    char first[] = "";
    char second[] = "  /INFO  ";
    char third[] = "more";
    char* argv[] = {ProgramName, first, second, third, nullptr};
    SetUpConsole(4, argv);
    std::fprintf(stderr, "[%.*s]\n", static_cast<int>(FirstArgument().size()), FirstArgument().data());
    std::_Exit(0);
  };
  EXPECT_EXIT(setUpAndSay(), testing::ExitedWithCode(0), "^\\[/INFO\\]\n$");
}

// ---------------------------------------------------------------------------------------------
// The pure parts
// ---------------------------------------------------------------------------------------------

TEST(CommandTail, TheFirstArgumentIsTheFirstRunAboveCode32) {
  // The end of an argument ends a run just as a blank does, so "/IN" and "FO" do not join. Bytes
  // from 0x80 up count as above 32, which a signed char comparison would get wrong. A run of 300
  // is cut to 256.
  const struct {
    std::vector<std::string> arguments;
    std::string first;
  } cases[] = {
      {{"/INFO"}, "/INFO"},         {{"/INFO", "more", "words"}, "/INFO"},
      {{"", "/INFO"}, "/INFO"},     {{"   /INFO"}, "/INFO"},
      {{"\t/INFO\t"}, "/INFO"},     {{"/IN FO"}, "/IN"},
      {{"/IN", "FO"}, "/IN"},       {{}, ""},
      {{" ", "\t", ""}, ""},        {{"a\x01z"}, "a"},
      {{"\xDB\xB0!"}, "\xDB\xB0!"}, {{std::string(300, 'x')}, std::string(256, 'x')},
  };
  for (const auto& c : cases) {
    // A copy that can be written to, since argv needs non-const pointers. It must not grow once
    // they are taken, or they would dangle.
    std::vector<std::string> storage = c.arguments;
    std::vector<char*> argv{ProgramName};
    for (std::string& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);
    FirstArgumentReader reader;
    // The count leaves out the closing null pointer but includes the program name, which the
    // reader must not take as the first argument.
    FeedArguments(reader, static_cast<int>(argv.size() - 1), argv.data());
    EXPECT_EQ(std::string(reader.Argument()), c.first) << testing::PrintToString(c.arguments);
  }
}

TEST(SizeRule, TheScreenNeeds80By24) {
  const struct {
    int columns;
    int rows;
    bool fits;
  } cases[] = {{80, 25, true}, {80, 24, true}, {200, 60, true}, {79, 25, false}, {80, 23, false}, {0, 0, false}};
  // FitsScreen takes the rows first, the reverse of the order in the table.
  for (const auto& c : cases) EXPECT_EQ(FitsScreen(c.rows, c.columns), c.fits) << c.columns << "x" << c.rows;
}

TEST(SizeRule, TheNoticeNamesTheSizesAndWhatToDo) {
  const std::string tmuxAdvice =
      "tmux's status line takes a row: \"tmux set status off\" gives it back, or make the window larger.";
  const struct {
    const char* display;
    const char* times;
    int columns;
    int rows;
    bool insideTmux;
    std::string notice;
  } cases[] = {
      {"terminal", "\xC3\x97", 60, 20, false,
       "Folianto needs a terminal of at least 80 \xC3\x97 24 (80 \xC3\x97 25 shows the key bar); this one is 60 "
       "\xC3\x97 20. Make the window larger."},
      {"window", "x", 79, 30, false,
       "Folianto needs a window of at least 80 x 24 (80 x 25 shows the key bar); this one is 79 x 30. Make the "
       "window larger."},
      // A tmux pane a row short has lost it to tmux's status line; other sizes have not.
      {"terminal", "x", 80, 23, true,
       "Folianto needs a terminal of at least 80 x 24 (80 x 25 shows the key bar); this one is 80 x 23. " + tmuxAdvice},
      {"terminal", "x", 120, 23, true,
       "Folianto needs a terminal of at least 80 x 24 (80 x 25 shows the key bar); this one is 120 x 23. " +
           tmuxAdvice},
      {"terminal", "x", 80, 22, true,
       "Folianto needs a terminal of at least 80 x 24 (80 x 25 shows the key bar); this one is 80 x 22. Make the "
       "window larger."},
      {"terminal", "x", 79, 23, true,
       "Folianto needs a terminal of at least 80 x 24 (80 x 25 shows the key bar); this one is 79 x 23. Make the "
       "window larger."},
      {"terminal", "x", 80, 23, false,
       "Folianto needs a terminal of at least 80 x 24 (80 x 25 shows the key bar); this one is 80 x 23. Make the "
       "window larger."},
  };
  // The tmux advice needs a pane that one more row would make large enough: 120 x 23 becomes 24
  // rows, while 80 x 22 would still have only 23 and 79 x 23 is also too narrow.
  for (const auto& c : cases) {
    char text[256];
    const int length = ComposeSizeNotice(text, sizeof text, c.display, c.times, c.columns, c.rows, c.insideTmux);
    EXPECT_EQ(std::string(text, static_cast<size_t>(length)), c.notice);
  }
  // Room for ten characters and the terminating zero. The result is the length that was stored,
  // not the length of the whole notice.
  char small[11];
  EXPECT_EQ(ComposeSizeNotice(small, sizeof small, "window", "x", 1, 1, false), 10);
  EXPECT_EQ(std::string(small), "Folianto n");
}

TEST(Leaving, TheLastContentRowIsTheLastWithAGlyphOrABackgroundOfItsOwn) {
  ScreenModel model;
  model.Reset(1, 1, 0x07, InheritedColours);
  model.ClearScreen();
  EXPECT_EQ(LastContentRow(model), 0) << "blank in the display's own colours";
  // PutCell counts rows from 0 while LastContentRow counts from 1 and keeps 0 for no content, so a
  // glyph in row 2 gives 3.
  model.PutCell(2, 40, 'A', 0x07);
  EXPECT_EQ(LastContentRow(model), 3) << "a glyph";
  model.PutCell(9, 0, 0xFF, 0x07);
  model.PutCell(10, 0, 0x00, 0x0F);
  EXPECT_EQ(LastContentRow(model), 3) << "codes whose glyph is empty, on black";
  model.PutCell(24, 79, ' ', 0x10);
  EXPECT_EQ(LastContentRow(model), 25) << "a blue background";
  ScreenModel black;
  black.Reset(1, 1, 0x07);
  black.ClearScreen();
  EXPECT_EQ(LastContentRow(black), 0) << "blank on the PC's black";
  // The background alone changes no cell; the clear that follows fills all 25 rows with blue, and
  // each then counts as content.
  black.SetBackground(1);
  black.ClearScreen();
  EXPECT_EQ(LastContentRow(black), 25) << "cleared in blue";
}

TEST(KeyQueue, KeysComeOutInOrderAcrossTheRingsEnd) {
  KeyQueue queue;
  uint8_t code = 0;
  // Adding and taking Capacity - 1 keys leaves the queue empty but one place short of the ring's
  // end, so the three keys that follow wrap round it.
  for (size_t k = 0; k < KeyQueue::Capacity - 1; ++k) {
    queue.Add(Key('a'));
    ASSERT_TRUE(queue.Take(code));
  }
  queue.Add(Key('1'));
  queue.Add(Extended(0x50));
  queue.Add(Key('2'));
  std::vector<int> codes;
  while (queue.Take(code)) {
    codes.push_back(code);
    // Succeeds only straight after the 0 of an extended key, so '1' and '2' add one code each and
    // 0x50 follows its 0.
    if (queue.TakeScanCode(code)) codes.push_back(code);
  }
  EXPECT_EQ(codes, (std::vector<int>{'1', 0, 0x50, '2'}));
}

TEST(KeyQueue, AFullQueueDropsFurtherKeysAndNoneIsNoKey) {
  KeyQueue queue;
  queue.Add({PcKeyKind::None, 'n'});
  EXPECT_TRUE(queue.Empty());
  // Ten keys too many. The first one out is still 'a', so the newest were dropped; had they
  // overwritten the oldest, it would be 'k'.
  for (size_t k = 0; k < KeyQueue::Capacity + 10; ++k) queue.Add(Key(static_cast<uint8_t>('a' + k % 26)));
  EXPECT_EQ(queue.Room(), 0u);
  EXPECT_EQ(queue.Length, KeyQueue::Capacity);
  uint8_t code = 0;
  ASSERT_TRUE(queue.Take(code));
  EXPECT_EQ(code, 'a');
}

TEST(KeyQueue, ClearingDropsTheKeysAndTheScanCodeOwed) {
  KeyQueue queue;
  queue.Add(Extended(0x51));
  queue.Add(Key('a'));
  uint8_t code = 0;
  ASSERT_TRUE(queue.Take(code));
  ASSERT_EQ(code, 0);
  // At this point 'a' is queued and 0x51 is still owed. If Clear forgot the owed code, it would
  // come out later without its 0 and read as the letter 'Q'.
  queue.Clear();
  EXPECT_FALSE(queue.TakeScanCode(code));
  EXPECT_FALSE(queue.Take(code));
  EXPECT_EQ(queue.Room(), KeyQueue::Capacity);
}

}  // namespace
