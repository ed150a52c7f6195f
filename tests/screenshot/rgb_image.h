#pragma once

#include <cstdint>
#include <vector>

namespace screenshot {

// Pixels row by row from the top left, each 0xRRGGBB.
struct RgbImage {
  int Width = 0;
  int Height = 0;
  std::vector<uint32_t> Pixels;

  RgbImage() = default;
  RgbImage(int width, int height) : Width(width), Height(height), Pixels(static_cast<size_t>(width) * height) {}
  uint32_t& At(int x, int y) { return Pixels[static_cast<size_t>(y) * Width + x]; }
  uint32_t At(int x, int y) const { return Pixels[static_cast<size_t>(y) * Width + x]; }
};

}  // namespace screenshot
