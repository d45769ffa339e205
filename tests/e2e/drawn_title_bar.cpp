// The window's title bar: the desktop's own wherever the desktop draws
// one, so that the window looks like every other window there; where it
// draws none, the program's. Where the desktop draws it, the Linux program
// does not pay for the toolkit's check whether it could draw one (Mesa's
// EGL and libLLVM, which its shared-memory drawing never uses).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "capabilities.h"
#include "fixture.h"
#include "png.h"
#include "process.h"

using namespace e2e;

namespace {

// The bar is there on the screen above the client area, across its whole
// width, with the title's strokes on it.
TEST_F(Program, TheTitleBarIsTheDesktopsWhereItDrawsOne) {
  if (auto why = Cannot({TNeed::TitleBarKnown})) GTEST_SKIP() << *why;
  Start();
  const auto bar = program->TitleBar();
  const bool desktops = !Cannot({TNeed::DesktopTitleBar});
  EXPECT_EQ(bar.desktops, desktops) << (desktops ? "the client draws its own title bar"
                                                 : "the desktop says it draws the title bar");
  ASSERT_GE(bar.height, 20) << "the window has no title bar";
  const auto pixels = program->Pixels(0, -bar.height, program->client_width(), bar.height);
  WritePng(testing::TempDir() + "tsvetolov-title-bar.png", program->client_width(), bar.height, pixels);
  const auto strokes = std::count_if(pixels.begin(), pixels.end(), IsDark);
  EXPECT_GT(strokes, 20) << "the title bar shows no title";
  // The client area starts below it, at the layout's whole size: most of
  // its top row is the window's face.
  EXPECT_EQ(program->client_width(), geometry.client_width);
  EXPECT_EQ(program->client_height(), geometry.client_height);
  const auto top = program->Pixels(0, 0, program->client_width(), 1);
  const auto face = std::count(top.begin(), top.end(), program->Pixel(5, 5));
  EXPECT_GT(face, static_cast<long>(top.size()) / 2) << "the client area's top row is not the window's face";
  if (!desktops || Cannot({TNeed::ToolkitTitleBar})) return;
  const std::string maps = ReadFile("/proc/" + std::to_string(program->pid()) + "/maps");
  for (const char* library : {"/libEGL_mesa.so", "/libLLVM"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped: the toolkit's title-bar check was made";
}

}  // namespace
