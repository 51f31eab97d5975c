#pragma once
// The kinematics tree control: LinkLocale, LinkMultiaxisTransformer and
// Update by name, its widget through the windowed-control interface. Errors
// go to the default hook (a notice captioned "fire_on_error").
#include <memory>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"
#include "controls/projectview/MTDTreeModel.h"
#include "controls/projectview/qvlProjectViewClasses.h"
#include "engine/foundation/geometry/ImxsTrsLink.h"
#include "engine/foundation/util/utlInfoOutput.h"

class MTDTreeGtkView;

class qvlMTDTree final : public qvcom::DispatchObject<qvlMTDTree, IqvlMTDTree, qvcom::IWindowedControl,
                                                      qvcom::IEventInfo, qvcom::IConnectionPointContainer> {
 public:
  qvlMTDTree();
  ~qvlMTDTree() override;

  static const qvcom::DispatchTable<qvlMTDTree>& DispatchMembers();

  qvcom::HRESULT LinkLocale(const qvcom::Variant& locale, std::int32_t cookie, bool* linked);
  // `result` is set to 0 on success only.
  qvcom::HRESULT LinkMultiaxisTransformer(const qvcom::Variant& transformer, std::int32_t* result);
  qvcom::HRESULT Update();

  const MTDTreeModel& Model() const { return model_; }

  qvcom::HRESULT ActivateWidget(void** widget) override;
  qvcom::HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  qvcom::HRESULT FocusWidget() override;
  qvcom::HRESULT DeactivateWidget() override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) override;

 private:
  utlInfoOutput output_;
  qvcom::SinkList events_{kMTDTreeEventsIid};  // the interface has no events
  qvcom::ComPtr<ImxsTrsLink> transformer_;
  MTDTreeModel model_;
  std::unique_ptr<MTDTreeGtkView> view_;
};
