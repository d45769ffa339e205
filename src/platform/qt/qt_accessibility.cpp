#include "qt_accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

#include "vcl/extctrls.h"
#include "vcl/stdctrls.h"

namespace vcl::qt {
namespace {

class TLabelAccessible : public QAccessibleWidget {
 public:
  TLabelAccessible(QWidget* widget, TLabel& label)
      : QAccessibleWidget(widget, label.AnnounceChanges() ? QAccessible::Notification : QAccessible::StaticText),
        label_(label) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QString::fromStdString(label_.Caption());
    return QAccessibleWidget::text(t);
  }

 private:
  TLabel& label_;
};

// The panel is where the four circles are drawn: a canvas, unnamed as its
// caption is.
class TPanelAccessible : public QAccessibleWidget {
 public:
  TPanelAccessible(QWidget* widget, TPanel& panel) : QAccessibleWidget(widget, QAccessible::Canvas), panel_(panel) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return QString::fromStdString(panel_.Caption());
    return QAccessibleWidget::text(t);
  }

 private:
  TPanel& panel_;
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
  auto* widget = qobject_cast<QWidget*>(object);
  if (!widget) return nullptr;
  if (TLabel* label = LabelOf(object)) return new TLabelAccessible(widget, *label);
  if (TPanel* panel = PanelOf(object)) return new TPanelAccessible(widget, *panel);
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
