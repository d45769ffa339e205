// Full screen and back, as the desktop puts a window there when asked:
// under sway, which has no maximised state, the one state in which the
// desktop gives the window more room than it asked for, natively too.
#include <gtest/gtest.h>

#include "capabilities.h"
#include "fixture.h"
#include "frame.h"

using namespace e2e;

namespace {

// Full screen, as the desktop says, the window grows past the layout's
// size both ways and nothing inside moves; back, it has the layout's size
// again, with the frame as it was.
TEST_F(Program, FullScreenAndBackMovesNothing) {
  if (auto why = Cannot({TNeed::FullScreen})) GTEST_SKIP() << *why;
  Start();
  program->Key("space");
  ASSERT_TRUE(WaitFor([](const TFrame& f) { return TMoves().WholeFromWhite(f); }))
      << "Space on Start showed no move: " << last.Describe();
  const auto frame = last;
  program->FullScreen(true);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return program->IsFullScreen() && program->client_width() > geometry.client_width &&
               program->client_height() > geometry.client_height;
      },
      kDeadline))
      << "the window was not put full screen: " << program->client_width() << " x " << program->client_height()
      << (program->IsFullScreen() ? ", full screen as the desktop says" : ", not full screen as the desktop says");
  EXPECT_TRUE(WaitFor([&](const TFrame& f) { return f == frame; })) << "full screen moved something: " << last.Describe();
  // Drawn at full screen before it is asked back, where a late frame
  // would size the window: seen by its far corner painted, or else by a
  // press held on Restart, which looks pressed once the resize is worked
  // off.
  if (!Cannot({TNeed::PaintsPastLayout})) {
    // The pointer, which the grab may show a moment late, is sent off
    // both pixels compared, and both are read anew each time.
    program->MovePointer(program->client_width() - 1, 5);
    const auto face = [&] { return program->Pixel(5, 5); };
    const auto corner = [&] { return program->Pixel(program->client_width() - 1, program->client_height() - 1); };
    EXPECT_TRUE(WaitUntil([&] { return corner() == face(); }, kDeadline))
        << "the full-screen window was never painted to its far corner: " << std::hex << corner() << " there, "
        << face() << " at the near one";
  } else if (Cannot({TNeed::LateFramesIgnored})) {
    EXPECT_TRUE(HeldAndDraggedOff(geometry.restart, released.restart)) << "at full screen";
  }
  program->FullScreen(false);
  ASSERT_TRUE(WaitUntil(
      [&] {
        return !program->IsFullScreen() && program->client_width() == geometry.client_width &&
               program->client_height() == geometry.client_height;
      },
      kDeadline))
      << "the window did not come back from full screen: " << program->client_width() << " x "
      << program->client_height()
      << (program->IsFullScreen() ? ", full screen as the desktop says" : ", not full screen as the desktop says");
  EXPECT_TRUE(WaitFor([&](const TFrame& f) { return f == frame; }))
      << "back from full screen, something moved: " << last.Describe();
}

}  // namespace
