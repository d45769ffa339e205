// libFuzzer target for the layout reader: any bytes either give a window
// (whose commands must then work) or an ELayoutError; anything else, be it a
// crash, another exception, a hang or runaway memory, is a finding. The
// commands run as the buttons run them, so that an exception from one (a
// move list shorter than sixteen lines) is shown, as the program shows it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Unit1.h"
#include "headless/headless.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    TForm1 form(nullptr, std::string_view(reinterpret_cast<const char*>(data), size));
    Form1 = &form;
    form.Button1->Click();
    form.Button3->Click();
    form.Button2->Click();
    Form1 = nullptr;
  } catch (const vcl::ELayoutError&) {
  }
  vcl::headless::Headless().messages.clear();
  return 0;
}
