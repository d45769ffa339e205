// The form's window: a top-level QWidget that the layer paints, which takes
// the dialog keys for the form, and asks the layer before it closes.
#include <xcb/xcb.h>

#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QShowEvent>
#include <QtGui/qguiapplication_platform.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "icon_image.h"
#include "qt_accessibility.h"
#include "qt_backend.h"
#include "qt_widget.h"
#include "vcl/forms.h"
#include "x11_display.h"

namespace vcl::qt {
namespace {

TDialogKey DialogKey(int key) {
  switch (key) {
    case Qt::Key_Tab: case Qt::Key_Backtab: return TDialogKey::Tab;
    case Qt::Key_Return: case Qt::Key_Enter: return TDialogKey::Enter;
    case Qt::Key_Space: return TDialogKey::Space;
    case Qt::Key_Left: return TDialogKey::Left;
    case Qt::Key_Right: return TDialogKey::Right;
    case Qt::Key_Up: return TDialogKey::Up;
    case Qt::Key_Down: return TDialogKey::Down;
    default: return TDialogKey::Other;
  }
}

QIcon AppIcon() {
  QIcon icon;
  for (const TIconImage& image : {AppIcon32(), AppIcon64()})
    icon.addPixmap(QPixmap::fromImage(QImage(image.rgba, image.width, image.height, QImage::Format_RGBA8888)));
  return icon;
}

class TFormWindow : public TSurface<QWidget>, public TWidgetOf<TForm> {
 public:
  explicit TFormWindow(TForm& form) : TSurface(form, nullptr), TWidgetOf(form) {
    resize(form.ClientWidth(), form.ClientHeight());
    if (!form.Sizeable()) setFixedSize(form.ClientWidth(), form.ClientHeight());
    Qt::WindowFlags flags = Qt::Window;
    if (form.BorderStyle() == bsNone) flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    setWindowIcon(AppIcon());
    // The dialog keys reach the form whichever of its widgets has the
    // focus, before Qt's own navigation and its buttons see them.
    qApp->installEventFilter(this);
  }

  // Qt writes the legacy WM_NAME through Xlib's locale, which under the C
  // locale makes Latin-1 of the UTF-8 bytes, and no WM_ICON_NAME: both are
  // written again in COMPOUND_TEXT. _NET_WM_NAME stays Qt's UTF-8.
  void SetLegacyTitle() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const xcb_atom_t encoding = Atom(*connection, "COMPOUND_TEXT");
    if (encoding == XCB_ATOM_NONE) return;
    const std::string text = x11::CompoundText(windowTitle().toStdString());
    for (xcb_atom_t name : {XCB_ATOM_WM_NAME, XCB_ATOM_WM_ICON_NAME})
      xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()), name, encoding, 8,
                          static_cast<std::uint32_t>(text.size()), text.data());
    xcb_flush(connection);
  }

 private:
  // KWin ties an X window to its desktop entry by the entry's name, without
  // ".desktop", in this property, which Qt does not write; GNOME ties it by
  // WM_CLASS, and a Wayland compositor by the app id.
  void NameDesktopEntry() {
    xcb_connection_t* connection = X11Connection();
    if (!connection) return;
    const xcb_atom_t name = Atom(*connection, "_KDE_NET_WM_DESKTOP_FILE"), utf8 = Atom(*connection, "UTF8_STRING");
    if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
    const QByteArray entry = QGuiApplication::desktopFileName().toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(winId()), name, utf8, 8,
                        static_cast<std::uint32_t>(entry.size()), entry.constData());
    xcb_flush(connection);
  }

  // The X connection, once the window is made on one.
  xcb_connection_t* X11Connection() const {
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 && testAttribute(Qt::WA_WState_Created) ? x11->connection() : nullptr;
  }
  static xcb_atom_t Atom(xcb_connection_t& connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        &connection, xcb_intern_atom(&connection, false, static_cast<std::uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
  }

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* widget = qobject_cast<QWidget*>(target);
    if (!widget || widget->window() != this) return false;
    const auto* key_event = static_cast<QKeyEvent*>(event);
    const TDialogKey key = DialogKey(key_event->key());
    if (key == TDialogKey::Other) return false;
    // The form's rule is the only one for these keys. A held key repeats as
    // presses; the releases between them are not the key let go.
    if (event->type() == QEvent::KeyRelease) {
      if (!key_event->isAutoRepeat()) Control().KeyUp(key);
      return true;
    }
    const Qt::KeyboardModifiers modifiers = key_event->modifiers();
    const TShiftState shift{key_event->key() == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier) != 0,
                            (modifiers & Qt::ControlModifier) != 0,
                            (modifiers & (Qt::AltModifier | Qt::MetaModifier)) != 0};
    Control().KeyDown(key, shift);
    return true;
  }

  bool event(QEvent* event) override {
    switch (event->type()) {
      case QEvent::WindowActivate:
        // The window has the keyboard: the form gives it to its control.
        QWidget::event(event);
        Control().RestoreFocus();
        return true;
      case QEvent::PaletteChange:
      case QEvent::ApplicationPaletteChange:
        Control().SystemColorsChanged();
        break;
      default:
        break;
    }
    return QWidget::event(event);
  }

  // Before the window is mapped, so that the window manager reads them as
  // it takes the window on.
  void showEvent(QShowEvent* event) override {
    QWidget::showEvent(event);
    SetLegacyTitle();
    NameDesktopEntry();
  }

  // Only the layer closes the window: a close request is the form's Close.
  void closeEvent(QCloseEvent* event) override {
    event->ignore();
    Application->Dispatch([this] { Control().Close(); });
  }
};

class TFormWidget : public TQtWidget<TFormWindow, TForm> {
 public:
  explicit TFormWidget(TForm& form) : TQtWidget(form, new TFormWindow(form)) { CaptionChanged(); }

  void CaptionChanged() override {
    w_->setWindowTitle(QString::fromStdString(control_.Caption()));
    w_->SetLegacyTitle();
  }
  void BoundsChanged() override { w_->resize(control_.ClientWidth(), control_.ClientHeight()); }
  void VisibleChanged() override { w_->hide(); }
};

}  // namespace

std::unique_ptr<TWidget> TQtBackend::CreateFormWidget(TForm& form) { return std::make_unique<TFormWidget>(form); }

}  // namespace vcl::qt
