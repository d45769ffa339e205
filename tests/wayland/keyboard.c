/* A keyboard on the seat for as long as it runs: one virtual keyboard, so
 * that no key is lost to a keyboard just appeared, pressed as the lines on
 * standard input say, each answered with "ok" once the compositor has
 * taken it.
 *   down KEY / up KEY   an XKB key name of the US layout (Tab, space, Shift_L)
 */
#define _GNU_SOURCE
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "registry.h"
#include "virtual-keyboard-client-protocol.h"

/* The key that gives a keysym at its first level, or 0. */
static xkb_keycode_t KeyOf(struct xkb_keymap* keymap, xkb_keysym_t keysym) {
  for (xkb_keycode_t code = xkb_keymap_min_keycode(keymap); code <= xkb_keymap_max_keycode(keymap); ++code) {
    const xkb_keysym_t* syms;
    if (xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms) == 1 && syms[0] == keysym) return code;
  }
  return 0;
}

int main(void) {
  struct Seat globals;
  if (!ConnectToSeat(&globals, "keyboard", &zwp_virtual_keyboard_manager_v1_interface, "virtual keyboard")) return 1;
  struct wl_display* display = globals.display;
  struct zwp_virtual_keyboard_manager_v1* manager = globals.manager;
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES);
  const struct xkb_rule_names us = {"evdev", "pc105", "us", "", ""};
  struct xkb_keymap* keymap = context ? xkb_keymap_new_from_names(context, &us, XKB_KEYMAP_COMPILE_NO_FLAGS) : NULL;
  char* text = keymap ? xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1) : NULL;
  if (!text) {
    fprintf(stderr, "keyboard: no US keymap\n");
    return 1;
  }
  const size_t size = strlen(text) + 1;
  const int fd = memfd_create("keymap", MFD_CLOEXEC);
  if (fd < 0 || write(fd, text, size) != (ssize_t)size) {
    fprintf(stderr, "keyboard: cannot hand the keymap over\n");
    return 1;
  }
  struct xkb_state* state = xkb_state_new(keymap);
  struct zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, globals.seat);
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, (uint32_t)size);
  wl_display_roundtrip(display);
  printf("ok\n");
  fflush(stdout);
  char line[128], name[64], verb[8];
  uint32_t time = 0;
  while (fgets(line, sizeof line, stdin)) {
    xkb_keycode_t code = 0;
    if (sscanf(line, "%7s %63s", verb, name) == 2)
      code = KeyOf(keymap, xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS));
    const int down = strcmp(verb, "down") == 0;
    if (!code || (!down && strcmp(verb, "up") != 0)) {
      fprintf(stderr, "keyboard: not understood: %s", line);
      return 1;
    }
    time += 10;
    /* Wayland's key codes are evdev's, XKB's less 8. */
    zwp_virtual_keyboard_v1_key(keyboard, time, code - 8,
                                down ? WL_KEYBOARD_KEY_STATE_PRESSED : WL_KEYBOARD_KEY_STATE_RELEASED);
    if (xkb_state_update_key(state, code, down ? XKB_KEY_DOWN : XKB_KEY_UP) & XKB_STATE_MODS_EFFECTIVE)
      zwp_virtual_keyboard_v1_modifiers(keyboard, xkb_state_serialize_mods(state, XKB_STATE_MODS_DEPRESSED),
                                        xkb_state_serialize_mods(state, XKB_STATE_MODS_LATCHED),
                                        xkb_state_serialize_mods(state, XKB_STATE_MODS_LOCKED),
                                        xkb_state_serialize_layout(state, XKB_STATE_LAYOUT_EFFECTIVE));
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "keyboard: the compositor went away\n");
      return 1;
    }
    printf("ok\n");
    fflush(stdout);
  }
  wl_display_disconnect(display);
  return 0;
}
