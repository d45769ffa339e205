// The title bar is the desktop's: where the desktop decorates windows, the
// program's window wears the desktop's title bar, as every other window
// there does, and not one drawn by the toolkit.
#include <gtest/gtest.h>

#include "capabilities.h"
#include "fixture.h"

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
}

}  // namespace
