/* A pointer on the seat of a compositor that has none, as a headless one:
 * wlroots' virtual pointer, moved and pressed as the lines on standard
 * input say, each answered with "ok" once the compositor has taken it.
 *   move X Y WIDTH HEIGHT   to X, Y of a layout WIDTH x HEIGHT
 *   down BUTTON / up BUTTON Linux's button code (272 the primary)
 */
#include <stdio.h>
#include <wayland-client.h>

#include "registry.h"
#include "virtual-pointer-client-protocol.h"

int main(void) {
  struct Seat globals;
  if (!ConnectToSeat(&globals, "pointer", &zwlr_virtual_pointer_manager_v1_interface, "virtual pointer")) return 1;
  struct wl_display* display = globals.display;
  struct zwlr_virtual_pointer_manager_v1* manager = globals.manager;
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, globals.seat);
  wl_display_roundtrip(display);
  printf("ok\n");
  fflush(stdout);
  char line[128];
  uint32_t time = 0;
  while (fgets(line, sizeof line, stdin)) {
    unsigned x, y, width, height, button;
    time += 10;
    if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4)
      zwlr_virtual_pointer_v1_motion_absolute(pointer, time, x, y, width, height);
    else if (sscanf(line, "down %u", &button) == 1)
      zwlr_virtual_pointer_v1_button(pointer, time, button, WL_POINTER_BUTTON_STATE_PRESSED);
    else if (sscanf(line, "up %u", &button) == 1)
      zwlr_virtual_pointer_v1_button(pointer, time, button, WL_POINTER_BUTTON_STATE_RELEASED);
    else {
      fprintf(stderr, "pointer: not understood: %s", line);
      return 1;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "pointer: the compositor went away\n");
      return 1;
    }
    printf("ok\n");
    fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
