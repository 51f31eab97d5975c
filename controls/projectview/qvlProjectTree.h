#pragma once
// The project tree control: its members by name, its events, and its widget
// through the windowed-control interface. The behaviour is the model's
// (ProjectTreeModel.h); the view only shows it.
#include <memory>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"
#include "controls/common/silent_output.h"
#include "controls/projectview/ProjectTreeModel.h"
#include "controls/projectview/qvlProjectViewClasses.h"

class ProjectTreeGtkView;

class qvlProjectTree final : public qvcom::DispatchObject<qvlProjectTree, IqvlProjectTree, qvcom::IWindowedControl,
                                                          qvcom::IEventInfo, qvcom::IConnectionPointContainer> {
 public:
  qvlProjectTree();
  ~qvlProjectTree() override;

  static const qvcom::DispatchTable<qvlProjectTree>& DispatchMembers();

  ProjectTreeModel& Model() { return model_; }
  qvctl::SilentOutput& Output() { return output_; }
  // A member in the reporting frame.
  template <class Body>
  qvcom::HRESULT Framed(Body&& body);

  // The hooks: on the widget when there is one, else on the model.
  void DbgSelectItem(const utlBstring& text);
  void DbgCallMenuCommand(const utlBstring& text);
  // The view's widget number in the host's window table; 0 without one.
  std::int32_t WindowNumber() const;
  bool autoSize = false;

  qvcom::HRESULT ActivateWidget(void** widget) override;
  qvcom::HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  qvcom::HRESULT FocusWidget() override;
  qvcom::HRESULT DeactivateWidget() override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) override;

 private:
  qvctl::SilentOutput output_;
  qvcom::SinkList events_{kProjectTreeEventsIid};
  ProjectTreeModel model_;
  std::unique_ptr<ProjectTreeGtkView> view_;
};
