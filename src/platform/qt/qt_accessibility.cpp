/*
 * Gives Qt accessible objects for the layer's forms, labels and panels, and raises the events that
 * tell of a label's change. Qt calls the installed factory when it needs a widget's interface. The
 * events carry no text: the name is read from the control when it is asked for.
 */
#include "qt_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "qt_widget.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {
namespace {

// A control in a role, named by its caption.
class TCaptionedAccessible : public QAccessibleWidget {
 public:
  TCaptionedAccessible(QWidget* widget, QAccessible::Role role, const TControl& control)
      : QAccessibleWidget(widget, role), control_(control) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QString::fromStdString(control_.Caption());
    return QAccessibleWidget::text(t);
  }

 private:
  // Held by reference, so the control must outlive this object.
  const TControl& control_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (const TForm* form = ControlOf<TForm>(object)) return new TCaptionedAccessible(widget, QAccessible::Window, *form);
  // The role is fixed as the object is made; a later change of AnnounceChanges() does not alter
  // it.
  if (const TLabel* label = ControlOf<TLabel>(object))
    return new TCaptionedAccessible(
        widget, label->AnnounceChanges() ? QAccessible::Notification : QAccessible::StaticText, *label);
  // The panel is where the four circles are drawn: a canvas, unnamed as
  // its caption is.
  if (const TPanel* panel = ControlOf<TPanel>(object)) return new TCaptionedAccessible(widget, QAccessible::Canvas, *panel);
  // Null leaves the other widgets to Qt's own factories.
  return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

void NameChanged(QWidget& label) {
  QAccessibleEvent event(&label, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void AnnounceLabel(QWidget& label) {
  QAccessibleEvent event(&label, QAccessible::ObjectShow);
  QAccessible::updateAccessibility(&event);
}

}  // namespace vcl::qt
