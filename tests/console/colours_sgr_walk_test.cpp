// What the terminal makes of the SGR sequences: a small interpreter of the parameters the
// console may send follows a long walk through every attribute, and after each step the
// terminal's look must be the attribute's, with no parameter that changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console/colours.h"
#include "pc_colours_golden.h"

namespace {

constexpr int Unknown = -99;
constexpr int Rgb = 0x1000000;  // added to a 24-bit colour, to tell it from a palette index

struct Look {
  int Foreground = Unknown;  // palette index 0-15, or Rgb + colour
  int Background = Unknown;
  int Bold = Unknown;
  int Blink = Unknown;
  friend bool operator==(const Look&, const Look&) = default;
};

std::string Printable(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) text += c == '\x1b' ? std::string("ESC") : std::string(1, c);
  return text;
}

// Applies one SGR sequence to `look`; returns what is wrong with it, empty when nothing is.
std::string Interpret(const std::string& sequence, Look& look) {
  if (sequence.empty()) return "";
  if (sequence.size() < 4 || sequence.compare(0, 2, "\x1b[") != 0 || sequence.back() != 'm') {
    return "not one SGR sequence";
  }
  std::vector<int> parameters;
  std::istringstream in(sequence.substr(2, sequence.size() - 3));
  std::string part;
  while (std::getline(in, part, ';')) {
    // An empty parameter means 0, which would reset everything: never wanted.
    if (part.empty() || part.find_first_not_of("0123456789") != std::string::npos) return "a parameter that is no number";
    parameters.push_back(std::stoi(part));
  }
  for (size_t k = 0; k < parameters.size(); ++k) {
    const Look before = look;
    const int p = parameters[k];
    auto rgb = [&]() {
      if (k + 4 >= parameters.size() || parameters[k + 1] != 2) return -1;
      const int colour = (parameters[k + 2] << 16) | (parameters[k + 3] << 8) | parameters[k + 4];
      k += 4;
      return Rgb + colour;
    };
    if (p == 1) {
      look.Bold = 1;
    } else if (p == 22) {
      look.Bold = 0;
    } else if (p == 5) {
      look.Blink = 1;
    } else if (p == 25) {
      look.Blink = 0;
    } else if (p >= 30 && p <= 37) {
      look.Foreground = p - 30;
    } else if (p >= 90 && p <= 97) {
      look.Foreground = p - 90 + 8;
    } else if (p >= 40 && p <= 47) {
      look.Background = p - 40;
    } else if (p == 38 || p == 48) {
      const int colour = rgb();
      if (colour < 0) return "a broken 38/48 form";
      (p == 38 ? look.Foreground : look.Background) = colour;
    } else {
      return "parameter " + std::to_string(p) + " is not one the console means to send";
    }
    if (look == before) return "parameter " + std::to_string(p) + " changes nothing";
  }
  return "";
}

struct Mode {
  const char* Name;
  ColourDepth Depth;
  bool BoldForBright;
};

// Whether the terminal shows `attribute` as the PC would; a blank cell's foreground is free.
std::string Mismatch(const Look& look, uint8_t attribute, const Mode& mode, bool spaceOnly) {
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  const int blink = attribute >> 7;
  std::ostringstream out;
  const bool trueColour = mode.Depth == ColourDepth::TrueColour;
  const int wantedBackground = trueColour ? Rgb + int(VgaRgbOfPc[background]) : TerminalIndexOfPc[background];
  if (look.Background != wantedBackground) out << "background " << look.Background << " not " << wantedBackground << "; ";
  if (look.Blink != blink) out << "blink " << look.Blink << " not " << blink << "; ";
  if (spaceOnly) return out.str();
  int wantedForeground = TerminalIndexOfPc[foreground & 7] + (foreground & 8);
  if (trueColour) wantedForeground = Rgb + int(VgaRgbOfPc[foreground]);
  if (mode.BoldForBright && !trueColour) {
    wantedForeground = TerminalIndexOfPc[foreground & 7];
    if (look.Bold != foreground >> 3) out << "bold " << look.Bold << " for foreground " << foreground << "; ";
  }
  if (look.Foreground != wantedForeground) out << "foreground " << look.Foreground << " not " << wantedForeground << "; ";
  return out.str();
}

TEST(ColoursSgrWalk, EveryStepShowsTheAttributeAndSendsOnlyWhatChanges) {
  const Mode modes[] = {
      {"16 colours", ColourDepth::Standard16, false},
      {"16 colours, bright by bold", ColourDepth::Standard16, true},
      {"true colour", ColourDepth::TrueColour, false},
  };
  auto buffer = std::make_unique<ByteBuffer>();
  for (const Mode& mode : modes) {
    Rendition current;
    Look look;
    uint32_t seed = 1995;
    uint8_t previous = 0;
    bool previousSpaceOnly = false;
    for (int step = 0; step < 20000; ++step) {
      seed = seed * 1103515245u + 12345u;
      // Every attribute in turn, then random ones; now and then the same one again.
      uint8_t attribute = step < 256 ? static_cast<uint8_t>(step) : static_cast<uint8_t>(seed >> 16);
      if (step % 7 == 3) attribute = previous;
      const bool spaceOnly = ((seed >> 8) & 3) == 0;
      buffer->Clear();
      AppendRendition(*buffer, current, attribute, mode.Depth, mode.BoldForBright, spaceOnly);
      const std::string sent(buffer->View());
      const std::string where = std::string(mode.Name) + ", step " + std::to_string(step) + ", attribute " +
                                std::to_string(attribute) + (spaceOnly ? " (blank)" : "") + ": sent " + Printable(sent);
      ASSERT_EQ(Interpret(sent, look), "") << where;
      ASSERT_EQ(Mismatch(look, attribute, mode, spaceOnly), "") << where;
      if (attribute == previous && step > 0 && (spaceOnly || !previousSpaceOnly)) {
        ASSERT_EQ(sent, "") << where << " for the attribute already shown";
      }
      previous = attribute;
      previousSpaceOnly = spaceOnly;
    }
  }
}

TEST(ColoursSgrWalk, TheFirstSequenceSetsEveryPart) {
  // From an unknown state nothing can be left out, whatever the attribute.
  const struct {
    uint8_t attribute;
    ColourDepth depth;
    bool bold;
    const char* sgr;
  } cases[] = {
      {0x00, ColourDepth::Standard16, false, "\x1b[25;30;40m"},
      {0x8F, ColourDepth::Standard16, false, "\x1b[5;97;40m"},
      {0x71, ColourDepth::Standard16, false, "\x1b[25;34;47m"},
      {0x09, ColourDepth::Standard16, true, "\x1b[25;1;34;40m"},
      {0x31, ColourDepth::Standard16, true, "\x1b[25;22;34;46m"},
      {0x3D, ColourDepth::TrueColour, false, "\x1b[25;38;2;255;85;255;48;2;0;170;170m"},
      {0xC8, ColourDepth::TrueColour, false, "\x1b[5;38;2;85;85;85;48;2;170;0;0m"},
  };
  for (const auto& c : cases) {
    Rendition unknown;
    auto buffer = std::make_unique<ByteBuffer>();
    AppendRendition(*buffer, unknown, c.attribute, c.depth, c.bold, false);
    EXPECT_EQ(Printable(std::string(buffer->View())), Printable(c.sgr)) << "attribute " << int(c.attribute);
  }
}

}  // namespace
