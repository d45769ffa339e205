// The sixteen moves: every limb with every colour, each with the text that
// the move list shows and the circle colour it paints.
#pragma once

#include <array>
#include <string_view>

#include "vcl/graphics.h"

enum class TLimb { LeftHand, RightHand, LeftFoot, RightFoot };

struct TMove {
  std::string_view text;  // UTF-8, exactly as the move list holds it
  TLimb limb;
  vcl::TColor color;
};

// Limb by limb, and red, blue, green, yellow within each limb.
inline constexpr std::array<TMove, 16> Moves = {{
    {"Левая рука - красное", TLimb::LeftHand, vcl::clRed},
    {"Левая рука - синее", TLimb::LeftHand, vcl::clBlue},
    {"Левая рука - зеленое", TLimb::LeftHand, vcl::clGreen},
    {"Левая рука - желтое", TLimb::LeftHand, vcl::clYellow},
    {"Правая рука - красное", TLimb::RightHand, vcl::clRed},
    {"Правая рука - синее", TLimb::RightHand, vcl::clBlue},
    {"Правая рука - зеленое", TLimb::RightHand, vcl::clGreen},
    {"Правая рука - желтое", TLimb::RightHand, vcl::clYellow},
    {"Левая нога - красное", TLimb::LeftFoot, vcl::clRed},
    {"Левая нога - синее", TLimb::LeftFoot, vcl::clBlue},
    {"Левая нога - зеленое", TLimb::LeftFoot, vcl::clGreen},
    {"Левая нога - желтое", TLimb::LeftFoot, vcl::clYellow},
    {"Правая нога - красное", TLimb::RightFoot, vcl::clRed},
    {"Правая нога - синее", TLimb::RightFoot, vcl::clBlue},
    {"Правая нога - зеленое", TLimb::RightFoot, vcl::clGreen},
    {"Правая нога - желтое", TLimb::RightFoot, vcl::clYellow},
}};
