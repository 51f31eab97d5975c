#pragma once
// The popup menu object (qvlPopups.qvlPopupMenu): a context menu that a page
// builds item by item and shows at a point of the screen; the chosen item
// comes back as OnClick before PopUp returns. DbgCallMenuCommand chooses an
// item by its visible text without showing the menu. Items are command
// items and separators, all enabled. No locale link: its messages keep
// their placeholders.
#include <cstdint>
#include <vector>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "controls/common/menu_items.h"
#include "controls/popups/IqvlPopups.h"
#include "engine/foundation/util/utlInfoOutput.h"

class qvlPMenu final
    : public qvcom::DispatchObject<qvlPMenu, IqvlPopupMenu, qvcom::IConnectionPointContainer, qvcom::IEventInfo> {
 public:
  // IqvlPopupMenu
  qvcom::HRESULT PopUp(std::int32_t x, std::int32_t y) override;
  qvcom::HRESULT InsertItem(std::int32_t position, std::int32_t id, qvcom::Bstr name) override;
  qvcom::HRESULT Clear() override;
  qvcom::HRESULT DeleteItem(std::int32_t id) override;
  qvcom::HRESULT get_Version(qvcom::Bstr* version) override;
  qvcom::HRESULT get_ParentHWND(std::int32_t* window) override;
  qvcom::HRESULT put_ParentHWND(std::int32_t window) override;
  qvcom::HRESULT DbgCallMenuCommand(qvcom::Bstr text) override;

  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;

  static const qvcom::DispatchTable<qvlPMenu>& DispatchMembers();

  const std::vector<qvctl::MenuItemSpec>& Items() const { return items_; }
  const utlInfoOutput& Output() const { return output_; }

 private:
  void FireClick(std::int32_t id) { events_.Fire(IqvlPopupMenuEvents::kOnClick, {qvcom::Variant(id)}); }

  qvcom::SinkList events_{IqvlPopupMenuEvents::iid};
  std::vector<qvctl::MenuItemSpec> items_;
  std::int32_t parent_ = 0;
  bool shown_ = false;
  utlInfoOutput output_;
};
