#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace screenshot {

// A Linux console font in PSF version 1 or 2, gzipped or not, as the kbd and console-setup
// packages ship them.
class PsfFont {
 public:
  // Throws std::runtime_error when the file cannot be read or is not a PSF font.
  static PsfFont Load(const std::string& path);

  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Has(char32_t code_point) const { return glyph_of_.count(code_point) != 0; }
  // Whether pixel (x, y) of the glyph for `code_point` is set; the font must Have it.
  bool Ink(char32_t code_point, int x, int y) const;

 private:
  void ReadPsf1(const std::vector<uint8_t>& file);
  void ReadPsf2(const std::vector<uint8_t>& file);

  std::string path_;
  int width_ = 0;
  int height_ = 0;
  int bytes_per_row_ = 0;
  size_t bytes_per_glyph_ = 0;
  std::vector<uint8_t> bitmaps_;
  std::unordered_map<char32_t, size_t> glyph_of_;
};

}  // namespace screenshot
