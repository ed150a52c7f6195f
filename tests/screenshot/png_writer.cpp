#include "png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace screenshot {
namespace {

using Bytes = std::vector<unsigned char>;

void AppendBigEndian(Bytes& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<unsigned char>(value >> shift));
}

void AppendChunk(Bytes& out, std::string_view type, const Bytes& data) {
  AppendBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t type_at = out.size();
  out.insert(out.end(), type.begin(), type.end());
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data, not the length.
  const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(out.size() - type_at));
  AppendBigEndian(out, static_cast<uint32_t>(crc));
}

// Every row starts with filter type 0: the screen's flat colours compress well without one.
Bytes ScanLines(const RgbImage& image, const std::map<uint32_t, int>* palette) {
  Bytes rows;
  rows.reserve(static_cast<size_t>(image.Height) * (1 + image.Width * (palette ? 1 : 3)));
  for (int y = 0; y < image.Height; ++y) {
    rows.push_back(0);
    for (int x = 0; x < image.Width; ++x) {
      const uint32_t pixel = image.At(x, y);
      if (palette) {
        rows.push_back(static_cast<unsigned char>(palette->at(pixel)));
      } else {
        rows.push_back(static_cast<unsigned char>(pixel >> 16));
        rows.push_back(static_cast<unsigned char>(pixel >> 8));
        rows.push_back(static_cast<unsigned char>(pixel));
      }
    }
  }
  return rows;
}

Bytes Compress(const Bytes& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  Bytes out(size);
  if (compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), Z_BEST_COMPRESSION) != Z_OK) {
    throw std::runtime_error("zlib could not compress the image");
  }
  out.resize(size);
  return out;
}

}  // namespace

void WritePng(const std::string& path, const RgbImage& image) {
  std::map<uint32_t, int> palette;
  for (uint32_t pixel : image.Pixels) {
    if (palette.size() > 256) break;
    palette.emplace(pixel, 0);
  }
  const bool indexed = palette.size() <= 256;
  Bytes palette_data;
  if (indexed) {
    int index = 0;
    for (auto& [colour, slot] : palette) {
      slot = index++;
      palette_data.push_back(static_cast<unsigned char>(colour >> 16));
      palette_data.push_back(static_cast<unsigned char>(colour >> 8));
      palette_data.push_back(static_cast<unsigned char>(colour));
    }
  }

  Bytes header;
  AppendBigEndian(header, static_cast<uint32_t>(image.Width));
  AppendBigEndian(header, static_cast<uint32_t>(image.Height));
  header.push_back(8);                     // bits per sample or palette index
  header.push_back(indexed ? 3 : 2);       // colour type: palette or RGB
  header.insert(header.end(), {0, 0, 0});  // deflate, adaptive filtering, no interlace

  Bytes file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  AppendChunk(file, "IHDR", header);
  if (indexed) AppendChunk(file, "PLTE", palette_data);
  AppendChunk(file, "IDAT", Compress(ScanLines(image, indexed ? &palette : nullptr)));
  AppendChunk(file, "IEND", {});

  std::unique_ptr<FILE, int (*)(FILE*)> out(std::fopen(path.c_str(), "wb"), &std::fclose);
  if (!out || std::fwrite(file.data(), 1, file.size(), out.get()) != file.size() || std::fclose(out.release()) != 0) {
    throw std::runtime_error("cannot write " + path);
  }
}

}  // namespace screenshot
