// The desktop's appearance made into the form's colours, as the Linux
// backend paints them: which scheme each desktop's words give, and that in
// every one the text, the captions and the focus frame can be read on what
// they are drawn on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "qt/desktop_scheme.h"

namespace {

using vcl::TColor;
using vcl::qt::ContrastRatio;
using vcl::qt::FocusFrame;
using vcl::qt::ParseKdeColor;
using vcl::qt::SchemeOf;
using vcl::qt::TAppearance;
using vcl::qt::TScheme;

std::string Hex(TColor c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", vcl::RedOf(c), vcl::GreenOf(c), vcl::BlueOf(c));
  return text;
}

constexpr TColor Rgb(std::uint32_t rgb) { return vcl::ColorRGB(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF); }

TEST(DesktopScheme, ContrastIsWcagsRatio) {
  EXPECT_DOUBLE_EQ(ContrastRatio(vcl::clBlack, vcl::clWhite), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(vcl::clWhite, vcl::clBlack), 21.0);
  EXPECT_DOUBLE_EQ(ContrastRatio(Rgb(0x777777), Rgb(0x777777)), 1.0);
  // #777777 on white is the grey that just misses AA's 4.5.
  EXPECT_NEAR(ContrastRatio(Rgb(0x777777), vcl::clWhite), 4.48, 0.01);
}

TEST(DesktopScheme, FocusFrameIsFusionsDarkenedHighlight) {
  // Qt 6.4's Fusion: QColor::darker(125), then HSL lightness capped at 160.
  EXPECT_EQ(Hex(FocusFrame(Rgb(0x308cc6))), "#26709e");
  EXPECT_EQ(Hex(FocusFrame(Rgb(0x3daee9))), "#318bba");
  EXPECT_EQ(Hex(FocusFrame(vcl::clWhite)), "#a0a0a0");
}

TEST(DesktopScheme, ReadsKdesColoursAndRefusesAnythingElse) {
  const struct {
    const char* text;
    std::optional<TColor> color;
  } cases[] = {
      {"42,46,50", Rgb(0x2a2e32)},
      {"252, 252, 252", Rgb(0xfcfcfc)},
      {"61,174,233,255", Rgb(0x3daee9)},
      {"#3daee9", Rgb(0x3daee9)},
      {"#3DAEE9", Rgb(0x3daee9)},
      {"", std::nullopt},
      {"42,46", std::nullopt},
      {"42,46,50,", std::nullopt},
      {"42,46,256", std::nullopt},
      {"42,-1,50", std::nullopt},
      {"1,2,3,4,5", std::nullopt},
      {"#3daee", std::nullopt},
      {"#3daeeg", std::nullopt},
      {"red", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseKdeColor(c.text), c.color) << '"' << c.text << '"';
}

// Every scheme that a desktop can give: each desktop's own, and schemes
// whose chosen colours cannot be read as they are.
TEST(DesktopScheme, EachDesktopsWordsGiveItsSchemeReadably) {
  // KDE's: each colour the scheme's own, as its portal answers.
  const auto kde = [](std::uint32_t window, std::uint32_t text, std::uint32_t button, std::uint32_t button_text,
                      std::uint32_t selection) {
    return TAppearance{.window = Rgb(window), .window_text = Rgb(text), .button = Rgb(button),
                       .button_text = Rgb(button_text), .selection = Rgb(selection)};
  };
  TAppearance breeze_dark = kde(0x2a2e32, 0xfcfcfc, 0x31363b, 0xfcfcfc, 0x3daee9);
  breeze_dark.color_scheme = 2u;
  TAppearance breeze_dark_dark_hc = breeze_dark;
  breeze_dark_dark_hc.color_scheme = 1u;
  breeze_dark_dark_hc.high_contrast = true;
  const struct {
    const char* what;
    TAppearance said;
    std::optional<TColor> face, text;  // none: the toolkit's palette stays; any readable text
  } cases[] = {
      {"nothing said", {}, std::nullopt, std::nullopt},
      {"no preference", {.color_scheme = 0u, .high_contrast = false}, std::nullopt, std::nullopt},
      {"light preferred", {.color_scheme = 2u, .high_contrast = false}, std::nullopt, std::nullopt},
      {"dark preferred", {.color_scheme = 1u, .high_contrast = false}, Rgb(0x242424), vcl::clWhite},
      {"dark preferred, nothing of contrast", {.color_scheme = 1u}, Rgb(0x242424), vcl::clWhite},
      {"GNOME's high contrast", {.color_scheme = 0u, .high_contrast = true}, vcl::clWhite, vcl::clBlack},
      {"GNOME's high contrast, dark", {.color_scheme = 1u, .high_contrast = true}, vcl::clBlack, vcl::clWhite},
      {"Breeze Dark", breeze_dark, Rgb(0x2a2e32), Rgb(0xfcfcfc)},
      {"Breeze Dark, whatever else is said", breeze_dark_dark_hc, Rgb(0x2a2e32), Rgb(0xfcfcfc)},
      {"Breeze", kde(0xeff0f1, 0x232627, 0xfcfcfc, 0x232627, 0x3daee9), Rgb(0xeff0f1), Rgb(0x232627)},
      {"a KDE face alone, light", {.window = Rgb(0xd0d0d0)}, Rgb(0xd0d0d0), vcl::clBlack},
      {"a KDE face alone, dark", {.window = Rgb(0x202040)}, Rgb(0x202040), vcl::clWhite},
      // Chosen badly: the text is made readable, as little changed as will do.
      {"grey on grey", kde(0x808080, 0x909090, 0x808080, 0x888888, 0x8a8a8a), Rgb(0x808080), std::nullopt},
      {"the text the face's own colour", {.window = Rgb(0x31363b), .window_text = Rgb(0x31363b)}, Rgb(0x31363b),
       std::nullopt},
      {"a black face, a white button and a yellow highlight", kde(0x000000, 0x000000, 0xffffff, 0xffffff, 0xffff00),
       vcl::clBlack, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<TScheme> scheme = SchemeOf(c.said);
    ASSERT_EQ(scheme.has_value(), c.face.has_value());
    if (!scheme) continue;
    const TScheme& s = *scheme;
    EXPECT_EQ(Hex(s.face), Hex(*c.face));
    if (c.text) {
      EXPECT_EQ(Hex(s.text), Hex(*c.text));
    }
    EXPECT_GE(ContrastRatio(s.text, s.face), 4.5) << "the move text and the captions " << Hex(s.text) << " on "
                                                  << Hex(s.face);
    EXPECT_GE(ContrastRatio(s.button_text, s.button), 4.5) << "the buttons' captions " << Hex(s.button_text)
                                                           << " on " << Hex(s.button);
    EXPECT_GE(ContrastRatio(FocusFrame(s.highlight), s.button), 3.0)
        << "the focus frame " << Hex(FocusFrame(s.highlight)) << " on " << Hex(s.button);
    EXPECT_GE(ContrastRatio(s.light, s.face), 1.3) << "the bevel's light " << Hex(s.light) << " on " << Hex(s.face);
    EXPECT_GE(ContrastRatio(s.shadow, s.face), 1.3) << "the bevel's shadow " << Hex(s.shadow) << " on "
                                                    << Hex(s.face);
  }
}

// A colour the desktop chose is kept where it can be read.
TEST(DesktopScheme, KeepsTheDesktopsColoursWhereTheyCanBeRead) {
  const auto s = SchemeOf({.color_scheme = 1u, .window = Rgb(0x2a2e32), .window_text = Rgb(0xfcfcfc),
                           .button = Rgb(0x31363b), .button_text = Rgb(0xeeeeee), .selection = Rgb(0x3daee9)});
  ASSERT_TRUE(s);
  EXPECT_EQ(Hex(s->button), "#31363b");
  EXPECT_EQ(Hex(s->button_text), "#eeeeee");
  EXPECT_EQ(Hex(s->highlight), "#3daee9");
}

}  // namespace
