#include "screen_painter.h"

#include <stdexcept>
#include <utility>

#include "utf8_decode.h"

namespace screenshot {
namespace {

// The first code point of a cell's UTF-8; 0 for an empty cell.
char32_t FirstCodePoint(const std::string& utf8) {
  size_t at = 0;
  return utf8.empty() ? 0 : DecodeUtf8(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), at);
}

// The console fonts draw code page 437's pointers at 0x10 and 0x11 under the names of the
// larger triangles.
char32_t LookAlike(char32_t code_point) {
  switch (code_point) {
    case U'\u25BA': return U'\u25B6';  // ► as ▶
    case U'\u25C4': return U'\u25C0';  // ◄ as ◀
    default: return 0;
  }
}

const PsfFont* FontFor(const std::vector<PsfFont>& fonts, char32_t& code_point) {
  for (char32_t candidate : {code_point, LookAlike(code_point)}) {
    if (candidate == 0) continue;
    for (const PsfFont& font : fonts) {
      if (font.Has(candidate)) {
        code_point = candidate;
        return &font;
      }
    }
  }
  return nullptr;
}

}  // namespace

PaintedScreen PaintScreen(const ScreenCells& cells, const std::vector<PsfFont>& fonts) {
  if (fonts.empty()) throw std::invalid_argument("no font given");
  const int width = fonts.front().Width();
  const int height = fonts.front().Height();
  for (const PsfFont& font : fonts) {
    if (font.Width() != width || font.Height() != height) {
      throw std::invalid_argument("the fonts differ in glyph size");
    }
  }
  const int columns = cells.empty() ? 0 : static_cast<int>(cells.front().size());
  PaintedScreen painted;
  painted.Image = RgbImage(columns * width, static_cast<int>(cells.size()) * height);

  for (size_t row = 0; row < cells.size(); ++row) {
    for (size_t column = 0; column < cells[row].size(); ++column) {
      const harness::CellView& cell = cells[row][column];
      uint32_t ink = cell.Foreground;
      uint32_t paper = cell.Background;
      if (cell.Reverse) std::swap(ink, paper);
      // A blinking cell is drawn in its visible phase; the program's colours are exact, so bold
      // is not brightened either.
      char32_t code_point = FirstCodePoint(cell.Text);
      const PsfFont* font = code_point > U' ' ? FontFor(fonts, code_point) : nullptr;
      if (code_point > U' ' && !font) painted.Missing.insert(code_point);
      const int left = static_cast<int>(column) * width;
      const int top = static_cast<int>(row) * height;
      for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
          painted.Image.At(left + x, top + y) = font && font->Ink(code_point, x, y) ? ink : paper;
        }
      }
    }
  }
  return painted;
}

}  // namespace screenshot
