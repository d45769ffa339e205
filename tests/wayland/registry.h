/* The globals a virtual input device needs: the compositor's seat, and the
 * manager that makes the device on it. */
#pragma once

#include <wayland-client.h>

struct Seat {
  struct wl_display* display;
  struct wl_seat* seat;
  void* manager; /* of the interface asked for */
};

/* Connects to the compositor of WAYLAND_DISPLAY and binds its first seat
 * and the global of `manager`, each at version 1. On failure, says why on
 * standard error as `who` (the device's own name, and the manager's as
 * `manager_name`), and returns 0; else 1. */
int ConnectToSeat(struct Seat* out, const char* who, const struct wl_interface* manager, const char* manager_name);
