// A picture written as an 8-bit RGB PNG file, and one read back from a
// desktop's screenshot.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

// `pixels` holds 0xRRGGBB values, row by row; throws if the file cannot be
// written.
void WritePng(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);

// An 8-bit RGB or RGBA PNG file, not interlaced, as 0xRRGGBB values row
// by row (alpha dropped); throws on any other file.
std::vector<std::uint32_t> ReadPng(const std::string& path, int& width, int& height);

}  // namespace e2e
