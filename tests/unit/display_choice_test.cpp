// Which platform the Linux backend starts Qt on: the user's named one, or
// where the desktop draws the title bar and the window is crisp at its size.
#include <gtest/gtest.h>

#include "qt/display_choice.h"

namespace {

using vcl::qt::TPlatform;

TEST(AskedPlatform, TakesWaylandAndXcbAloneAndSaysOfAnyOtherName) {
  const struct {
    const char* value;
    std::optional<TPlatform> platform;
    bool unknown;
  } cases[] = {
      {nullptr, std::nullopt, false},     {"", std::nullopt, false},
      {"wayland", TPlatform::Wayland, false}, {"xcb", TPlatform::X11, false},
      {"wayland-egl", std::nullopt, true}, {"wayland;xcb", std::nullopt, true},
      {"XCB", std::nullopt, true},         {"offscreen", std::nullopt, true},
  };
  for (const auto& c : cases) {
    const auto asked = vcl::qt::AskedPlatform(c.value);
    EXPECT_EQ(asked.platform, c.platform) << (c.value ? c.value : "(unset)");
    EXPECT_EQ(asked.unknown, c.unknown) << (c.value ? c.value : "(unset)");
  }
}

TEST(Enlargement, IsTheOutputsPixelsOverTheXScreensAcross) {
  EXPECT_DOUBLE_EQ(vcl::qt::Enlargement(2560 * 1600, 2560, 1600), 1);
  EXPECT_DOUBLE_EQ(vcl::qt::Enlargement(2560 * 1600, 1280, 800), 2);
  EXPECT_NEAR(vcl::qt::Enlargement(2560 * 1600, 1704, 1065), 1.502, 0.001);
  EXPECT_DOUBLE_EQ(vcl::qt::Enlargement(0, 1280, 1024), 1);
  EXPECT_DOUBLE_EQ(vcl::qt::Enlargement(1280 * 1024, 0, 0), 1);
}

// As mutter 43 does it, headless at 2560 x 1600: in its physical layout
// (scales 1, 2, 3) it shows X pixels as they are, so an X window is half
// its size at scale 2 unless Xft.dpi is 192, which its settings daemon
// publishes; in its logical layout (fractional scales) it enlarges the X
// screen, 1704 x 1065 at 1.5, and the daemon publishes 96.
TEST(Choose, NativeWhereTheCompositorDecoratesOrXwaylandWouldShowItSmallOrBlurred) {
  const struct {
    const char* what;
    bool decorates;
    int scale;
    bool x11;
    std::optional<int> xft_dpi;
    double enlarged;
    TPlatform platform;
  } cases[] = {
      {"sway or KWin, with Xwayland", true, 1, true, std::nullopt, 1, TPlatform::Wayland},
      {"sway at scale 2, with Xft.dpi 192", true, 2, true, 192, 1, TPlatform::Wayland},
      {"weston or GNOME at scale 1", false, 1, true, std::nullopt, 1, TPlatform::X11},
      {"GNOME at scale 1 with larger text", false, 1, true, 120, 1, TPlatform::X11},
      {"GNOME at scale 2 with its settings daemon", false, 2, true, 192, 1, TPlatform::X11},
      {"GNOME at scale 3 with its settings daemon", false, 3, true, 288, 1, TPlatform::X11},
      {"GNOME at scale 2 without the daemon", false, 2, true, std::nullopt, 1, TPlatform::Wayland},
      {"GNOME at scale 2 with a density that is not the scale's", false, 2, true, 144, 1, TPlatform::Wayland},
      {"GNOME at 1.5, its X screen enlarged", false, 2, true, 96, 1.502, TPlatform::X11},
      {"GNOME at 1.25, its X screen enlarged", false, 2, true, std::nullopt, 1.25, TPlatform::X11},
      {"GNOME's logical layout at scale 2, its X screen enlarged twice", false, 2, true, 96, 2,
       TPlatform::Wayland},
      {"weston with no Xwayland", false, 1, false, std::nullopt, 1, TPlatform::Wayland},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vcl::qt::Choose(c.decorates, c.scale, c.x11, c.xft_dpi, c.enlarged), c.platform) << c.what;
}

}  // namespace
