// Each unit of the backend makes its own widgets; the backend hands the
// layer's requests to them.
#pragma once

#include <memory>
#include <string>

#include "vcl/backend.h"

namespace vcl::qt {

std::unique_ptr<TWidget> NewFormWidget(TForm& form);                      // qt_forms.cpp
std::unique_ptr<TWidget> NewLabelWidget(TLabel& label, TWidget& parent);  // qt_stdctrls.cpp
std::unique_ptr<TWidget> NewButtonWidget(TButton& button, TWidget& parent);
std::unique_ptr<TWidget> NewMemoWidget(TMemo& memo, TWidget& parent);
std::unique_ptr<TWidget> NewPanelWidget(TPanel& panel, TWidget& parent);  // qt_extctrls.cpp
void RunMessageBox(const std::string& title, const std::string& text);    // qt_dialogs.cpp

}  // namespace vcl::qt
