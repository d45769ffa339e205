// The move list that the layout carries against the match texts of Start.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace vcl;

namespace {

const char* const kLimbs[] = {"Левая рука", "Правая рука", "Левая нога", "Правая нога"};
const char* const kColourWords[] = {"красное", "синее", "зеленое", "желтое"};
const TColor kColours[] = {ColorRGB(255, 0, 0), ColorRGB(0, 0, 255), ColorRGB(0, 128, 0), ColorRGB(255, 255, 0)};

TEST_F(FormTest, MemoHoldsTheSixteenMoveTextsInListOrder) {
  const TStrings& lines = form->Memo1->Lines();
  ASSERT_EQ(lines.Count(), 16);
  for (int i = 0; i < 16; ++i) {
    // The limb, one ASCII hyphen-minus between single spaces, the colour,
    // and nothing else: no other dash, no doubled or edge spaces.
    const std::string expected = std::string(kLimbs[i / 4]) + " - " + kColourWords[i % 4];
    EXPECT_EQ(lines[i], expected) << "line " << i << " is not limb, \" - \" (ASCII hyphen-minus), colour";
    EXPECT_EQ(Moves[static_cast<std::size_t>(i)].text, lines[i]) << "match text " << i;
    EXPECT_EQ(Moves[static_cast<std::size_t>(i)].color, kColours[i % 4]) << "colour of move " << i;
  }
}

// How a memo's lines reach the platform's text box.
TEST(Strings, JoinedPutsTheLineBreakBetweenLinesAndNoneAfterTheLast) {
  const struct {
    std::vector<std::string> lines;
    std::string text;
  } cases[] = {
      {{}, ""}, {{"a"}, "a"}, {{"a", "b"}, "a\r\nb"}, {{"", "", "c"}, "\r\n\r\nc"}, {{"a", ""}, "a\r\n"},
  };
  for (const auto& c : cases) {
    TStrings strings;
    strings.Assign(c.lines);
    EXPECT_EQ(strings.Joined("\r\n"), c.text) << testing::PrintToString(c.lines);
  }
}

}  // namespace
