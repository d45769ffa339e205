// Builds a form's controls from a layout tree and binds them to the form's
// fields and methods by name. Every class reads its own properties through
// ReadProperty; this reader converts values and reports faults.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "vcl/classes.h"
#include "vcl/graphics.h"
#include "vcl/layout.h"

namespace vcl {

class TForm;
class TWinControl;

// A field of the form that must hold the component of that name and class.
struct TFieldBinding {
  std::string_view name;
  std::string_view class_name;
  std::function<bool(TComponent&)> bind;  // false if the class does not fit
};

// A method of the form that the layout's events name.
struct TMethodBinding {
  std::string_view name;
  TNotifyEvent handler;
};

struct TFormBindings {
  std::vector<TFieldBinding> fields;
  std::vector<TMethodBinding> methods;
};

template <class T>
TFieldBinding BindField(std::string_view name, T*& slot) {
  return {name, T::kClassName, [&slot](TComponent& c) {
            slot = dynamic_cast<T*>(&c);
            return slot != nullptr;
          }};
}

class TLayoutReader {
 public:
  TLayoutReader(TForm& form, const TFormBindings& bindings);

  // Reads the root object into the form, creates its controls and binds
  // them; throws ELayoutError naming the line and the fault.
  void Read(const TLayoutObject& root);

  // Value conversions for ReadProperty. Each throws ELayoutError naming the
  // line, the object and the property when the value does not fit.
  int Integer(const TLayoutProperty& p) const;
  int NonNegative(const TLayoutProperty& p) const;
  bool Boolean(const TLayoutProperty& p) const;
  std::string String(const TLayoutProperty& p) const;
  std::vector<std::string> Strings(const TLayoutProperty& p) const;
  TColor Color(const TLayoutProperty& p) const;
  TFontCharset Charset(const TLayoutProperty& p) const;
  TFontStyles FontStyles(const TLayoutProperty& p) const;
  TNotifyEvent Event(const TLayoutProperty& p);

  template <class E>
  E Enum(const TLayoutProperty& p, std::initializer_list<std::pair<std::string_view, E>> names) const {
    const std::string& id = Identifier(p);
    for (const auto& [name, value] : names)
      if (name == id) return value;
    Fail(p, "unknown value '" + id + "'");
  }

  // Names out of `allowed`, each at most once.
  std::vector<std::string> Set(const TLayoutProperty& p,
                               std::initializer_list<std::string_view> allowed) const;

  // Throws for property p; `line` points into a multi-line value.
  [[noreturn]] void Fail(const TLayoutProperty& p, const std::string& fault, int line = 0) const;

 private:
  const std::string& Identifier(const TLayoutProperty& p) const;
  void ReadProperties(TComponent& component, const TLayoutObject& obj);
  void ReadChildren(TWinControl& parent, const TLayoutObject& obj);
  void BindFields(const TLayoutObject& root);

  TForm& form_;
  const TFormBindings& bindings_;
  const TLayoutObject* current_ = nullptr;
  std::vector<bool> method_used_;
};

}  // namespace vcl
