#include "console/colours.h"

#include <gtest/gtest.h>

#include <memory>

#include <string>

namespace {

std::string Sgr(Rendition& current, uint8_t attribute, ColourDepth depth, bool bold = false, bool spaceOnly = false) {
  auto buffer = std::make_unique<ByteBuffer>();
  ByteBuffer& out = *buffer;
  AppendRendition(out, current, attribute, depth, bold, spaceOnly);
  return std::string(out.View());
}

TEST(Colours, PcColourBitsAreSwappedIntoTerminalOrder) {
  // PC: blue green cyan red magenta brown grey; SGR: red green yellow blue magenta cyan white.
  const int expected[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  for (int colour = 0; colour < 8; ++colour) EXPECT_EQ(TerminalColour(colour), expected[colour]) << colour;
}

TEST(Colours, StandardSixteenColours) {
  const struct {
    uint8_t attribute;
    const char* sgr;
  } cases[] = {
      {0x0F, "\x1b[0;97;40m"}, {0x1B, "\x1b[0;96;44m"}, {0x07, "\x1b[0;37;40m"},
      {0x06, "\x1b[0;33;40m"}, {0x4E, "\x1b[0;93;41m"}, {0x8C, "\x1b[5;91;40m"},
  };
  for (const auto& c : cases) {
    Rendition unknown;
    EXPECT_EQ(Sgr(unknown, c.attribute, ColourDepth::Standard16), c.sgr) << int(c.attribute);
  }
}

TEST(Colours, TrueColourUsesTheVgaPalette) {
  Rendition unknown;
  // Eleven parameters would be one too many for some terminals: the background goes apart.
  EXPECT_EQ(Sgr(unknown, 0x16, ColourDepth::TrueColour), "\x1b[0;38;2;170;85;0m\x1b[48;2;0;0;170m");
  Rendition reset = AfterReset;
  EXPECT_EQ(Sgr(reset, 0x1B, ColourDepth::TrueColour), "\x1b[38;2;85;255;255;48;2;0;0;170m");
  EXPECT_EQ(Sgr(reset, 0x8F, ColourDepth::TrueColour), "\x1b[5;38;2;255;255;255m\x1b[48;2;0;0;0m");
}

TEST(Colours, OnlyWhatChangedIsSent) {
  Rendition current;
  Sgr(current, 0x0F, ColourDepth::Standard16);
  EXPECT_EQ(Sgr(current, 0x0F, ColourDepth::Standard16), "");
  EXPECT_EQ(Sgr(current, 0x0B, ColourDepth::Standard16), "\x1b[96m");
  EXPECT_EQ(Sgr(current, 0x1B, ColourDepth::Standard16), "\x1b[44m");
  // A blank shows only its background: its foreground is not worth a sequence.
  EXPECT_EQ(Sgr(current, 0x17, ColourDepth::Standard16, false, true), "");
  EXPECT_EQ(Sgr(current, 0x07, ColourDepth::Standard16, false, true), "\x1b[40m");
}

TEST(Colours, LinuxConsoleBrightensByBold) {
  Rendition current;
  EXPECT_EQ(Sgr(current, 0x0B, ColourDepth::Standard16, true), "\x1b[0;1;36;40m");
  EXPECT_EQ(Sgr(current, 0x03, ColourDepth::Standard16, true), "\x1b[22m") << "cyan stays; only bold goes";
}

}  // namespace
