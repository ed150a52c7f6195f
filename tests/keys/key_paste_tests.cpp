// Bracketed pastes: the terminal marks pasted text with "ESC [ 200 ~" and "ESC [ 201 ~", and
// nothing between the marks is a key. A paste whose end mark never comes must not swallow the
// keyboard for ever. Also the Esc wait set for a slower line.
#include <string>

#include "key_test_support.h"

namespace {

constexpr auto Start = 1000ms;
constexpr const char* PasteStart = "\033[200~";
constexpr const char* PasteEnd = "\033[201~";

TEST(KeyPaste, NothingInAPasteIsAKeyAndKeysAfterItAre) {
  const struct {
    const char* name;
    std::string pasted;
  } cases[] = {
      {"text", "Dark Forces\r"},
      {"every key the reader acts on", "\033\033[B\033[6~\033OA\x03\x1a"},
      {"a start mark inside", "\033[200~x"},
      {"the end mark begun and broken off", "\033[201\033[20x\033\033[2"},
      {"control bytes and invalid UTF-8", std::string("\x00\x18\x7f\xc3\xff", 5)},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    EXPECT_TRUE(Feed(decoder, PasteStart + c.pasted + PasteEnd, Start).empty()) << c.name;
    EXPECT_EQ(Feed(decoder, "\033[B", Start), Events{Extended(0x50)}) << c.name;
    EXPECT_FALSE(KeyDeadline(decoder).has_value()) << c.name;
  }
}

TEST(KeyPaste, APasteSplitAcrossReadsAtEveryByteIsStillConsumed) {
  const std::string stream = std::string(PasteStart) + "a\x1a\033[B" + PasteEnd + "\033[6~";
  for (size_t split = 0; split <= stream.size(); ++split) {
    KeyDecoder decoder;
    Events events = Feed(decoder, stream.substr(0, split), Start);
    Append(events, Feed(decoder, stream.substr(split), Start + 5ms));
    EXPECT_EQ(events, Events{Extended(0x51)}) << "split at " << split;
  }
}

TEST(KeyPaste, AnUnendedPasteEndsAfterASecondOfSilence) {
  KeyDecoder decoder;
  EXPECT_TRUE(Feed(decoder, std::string(PasteStart) + "abc", Start).empty());
  EXPECT_EQ(KeyDeadline(decoder), Start + 1000ms);
  EXPECT_TRUE(Feed(decoder, "\033[B", Start + 999ms).empty()) << "still the paste";
  EXPECT_EQ(KeyDeadline(decoder), Start + 999ms + 1000ms) << "each pasted byte keeps the paste going";
  EXPECT_EQ(Feed(decoder, "\033[B", Start + 999ms + 1000ms), Events{Extended(0x50)}) << "a key after the silence";
}

TEST(KeyPaste, ALongPasteNeedsNoMemory) {
  KeyDecoder decoder;
  Feed(decoder, PasteStart, Start);
  const std::string chunk(4096, 'x');
  for (int k = 0; k < 256; ++k) EXPECT_TRUE(Feed(decoder, chunk, Start + std::chrono::milliseconds(k)).empty());
  EXPECT_EQ(decoder.PendingLength, 0);
  EXPECT_EQ(Feed(decoder, std::string(PasteEnd) + "\033[5~", Start + 300ms), Events{Extended(0x49)});
}

// Over a remote line one key's bytes can come in packets some way apart: the wait for the rest
// of a sequence is the decoder's own setting.
TEST(KeyTiming, TheEscWaitIsTheDecodersOwn) {
  const struct {
    std::chrono::milliseconds wait;
    std::chrono::milliseconds gap;
    Events expected;
  } cases[] = {
      {60ms, 22ms, {Extended(0x50)}},
      {60ms, 59ms, {Extended(0x50)}},
      {60ms, 60ms, {Key(EscKey), Key('['), Key('B')}},
  };
  for (const auto& c : cases) {
    KeyDecoder decoder;
    decoder.EscapeWait = c.wait;
    Events events = Feed(decoder, "\033", Start);
    EXPECT_EQ(KeyDeadline(decoder), Start + c.wait);
    Append(events, Feed(decoder, "[B", Start + c.gap));
    EXPECT_EQ(events, c.expected) << "wait " << c.wait.count() << " ms, gap " << c.gap.count() << " ms";
  }
}

}  // namespace
