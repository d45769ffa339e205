/*
 * Builds the program's form on a headless backend at the given density and copies its controls'
 * boxes out as plain numbers; the form is gone once the constructor returns.
 */
#include "geometry.h"

#include "Unit1.h"
#include "headless/headless.h"

namespace e2e {

namespace {
TBox Within(const vcl::TControl& c) {
  int left = c.Left(), top = c.Top();
  // Stops short of the topmost parent, whose own position is no client offset: a button at 10 in a
  // panel at 200 gives 210.
  for (const vcl::TControl* p = c.Parent(); p && p->Parent(); p = p->Parent()) left += p->Left(), top += p->Top();
  return {left, top, c.Width(), c.Height()};
}
}  // namespace

TGeometry::TGeometry(int dpi_) : dpi(dpi_) {
  // Replaces the shared backend whole, so the density must be set after this and before the form
  // is built.
  vcl::headless::Headless() = vcl::headless::THeadlessBackend();
  vcl::headless::Headless().dpi = dpi;
  const TForm1 form(nullptr);
  client_width = form.ClientWidth();
  client_height = form.ClientHeight();
  for (TLimb limb : {TLimb::LeftHand, TLimb::RightHand, TLimb::LeftFoot, TLimb::RightFoot})
    circles[static_cast<std::size_t>(limb)] = Within(*form.Circle(limb));
  outline = form.Circle(TLimb::LeftHand)->PenWidth();
  label = Within(*form.Label1);
  panel = Within(*form.Panel1);
  caption = Within(*form.Label2);
  start = Within(*form.Button1);
  restart = Within(*form.Button3);
  exit = Within(*form.Button2);
}

}  // namespace e2e
