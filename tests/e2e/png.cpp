/*
 * Builds a PNG in memory and writes it as the signature and three chunks: the header, one zlib
 * stream with all rows, and an empty end.
 */
#include "png.h"

#include <zlib.h>

#include <fstream>
#include <stdexcept>

namespace e2e {

namespace {
// The length counts the data alone, but the checksum covers the type too, which is why the two are
// joined in `body` first.
void PngChunk(std::ofstream& out, const char* type, const std::string& data) {
  auto be32 = [&](std::uint32_t v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.write(b, 4);
  };
  be32(static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out.write(body.data(), static_cast<std::streamsize>(body.size()));
  be32(static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}
}  // namespace

void WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      // Needs width * height values; the top byte of each is dropped.
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      raw += {char(p >> 16), char(p >> 8), char(p)};
    }
  }
  // Room for the worst case, so that compress2 cannot run short; it then sets `packed_size` to the
  // length used.
  std::string packed(compressBound(static_cast<uLong>(raw.size())), '\0');
  uLongf packed_size = static_cast<uLongf>(packed.size());
  compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), 9);
  packed.resize(packed_size);
  std::string header;
  for (std::uint32_t v : {static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height)})
    header += {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  header += {8, 2, 0, 0, 0};  // 8-bit RGB
  std::ofstream out(path, std::ios::binary);
  out.write("\x89PNG\r\n\x1a\n", 8);
  PngChunk(out, "IHDR", header);
  PngChunk(out, "IDAT", packed);
  PngChunk(out, "IEND", "");
  // A stream stays failed, so a file that would not open is caught here too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace e2e
