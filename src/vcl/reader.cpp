/*
 * Turns a parsed layout tree into controls on a form. Read checks the root's class, sets the
 * form's own properties, creates the descendants depth first, and last ties the form's fields to
 * the components by name. Each component gets its properties one at a time and calls back into the
 * converters, which check the value's kind and throw through Fail. Two pieces of state link these
 * steps: current_ tells Fail which object is being read, and method_used_ records which methods
 * the events named. Nothing is rolled back on a throw, so a failed read leaves the form partly
 * filled.
 */
#include "vcl/reader.h"

#include <algorithm>

#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace vcl {

namespace {

using Factory = TControl* (*)(TComponent* owner);

// One function per class with a common signature, as the address of a constructor cannot be taken
// for the table.
template <class T>
TControl* Make(TComponent* owner) {
  return new T(owner);
}

struct ClassEntry {
  std::string_view name;
  Factory make;
};

// The classes a layout may create.
constexpr ClassEntry kClasses[] = {
    {TLabel::kClassName, Make<TLabel>}, {TButton::kClassName, Make<TButton>},
    {TMemo::kClassName, Make<TMemo>},   {TPanel::kClassName, Make<TPanel>},
    {TShape::kClassName, Make<TShape>},
};

struct NamedColor {
  std::string_view name;
  TColor color;
};

// Matched exactly, case included. A colour without a name here can still be given as an integer.
constexpr NamedColor kColors[] = {
    {"clBlack", clBlack}, {"clRed", clRed},     {"clGreen", clGreen},
    {"clBlue", clBlue},   {"clYellow", clYellow}, {"clWhite", clWhite},
    {"clBtnFace", clBtnFace}, {"clWindowText", clWindowText},
};

std::string Described(const TLayoutObject& obj) { return obj.name + " (" + obj.class_name + ")"; }

}  // namespace

// Both arguments are held by reference and must outlive the reader. The flags in method_used_
// share their index with bindings.methods, so that list must not change during a read.
TLayoutReader::TLayoutReader(TForm& form, const TFormBindings& bindings)
    : form_(form), bindings_(bindings), method_used_(bindings.methods.size(), false) {}

void TLayoutReader::Read(const TLayoutObject& root) {
  if (root.class_name != form_.ClassName())
    throw ELayoutError(root.line, "the layout describes a " + root.class_name + ", not a " +
                                      std::string(form_.ClassName()));
  // Comes before the children, whose names are compared with the form's.
  form_.SetName(root.name);
  ReadProperties(form_, root);
  ReadChildren(form_, root);
  // Needs all the controls in place, since a field may name one at any depth.
  BindFields(root);
  for (std::size_t i = 0; i < method_used_.size(); ++i)
    if (!method_used_[i])
      throw ELayoutError(root.line, "no event of the layout calls " + std::string(form_.ClassName()) +
                                        "." + std::string(bindings_.methods[i].name));
}

// The cast is unchecked: the component must be a TControl, as the form and all the classes in
// kClasses are.
void TLayoutReader::ReadProperties(TComponent& component, const TLayoutObject& obj) {
  auto& control = static_cast<TControl&>(component);
  // Set before any property is read, because Fail dereferences it. The children are read only
  // after this loop ends, so it stays right throughout.
  current_ = &obj;
  for (const TLayoutProperty& p : obj.properties)
    if (!control.ReadProperty(p, *this))
      throw ELayoutError(p.line, Described(obj) + " has no property " + p.name);
}

void TLayoutReader::ReadChildren(TWinControl& parent, const TLayoutObject& obj) {
  for (const TLayoutObject& child : obj.children) {
    // Asked for each child, not once at the top, so a control that holds none may still be read
    // with an empty list.
    if (!parent.AcceptsControls())
      throw ELayoutError(child.line, Described(obj) + " cannot hold controls");
    const auto* entry = std::find_if(std::begin(kClasses), std::end(kClasses),
                                     [&](const ClassEntry& e) { return e.name == child.class_name; });
    if (entry == std::end(kClasses))
      throw ELayoutError(child.line, "unknown class " + child.class_name + " of " + child.name);
    // Names are unique across the whole form, not just among siblings, because BindFields looks
    // components up by name alone. The check comes before the control is made, as afterwards the
    // name could find the control itself.
    if (child.name == form_.Name() || form_.FindComponent(child.name))
      throw ELayoutError(child.line, "a second object named " + child.name);
    TControl* control = entry->make(&form_);
    control->SetName(child.name);
    control->SetParent(&parent);
    ReadProperties(*control, child);
    // A control that is no TWinControl, such as a TLabel, cannot be a parent at all; for the
    // others the recursive call asks AcceptsControls.
    if (auto* holder = dynamic_cast<TWinControl*>(control))
      ReadChildren(*holder, child);
    else if (!child.children.empty())
      throw ELayoutError(child.children.front().line, Described(child) + " cannot hold controls");
  }
}

namespace {
// The line of the object of that name; only an error needs it.
int LineOf(const TLayoutObject& obj, std::string_view name) {
  // Searches depth first, an object before its children. A result of 0 means not found and lets
  // the search go on to the next sibling.
  if (obj.name == name) return obj.line;
  for (const TLayoutObject& child : obj.children)
    if (const int line = LineOf(child, name)) return line;
  return 0;
}
}  // namespace

// Works from the fields, so a component that no field names is no fault, while a field without its
// component is.
void TLayoutReader::BindFields(const TLayoutObject& root) {
  for (const TFieldBinding& field : bindings_.fields) {
    TComponent* c = form_.FindComponent(field.name);
    if (!c)
      throw ELayoutError(root.line, std::string(form_.ClassName()) + " needs " + std::string(field.name) +
                                        " (" + std::string(field.class_name) + "), which the layout lacks");
    if (!field.bind(*c))
      throw ELayoutError(LineOf(root, field.name),
                         std::string(field.name) + " is a " + std::string(c->ClassName()) + ", but " +
                             std::string(form_.ClassName()) + " needs a " + std::string(field.class_name));
  }
}

void TLayoutReader::Fail(const TLayoutProperty& p, const std::string& fault, int line) const {
  throw ELayoutError(line ? line : p.line, current_->name + "." + p.name + ": " + fault);
}

int TLayoutReader::Integer(const TLayoutProperty& p) const {
  if (p.value.kind != TLayoutValue::Kind::Integer) Fail(p, "expected an integer");
  return p.value.integer;
}

int TLayoutReader::NonNegative(const TLayoutProperty& p) const {
  const int value = Integer(p);
  if (value < 0) Fail(p, "must not be negative");
  return value;
}

const std::string& TLayoutReader::Identifier(const TLayoutProperty& p) const {
  if (p.value.kind != TLayoutValue::Kind::Identifier) Fail(p, "expected a name");
  return p.value.text;
}

// Takes the bare words True and False in just that spelling; a quoted string or an integer is
// refused.
bool TLayoutReader::Boolean(const TLayoutProperty& p) const {
  return Enum<bool>(p, {{"True", true}, {"False", false}});
}

std::string TLayoutReader::String(const TLayoutProperty& p) const {
  if (p.value.kind != TLayoutValue::Kind::String) Fail(p, "expected a string in quotes");
  return p.value.text;
}

std::vector<std::string> TLayoutReader::Strings(const TLayoutProperty& p) const {
  if (p.value.kind != TLayoutValue::Kind::List) Fail(p, "expected a list of strings in parentheses");
  std::vector<std::string> lines;
  for (const TLayoutValue& item : p.value.items) {
    if (item.kind != TLayoutValue::Kind::String) Fail(p, "every item of the list must be a string", item.line);
    lines.push_back(item.text);
  }
  return lines;
}

// Accepts an integer from 0 to 0xFFFFFF (16777215) or a name from kColors. Values of other kinds
// fall through to Identifier, which rejects them.
TColor TLayoutReader::Color(const TLayoutProperty& p) const {
  if (p.value.kind == TLayoutValue::Kind::Integer) {
    if (p.value.integer < 0 || p.value.integer > 0xFFFFFF) Fail(p, "colour out of range");
    return static_cast<TColor>(p.value.integer);
  }
  const std::string& id = Identifier(p);
  for (const NamedColor& c : kColors)
    if (c.name == id) return c.color;
  Fail(p, "unknown colour '" + id + "'");
}

TFontCharset TLayoutReader::Charset(const TLayoutProperty& p) const {
  return Enum<TFontCharset>(p, {{"DEFAULT_CHARSET", kDefaultCharset}, {"RUSSIAN_CHARSET", kRussianCharset}});
}

TFontStyles TLayoutReader::FontStyles(const TLayoutProperty& p) const {
  TFontStyles styles;
  // Set has refused other names, so the last branch can only be fsStrikeOut. A style added to this
  // list needs a branch of its own.
  for (const std::string& s : Set(p, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})) {
    if (s == "fsBold") styles.bold = true;
    else if (s == "fsItalic") styles.italic = true;
    else if (s == "fsUnderline") styles.underline = true;
    else styles.strikeout = true;
  }
  return styles;
}

std::vector<std::string> TLayoutReader::Set(const TLayoutProperty& p,
                                            std::initializer_list<std::string_view> allowed) const {
  if (p.value.kind != TLayoutValue::Kind::Set) Fail(p, "expected a set in brackets");
  const std::vector<std::string>& names = p.value.names;
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (std::find(allowed.begin(), allowed.end(), *it) == allowed.end()) Fail(p, "unknown value '" + *it + "'");
    // Looks only at the names before this one. For [fsBold, fsItalic, fsBold] the third finds the
    // first, and the set is refused.
    if (std::find(names.begin(), it, *it) != it) Fail(p, "'" + *it + "' given twice");
  }
  return names;
}

// Not const like the converters, as it marks the method used for Read's final check. Several
// events may name the same method.
TNotifyEvent TLayoutReader::Event(const TLayoutProperty& p) {
  const std::string& id = Identifier(p);
  for (std::size_t i = 0; i < bindings_.methods.size(); ++i) {
    if (bindings_.methods[i].name == id) {
      method_used_[i] = true;
      return bindings_.methods[i].handler;
    }
  }
  Fail(p, std::string(form_.ClassName()) + " has no method " + id);
}

}  // namespace vcl
