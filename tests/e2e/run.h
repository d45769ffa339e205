// What this run of the scenarios was asked to do: the program, how it is
// started, and the desktop it runs on.
#pragma once

#include <string>
#include <vector>

#include "capabilities.h"
#include "desktop.h"

namespace e2e {

struct TRun {
  std::vector<std::string> command;  // the program, with what starts it
  TProgramKind program = TProgramKind::Linux;
  TDesktop desktop = TDesktop::Bare;
  TClient client = TClient::X11;  // how the program reaches the desktop
  TWaylandDevices devices;        // for a Wayland client: the driver's keyboard and pointer
  int scale = 1;                  // the output's, where the desktop has one that can be set
  std::string wine;         // under Wine: the wine that edits the prefix's registry
  std::string helper;       // under Wine: the Windows test program, for what X cannot send
  std::string unavailable;  // why this machine cannot run the program at all, if it cannot
};

extern TRun g_run;

}  // namespace e2e
