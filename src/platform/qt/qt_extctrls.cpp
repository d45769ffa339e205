// The panel: a widget that the layer paints, bevel and shapes, holding its
// controls.
#include "qt_accessibility.h"
#include "qt_backend.h"
#include "qt_widget.h"
#include "vcl/extctrls.h"

namespace vcl::qt {
namespace {

class TPanelSurface : public TSurface<QWidget>, public TWidgetOf<TPanel> {
 public:
  TPanelSurface(TPanel& panel, QWidget* parent) : TSurface(panel, parent), TWidgetOf(panel) {}
};

class TPanelWidget : public TQtWidget<TPanelSurface, TPanel> {
 public:
  TPanelWidget(TPanel& panel, TWidget& parent) : TQtWidget(panel, new TPanelSurface(panel, RawOf(parent))) {}
};

}  // namespace

std::unique_ptr<TWidget> TQtBackend::CreatePanelWidget(TPanel& panel, TWidget& parent) {
  return std::make_unique<TPanelWidget>(panel, parent);
}

}  // namespace vcl::qt
