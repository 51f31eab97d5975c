/*
 * Keeps a list of menu items that a page edits, and reports a choice from it as an OnClick event.
 * PopUp hands the list to the views and waits for the chosen id; DbgCallMenuCommand looks an item
 * up by text instead, and both end in FireClick. The owner window in parent_ applies to PopUp
 * only. Id 0 means that nothing was chosen in PopUp, so an item with that id cannot fire from
 * there.
 */
#include "controls/popups/qvlPMenu.h"

#include "controls/popups/cntDbgMenuHelper.h"
#include "controls/popups/qvlPopupVersion.h"
#include "controls/popups/qvlViewsLoader.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/foundation/util/utlReportingMethod.h"

using qvcom::Bstr;
using qvcom::HRESULT;

namespace {

constexpr int kHookFailed = 199;

}  // namespace

HRESULT qvlPMenu::PopUp(std::int32_t x, std::int32_t y) {
  // Asked again from a handler running inside the menu: nothing to show twice.
  if (items_.empty() || shown_) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  // Holds the object while the menu runs and the event fires, since a handler may release the last
  // reference.
  const qvcom::ComPtr<qvlPMenu> keep(this);
  shown_ = true;
  // A copy: a page may change the menu while it is shown.
  const std::vector<qvctl::MenuItemSpec> items = items_;
  const std::int32_t chosen = views->RunPopupMenu(items, x, y, static_cast<qvlpopups::WindowHandle>(parent_));
  // Cleared before the event, so that an OnClick handler can show the menu again.
  shown_ = false;
  if (chosen != 0) FireClick(chosen);
  return qvcom::S_OK;
}

HRESULT qvlPMenu::InsertItem(std::int32_t position, std::int32_t id, Bstr name) {
  qvctl::MenuItemSpec item;
  item.id = id;
  // A name beginning with "-" is a separator; the rest of it is ignored.
  item.separator = !name.IsEmpty() && name.Str().front() == u'-';
  if (!item.separator) item.text = name.Str();
  // A position equal to the size also appends.
  const bool append = position < 0 || static_cast<std::size_t>(position) >= items_.size();
  items_.insert(append ? items_.end() : items_.begin() + position, std::move(item));
  return qvcom::S_OK;
}

HRESULT qvlPMenu::Clear() {
  items_.clear();
  return qvcom::S_OK;
}

HRESULT qvlPMenu::DeleteItem(std::int32_t id) {
  // Removes the first match only; the loop must stop there because erase invalidates the iterator.
  for (auto it = items_.begin(); it != items_.end(); ++it)
    if (it->id == id) {
      items_.erase(it);
      break;
    }
  return qvcom::S_OK;
}

HRESULT qvlPMenu::get_Version(Bstr* version) { return GetPopupLibraryVersion(version); }

HRESULT qvlPMenu::get_ParentHWND(std::int32_t* window) {
  if (!window) return qvcom::E_POINTER;
  *window = parent_;
  return qvcom::S_OK;
}

HRESULT qvlPMenu::put_ParentHWND(std::int32_t window) {
  // The first non-zero window stays; later puts are ignored yet still succeed.
  if (parent_ == 0 && window != 0) parent_ = window;
  return qvcom::S_OK;
}

HRESULT qvlPMenu::DbgCallMenuCommand(Bstr text) {
  const qvcom::ComPtr<qvlPMenu> keep(this);
  return utlReportingMethod(output_, [&] {
    std::int32_t id = 0;
    // An empty text skips the search and fires id 0.
    if (!text.IsEmpty()) {
      switch (cntDbgMenuHelper(qvlpopups::Views(), items_).Choose(text, &id)) {
        case qvctl::MenuHit::kNotFound:
          output_.Error(1, kHookFailed, u"Menu item '%1' not found.", text.c_str());
          throw utlReportedError();
        case qvctl::MenuHit::kDisabled:
          output_.Error(1, kHookFailed, u"Menu item '%1' disabled.", text.c_str());
          throw utlReportedError();
        case qvctl::MenuHit::kFound: break;
      }
    }
    FireClick(id);
  });
}

HRESULT qvlPMenu::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IqvlPopupMenu*>(this), lists, eventInterface, out);
}

HRESULT qvlPMenu::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  if (!eventInterface || !members) return qvcom::E_POINTER;
  // Static, because the caller gets a pointer that must outlive the call.
  static const qvcom::TypeInfo info{{{u"OnClick", IqvlPopupMenuEvents::kOnClick, qvcom::DISPATCH_METHOD}}};
  *eventInterface = IqvlPopupMenuEvents::iid;
  *members = &info;
  return qvcom::S_OK;
}
