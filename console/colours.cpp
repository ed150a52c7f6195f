#include "console/colours.h"

namespace {

void AppendRgb(ByteBuffer& out, const char* prefix, const Rgb& colour) {
  out.Append(prefix);
  out.AppendNumber(colour.Red);
  out.Append(';');
  out.AppendNumber(colour.Green);
  out.Append(';');
  out.AppendNumber(colour.Blue);
}

}  // namespace

void AppendRendition(ByteBuffer& out, Rendition& current, uint8_t attribute, ColourDepth depth,
                     bool boldForBright, bool spaceOnly) {
  const int foreground = attribute & 0x0F;
  const int background = (attribute >> 4) & 0x07;
  const int blink = (attribute >> 7) & 1;
  const bool changeForeground = !spaceOnly && current.Foreground != foreground;
  const bool changeBackground = current.Background != background;
  const bool changeBlink = current.Blink != blink;
  if (!changeForeground && !changeBackground && !changeBlink) return;

  out.Append("\x1b[");
  bool first = true;
  auto separator = [&] {
    if (!first) out.Append(';');
    first = false;
  };
  if (changeBlink) {
    separator();
    out.Append(blink ? "5" : "25");
    current.Blink = blink;
  }
  if (changeForeground) {
    if (depth == ColourDepth::TrueColour) {
      separator();
      AppendRgb(out, "38;2;", VgaPalette[foreground]);
    } else if (boldForBright) {
      const int bold = foreground >> 3;
      if (current.Bold != bold) {
        separator();
        out.Append(bold ? "1" : "22");
        current.Bold = bold;
      }
      // Light red after red is only a change of bold: the colour number stays.
      if (current.Foreground < 0 || (current.Foreground & 7) != (foreground & 7)) {
        separator();
        out.AppendNumber(30 + TerminalColour(foreground & 7));
      }
    } else {
      separator();
      out.AppendNumber((foreground & 8 ? 90 : 30) + TerminalColour(foreground & 7));
    }
    current.Foreground = foreground;
  }
  if (changeBackground) {
    separator();
    if (depth == ColourDepth::TrueColour) {
      AppendRgb(out, "48;2;", VgaPalette[background]);
    } else {
      out.AppendNumber(40 + TerminalColour(background));
    }
    current.Background = background;
  }
  out.Append('m');
}
