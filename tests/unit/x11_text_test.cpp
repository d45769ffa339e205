// The X11 text formats of the Linux backend: the desktop's density from the
// X resources, and window titles in COMPOUND_TEXT.
#include <gtest/gtest.h>

#include "fltk/x11_text.h"

namespace {

struct DpiCase {
  const char* resources;
  std::optional<int> dpi;
};

// The table fixes the rules of the parse: the last Xft.dpi line wins (144 then 192 gives 192),
// fractions round to the nearest integer (120.4 gives 120, 96.5 gives 97), and a final newline is
// optional. Zero, negative, huge and non-numeric values give nullopt, and a bad last line is not
// rescued by a good earlier one.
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
      {"Xft.dpi:\t0\n", std::nullopt},
      {"Xft.dpi:\t-96\n", std::nullopt},
      {"Xft.dpi:\t1e9\n", std::nullopt},
      {"Xft.dpi:\t144\nXft.dpi:\tnan\n", std::nullopt},
  };
  for (const DpiCase& c : cases) EXPECT_EQ(vcl::x11::XftDpi(c.resources), c.dpi) << c.resources;
}

TEST(CompoundText, CarriesCyrillicAndLatinThroughTheirCharacterSets) {
  // Latin-1 needs no escape until Cyrillic has been selected: the first é is a bare \xe9, Ж
  // switches with ESC - L, and the second é must switch back with ESC - A.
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
