// libFuzzer target for the layout reader: any bytes either give a window
// (whose commands must then work) or an ELayoutError; anything else, be it a
// crash, another exception, a hang or runaway memory, is a finding.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "Unit1.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    TForm1 form(nullptr, std::string_view(reinterpret_cast<const char*>(data), size));
    Form1 = &form;
    form.Button1Click(nullptr);
    form.Button3Click(nullptr);
    form.Button2Click(nullptr);
    Form1 = nullptr;
  } catch (const vcl::ELayoutError&) {
  }
  return 0;
}
