// The panel: a widget that the layer paints, bevel and shapes, holding its
// controls.
#include "qt_accessibility.h"
#include "qt_backend.h"
#include "qt_widget.h"
#include "vcl/extctrls.h"

namespace vcl::qt {
namespace {

class TPanelSurface : public TSurface<QWidget> {
 public:
  TPanelSurface(TPanel& panel, QWidget* parent) : TSurface(panel, parent), panel_(panel) {}
  TPanel& Panel() const { return panel_; }

 private:
  TPanel& panel_;
};

class TPanelWidget : public TQtWidget<TPanelSurface, TPanel> {
 public:
  TPanelWidget(TPanel& panel, TWidget& parent) : TQtWidget(panel, new TPanelSurface(panel, RawOf(parent))) {}
};

}  // namespace

std::unique_ptr<TWidget> TQtBackend::CreatePanelWidget(TPanel& panel, TWidget& parent) {
  return std::make_unique<TPanelWidget>(panel, parent);
}

TPanel* PanelOf(QObject* object) {
  auto* surface = dynamic_cast<TPanelSurface*>(object);
  return surface ? &surface->Panel() : nullptr;
}

}  // namespace vcl::qt
