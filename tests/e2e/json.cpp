/*
 * Parses JSON by recursive descent into a tree of TJson values. One position moves forward through
 * the text: Value() picks the kind by the first character and calls itself for members and items,
 * while the small helpers consume spaces, delimiters and words. Fail() throws with the byte
 * position, so a caller gets a whole value or an exception, not half a tree.
 */
#include "json.h"

#include <cstdlib>
#include <stdexcept>

namespace e2e {

namespace {

class TReader {
 public:
  explicit TReader(std::string_view text) : text_(text) {}

  TJson Whole() {
    TJson value = Value();
    Space();
    if (at_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const char* what) const {
    throw std::runtime_error(std::string("bad JSON at ") + std::to_string(at_) + ": " + what);
  }
  void Space() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  // Spaces before the character are consumed even when the answer is false, so a failed Take() may
  // still move the position.
  bool Take(char c) {
    Space();
    if (at_ < text_.size() && text_[at_] == c) return ++at_, true;
    return false;
  }
  void Expect(char c) {
    if (!Take(c)) Fail("a delimiter is missing");
  }
  // Skips no spaces, unlike Take(), because String() also uses it inside a string, where a space
  // counts.
  bool Word(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return false;
    at_ += word.size();
    return true;
  }

  TJson Value() {
    Space();
    if (at_ >= text_.size()) Fail("no value");
    TJson v;
    const char c = text_[at_];
    if (c == '{') {
      ++at_;
      v.kind = TJson::TKind::Object;
      // The empty object is settled first: the loop wants a name after each comma, so a trailing
      // comma fails.
      if (Take('}')) return v;
      do {
        Space();
        std::string name = String();
        Expect(':');
        // Members keep the order of the text, and a repeated name is stored again rather than
        // replaced.
        v.members.emplace_back(std::move(name), Value());
      } while (Take(','));
      Expect('}');
    } else if (c == '[') {
      ++at_;
      v.kind = TJson::TKind::Array;
      if (Take(']')) return v;
      do v.items.push_back(Value());
      while (Take(','));
      Expect(']');
    } else if (c == '"') {
      v.kind = TJson::TKind::String;
      v.text = String();
    } else if (Word("true")) {
      v.kind = TJson::TKind::Bool;
      v.boolean = true;
    } else if (Word("false")) {
      v.kind = TJson::TKind::Bool;
    } else if (Word("null")) {
    } else {
      // strtod needs a terminated string, which a view does not promise, hence the copy; how far
      // it read then moves the position.
      const std::string rest(text_.substr(at_, 64));
      char* end = nullptr;
      v.number = std::strtod(rest.c_str(), &end);
      if (end == rest.c_str()) Fail("no value");
      v.kind = TJson::TKind::Number;
      at_ += static_cast<std::size_t>(end - rest.c_str());
    }
    return v;
  }

  unsigned Hex4() {
    if (at_ + 4 > text_.size()) Fail("a short \\u escape");
    const std::string digits(text_.substr(at_, 4));
    char* end = nullptr;
    const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
    // strtoul stops early at a character that is no hex digit, so the end must lie exactly four
    // on.
    if (end != digits.c_str() + 4) Fail("a bad \\u escape");
    at_ += 4;
    return static_cast<unsigned>(code);
  }

  // Appends a code point as one to four bytes: 0xE9 takes the second branch and gives C3 A9.
  static void Utf8(std::string& out, unsigned code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | code >> 6);
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | code >> 12);
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | code >> 18);
      out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
      out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string String() {
    if (at_ >= text_.size() || text_[at_] != '"') Fail("no string");
    ++at_;
    std::string out;
    for (;;) {
      if (at_ >= text_.size()) Fail("an unended string");
      const char c = text_[at_++];
      if (c == '"') return out;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at_ >= text_.size()) Fail("an unended escape");
      switch (const char e = text_[at_++]) {
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          unsigned code = Hex4();
          // A character beyond the first plane comes as two halves.
          if (code >= 0xD800 && code < 0xDC00 && Word("\\u")) code = 0x10000 + ((code - 0xD800) << 10) + (Hex4() - 0xDC00);
          // Two halves are one code by now: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = 0x1F600,
          // written as four bytes.
          Utf8(out, code);
          break;
        }
        default: out += e;  // \" \\ \/
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

const TJson& TJson::operator[](std::string_view name) const {
  // One shared null value, so that lookups can be chained through missing members and still return
  // a valid reference.
  static const TJson none;
  for (const auto& [key, value] : members)
    if (key == name) return value;
  return none;
}

TJson ParseJson(std::string_view text) { return TReader(text).Whole(); }

}  // namespace e2e
