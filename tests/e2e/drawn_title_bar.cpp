// The title bar is the desktop's: where the desktop decorates windows, the
// program's window wears the desktop's title bar, as every other window
// there does, and not one drawn by the toolkit; nor does the Linux program
// pay for the toolkit's check whether it could draw one (Mesa's EGL and
// libLLVM, which its shared-memory drawing never uses).
#include <gtest/gtest.h>

#include <string>

#include "capabilities.h"
#include "fixture.h"
#include "process.h"

using namespace e2e;

namespace {

TEST_F(Program, TheTitleBarIsTheDesktops) {
  if (auto why = Cannot({TNeed::DesktopTitleBar})) GTEST_SKIP() << *why;
  Start();
  EXPECT_TRUE(program->DesktopDrawsTitleBar()) << "the desktop does not draw the window's title bar";
  // The client area is still the layout's whole size: no title bar of the
  // toolkit's inside it.
  EXPECT_EQ(program->client_width(), geometry.client_width);
  EXPECT_EQ(program->client_height(), geometry.client_height);
  if (Cannot({TNeed::ToolkitTitleBar})) return;
  const std::string maps = ReadFile("/proc/" + std::to_string(program->pid()) + "/maps");
  for (const char* library : {"/libEGL_mesa.so", "/libLLVM"})
    EXPECT_EQ(maps.find(library), std::string::npos) << library << " is mapped: the toolkit's title-bar check was made";
}

}  // namespace
