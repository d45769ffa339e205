// Objects, components with an owner and a name, events and string lists.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A click or similar notification; the argument is the control it came from.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// A component is owned by another and freed with it; it has a name by which
// a layout refers to it.
class TComponent : public TObject {
 public:
  explicit TComponent(TComponent* AOwner);
  ~TComponent() override;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  virtual std::string_view ClassName() const = 0;

  const std::vector<TComponent*>& Components() const { return components_; }
  TComponent* FindComponent(std::string_view name) const;

 protected:
  // Frees the owned components, newest first.
  void DestroyComponents();

 private:
  TComponent* owner_;
  std::string name_;
  std::vector<TComponent*> components_;
};

// Lines of text, as a memo holds them.
class TStrings {
 public:
  int Count() const { return static_cast<int>(lines_.size()); }
  // Throws EStringListError for an index outside the list.
  const std::string& operator[](int index) const;
  void Assign(std::vector<std::string> lines) { lines_ = std::move(lines); }
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines as one text, with the platform's line break between them and
  // none after the last.
  std::string Joined(std::string_view line_break) const;

 private:
  std::vector<std::string> lines_;
};

// Decimal text of a number, without the C library's formatted output
// (which would add a whole printf engine to a static Windows build).
std::string IntToStr(long long value);

class EStringListError : public std::out_of_range {
 public:
  using std::out_of_range::out_of_range;
};

}  // namespace vcl
