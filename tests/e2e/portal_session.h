// A session bus of its own with the desktop's real Settings portal on it,
// started on demand as a desktop starts it, in a home, a runtime directory
// and an X server of its own for the portal's backends; and the desktop's
// appearance set there as GNOME and KDE set it. Or, in its place, a portal
// that never answers. Everything it starts ends with it.
#pragma once

#include <sys/types.h>

#include <string>

namespace e2e {

class TPortalSession {
 public:
  // Whose portal: GNOME's (its backends read the dconf settings), KDE's
  // (its backend reads kdeglobals), or one that is started on demand and
  // never takes its name, so that every question to it waits.
  enum TDesktop { kGnome, kKde, kSilent };
  // `directory` is made for it and taken away with it.
  TPortalSession(std::string directory, TDesktop desktop);
  ~TPortalSession();
  TPortalSession(const TPortalSession&) = delete;
  TPortalSession& operator=(const TPortalSession&) = delete;

  std::string address() const { return "unix:path=" + directory_ + "/bus"; }

  // As GNOME's settings set them: its dark style, and its high contrast.
  void SetGnome(bool dark, bool high_contrast) const;
  // As KDE's settings apply a colour scheme of /usr/share/color-schemes
  // ("BreezeDark"): kdeglobals written, and running programs told.
  void SetKdeScheme(const std::string& name) const;
  // Asks the portal once, so that it runs: the next question is answered
  // warm. False if it did not answer.
  bool Warm() const;

 private:
  std::string directory_;
  pid_t bus_ = 0;
};

}  // namespace e2e
