// The GDI objects that this backend has made and freed. The system's own
// count (GetGuiResources) is not there on every Windows-like platform, so a
// test reads this one to show that painting leaves nothing behind.
#pragma once

namespace vcl::win32 {

struct TGdiTally {
  long created = 0;
  long deleted = 0;
  long Live() const { return created - deleted; }
};

TGdiTally GdiTally();

}  // namespace vcl::win32
