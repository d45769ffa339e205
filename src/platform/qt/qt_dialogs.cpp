// The message box: Enter and Escape close it at once, Space presses OK when
// let go, as it presses the form's buttons.
#include <QMessageBox>

#include "qt_backend.h"
#include "qt_graphics.h"

namespace vcl::qt {

void TQtBackend::ShowMessage(const std::string& title, const std::string& text) {
  // No icon: the theme's would be looked up among the desktop's icons.
  QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title), QString::fromStdString(text),
                  QMessageBox::Ok);
  box.setFont(FontFor(TFont{}));
  box.exec();
}

}  // namespace vcl::qt
