// Text from outside as a message shows it.
#include <gtest/gtest.h>

#include <string>

#include "vcl/text.h"

namespace {

// A display's name in a message: what a terminal would act on is escaped,
// and a long name is cut between characters, never inside one.
TEST(Printable, EscapesControlsAndBrokenBytesAndCutsBetweenCharacters) {
  const struct {
    std::string text;
    std::size_t most;
    std::string shown;
  } cases[] = {
      {":0", 64, ":0"},
      {":0\x1b[2J", 64, ":0\\x1b[2J"},
      {":0\nforged line", 64, ":0\\x0aforged line"},
      {std::string(":\0", 2) + "1", 64, ":\\x001"},
      {"дисплей:1", 64, "дисплей:1"},
      {"\xd0\xd0\xb4", 64, "\\xd0д"},  // a lead byte without its tail
      {"\xc0\xaf", 64, "\\xc0\\xaf"},  // an overlong slash
      {"\xc2\x9b", 64, "\\xc2\\x9b"},  // the C1 control CSI
      {"дддд", 3, "ддд..."},
      {"abc", 3, "abc"},
      {"", 64, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(vcl::Printable(c.text, c.most), c.shown) << c.text;
}

}  // namespace
