/*
 * Packs 0xRRGGBB pixels into a PNG and unpacks one again, leaving compression and checksums to
 * zlib. Writing builds the whole image in memory, compresses it and emits each chunk through one
 * helper. Reading loads the whole file, walks its chunks for the size and the packed data, then
 * unpacks and undoes each row's filter. The reader takes more than the writer makes: an alpha
 * channel, split data and filtered rows.
 */
#include "png.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace e2e {

namespace {
// The length counts the data alone, but the checksum covers type and data, so the two are joined
// first. With empty data, as for IEND, the length is 0 and the checksum is that of the four
// letters.
void PngChunk(std::ofstream& out, const char* type, const std::string& data) {
  // Most significant byte first, whatever the host's order: 258 goes out as 0, 0, 1, 2.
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

// `pixels` must hold width * height values.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels) {
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';  // no filter
    for (int x = 0; x < width; ++x) {
      const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
      raw += {char(p >> 16), char(p >> 8), char(p)};
    }
  }
  // compressBound gives the worst case, so the output fits. packed_size goes in as the room there
  // is and comes back as the length used, to which the buffer is then cut.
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
  // A stream's failure sticks, so this one test also catches a failed open.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height) {
  std::ifstream in(path, std::ios::binary);
  const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Each byte passes through uint8_t because char may be signed, and a negative one would set the
  // higher bits too.
  const auto be32 = [&](std::size_t at) {
    return std::uint32_t(std::uint8_t(file[at])) << 24 | std::uint32_t(std::uint8_t(file[at + 1])) << 16 |
           std::uint32_t(std::uint8_t(file[at + 2])) << 8 | std::uint8_t(file[at + 3]);
  };
  if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0)
    throw std::runtime_error(path + " is no PNG file");
  std::string packed;
  int channels = 0;
  // A chunk takes 12 bytes besides its data: length, type and checksum, 4 each. The data starts at
  // `at` + 8.
  for (std::size_t at = 8; at + 12 <= file.size();) {
    const std::uint32_t length = be32(at);
    if (at + 12 + length > file.size()) break;
    const std::string type = file.substr(at + 4, 4);
    if (type == "IHDR") {
      width = static_cast<int>(be32(at + 8));
      height = static_cast<int>(be32(at + 12));
      const char depth = file[at + 16], colour = file[at + 17], interlace = file[at + 20];
      channels = colour == 2 ? 3 : colour == 6 ? 4 : 0;
      if (depth != 8 || !channels || interlace != 0)
        throw std::runtime_error(path + " is not an 8-bit RGB or RGBA PNG file without interlace");
    } else if (type == "IDAT") {
      // One zlib stream may be split over several IDAT chunks, so it is joined before it is
      // unpacked.
      packed += file.substr(at + 8, length);
    }
    at += 12 + length;
  }
  if (!channels || width <= 0 || height <= 0) throw std::runtime_error(path + " has no picture");
  const std::size_t stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  // Each row has a filter byte before it: 2 RGB pixels give a stride of 6 and 7 bytes a row.
  std::string raw((stride + 1) * static_cast<std::size_t>(height), '\0');
  uLongf raw_size = static_cast<uLongf>(raw.size());
  if (uncompress(reinterpret_cast<Bytef*>(raw.data()), &raw_size, reinterpret_cast<const Bytef*>(packed.data()),
                 static_cast<uLong>(packed.size())) != Z_OK ||
      raw_size != raw.size())
    throw std::runtime_error(path + " holds a picture that cannot be unpacked");
  // Each row is unfiltered in place, against the row above, already done.
  std::vector<std::uint8_t> row(stride), above(stride, 0);
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  const auto c = static_cast<std::size_t>(channels);
  for (int y = 0; y < height; ++y) {
    const std::size_t start = static_cast<std::size_t>(y) * (stride + 1);
    const int filter = std::uint8_t(raw[start]);
    for (std::size_t i = 0; i < stride; ++i) {
      const int x = std::uint8_t(raw[start + 1 + i]);
      // The same channel of the pixel to the left, above, and above left; outside the picture they
      // count as 0.
      const int a = i >= c ? row[i - c] : 0, b = above[i], ab = i >= c ? above[i - c] : 0;
      int predicted = 0;
      switch (filter) {
        case 0: break;
        case 1: predicted = a; break;
        case 2: predicted = b; break;
        case 3: predicted = (a + b) / 2; break;
        case 4: {
          // The Paeth filter takes the neighbour nearest to a + b - ab, ties going to a, then b.
          // With a = 10, b = 20, ab = 12, p is 18 and the distances are 8, 2 and 6, so b is taken.
          const int p = a + b - ab, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - ab);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : ab;
          break;
        }
        default: throw std::runtime_error(path + " has a row of an unknown filter");
      }
      // The sum wraps at 256, as the filter requires: 200 + 100 gives 44.
      row[i] = static_cast<std::uint8_t>(x + predicted);
    }
    for (std::size_t i = 0; i < stride; i += c)
      pixels.push_back(std::uint32_t(row[i]) << 16 | std::uint32_t(row[i + 1]) << 8 | row[i + 2]);
    // The finished row becomes the one above; the other buffer is wholly overwritten next.
    std::swap(row, above);
  }
  return pixels;
}

}  // namespace e2e
