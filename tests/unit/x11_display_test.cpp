// What the Linux backend reads and writes of X11: the desktop's density
// from the X resources or the screen, and window titles in COMPOUND_TEXT.
#include <gtest/gtest.h>

#include "qt/x11_display.h"

namespace {

struct DpiCase {
  const char* resources;
  std::optional<int> dpi;
};

TEST(XftDpi, IsReadFromTheResourcesAndRoundedOrLeftOut) {
  const DpiCase cases[] = {
      {"Xft.dpi:\t144\n", 144},
      {"Xft.antialias:\t1\nXft.dpi:\t120.4\nXft.hinting:\t1\n", 120},
      {"Xft.dpi: 96.5 \r\n", 97},
      {"Xft.dpi:\t144\nXft.dpi:\t192\n", 192},
      {"Xft.dpi:\t192", 192},
      {"", std::nullopt},
      {"Xcursor.size:\t24\n", std::nullopt},
      {"*dpi:\t144\n", std::nullopt},
      {"Xft.dpi:\tlarge\n", std::nullopt},
      {"Xft.dpi:\t144dpi\n", std::nullopt},
      // Numbers that are no density pass, for the form to judge.
      {"Xft.dpi:\t0\n", 0},
      {"Xft.dpi:\t-96\n", -96},
      {"Xft.dpi:\t1e9\n", 1'000'000'000},
      {"Xft.dpi:\t1e12\n", std::nullopt},
      {"Xft.dpi:\t144\nXft.dpi:\tnan\n", std::nullopt},
  };
  for (const DpiCase& c : cases) EXPECT_EQ(vcl::x11::XftDpi(c.resources), c.dpi) << c.resources;
}

// Sizes as X servers report them: Xvfb computes whole millimetres from its
// -dpi, and Xorg and Xwayland keep 96 unless told otherwise.
TEST(ScreenDpi, TakesTheLongerSideAndLeavesOutUnknownSizes) {
  const struct {
    int width_px, width_mm, height_px, height_mm;
    std::optional<int> dpi;
  } cases[] = {
      {1280, 338, 1024, 270, 96},   // Xvfb's default, and weston's Xwayland
      {1280, 226, 1024, 181, 144},  // Xvfb -dpi 144
      {1280, 169, 1024, 135, 192},  // Xvfb -dpi 192: the shorter side says 193
      {1080, 143, 1920, 254, 192},  // a portrait screen: the longer side is the height
      {1280, 10, 1024, 8, 3251},   // xrandr --fbmm 10x8: for the form to judge
      {1280, 0, 1024, 0, std::nullopt},
      {0, 338, 0, 270, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.width_mm);
    EXPECT_EQ(vcl::x11::ScreenDpi(c.width_px, c.width_mm, c.height_px, c.height_mm), c.dpi);
  }
}

TEST(CompoundText, CarriesCyrillicAndLatinThroughTheirCharacterSets) {
  const std::pair<const char*, const char*> cases[] = {
      {"Цветолов", "\x1b-L\xc6\xd2\xd5\xe2\xde\xdb\xde\xd2"},
      {"Ёё №", "\x1b-L\xa1\xf1 \xf0"},
      {"Tsvetolov 1.0", "Tsvetolov 1.0"},
      {"Ab é Ж é", "Ab \xe9 \x1b-L\xb6 \x1b-A\xe9"},
      {"日本", "??"},
      {"a\xffz\xd0", "a?z?"},
      {"", ""},
  };
  for (const auto& [utf8, expected] : cases) EXPECT_EQ(vcl::x11::CompoundText(utf8), expected) << utf8;
}

}  // namespace
