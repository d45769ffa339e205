// What screen readers are told of the controls that Qt knows only as plain
// widgets: the form as a window by its title, each label by its text, the
// announcing one as a notification that is shown again at every setting,
// and the panel as what it is.
#pragma once

#include <QWidget>

namespace vcl::qt {

// Once the application exists: labels and the panel get their own
// accessible objects.
void InstallAccessibility();

// A label's text changed: its accessible name with it.
void NameChanged(QWidget& label);
// A label that announces its changes had its text set: Orca speaks a
// notification when it is shown, and not a label whose name changed.
void AnnounceLabel(QWidget& label);

}  // namespace vcl::qt
