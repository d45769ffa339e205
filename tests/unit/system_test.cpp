// The program's own messages on the standard error.
#include <gtest/gtest.h>

#include <string>

#include "vcl/system.h"

using namespace vcl;

namespace {

// The program's own line on the standard error, as each backend writes
// its start-up errors and the toolkit's warnings: the text exactly as given,
// a printf directive too, however long.
TEST(SayOnStderr, WritesTheTextAsOneLineAfterTheProgramsName) {
  const std::string cases[] = {"",
                               "the display :7 went away",
                               "100%s %n done",
                               std::string(1012, 'x'),  // the longest line written at once
                               std::string(1013, 'x'),
                               std::string(5000, 'x')};
  for (const std::string& text : cases) {
    SCOPED_TRACE(text.size());
    testing::internal::CaptureStderr();
    SayOnStderr(text);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "tsvetolov: " + text + "\n");
  }
}

}  // namespace
