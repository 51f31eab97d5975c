// qvlPopupMenu's members by name, ids in the interface's slot order.
#include "controls/popups/qvlPMenu.h"
#include "controls/popups/qvlPopupArgs.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using qvlpopups::Args;

}  // namespace

// Built once, at the first call, and then shared by every qvlPMenu object. Each entry converts its
// arguments into typed locals and calls the matching member. When a conversion fails, its error is
// returned and the member is not called, so a bad argument never changes the menu. Callers may
// bind to the numbers, so an existing one must not be reassigned.
const qvcom::DispatchTable<qvlPMenu>& qvlPMenu::DispatchMembers() {
  static const qvcom::DispatchTable<qvlPMenu> table = [] {
    qvcom::DispatchTable<qvlPMenu> t;
    t.Method(u"PopUp", 1, [](qvlPMenu& self, Args args, Variant*) {
      std::int32_t x = 0, y = 0;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &x); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &y); qvcom::Failed(hr)) return hr;
      return self.PopUp(x, y);
    });
    t.Method(u"InsertItem", 2, [](qvlPMenu& self, Args args, Variant*) {
      std::int32_t position = 0, id = 0;
      Bstr name;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &position); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &id); qvcom::Failed(hr)) return hr;
      // No fallback text is passed here, unlike in DbgCallMenuCommand.
      if (HRESULT hr = qvcom::ArgString(args, 2, &name); qvcom::Failed(hr)) return hr;
      return self.InsertItem(position, id, std::move(name));
    });
    t.Method(u"Clear", 3, [](qvlPMenu& self, Args, Variant*) { return self.Clear(); });
    t.Method(u"DeleteItem", 4, [](qvlPMenu& self, Args args, Variant*) {
      std::int32_t id = 0;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &id); qvcom::Failed(hr)) return hr;
      return self.DeleteItem(id);
    });
    t.Get(u"Version", 5, [](qvlPMenu& self, Args, Variant* result) {
      Bstr version;
      // The address of a local is never null, so the E_POINTER case cannot arise here.
      const HRESULT hr = self.get_Version(&version);
      *result = Variant(std::move(version));
      return hr;
    });
    t.Get(u"ParentHWND", 6, [](qvlPMenu& self, Args, Variant* result) {
      std::int32_t window = 0;
      const HRESULT hr = self.get_ParentHWND(&window);
      *result = Variant(window);
      return hr;
    });
    // Shares number 6 with the getter, because both are one property; the new value is the last
    // argument.
    t.Put(u"ParentHWND", 6, [](qvlPMenu& self, Args args, Variant*) {
      std::int32_t window = 0;
      if (HRESULT hr = qvcom::ArgInt(args, qvlpopups::PutIndex(args), &window); qvcom::Failed(hr)) return hr;
      return self.put_ParentHWND(window);
    });
    t.Method(u"DbgCallMenuCommand", 7, [](qvlPMenu& self, Args args, Variant*) {
      Bstr text;
      if (HRESULT hr = qvcom::ArgString(args, 0, &text, Bstr(u"")); qvcom::Failed(hr)) return hr;
      return self.DbgCallMenuCommand(std::move(text));
    });
    return t;
  }();
  return table;
}
