// The window as it starts, and Restart.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "draws.h"
#include "test_support.h"

using namespace vcl;

namespace {

TEST_F(FormTest, StartsWithAnEmptyMoveTextAndFourWhiteOutlinedCircles) {
  EXPECT_EQ(form->Label1->Caption(), "");
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4}) {
    EXPECT_EQ(s->Shape(), stCircle) << s->Name();
    EXPECT_EQ(s->BrushColor(), ColorRGB(255, 255, 255)) << s->Name();
    EXPECT_EQ(s->PenColor(), ColorRGB(0, 0, 0)) << s->Name();
    EXPECT_EQ(s->PenWidth(), 1) << s->Name();
    EXPECT_EQ(s->FigureRect(), (TRect{0, 0, 81, 81})) << s->Name();
  }
}

TEST_F(FormTest, RestartWhitensEveryCircleAndKeepsTheLastMove) {
  form->CreateWidgets(Backend());
  form->Button3->Click();  // before any press: nothing to undo
  PressStart(kDraws[0].reading);   // left hand red
  PressStart(kDraws[5].reading);   // right hand blue
  PressStart(kDraws[9].reading);   // left foot blue
  PressStart(kDraws[14].reading);  // right foot green
  const std::uint32_t seed = RandSeed;
  auto& painted = WidgetOf(*form->Panel1).invalidated;
  painted.clear();
  form->Button3->Click();
  form->Button3->Click();
  for (const TShape* s : {form->Shape1, form->Shape2, form->Shape3, form->Shape4})
    EXPECT_EQ(s->BrushColor(), clWhite) << s->Name();
  // In the program's fixed order: right foot, right hand, left foot, left
  // hand. The second Restart has nothing left to paint.
  EXPECT_EQ(painted, (std::vector{form->Shape3->BoundsRect(), form->Shape1->BoundsRect(), form->Shape2->BoundsRect(),
                                  form->Shape4->BoundsRect()}));
  EXPECT_EQ(form->Label1->Caption(), "Правая нога - зеленое");
  EXPECT_EQ(RandSeed, seed) << "Restart leaves the generator alone";
  PressStart(kDraws[4].reading);
  EXPECT_EQ(form->Shape1->BrushColor(), clRed);
}

}  // namespace
