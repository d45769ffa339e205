// Labels the layer paints, push buttons that the layer presses, and the
// multi-line text box.
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include "qt_accessibility.h"
#include "qt_backend.h"
#include "qt_widget.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {
namespace {

// Text on a widget of its own, which the layer paints and which carries
// the text for screen readers (qt_accessibility.h).
class TLabelBox : public QWidget, public TWidgetOf<TLabel> {
 public:
  TLabelBox(TLabel& label, QWidget* parent) : QWidget(parent), TWidgetOf(label) {
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QRect r = event->rect();
    TQtCanvas canvas(painter, Control().VisibleRect().Intersection({r.x(), r.y(), r.width(), r.height()}));
    Control().Paint(canvas);
  }
};

class TLabelWidget : public TQtWidget<TLabelBox, TLabel> {
 public:
  TLabelWidget(TLabel& label, TWidget& parent) : TQtWidget(label, new TLabelBox(label, RawOf(parent))) {}

  void CaptionChanged() override {
    w_->update();
    NameChanged(*w_);
  }
  void Announce() override { AnnounceLabel(*w_); }
};

// A native push button that the layer presses: it tells the layer's button
// what the mouse and the focus do, and shows it down as the layer says.
// Qt's own press, by the mouse or by Space, never starts: the form takes
// the keys, and the mouse goes to the layer alone.
class TPushButton : public QPushButton {
 public:
  TPushButton(TButton& button, QWidget* parent) : QPushButton(parent), button_(button) {
    setAutoDefault(false);
    setFocusPolicy(button.TabStop() ? Qt::TabFocus : Qt::NoFocus);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    event->setAccepted(button_.MouseDown(MouseButton(event->button()), Inside(*event)));
  }
  void mouseMoveEvent(QMouseEvent* event) override { button_.MouseMove(Inside(*event)); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    button_.MouseUp(MouseButton(event->button()), Inside(*event));
  }
  void keyPressEvent(QKeyEvent* event) override { QWidget::keyPressEvent(event); }
  void keyReleaseEvent(QKeyEvent* event) override { QWidget::keyReleaseEvent(event); }

  // The focus frame shows whichever way the focus came.
  void focusInEvent(QFocusEvent* event) override {
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    QWidget::focusInEvent(event);
    button_.FocusEntered();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    button_.FocusLeft();
  }

 private:
  bool Inside(const QMouseEvent& event) const { return rect().contains(event.position().toPoint()); }

  // The mouse button of the event, in the layer's terms. X has already
  // swapped them for a left-handed mouse.
  static TMouseButton MouseButton(Qt::MouseButton button) {
    switch (button) {
      case Qt::LeftButton: return TMouseButton::Primary;
      case Qt::MiddleButton: return TMouseButton::Middle;
      case Qt::RightButton: return TMouseButton::Secondary;
      default: return TMouseButton::Other;
    }
  }

  TButton& button_;
};

class TButtonWidget : public TQtWidget<TPushButton, TButton> {
 public:
  TButtonWidget(TButton& button, TWidget& parent) : TQtWidget(button, new TPushButton(button, RawOf(parent))) {
    w_->setFont(FontFor(control_.Font()));
    w_->setText(QString::fromStdString(control_.Caption()));
  }

  void CaptionChanged() override { w_->setText(QString::fromStdString(control_.Caption())); }
  void DownChanged() override { w_->setDown(control_.Down()); }
};

// Read-only: the program keeps its lines there, and shows it to nobody.
class TMemoWidget : public TQtWidget<QPlainTextEdit, TMemo> {
 public:
  TMemoWidget(TMemo& memo, TWidget& parent) : TQtWidget(memo, new QPlainTextEdit(RawOf(parent))) {
    w_->setReadOnly(true);
    w_->setFont(FontFor(control_.Font()));
    w_->setPlainText(QString::fromStdString(control_.Lines().Joined("\n")));
  }
};

}  // namespace

std::unique_ptr<TWidget> TQtBackend::CreateLabelWidget(TLabel& label, TWidget& parent) {
  return std::make_unique<TLabelWidget>(label, parent);
}
std::unique_ptr<TWidget> TQtBackend::CreateButtonWidget(TButton& button, TWidget& parent) {
  return std::make_unique<TButtonWidget>(button, parent);
}
std::unique_ptr<TWidget> TQtBackend::CreateMemoWidget(TMemo& memo, TWidget& parent) {
  return std::make_unique<TMemoWidget>(memo, parent);
}

}  // namespace vcl::qt
