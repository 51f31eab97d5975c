/*
 * Gives the kinematics tree its callable members and its event plumbing. A call by name enters
 * through the dispatch table, whose lambdas unpack the arguments and forward to the methods.
 * Linking a transformer stores it in transformer_ and builds model_ from it; Update builds again
 * from the same pointer, which is null until a link succeeds. Linking a locale only affects
 * output_, through which link errors are reported.
 */
#include "controls/projectview/qvlMTDTree.h"

#include "engine/foundation/util/utlReportedError.h"
#include "engine/foundation/util/utlReportingMethod.h"

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = qvlMTDTree;

HRESULT qvlMTDTree::LinkLocale(const Variant& locale, std::int32_t cookie, bool* linked) {
  return utlReportingMethod(output_, [&] {
    *linked = false;
    qvcom::IDispatch* dispatch = locale.DispatchValue();
    qvcom::ComPtr<ILocaleManager> manager;
    // A value that is no object, or an object without ILocaleManager, is not an error: *linked
    // stays false and output_ keeps the locale it had.
    if (!dispatch || qvcom::Failed(dispatch->QueryInterface(ILocaleManager::iid, manager.PutVoid())) || !manager)
      return;
    output_.SetLocale(manager.Get(), cookie);
    *linked = true;
  });
}

HRESULT qvlMTDTree::LinkMultiaxisTransformer(const Variant& transformer, std::int32_t* result) {
  return utlReportingMethod(output_, [&] {
    // Does not return: the throw leaves the whole body, so the code after each refuse() can rely
    // on a non-null pointer.
    const auto refuse = [this] {
      output_.Error(1, 68, u"Can't link Multi-Axis Transformer object to the Core");
      throw utlReportedError();
    };
    qvcom::IDispatch* dispatch = transformer.DispatchValue();
    if (!dispatch) refuse();
    qvcom::ComPtr<ImxsTrsLink> link;
    if (qvcom::Failed(dispatch->QueryInterface(ImxsTrsLink::iid, link.PutVoid()))) link = nullptr;
    // Stored before the check, so an object without the interface also drops the earlier link,
    // while a value that is no object leaves it in place. The model is not rebuilt in either case.
    transformer_ = link;
    if (!transformer_) refuse();
    *result = 0;
    model_.Build(transformer_.Get());
  });
}

HRESULT qvlMTDTree::Update() {
  model_.Build(transformer_.Get());
  return qvcom::S_OK;
}

HRESULT qvlMTDTree::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  if (!eventInterface || !members) return qvcom::E_POINTER;
  // Static because the caller gets its address and reads it after this returns.
  static const qvcom::TypeInfo none;
  *eventInterface = kMTDTreeEventsIid;
  *members = &none;
  return qvcom::S_OK;
}

HRESULT qvlMTDTree::FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IqvlMTDTree*>(this), lists, iid, out);
}

const qvcom::DispatchTable<qvlMTDTree>& qvlMTDTree::DispatchMembers() {
  static const qvcom::DispatchTable<qvlMTDTree> table = [] {
    qvcom::DispatchTable<qvlMTDTree> t;
    t.Method(u"LinkLocale", 1, [](Self& self, Args args, Variant* r) {
      const Variant locale = args.empty() ? Variant() : args[0].Dereferenced();
      std::int32_t cookie = 0;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &cookie, 0); qvcom::Failed(hr)) return hr;
      bool linked = false;
      // `linked` starts as false, so the caller gets a boolean even when the call fails.
      const HRESULT hr = self.LinkLocale(locale, cookie, &linked);
      *r = Variant(linked);
      return hr;
    });
    t.Method(u"LinkMultiaxisTransformer", 2, [](Self& self, Args args, Variant* r) {
      const Variant transformer = args.empty() ? Variant() : args[0].Dereferenced();
      std::int32_t result = 0;
      bool set = false;
      const HRESULT hr = self.LinkMultiaxisTransformer(transformer, &result);
      set = qvcom::Succeeded(hr);
      if (set) *r = Variant(result);  // left unset on error
      return hr;
    });
    t.Method(u"Update", 3, [](Self& self, Args, Variant*) { return self.Update(); });
    return t;
  }();
  return table;
}
