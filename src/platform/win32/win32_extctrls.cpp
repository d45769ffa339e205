// The panel's window: a child surface, on which the layer paints the bevel
// and the shapes.
#include "vcl/extctrls.h"
#include "win32_backend.h"
#include "win32_widget.h"

namespace vcl::win32 {
namespace {

class TPanelWidget : public TSurfaceWidget {
 public:
  TPanelWidget(TPanel& panel, TWidget& parent) : TSurfaceWidget(panel) {
    CreateChild(kPanelClass, WS_CLIPCHILDREN, parent);
  }
};

}  // namespace

std::unique_ptr<TWidget> TWin32Backend::CreatePanelWidget(TPanel& panel, TWidget& parent) {
  return std::make_unique<TPanelWidget>(panel, parent);
}

}  // namespace vcl::win32
