// The form in the desktop's colour scheme, read back from the screen: the
// face and the captions in the colours that GNOME's dark style and high
// contrast, and KDE's Breeze Dark, give, set as each desktop sets them and
// told through the desktop's real Settings portal; followed while the
// program runs; and a portal that never answers leaves the window as it
// was. The circles keep the game's white.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fixture.h"
#include "portal_session.h"
#include "process.h"

using namespace std::chrono_literals;
using namespace e2e;

namespace {

// Fusion's face, which stays where the desktop says nothing.
constexpr Rgb kToolkitFace = MakeRgb(0xef, 0xef, 0xef);

struct TScheme {
  const char* what;
  Rgb face, text;
};

std::string Hex(Rgb p) {
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", p);
  return text;
}

class DesktopColours : public Program {
 public:
  // Waits for the form's face and a caption in the scheme's colours, with
  // the circles still white; how long that took, or nothing.
  std::optional<std::chrono::milliseconds> Shows(const TScheme& s) {
    const auto started = std::chrono::steady_clock::now();
    const TBox& c = geometry.caption;
    const TBox& circle = geometry.circles[0];
    std::string seen;
    const bool shown = WaitUntil(
        [&] {
          const Rgb face = program->Pixel(5, 5), panel = program->Pixel(geometry.panel.mid_x(), geometry.panel.mid_y());
          const auto caption = program->Pixels(c.left, c.top, c.width, c.height);
          const bool text = std::find(caption.begin(), caption.end(), s.text) != caption.end();
          seen = "the face " + Hex(face) + ", the panel " + Hex(panel) + (text ? ", the caption's text" : ", no text");
          return face == s.face && panel == s.face && text &&
                 program->Pixel(circle.cx(), circle.cy()) == MakeRgb(255, 255, 255);
        },
        kDeadline);
    if (!shown) {
      ADD_FAILURE() << s.what << ": never " << Hex(s.face) << " with text in " << Hex(s.text) << "; " << seen;
      return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
  }

  // Starts the program on the portal's bus without waiting for a frame of
  // today's colours, which a desktop's scheme may not be.
  void StartOn(const TPortalSession& portal) {
    program.reset();
    server.reset();
    server = std::make_unique<TDesktopSession>(96, g_run.desktop, g_run.client, g_run.devices);
    std::vector<std::string> command = {"env", "-u", "AT_SPI_BUS_ADDRESS",
                                        "DBUS_SESSION_BUS_ADDRESS=" + portal.address()};
    command.insert(command.end(), g_run.command.begin(), g_run.command.end());
    program = std::make_unique<TProgram>(*server, command, "Цветолов");
  }

  // Each change set while the program runs, and the scheme that it gives.
  template <class TSet>
  void FollowsEach(const std::vector<std::pair<TSet, TScheme>>& changes) {
    for (const auto& [set, scheme] : changes) {
      set();
      if (const auto took = Shows(scheme))
        std::printf("%s: followed in %lld ms\n", scheme.what, static_cast<long long>(took->count()));
    }
  }

  std::string Directory(const char* what) const {
    return (std::filesystem::temp_directory_path() / ("tsvetolov-" + std::string(what) + "-" +
                                                      std::to_string(getpid())))
        .string();
  }
};

TEST_F(DesktopColours, GnomesDarkStyleAndHighContrastAreFollowed) {
  if (auto why = Cannot({TNeed::DesktopPortal})) GTEST_SKIP() << *why;
  geometry = TGeometry(96);
  const TPortalSession portal(Directory("gnome-portal"), TPortalSession::kGnome);
  // Set before the program starts, the portal not yet running: its first
  // answer comes after the first frame, and repaints it.
  portal.SetGnome(true, false);
  StartOn(portal);
  Shows({"GNOME's dark style, asked of a portal that was not running", MakeRgb(0x24, 0x24, 0x24), kWhite});
  using TSet = std::function<void()>;
  FollowsEach<TSet>({
      {[&] { portal.SetGnome(true, true); }, {"high contrast, dark", kBlack, kWhite}},
      {[&] { portal.SetGnome(false, true); }, {"high contrast", kWhite, kBlack}},
      {[&] { portal.SetGnome(false, false); }, {"GNOME's default style", kToolkitFace, kBlack}},
      {[&] { portal.SetGnome(true, false); }, {"GNOME's dark style", MakeRgb(0x24, 0x24, 0x24), kWhite}},
  });
}

TEST_F(DesktopColours, KdesColourSchemeIsFollowed) {
  if (auto why = Cannot({TNeed::DesktopPortal})) GTEST_SKIP() << *why;
  geometry = TGeometry(96);
  const TPortalSession portal(Directory("kde-portal"), TPortalSession::kKde);
  portal.SetKdeScheme("BreezeDark");
  ASSERT_TRUE(portal.Warm()) << "KDE's portal did not answer";
  StartOn(portal);
  Shows({"Breeze Dark", MakeRgb(42, 46, 50), MakeRgb(252, 252, 252)});
  using TSet = std::function<void()>;
  FollowsEach<TSet>({
      {[&] { portal.SetKdeScheme("BreezeLight"); }, {"Breeze Light", MakeRgb(239, 240, 241), MakeRgb(35, 38, 41)}},
      {[&] { portal.SetKdeScheme("BreezeDark"); }, {"Breeze Dark again", MakeRgb(42, 46, 50), MakeRgb(252, 252, 252)}},
  });
}

// The window comes, in today's colours, while the portal's every answer
// waits; the bench measures what it costs the first frame.
TEST_F(DesktopColours, APortalThatNeverAnswersLeavesTheWindowAsItWas) {
  if (auto why = Cannot({TNeed::DesktopPortal})) GTEST_SKIP() << *why;
  const TPortalSession portal(Directory("silent-portal"), TPortalSession::kSilent);
  ASSERT_NO_FATAL_FAILURE(Start(96, {.shell = "exec env -u AT_SPI_BUS_ADDRESS DBUS_SESSION_BUS_ADDRESS='" +
                                              portal.address() + "' \"$@\""}));
  Shows({"no answer", kToolkitFace, kBlack});
  EXPECT_TRUE(program->Running());
}

}  // namespace
