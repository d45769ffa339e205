/*
 * Keeps the ownership tree of components, and gives number text and checked access to string
 * lists. A component enters its owner's list when constructed and leaves it when destroyed.
 */
#include "vcl/classes.h"

#include <algorithm>
#include <charconv>

namespace vcl {

TComponent::TComponent(TComponent* AOwner) : owner_(AOwner) {
  if (owner_) owner_->components_.push_back(this);
}

TComponent::~TComponent() {
  // The children go while components_ still exists, since each one's destructor erases itself from
  // it.
  DestroyComponents();
  if (owner_) std::erase(owner_->components_, this);
}

void TComponent::DestroyComponents() {
  while (!components_.empty()) delete components_.back();  // unlinks itself
}

TComponent* TComponent::FindComponent(std::string_view name) const {
  auto it = std::find_if(components_.begin(), components_.end(),
                         [name](const TComponent* c) { return c->Name() == name; });
  return it == components_.end() ? nullptr : *it;
}

std::string IntToStr(long long value) {
  // A 64-bit value takes at most 20 characters, sign included.
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

const std::string& TStrings::operator[](int index) const {
  if (index < 0 || index >= Count())
    throw EStringListError("List index out of bounds (" + IntToStr(index) + ")");
  return lines_[static_cast<std::size_t>(index)];
}

std::string TStrings::Joined(std::string_view line_break) const {
  std::string text;
  for (const std::string& line : lines_) {
    // Compares addresses, not text, so a later line equal to the first still gets its break.
    if (&line != &lines_.front()) text += line_break;
    text += line;
  }
  return text;
}

}  // namespace vcl
