#include "fixture.h"

namespace e2e {

// A program of its own, started for the press that tells whether clicks
// land. A press that lands looks pressed within a second even emulated; a
// shorter wait than the others', since where clicks do not land each
// scenario that needs them waits it out. Whether they land is a matter of
// each start, as the window manager's message that Wine drops is one of a
// race: where it mostly is dropped, the run's one try was seen to land and
// the scenario's own start after it not, and two hundred presses of Start
// pressed nothing. So they count as landing only if they land in three
// starts, each of its own; where the first does not, that is the answer.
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
