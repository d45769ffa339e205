// What every widget of the Qt backend is: one QWidget for one control,
// placed in its parent's, and the surfaces that the layer paints.
#pragma once

#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <memory>

#include "qt_graphics.h"
#include "vcl/controls.h"

namespace vcl::qt {

// A parent's widget is always one of these.
class TQtBase : public TWidget {
 public:
  virtual QWidget* Raw() const = 0;
};

inline QWidget* RawOf(TWidget& widget) { return static_cast<TQtBase&>(widget).Raw(); }

// Owns one QWidget, made as a child of its parent's; a form's has none.
// The layer destroys a parent's controls before the parent, so that the
// QWidget goes before the one that holds it.
template <class W, class C>
class TQtWidget : public TQtBase {
 public:
  TQtWidget(C& control, W* widget) : control_(control), w_(widget) {
    if (control_.Parent()) {
      ApplyBounds();
      w_->setVisible(control_.Visible());
    }
  }
  ~TQtWidget() override { delete w_; }

  QWidget* Raw() const override { return w_; }
  void BoundsChanged() override { ApplyBounds(); }
  void VisibleChanged() override { w_->setVisible(control_.Visible()); }
  void Invalidate(const TRect& part) override { w_->update(part.left, part.top, part.width, part.height); }
  void SetFocus() override { w_->setFocus(Qt::OtherFocusReason); }

 protected:
  void ApplyBounds() {
    const QRect r(control_.Left(), control_.Top(), control_.Width(), control_.Height());
    if (w_->geometry() != r) w_->setGeometry(r);
  }

  C& control_;
  W* w_;
};

// A QWidget that stands for a control of the layer, so that what Qt
// hands over as a QObject leads back to the control.
template <class C>
class TWidgetOf {
 public:
  explicit TWidgetOf(C& control) : control_(control) {}
  virtual ~TWidgetOf() = default;
  C& Control() const { return control_; }

 private:
  C& control_;
};

// The control that a Qt object stands for, or null.
template <class C>
C* ControlOf(QObject* object) {
  auto* widget = dynamic_cast<TWidgetOf<C>*>(object);
  return widget ? &widget->Control() : nullptr;
}

// A widget whose every pixel the layer paints: no background of Qt's.
template <class Base>
class TSurface : public Base {
 public:
  template <class... Args>
  explicit TSurface(TWinControl& control, Args... args) : Base(args...), control_(control) {
    this->setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    const QRect r = event->rect();
    TQtCanvas canvas(painter, {r.x(), r.y(), r.width(), r.height()});
    control_.PaintSurface(canvas);
  }

  TWinControl& control_;
};

}  // namespace vcl::qt
