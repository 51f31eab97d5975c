/*
 * Keeps one web dialog window per object and passes a page's calls on to it. The window comes from
 * the popup views at the first DlgCreate that can get one, and later calls show the same window
 * with new values. Script calls arrive through the dispatch table, which converts the arguments
 * first.
 */
#include "controls/popups/qvlWebDialog.h"

#include "controls/popups/qvlPopupArgs.h"
#include "controls/popups/qvlViewsLoader.h"

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;

// Members are destroyed in reverse order of declaration, so without this argument_ would go before
// the window that was shown with it.
qvlWebDialog::~qvlWebDialog() { window_.reset(); }

// Without the browser host there is nothing to show; the call succeeds all the same.
HRESULT qvlWebDialog::DlgCreate(std::int32_t owner, Bstr url, Bstr title, std::int32_t width, std::int32_t height,
                                const Variant* argument) {
  // A by-reference argument is resolved now, because the window outlives the call and perhaps the
  // caller's variable.
  argument_ = argument ? argument->Dereferenced() : Variant();
  if (!window_) {
    qvlpopups::PopupViews* views = qvlpopups::Views();
    if (views) window_ = views->CreateWebDialog();
  }
  if (window_)
    window_->Show({static_cast<qvlpopups::WindowHandle>(owner), url.Str(), title.Str(), width, height}, argument_);
  return qvcom::S_OK;
}

HRESULT qvlWebDialog::DlgDestroy() {
  // The window object itself is kept, so a later DlgCreate shows it again.
  if (window_) window_->Destroy();
  return qvcom::S_OK;
}

HRESULT qvlWebDialog::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IqvlWebDialog*>(this), lists, eventInterface, out);
}

const qvcom::DispatchTable<qvlWebDialog>& qvlWebDialog::DispatchMembers() {
  static const qvcom::DispatchTable<qvlWebDialog> table = [] {
    qvcom::DispatchTable<qvlWebDialog> t;
    t.Method(u"DlgCreate", 1, [](qvlWebDialog& self, qvlpopups::Args args, Variant*) {
      std::int32_t owner = 0, width = 0, height = 0;
      Bstr url, title;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &owner); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &url); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 2, &title); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 3, &width); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 4, &height); qvcom::Failed(hr)) return hr;
      // The sixth argument may be left out and is then an empty Variant.
      const Variant argument = args.size() > 5 ? args[5] : Variant();
      return self.DlgCreate(owner, std::move(url), std::move(title), width, height, &argument);
    });
    t.Method(u"DlgDestroy", 2, [](qvlWebDialog& self, qvlpopups::Args, Variant*) { return self.DlgDestroy(); });
    return t;
  }();
  return table;
}
