// A picture written as an 8-bit RGB PNG file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// `pixels` holds 0xRRGGBB values, row by row; throws if the file cannot be
// written.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

}  // namespace e2e
