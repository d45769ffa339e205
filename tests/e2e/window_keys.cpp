// The window keys where the desktop leaves them unbound: on Linux Alt+F4
// and the window menu are the window manager's or the compositor's, never
// the program's, so where the desktop binds neither the keys reach the
// program and must do nothing there.
#include <gtest/gtest.h>

#include "capabilities.h"
#include "fixture.h"
#include "frame.h"

using namespace e2e;

namespace {

// Nothing closes and nothing is pressed: a press held on Restart after the
// keys looks pressed only once they have been taken, and the frame is
// then as it was. The press gave Restart the focus: Tab round to Start and
// Space, with no Alt left held, press it.
TEST_F(Program, WindowKeysThatTheDesktopLeavesUnboundDoNothing) {
  if (!Cannot({TNeed::WindowKeys}))
    GTEST_SKIP() << "Alt+F4 and the window menu close the window here, as every way to close tries";
  Start();
  const auto first = Frame();
  program->Key("F4", {"Alt_L"});
  program->Key("space", {"Alt_L"});
  program->Key("c");
  ASSERT_TRUE(HeldAndDraggedOff(geometry.restart, released.restart))
      << "the program did not take a press held on Restart after the keys";
  ASSERT_TRUE(program->Running()) << "Alt+F4 closed the window, which no desktop asked";
  EXPECT_EQ(Frame(), first) << "Alt+Space or C pressed a button";
  program->Key("Tab");
  program->Key("space");
  EXPECT_TRUE(WaitFor([](const TFrame& f) { return TMoves().WholeFromWhite(f); }))
      << "Tab and Space after the window keys did not press Start: " << last.Describe();
}

}  // namespace
