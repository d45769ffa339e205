#include "xproperty.h"

#include <X11/Xlib.h>

namespace e2e {

TWindowProperty WindowProperty(Display* d, XWindow w, const char* name, const char* type, long max_items) {
  const Atom wanted = XInternAtom(d, type, False);
  Atom actual;
  int format;
  unsigned long items, rest;
  unsigned char* data = nullptr;
  TWindowProperty property;
  if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, max_items, False, wanted, &actual, &format, &items,
                         &rest, &data) == Success &&
      data && actual == wanted) {
    if (format == 8) property.bytes.assign(reinterpret_cast<const char*>(data), items);
    if (format == 32) {
      const auto* v = reinterpret_cast<const unsigned long*>(data);
      property.longs.assign(v, v + items);
    }
  }
  if (data) XFree(data);
  return property;
}

}  // namespace e2e
