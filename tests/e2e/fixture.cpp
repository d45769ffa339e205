#include "fixture.h"

namespace e2e {

// A program of its own, started for the one press that tells whether
// clicks land. A press that lands looks pressed within a second even
// emulated; a shorter wait than the others', since where clicks do not land
// each scenario that needs them waits it out.
bool Program::ClicksLandHere() {
  struct Probe : Program {
    void TestBody() override {}
  };
  static std::optional<bool> landed;
  if (!landed) {
    Probe probe;
    probe.Start();
    landed = !::testing::Test::HasFatalFailure() &&
             probe.HeldAndDraggedOff(probe.geometry.start, probe.released.start, 10s);
  }
  return *landed;
}

}  // namespace e2e
