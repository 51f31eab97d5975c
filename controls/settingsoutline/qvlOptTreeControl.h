#pragma once
// The option-file outline control: its members by name, its events, and
// its widget through the windowed-control interface. The behaviour is the
// model's (OutlineModel.h); the view only shows it.
#include <memory>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"
#include "controls/common/silent_output.h"
#include "controls/settingsoutline/OutlineModel.h"
#include "controls/settingsoutline/qvlSettingsOutlineClasses.h"

class OutlineGtkView;

class qvlOptTreeControl final
    : public qvcom::DispatchObject<qvlOptTreeControl, IoptTreeControl, qvcom::IWindowedControl, qvcom::IEventInfo,
                                   qvcom::IConnectionPointContainer> {
 public:
  qvlOptTreeControl();
  ~qvlOptTreeControl() override;

  static const qvcom::DispatchTable<qvlOptTreeControl>& DispatchMembers();

  OutlineModel& Model() { return model_; }
  // A member in the reporting frame.
  template <class Body>
  qvcom::HRESULT Framed(Body&& body);

  // The hooks: on the widget when there is one, else on the model.
  void DbgSelectItem(const utlBstring& label);
  void DbgCallMenuCommand(const utlBstring& text);
  void DbgTypeText(const utlBstring& text);

  qvcom::HRESULT ActivateWidget(void** widget) override;
  qvcom::HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  qvcom::HRESULT FocusWidget() override;
  qvcom::HRESULT DeactivateWidget() override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) override;

 private:
  qvctl::SilentOutput output_;
  qvcom::SinkList events_{kOptTreeControlEventsIid};
  OutlineModel model_;
  std::unique_ptr<OutlineGtkView> view_;
};
