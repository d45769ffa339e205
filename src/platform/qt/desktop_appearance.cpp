/*
 * Asks the Settings portal for seven settings in a detached thread and keeps the answers in a
 * state that the watch and the thread share under one mutex. Watch() subscribes to changes, sends
 * the questions and reads replies until the connection ends, publishing an appearance once no
 * question is open. Await() sleeps until the first round is over or its bound is up, and the
 * destructor ends the thread by hanging up, without joining it.
 */
#include "desktop_appearance.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

#include "dbus_peer.h"

namespace vcl::qt {
namespace {

using dbus::TBus;
using dbus::TDeadline;
using dbus::TReply;

constexpr const char* kPortal = "org.freedesktop.portal.Desktop";
constexpr const char* kPortalPath = "/org/freedesktop/portal/desktop";
constexpr const char* kSettings = "org.freedesktop.portal.Settings";

std::optional<TColor> KdeColor(const std::optional<TReply>& reply) {
  const auto text = reply ? reply->String() : std::nullopt;
  return text ? ParseKdeColor(*text) : std::nullopt;
}

// Each setting read, one Read a key: ReadAll merges the portal's backends,
// and the wrong one wins. An error is the desktop saying nothing of it.
const struct TSetting {
  const char* space;
  const char* key;
  // Given no reply where the portal answered with an error, and then unsets its field, so that no
  // earlier value lingers.
  void (*take)(TAppearance&, const std::optional<TReply>&);
} kSettingsRead[] = {
    {"org.freedesktop.appearance", "color-scheme",
     [](TAppearance& a, const std::optional<TReply>& r) { a.color_scheme = r ? r->Unsigned() : std::nullopt; }},
    {"org.gnome.desktop.a11y.interface", "high-contrast",
     [](TAppearance& a, const std::optional<TReply>& r) { a.high_contrast = r ? r->Boolean() : std::nullopt; }},
    {"org.kde.kdeglobals.Colors:Window", "BackgroundNormal",
     [](TAppearance& a, const std::optional<TReply>& r) { a.window = KdeColor(r); }},
    {"org.kde.kdeglobals.Colors:Window", "ForegroundNormal",
     [](TAppearance& a, const std::optional<TReply>& r) { a.window_text = KdeColor(r); }},
    {"org.kde.kdeglobals.Colors:Button", "BackgroundNormal",
     [](TAppearance& a, const std::optional<TReply>& r) { a.button = KdeColor(r); }},
    {"org.kde.kdeglobals.Colors:Button", "ForegroundNormal",
     [](TAppearance& a, const std::optional<TReply>& r) { a.button_text = KdeColor(r); }},
    {"org.kde.kdeglobals.Colors:Selection", "BackgroundNormal",
     [](TAppearance& a, const std::optional<TReply>& r) { a.selection = KdeColor(r); }},
};

}  // namespace

struct TAppearanceWatch::TState {
  std::mutex mutex;
  std::condition_variable answered;
  TAppearance appearance;
  // The first answers are in, or none will come.
  bool first_answers = false;
  bool stopped = false;
  std::function<void()> changed;
  std::shared_ptr<TBus> bus;

  void Watch(const std::string& address);
  void FirstAnswersIn() {
    std::lock_guard lock(mutex);
    first_answers = true;
    answered.notify_all();
  }
};

void TAppearanceWatch::TState::Watch(const std::string& address) {
  const std::shared_ptr<TBus> opened = TBus::Open(address, std::chrono::steady_clock::now() + dbus::kAnswerBound);
  {
    std::lock_guard lock(mutex);
    // The destructor sets `stopped` under the same mutex: either it finds the bus here and hangs
    // it up, or this line sees `stopped`, keeps no bus, and the thread ends.
    if (opened && !stopped) bus = opened;
  }
  if (!bus) return FirstAnswersIn();
  // Which setting each question asked for; none is awaited when empty.
  std::map<std::uint32_t, const TSetting*> asked;
  const auto ask_all = [&] {
    const TDeadline deadline = std::chrono::steady_clock::now() + dbus::kAnswerBound;
    for (const TSetting& setting : kSettingsRead)
      if (const auto serial = bus->Ask(kPortal, kPortalPath, kSettings, "Read", {setting.space, setting.key}, deadline))
        asked[*serial] = &setting;
  };
  // A KDE colour scheme switched is told as its name and the appearance's
  // key alone, so any change is asked about anew, every setting.
  bus->Ask("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "AddMatch",
           {std::string("type='signal',sender='") + kPortal + "',path='" + kPortalPath + "',interface='" + kSettings +
            "',member='SettingChanged'"},
           std::chrono::steady_clock::now() + dbus::kAnswerBound);
  // Asked after the match rule is sent, so that a change between the two is signalled, not lost.
  // The rule's own reply has a serial that is not in `asked` and is passed over below.
  ask_all();
  if (asked.empty()) return FirstAnswersIn();
  TAppearance said;
  while (const auto incoming = bus->Receive(TDeadline::max())) {
    if (incoming->signal == "SettingChanged") {
      // Open questions stay in `asked`: a change after three of seven answers leaves four, and
      // seven more make eleven to wait for.
      ask_all();
      continue;
    }
    const auto question = incoming->reply_to ? asked.find(*incoming->reply_to) : asked.end();
    if (question == asked.end()) continue;
    question->second->take(said, incoming->reply);
    asked.erase(question);
    // Nothing is published while a question is open, so that readers are not given half a round.
    if (!asked.empty()) continue;
    std::lock_guard lock(mutex);
    if (stopped) break;
    first_answers = true;
    answered.notify_all();
    if (said == appearance) continue;
    appearance = said;
    // Called with the mutex held, so that the destructor cannot finish while it runs; it must not
    // call Await(), Now() or Follow(), which lock the same mutex.
    if (changed) changed();
  }
  FirstAnswersIn();
}

TAppearanceWatch::TAppearanceWatch(std::optional<std::string> session_bus) : state_(std::make_shared<TState>()) {
  if (!session_bus || !dbus::Askable(*session_bus)) {
    state_->first_answers = true;
    return;
  }
  try {
    std::thread([state = state_, address = *session_bus] { state->Watch(address); }).detach();
  } catch (const std::system_error&) {
    // No thread to spare: the desktop's colours are not asked for.
    state_->first_answers = true;
  }
}

TAppearanceWatch::~TAppearanceWatch() {
  std::lock_guard lock(state_->mutex);
  state_->stopped = true;
  state_->changed = nullptr;
  if (state_->bus) state_->bus->Hangup();
}

TAppearance TAppearanceWatch::Await(std::chrono::milliseconds bound) {
  std::unique_lock lock(state_->mutex);
  // The flag covers answers that came before the wait, and spurious wakeups. At the bound the
  // appearance is returned as it stands, all unset if nothing was published.
  state_->answered.wait_for(lock, bound, [this] { return state_->first_answers; });
  return state_->appearance;
}

void TAppearanceWatch::Follow(std::function<void()> changed) {
  std::lock_guard lock(state_->mutex);
  state_->changed = std::move(changed);
  // This first run is in the caller's thread and tells of answers published before Follow(); an
  // empty function would throw here.
  state_->changed();
}

TAppearance TAppearanceWatch::Now() const {
  std::lock_guard lock(state_->mutex);
  return state_->appearance;
}

}  // namespace vcl::qt
