#pragma once

#include <set>
#include <vector>

#include "psf_font.h"
#include "rgb_image.h"
#include "terminal_session.h"

namespace screenshot {

// The cells of a terminal screen, row by row from the top.
using ScreenCells = std::vector<std::vector<harness::CellView>>;

struct PaintedScreen {
  RgbImage Image;
  std::set<char32_t> Missing;  // characters no font has a glyph for; their cells show no ink
};

// Each cell becomes one glyph box in its own colours. The fonts are tried in order for every
// character and must all have the same glyph size. Throws std::invalid_argument otherwise.
PaintedScreen PaintScreen(const ScreenCells& cells, const std::vector<PsfFont>& fonts);

}  // namespace screenshot
