// The value of an enum that the command line names, by the name that NameOf
// gives each value, so that every name is written once.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace e2e {

// The one of `values` whose NameOf is `name`; nullopt if none is.
template <typename T, std::size_t N>
std::optional<T> Named(const T (&values)[N], const std::string& name) {
  for (T value : values)
    if (name == NameOf(value)) return value;
  return std::nullopt;
}

}  // namespace e2e
