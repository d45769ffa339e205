// Clock readings that make Start draw each of the sixteen moves, for every
// test that needs a given move.
#pragma once

#include <cstdint>

#include "vcl/graphics.h"

struct Draw {
  std::uint32_t reading;
  int index;           // of the move drawn: its line of the list
  const char* circle;  // the circle it paints
  vcl::TColor colour;
};

// Chosen so that the generator's first draw after reseeding gives each index
// once; row i draws move i.
inline constexpr Draw kDraws[] = {
    {0x00000000, 0, "Shape4", vcl::ColorRGB(255, 0, 0)},    {0x119d08ef, 1, "Shape4", vcl::ColorRGB(0, 0, 255)},
    {0xef1361cd, 2, "Shape4", vcl::ColorRGB(0, 128, 0)},    {0xcc89baab, 3, "Shape4", vcl::ColorRGB(255, 255, 0)},
    {0xaa001389, 4, "Shape1", vcl::ColorRGB(255, 0, 0)},    {0x87766c67, 5, "Shape1", vcl::ColorRGB(0, 0, 255)},
    {0x64ecc545, 6, "Shape1", vcl::ColorRGB(0, 128, 0)},    {0x42631e23, 7, "Shape1", vcl::ColorRGB(255, 255, 0)},
    {0x1fd97701, 8, "Shape2", vcl::ColorRGB(255, 0, 0)},    {0xfd4fcfdf, 9, "Shape2", vcl::ColorRGB(0, 0, 255)},
    {0xdac628bd, 10, "Shape2", vcl::ColorRGB(0, 128, 0)},   {0xb83c819b, 11, "Shape2", vcl::ColorRGB(255, 255, 0)},
    {0x95b2da79, 12, "Shape3", vcl::ColorRGB(255, 0, 0)},   {0x73293357, 13, "Shape3", vcl::ColorRGB(0, 0, 255)},
    {0x509f8c35, 14, "Shape3", vcl::ColorRGB(0, 128, 0)},   {0x2e15e513, 15, "Shape3", vcl::ColorRGB(255, 255, 0)},
};
