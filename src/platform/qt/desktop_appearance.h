// The desktop's appearance, asked of its Settings portal from the start on,
// alongside Qt's own start, and followed while the program runs. A portal
// started on demand takes up to a second to answer, and one may never
// answer: the window waits for neither.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "desktop_scheme.h"

namespace vcl::qt {

// The questions are asked, and the answers and changes read, in a thread
// of its own over a connection of its own to the session bus.
class TAppearanceWatch {
 public:
  // `session_bus` is the session bus's address; none where there is none.
  explicit TAppearanceWatch(std::optional<std::string> session_bus);
  // Hangs up; nothing is told after it.
  ~TAppearanceWatch();
  TAppearanceWatch(const TAppearanceWatch&) = delete;
  TAppearanceWatch& operator=(const TAppearanceWatch&) = delete;

  // What the desktop has said, waiting up to `bound` for the first answers.
  TAppearance Await(std::chrono::milliseconds bound);
  // Runs `changed` at once and after every later answer or change, in the
  // watch's thread: it is to pass the news on to the thread that paints.
  void Follow(std::function<void()> changed);
  // What the desktop has said by now.
  TAppearance Now() const;

 private:
  // Shared with the thread, which may outlive the watch: a bus that takes
  // the connection and never answers holds it up to its bound.
  struct TState;
  std::shared_ptr<TState> state_;
};

}  // namespace vcl::qt
