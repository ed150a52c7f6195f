#include "psf_font.h"

#include <zlib.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <stdexcept>

#include "utf8_decode.h"

namespace screenshot {
namespace {

constexpr uint8_t kPsf1Magic[] = {0x36, 0x04};
constexpr uint8_t kPsf1Has512Glyphs = 0x01;
constexpr uint8_t kPsf1HasUnicodeTable = 0x02;
constexpr uint8_t kPsf1HasSequences = 0x04;
constexpr uint16_t kPsf1Separator = 0xFFFF;
constexpr uint16_t kPsf1SequenceStart = 0xFFFE;

constexpr uint8_t kPsf2Magic[] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint32_t kPsf2HasUnicodeTable = 0x01;
constexpr uint8_t kPsf2Separator = 0xFF;
constexpr uint8_t kPsf2SequenceStart = 0xFE;

// gzread passes a file that is not gzipped through unchanged, so both kinds read alike.
std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::unique_ptr<gzFile_s, int (*)(gzFile)> in(gzopen(path.c_str(), "rb"), &gzclose);
  if (!in) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t buffer[16384];
  int got;
  while ((got = gzread(in.get(), buffer, sizeof buffer)) > 0) data.insert(data.end(), buffer, buffer + got);
  if (got < 0) throw std::runtime_error("cannot read " + path);
  return data;
}

uint32_t LittleEndian32(const std::vector<uint8_t>& data, size_t at) {
  return uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24;
}

bool StartsWith(const std::vector<uint8_t>& data, const uint8_t* magic, size_t length) {
  return data.size() >= length && std::equal(magic, magic + length, data.begin());
}

}  // namespace

PsfFont PsfFont::Load(const std::string& path) {
  PsfFont font;
  font.path_ = path;
  const std::vector<uint8_t> file = ReadWholeFile(path);
  if (StartsWith(file, kPsf1Magic, sizeof kPsf1Magic)) {
    font.ReadPsf1(file);
  } else if (StartsWith(file, kPsf2Magic, sizeof kPsf2Magic)) {
    font.ReadPsf2(file);
  } else {
    throw std::runtime_error(path + " is not a PSF font");
  }
  return font;
}

void PsfFont::ReadPsf1(const std::vector<uint8_t>& file) {
  if (file.size() < 4) throw std::runtime_error(path_ + ": header cut short");
  const uint8_t mode = file[2];
  const size_t glyphs = (mode & kPsf1Has512Glyphs) ? 512 : 256;
  width_ = 8;
  height_ = file[3];
  bytes_per_row_ = 1;
  bytes_per_glyph_ = static_cast<size_t>(height_);
  const size_t table_at = 4 + glyphs * bytes_per_glyph_;
  if (file.size() < table_at) throw std::runtime_error(path_ + ": glyphs cut short");
  bitmaps_.assign(file.begin() + 4, file.begin() + static_cast<std::ptrdiff_t>(table_at));

  if (!(mode & (kPsf1HasUnicodeTable | kPsf1HasSequences))) {
    for (size_t glyph = 0; glyph < glyphs; ++glyph) glyph_of_.emplace(static_cast<char32_t>(glyph), glyph);
    return;
  }
  // Per glyph: code points, then sequences (which a single cell never needs), then a separator.
  size_t glyph = 0;
  bool in_sequences = false;
  for (size_t at = table_at; at + 1 < file.size() && glyph < glyphs; at += 2) {
    const uint16_t value = static_cast<uint16_t>(file[at] | file[at + 1] << 8);
    if (value == kPsf1Separator) {
      ++glyph;
      in_sequences = false;
    } else if (value == kPsf1SequenceStart) {
      in_sequences = true;
    } else if (!in_sequences) {
      glyph_of_.emplace(value, glyph);
    }
  }
}

void PsfFont::ReadPsf2(const std::vector<uint8_t>& file) {
  if (file.size() < 32) throw std::runtime_error(path_ + ": header cut short");
  const uint32_t header_size = LittleEndian32(file, 8);
  const uint32_t flags = LittleEndian32(file, 12);
  const size_t glyphs = LittleEndian32(file, 16);
  bytes_per_glyph_ = LittleEndian32(file, 20);
  height_ = static_cast<int>(LittleEndian32(file, 24));
  width_ = static_cast<int>(LittleEndian32(file, 28));
  bytes_per_row_ = (width_ + 7) / 8;
  if (bytes_per_glyph_ < static_cast<size_t>(bytes_per_row_) * height_) {
    throw std::runtime_error(path_ + ": glyphs smaller than their size");
  }
  const size_t table_at = header_size + glyphs * bytes_per_glyph_;
  if (file.size() < table_at) throw std::runtime_error(path_ + ": glyphs cut short");
  bitmaps_.assign(file.begin() + header_size, file.begin() + static_cast<std::ptrdiff_t>(table_at));

  if (!(flags & kPsf2HasUnicodeTable)) {
    for (size_t glyph = 0; glyph < glyphs; ++glyph) glyph_of_.emplace(static_cast<char32_t>(glyph), glyph);
    return;
  }
  size_t glyph = 0;
  bool in_sequences = false;
  for (size_t at = table_at; at < file.size() && glyph < glyphs;) {
    if (file[at] == kPsf2Separator) {
      ++glyph;
      in_sequences = false;
      ++at;
    } else if (file[at] == kPsf2SequenceStart) {
      in_sequences = true;
      ++at;
    } else {
      const char32_t code_point = DecodeUtf8(file.data(), file.size(), at);
      if (!in_sequences && code_point != 0) glyph_of_.emplace(code_point, glyph);
    }
  }
}

bool PsfFont::Ink(char32_t code_point, int x, int y) const {
  const size_t glyph = glyph_of_.at(code_point);
  const uint8_t row_byte =
      bitmaps_[glyph * bytes_per_glyph_ + static_cast<size_t>(y) * bytes_per_row_ + static_cast<size_t>(x / 8)];
  return (row_byte >> (7 - x % 8)) & 1;
}

}  // namespace screenshot
