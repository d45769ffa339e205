#include "fixture.h"

namespace e2e {

// A press held on Start, in programs started for it: within a second where
// clicks land, even emulated. Whether they land is a race of each start,
// so they count as landing only where they land in three starts.
bool Program::ClicksLandHere() {
  struct Probe : Program {
    void TestBody() override {}
  };
  static std::optional<bool> landed;
  if (!landed) {
    landed = true;
    for (int tries = 0; *landed && tries < 3; ++tries) {
      Probe probe;
      probe.Start();
      landed = !::testing::Test::HasFatalFailure() &&
               probe.HeldAndDraggedOff(probe.geometry.start, probe.released.start, 10s);
    }
  }
  return *landed;
}

}  // namespace e2e
