/*
 * Copies what Xlib returns into standard containers and frees Xlib's buffers before returning, so
 * callers own plain values. Both functions make blocking requests on the caller's connection.
 */
#include "xproperty.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace e2e {

TWindowProperty WindowProperty(Display* d, XWindow w, const char* name, const char* type, long max_items) {
  const Atom wanted = XInternAtom(d, type, False);
  Atom actual;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  TWindowProperty property;
  // The length counts 32-bit units whatever the format: a max_items of 2 yields up to 8 bytes or 2
  // longs. A longer property is cut short, and `rest` is ignored.
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, max_items, False, wanted, &actual, &format, &items,
                         &rest, &data) == Success &&
      data && actual == wanted) {
    if (format == 8) property.bytes.assign(reinterpret_cast<const char*>(data), items);
    if (format == 32) {
      const auto* v = reinterpret_cast<const unsigned long*>(data);
      property.longs.assign(v, v + items);
    }
  }
  // Xlib may allocate a buffer even when the type differs or there are no items, so this stays
  // outside the check.
  if (data) XFree(data);
  return property;
}

std::optional<std::vector<std::uint32_t>> WindowPixels(Display* d, XWindow w, int x, int y, int width, int height) {
  XImage* image =
      XGetImage(d, w, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return std::nullopt;
  std::vector<std::uint32_t> pixels;
  pixels.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  // The mask drops bits above the low 24, so 0xFF102030 becomes 0x102030.
  for (int j = 0; j < height; ++j)
    for (int i = 0; i < width; ++i) pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, i, j) & 0xFFFFFF));
  XDestroyImage(image);
  return pixels;
}

}  // namespace e2e
