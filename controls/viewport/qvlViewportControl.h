#pragma once
// The kinematics preview control: a page hands it a transformer, and its
// window shows that transformer's machine in 3-D, redrawn once a second and
// after each navigation step, turned, panned and zoomed by mouse. The
// control itself needs no toolkit; what shows it on screen is made through
// the window factory when a host activates the control.
#include <memory>

#include "compat/object/windowed_control.h"
#include "controls/viewport/IqvlViewportControl.h"
#include "controls/viewport/qvlViewportView.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlVersion.h"

class qvlViewportControl final
    : public qvcom::DispatchObject<qvlViewportControl, IqvlViewportControl, qvcom::IWindowedControl> {
 public:
  using HRESULT = qvcom::HRESULT;

  // The control's window on screen: the widget handed to the host.
  class Window {
   public:
    virtual ~Window() = default;
    virtual void* Widget() = 0;
    virtual void Focus() = 0;
  };
  // Null when no window can be made (no display).
  using WindowFactory = std::unique_ptr<Window> (*)(qvlViewportControl& control);

  explicit qvlViewportControl(WindowFactory windowFactory = nullptr);
  ~qvlViewportControl() override;

  // IqvlViewportControl
  HRESULT SetMultiaxisTransformerPtr(qvcom::Variant* a_p_mxs_transformer, int* a_result) override;

  // IWindowedControl
  HRESULT ActivateWidget(void** widget) override;
  HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  HRESULT FocusWidget() override;
  HRESULT DeactivateWidget() override;

  static const qvcom::DispatchTable<qvlViewportControl>& DispatchMembers();

  qvlViewportView& View() { return view_; }
  ImxsTrsLink* Transformer() const { return transformer_.Get(); }
  const utlInfoOutput& InfoOutput() const { return info_; }
  // The window the factory made, while the control is active.
  Window* ActiveWindow() const { return window_.get(); }

 private:
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr,
                         const char16_t* a2 = nullptr);

  WindowFactory windowFactory_;
  qvcom::ComPtr<ImxsTrsLink> transformer_;
  utlInfoOutput info_;
  utlVersion version_;
  qvlViewportView view_;
  std::unique_ptr<Window> window_;
};
