// The layout text as a tree of objects and properties. The parser knows the
// syntax only, not the classes; the reader gives the tree its meaning.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// Limits that keep any input, however hostile, cheap to reject.
constexpr std::size_t kMaxLayoutBytes = 64 * 1024;
constexpr int kMaxLayoutDepth = 16;
constexpr std::size_t kMaxLayoutItems = 1024;  // objects, properties, list items

class ELayoutError : public std::runtime_error {
 public:
  ELayoutError(int line, const std::string& message);
};

struct TLayoutValue {
  enum class Kind { Integer, String, Identifier, Set, List };
  Kind kind = Kind::Integer;
  int line = 0;
  int integer = 0;
  std::string text;                // String or Identifier
  std::vector<std::string> names;  // Set
  std::vector<TLayoutValue> items; // List
};

struct TLayoutProperty {
  std::string name;  // may be dotted: Font.Name
  int line = 0;
  TLayoutValue value;
};

struct TLayoutObject {
  std::string name;
  std::string class_name;
  int line = 0;
  std::vector<TLayoutProperty> properties;
  std::vector<TLayoutObject> children;
};

// Parses UTF-8 layout text holding exactly one object; throws ELayoutError.
TLayoutObject ParseLayout(std::string_view text);

}  // namespace vcl
