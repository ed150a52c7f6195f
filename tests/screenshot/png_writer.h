#pragma once

#include <string>

#include "rgb_image.h"

namespace screenshot {

// Writes the image as a PNG: with a palette when it has at most 256 colours (a text screen has
// 16, and the file is then a third of the size), as 8-bit RGB otherwise. Throws
// std::runtime_error when the file cannot be written.
void WritePng(const std::string& path, const RgbImage& image);

}  // namespace screenshot
