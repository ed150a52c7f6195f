// The reader under a long run of random keystrokes in a pseudo-terminal: arrows and pages in
// every spelling, keys it ignores, broken sequences, control bytes, characters and garbage.
// After every batch the screen must show exactly the page a simple model of the keys predicts.
//
//   FOLIANTO_SOAK_KEYS=2000000 FOLIANTO_SOAK_SEED=12345 ./soak_tests
//
// runs a longer soak or repeats one (the seed is printed on every run; with CI set it is fixed).
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <vector>

#include "e2e_support.h"
#include "keystrokes.h"
#include "process_probe.h"

namespace soak {
namespace {

using e2e::Patience;
using harness::TerminalSession;

uint64_t NumberFromEnvironment(const char* name, uint64_t otherwise) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != 0 ? std::strtoull(text, nullptr, 10) : otherwise;
}

constexpr uint64_t CiSeed = 19950705;

struct Batch {
  std::vector<Keystroke> Keys;
  std::string Bytes;
};

// Small enough that the reader usually takes a batch in one read.
constexpr size_t BatchByteLimit = 900;
constexpr int BatchKeyLimit = 64;

std::string Describe(const Batch& batch) {
  std::string text;
  for (const auto& key : batch.Keys) text += std::string("  ") + key.Kind + ": \"" + Printable(key.Bytes) + "\"\n";
  return text;
}

TEST(Soak, RandomKeystrokesAlwaysLeaveTheRightPageOnScreen) {
  // CI runs the same keystrokes every time, so that a failure there is the program's and not
  // the seed's; elsewhere each run tries new ones.
  const bool inCi = std::getenv("CI") != nullptr && *std::getenv("CI") != 0;
  const uint64_t seed = NumberFromEnvironment("FOLIANTO_SOAK_SEED", inCi ? CiSeed : std::random_device{}());
  const uint64_t keystrokes = NumberFromEnvironment("FOLIANTO_SOAK_KEYS", 100000);
  std::cout << "soak: seed " << seed << ", " << keystrokes << " keystrokes (FOLIANTO_SOAK_SEED=" << seed
            << " repeats this run)" << std::endl;
  KeystrokeSource source(seed);
  std::mt19937_64 sizes(seed ^ 0x5eedu);

  TerminalSession session(e2e::Reader());
  ASSERT_TRUE(e2e::WaitForPage(session, 1));
  const probe::ChildTerminal terminal(session.Pid());
  ASSERT_TRUE(terminal.IsOpen());

  int topLine = 1;
  uint64_t sent = 0;
  uint64_t batches = 0;
  uint64_t bytes = 0;
  const auto start = std::chrono::steady_clock::now();
  while (sent < keystrokes) {
    Batch batch;
    const int wanted = std::uniform_int_distribution<int>(1, BatchKeyLimit)(sizes);
    while (static_cast<int>(batch.Keys.size()) < wanted && sent < keystrokes && batch.Bytes.size() < BatchByteLimit) {
      Keystroke key = source.Next();
      topLine = TopLineAfter(topLine, key.Effect);
      batch.Bytes += key.Bytes;
      batch.Keys.push_back(std::move(key));
      ++sent;
    }
    session.Send(batch.Bytes);
    bytes += batch.Bytes.size();
    ++batches;
    // Every byte read, and the page the model predicts on screen.
    const bool settled = probe::WaitPolling(
        session, [&] { return terminal.UnreadInput() == 0 && static_cast<bool>(e2e::ShowsPage(session, topLine)); },
        Patience);
    ASSERT_TRUE(settled) << "seed " << seed << ", batch " << batches << " (keystrokes up to " << sent
                         << "), unread input " << terminal.UnreadInput() << ":\n"
                         << Describe(batch) << e2e::ShowsPage(session, topLine).message();
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::cout << "soak: " << sent << " keystrokes (" << bytes << " bytes) in " << batches << " batches, "
            << elapsed.count() << " s: " << static_cast<long>(static_cast<double>(sent) / elapsed.count())
            << " keystrokes per second" << std::endl;
  RecordProperty("keystrokes_per_second", static_cast<int>(static_cast<double>(sent) / elapsed.count()));

  // Nothing more is drawn once the keys are handled, and the page stays right.
  EXPECT_TRUE(session.WaitForQuiet(std::chrono::milliseconds(100), Patience));
  EXPECT_TRUE(e2e::ShowsPage(session, topLine));

  session.Send("\x1b");
  const auto status = session.WaitExit(Patience);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(e2e::ExitCode(*status), 0);
  EXPECT_TRUE(harness::RowIs(session, 1, "Folianto v1.00 --- Coded by: Zephrondalix"));
  EXPECT_EQ(session.CurrentModes(), session.InitialModes());
  EXPECT_TRUE(session.CursorVisible());
}

}  // namespace
}  // namespace soak
