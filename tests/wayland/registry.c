/*
 * Opens the Wayland connection and gathers the seat and one manager through a registry listener.
 * ConnectToSeat passes the listener a Wanted record, global() fills the caller's Seat through it
 * during one roundtrip, and the result is then judged by which pointers are still null.
 */
#include "registry.h"

#include <stdio.h>
#include <string.h>

struct Wanted {
  const struct wl_interface* manager;
  struct Seat* found;
};

static void global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  struct Wanted* wanted = data;
  (void)version;
  /* Further seats fail this test, so the first one announced is kept. */
  if (strcmp(interface, wl_seat_interface.name) == 0 && !wanted->found->seat)
    wanted->found->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, wanted->manager->name) == 0)
    wanted->found->manager = wl_registry_bind(registry, name, wanted->manager, 1);
}

static void global_remove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener registry_listener = {global, global_remove};

int ConnectToSeat(struct Seat* out, const char* who, const struct wl_interface* manager, const char* manager_name) {
  /* Zeroed first, because null later means "not announced". */
  memset(out, 0, sizeof *out);
  out->display = wl_display_connect(NULL);
  if (!out->display) {
    fprintf(stderr, "%s: no Wayland display\n", who);
    return 0;
  }
  struct Wanted wanted = {manager, out};
  wl_registry_add_listener(wl_display_get_registry(out->display), &registry_listener, &wanted);
  /* Globals arrive as events, so none are bound until this roundtrip dispatches them. */
  wl_display_roundtrip(out->display);
  if (!out->seat || !out->manager) {
    /* If both are absent, the seat is the one named. */
    fprintf(stderr, "%s: the compositor has no %s\n", who, out->seat ? manager_name : "seat");
    return 0;
  }
  return 1;
}
