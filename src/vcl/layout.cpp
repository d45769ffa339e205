/*
 * Turns layout text into a tree of objects, properties and values in a single pass. The parser
 * pulls tokens from the lexer one at a time and descends recursively, holding one token of
 * lookahead in tok_. A parsing method starts with tok_ on the first token of its construct and
 * leaves it on the token just after. The first mistake throws ELayoutError with a line number, so
 * no partial tree is returned. Limits on bytes, items and depth bound the memory and stack a
 * layout can use.
 */
#include "vcl/layout.h"

#include "vcl/classes.h"

#include <cctype>
#include <cstdint>
#include <limits>

namespace vcl {

ELayoutError::ELayoutError(int line, const std::string& message)
    : std::runtime_error("layout line " + IntToStr(line) + ": " + message) {}

namespace {

bool IsIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Length of the UTF-8 sequence starting at s[i], or 0 if it is malformed.
std::size_t Utf8Length(std::string_view s, std::size_t i) {
  const auto b = static_cast<unsigned char>(s[i]);
  std::size_t n;
  // The smallest code point that needs n bytes; a lower result is an overlong form, such as C0 80
  // for zero, and is refused below.
  std::uint32_t min;
  if (b < 0x80) return 1;
  if ((b & 0xE0) == 0xC0) { n = 2; min = 0x80; }
  else if ((b & 0xF0) == 0xE0) { n = 3; min = 0x800; }
  else if ((b & 0xF8) == 0xF0) { n = 4; min = 0x10000; }
  else return 0;
  if (i + n > s.size()) return 0;
  // The shift leaves just the lead byte's payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. D0
  // 9F gives 0x10, then (0x10 << 6) | 0x1F = 0x41F.
  std::uint32_t cp = b & (0x7F >> n);
  for (std::size_t k = 1; k < n; ++k) {
    const auto c = static_cast<unsigned char>(s[i + k]);
    if ((c & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Surrogate halves are not characters in UTF-8, even when their bytes are well formed.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

struct Token {
  enum class Kind { End, Ident, Integer, String, Symbol };
  Kind kind = Kind::End;
  std::string text;  // identifier (dotted), string contents or the symbol
  int integer = 0;
  int line = 1;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  Token Next() {
    SkipSpace();
    Token t;
    // Taken after the white space, so the token carries the line it starts on. At the end of the
    // text the default End token is returned, however often Next is called.
    t.line = line_;
    if (pos_ >= s_.size()) return t;
    const char c = s_[pos_];
    if (IsIdentStart(c)) return Identifier(t);
    if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') return Number(t);
    if (c == '\'') return String(t);
    if (c == '=' || c == ':' || c == ',' || c == '(' || c == ')' || c == '[' || c == ']') {
      t.kind = Token::Kind::Symbol;
      t.text = std::string(1, c);
      ++pos_;
      return t;
    }
    throw ELayoutError(line_, "unexpected character " + Describe(c));
  }

 private:
  // Bytes outside visible ASCII are given in hex, which keeps the message readable when one is
  // part of a longer UTF-8 sequence.
  static std::string Describe(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x21 && u < 0x7F) return std::string("'") + c + "'";
    static const char* hex = "0123456789ABCDEF";
    return std::string("0x") + hex[u >> 4] + hex[u & 15];
  }

  void SkipSpace() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      // Only the line feed counts, so a CR LF pair is one line.
      if (c == '\n') ++line_;
      else if (c != ' ' && c != '\t' && c != '\r') break;
      ++pos_;
    }
  }

  Token Identifier(Token& t) {
    t.kind = Token::Kind::Ident;
    for (;;) {
      const std::size_t start = pos_;
      while (pos_ < s_.size() && IsIdentChar(s_[pos_])) ++pos_;
      t.text.append(s_.substr(start, pos_ - start));
      // A dot joins two parts only when another identifier follows: Font.Name is one token, while
      // in "Font." the dot is left for Next to refuse.
      if (pos_ + 1 < s_.size() && s_[pos_] == '.' && IsIdentStart(s_[pos_ + 1])) {
        t.text += '.';
        ++pos_;
        continue;
      }
      return t;
    }
  }

  Token Number(Token& t) {
    t.kind = Token::Kind::Integer;
    const bool negative = s_[pos_] == '-';
    if (negative) ++pos_;
    if (pos_ >= s_.size() || !std::isdigit(static_cast<unsigned char>(s_[pos_])))
      throw ELayoutError(line_, "'-' must be followed by digits");
    std::int64_t value = 0;
    while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) {
      value = value * 10 + (s_[pos_++] - '0');
      // Tested after each digit, so the 64-bit value cannot overflow. The limit is one above the
      // largest int because 2147483648 is valid after a minus sign; without one, the later test
      // refuses it.
      if (value > std::int64_t{std::numeric_limits<int>::max()} + 1)
        throw ELayoutError(line_, "number out of range");
    }
    // Without this, 12ab would be read as a number followed by an identifier.
    if (pos_ < s_.size() && IsIdentChar(s_[pos_]))
      throw ELayoutError(line_, "malformed number");
    if (negative) value = -value;
    if (value > std::numeric_limits<int>::max()) throw ELayoutError(line_, "number out of range");
    t.integer = static_cast<int>(value);
    return t;
  }

  Token String(Token& t) {
    t.kind = Token::Kind::String;
    ++pos_;  // opening quote
    for (;;) {
      if (pos_ >= s_.size() || s_[pos_] == '\n' || s_[pos_] == '\r')
        throw ELayoutError(t.line, "unterminated string");
      if (s_[pos_] == '\'') {
        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == '\'') {  // '' stands for one quote
          t.text += '\'';
          pos_ += 2;
          continue;
        }
        ++pos_;
        return t;
      }
      if (static_cast<unsigned char>(s_[pos_]) < 0x20)
        throw ELayoutError(line_, "control character in string");
      // Copying whole sequences means that text holds only valid UTF-8. The quote test above
      // cannot hit the middle of a character, since continuation bytes are 0x80 or more.
      const std::size_t n = Utf8Length(s_, pos_);
      if (n == 0) throw ELayoutError(line_, "string is not valid UTF-8");
      t.text.append(s_.substr(pos_, n));
      pos_ += n;
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) { Advance(); }

  TLayoutObject File() {
    if (!IsIdent("object")) throw ELayoutError(tok_.line, "expected 'object' at the start of the layout");
    TLayoutObject root = Object(1);
    if (tok_.kind != Token::Kind::End)
      throw ELayoutError(tok_.line, "unexpected '" + tok_.text + "' after the last 'end'");
    return root;
  }

 private:
  void Advance() { tok_ = lexer_.Next(); }
  // The comparison is case-sensitive, and a quoted 'end' does not match because its kind is
  // String.
  bool IsIdent(std::string_view word) const {
    return tok_.kind == Token::Kind::Ident && tok_.text == word;
  }
  bool IsSymbol(char c) const {
    return tok_.kind == Token::Kind::Symbol && tok_.text[0] == c;
  }
  // One budget for the whole layout, shared by objects, properties, set names and list items: an
  // object with the single property [a, b] uses four.
  void Count(int line) {
    if (++items_ > kMaxLayoutItems)
      throw ELayoutError(line, "layout has more than " + IntToStr(static_cast<long long>(kMaxLayoutItems)) + " items");
  }
  // Dotted identifiers are refused here; property names, which may be dotted, are read directly in
  // Object.
  std::string ExpectName(const std::string& what) {
    if (tok_.kind != Token::Kind::Ident || tok_.text.find('.') != std::string::npos)
      throw ELayoutError(tok_.line, "expected " + what);
    std::string name = tok_.text;
    Advance();
    return name;
  }

  TLayoutObject Object(int depth) {
    // Checked before descending further, so that deep nesting ends in an error and not in stack
    // exhaustion.
    if (depth > kMaxLayoutDepth)
      throw ELayoutError(tok_.line, "objects nested deeper than " + IntToStr(kMaxLayoutDepth));
    TLayoutObject obj;
    obj.line = tok_.line;
    Count(obj.line);
    Advance();  // 'object'
    obj.name = ExpectName("an object name after 'object'");
    if (!IsSymbol(':')) throw ELayoutError(tok_.line, "expected ':' after object name " + obj.name);
    Advance();
    obj.class_name = ExpectName("a class name after '" + obj.name + ":'");
    for (;;) {
      // Reports the line where the object was opened, which is more use than the last line of the
      // text. With nested objects it names the innermost open one.
      if (tok_.kind == Token::Kind::End)
        throw ELayoutError(obj.line, "object " + obj.name + " is not closed by 'end'");
      if (IsIdent("end")) {
        Advance();
        return obj;
      }
      if (IsIdent("object")) {
        // Children and properties may be interleaved in the text; they go to separate lists, each
        // in text order.
        obj.children.push_back(Object(depth + 1));
        continue;
      }
      if (tok_.kind != Token::Kind::Ident)
        throw ELayoutError(tok_.line, "expected a property, 'object' or 'end' in " + obj.name);
      TLayoutProperty p;
      p.name = tok_.text;
      p.line = tok_.line;
      Count(p.line);
      Advance();
      if (!IsSymbol('=')) throw ELayoutError(tok_.line, "expected '=' after " + p.name);
      Advance();
      // Passing the object's depth makes lists and objects share one nesting limit: an object at
      // the deepest level can hold plain values and sets, but no list.
      p.value = Value(depth);
      obj.properties.push_back(std::move(p));
    }
  }

  TLayoutValue Value(int depth) {
    TLayoutValue v;
    v.line = tok_.line;
    switch (tok_.kind) {
      case Token::Kind::Integer:
        v.kind = TLayoutValue::Kind::Integer;
        v.integer = tok_.integer;
        Advance();
        return v;
      case Token::Kind::String:
        v.kind = TLayoutValue::Kind::String;
        // The token's text can be moved from because Advance replaces the whole token next.
        v.text = std::move(tok_.text);
        Advance();
        return v;
      case Token::Kind::Ident:
        // Catches a missing value: in "Caption = end" the keyword would otherwise become the value
        // and the object would seem unclosed.
        if (tok_.text == "object" || tok_.text == "end")
          throw ELayoutError(tok_.line, "expected a value, not '" + tok_.text + "'");
        v.kind = TLayoutValue::Kind::Identifier;
        v.text = std::move(tok_.text);
        Advance();
        return v;
      case Token::Kind::Symbol:
        if (IsSymbol('[')) return Set(v);
        if (IsSymbol('(')) return List(v, depth);
        break;
      case Token::Kind::End:
        throw ELayoutError(tok_.line, "layout ends where a value was expected");
    }
    throw ELayoutError(tok_.line, "expected a value, not '" + tok_.text + "'");
  }

  TLayoutValue Set(TLayoutValue& v) {
    v.kind = TLayoutValue::Kind::Set;
    Advance();  // '['
    if (IsSymbol(']')) {
      Advance();
      return v;
    }
    for (;;) {
      Count(tok_.line);
      // After a comma a name is required, so [a,] is an error, while the empty set was accepted
      // above.
      v.names.push_back(ExpectName("a name in the set"));
      if (IsSymbol(']')) {
        Advance();
        return v;
      }
      if (!IsSymbol(',')) throw ELayoutError(tok_.line, "expected ',' or ']' in the set");
      Advance();
    }
  }

  TLayoutValue List(TLayoutValue& v, int depth) {
    if (depth >= kMaxLayoutDepth)
      throw ELayoutError(tok_.line, "lists nested deeper than " + IntToStr(kMaxLayoutDepth));
    v.kind = TLayoutValue::Kind::List;
    Advance();  // '('
    while (!IsSymbol(')')) {
      if (tok_.kind == Token::Kind::End)
        throw ELayoutError(v.line, "list is not closed by ')'");
      Count(tok_.line);
      // Items are separated by white space alone, as in (1 2 3); a comma reaches Value and is
      // refused there.
      v.items.push_back(Value(depth + 1));
    }
    Advance();
    return v;
  }

  Lexer lexer_;
  Token tok_;
  std::size_t items_ = 0;
};

}  // namespace

TLayoutObject ParseLayout(std::string_view text) {
  // Tested before a token is read; a text of exactly the limit is accepted.
  if (text.size() > kMaxLayoutBytes)
    throw ELayoutError(1, "layout is larger than " + IntToStr(static_cast<long long>(kMaxLayoutBytes)) + " bytes");
  return Parser(text).File();
}

}  // namespace vcl
