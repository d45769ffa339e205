// Just enough JSON for what sway's IPC answers: a value read whole, its
// members looked up by name.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace e2e {

struct TJson {
  enum class TKind { Null, Bool, Number, String, Array, Object };
  TKind kind = TKind::Null;
  bool boolean = false;
  double number = 0;
  std::string text;
  std::vector<TJson> items;
  std::vector<std::pair<std::string, TJson>> members;

  // A member by name; a null value if there is none, or this is no object.
  const TJson& operator[](std::string_view name) const;
  int Int() const { return static_cast<int>(number); }
};

// Throws std::runtime_error on text that is not one whole JSON value.
TJson ParseJson(std::string_view text);

}  // namespace e2e
