/*
 * Asks a Wayland compositor what its outputs and window decorations are, within one deadline
 * shared by the connection and both round trips. The first trip brings the registry's globals, and
 * Global binds the outputs among them; the second brings the modes and scales of those outputs.
 * The listeners write into one TAnswers on AskCompositor's stack, which gives a result only when
 * both trips were answered.
 */
#include "wayland_peer.h"

#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "peer_socket.h"

namespace vcl::wayland {
namespace {

struct TAnswers {
  std::vector<wl_output*> outputs;
  std::map<wl_output*, long long> pixels;  // of each output's current mode
  std::optional<int> bad_scale;
  int scale = 1;
  bool decorates = false;
  bool synced = false;
};

// Events with no use here still need a handler, since libwayland calls through the listener's
// table.
void Geometry(void*, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t, const char*,
              const char*, std::int32_t) {}
void Mode(void* data, wl_output* output, std::uint32_t flags, std::int32_t width, std::int32_t height, std::int32_t) {
  if (flags & WL_OUTPUT_MODE_CURRENT)
    static_cast<TAnswers*>(data)->pixels[output] = static_cast<long long>(width) * height;
}
void Done(void*, wl_output*) {}
void Scale(void* data, wl_output*, std::int32_t factor) {
  auto& answers = *static_cast<TAnswers*>(data);
  // Only the first bad factor is kept, while the maximum below takes it too: 9 gives a bad_scale
  // of 9 and a scale of 9, but 0 leaves the scale at 1.
  if ((factor < kLeastScale || factor > kGreatestScale) && !answers.bad_scale) answers.bad_scale = factor;
  answers.scale = std::max(answers.scale, factor);
}
void Name(void*, wl_output*, const char*) {}
void Description(void*, wl_output*, const char*) {}
constexpr wl_output_listener kOutputListener = {Geometry, Mode, Done, Scale, Name, Description};

void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface, std::uint32_t version) {
  auto& answers = *static_cast<TAnswers*>(data);
  if (std::strcmp(interface, "zxdg_decoration_manager_v1") == 0) answers.decorates = true;
  // Version 2 is the first that tells the scale.
  if (std::strcmp(interface, wl_output_interface.name) != 0 || version < 2) return;
  auto* output = static_cast<wl_output*>(wl_registry_bind(registry, name, &wl_output_interface, 2));
  wl_output_add_listener(output, &kOutputListener, &answers);
  answers.outputs.push_back(output);
}
void GlobalRemove(void*, wl_registry*, std::uint32_t) {}
constexpr wl_registry_listener kRegistryListener = {Global, GlobalRemove};

void Synced(void* data, wl_callback*, std::uint32_t) { static_cast<TAnswers*>(data)->synced = true; }
constexpr wl_callback_listener kSyncListener = {Synced};

// A round trip, read as the display's descriptor turns ready and never
// past the deadline.
bool RoundTrip(wl_display* display, TAnswers& answers, TDeadline deadline) {
  // Cleared for each trip, or the second would end at once on the first one's answer.
  answers.synced = false;
  wl_callback* callback = wl_display_sync(display);
  wl_callback_add_listener(callback, &kSyncListener, &answers);
  const int fd = wl_display_get_fd(display);
  bool answered = false;
  for (;;) {
    // A read can be prepared only once the queue is empty, so queued events are dispatched first;
    // Synced may run here.
    while (wl_display_prepare_read(display) != 0)
      if (wl_display_dispatch_pending(display) < 0) break;
    if (answers.synced) {
      // A prepared read must be either carried out or cancelled.
      wl_display_cancel_read(display);
      answered = true;
      break;
    }
    // EAGAIN means that the socket's buffer is full: the rest goes out once it is writable.
    while (wl_display_flush(display) < 0)
      if (errno != EAGAIN || !peer::Await(fd, POLLOUT, deadline)) break;
    if (!peer::Await(fd, POLLIN, deadline)) {
      wl_display_cancel_read(display);
      break;
    }
    if (wl_display_read_events(display) < 0 || wl_display_dispatch_pending(display) < 0) break;
  }
  wl_callback_destroy(callback);
  return answered;
}

}  // namespace

TAnswer AskCompositor(const std::string& path, TDeadline deadline) {
  const int fd = peer::Connect(path, false, deadline);
  if (fd < 0) return {};
  // The display takes the descriptor, and closes it also where it fails.
  const std::unique_ptr<wl_display, decltype(&wl_display_disconnect)> display(wl_display_connect_to_fd(fd),
                                                                                wl_display_disconnect);
  if (!display) return {TAnswer::kSilent, std::nullopt};
  TAnswers answers;
  wl_registry* registry = wl_display_get_registry(display.get());
  wl_registry_add_listener(registry, &kRegistryListener, &answers);
  const bool answered = RoundTrip(display.get(), answers, deadline) && RoundTrip(display.get(), answers, deadline);
  // The proxies go before the display, which disconnects on return.
  for (wl_output* output : answers.outputs) wl_output_destroy(output);
  wl_registry_destroy(registry);
  if (!answered) return {TAnswer::kSilent, std::nullopt};
  long long pixels = 0;
  // Outputs of 1920x1080 and 2560x1440 make 2073600 + 3686400 = 5760000.
  for (const auto& [output, count] : answers.pixels) pixels += count;
  return {TAnswer::kAnswered, answers.bad_scale, answers.scale, answers.decorates, pixels};
}

}  // namespace vcl::wayland
