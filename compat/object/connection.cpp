/*
 * Keeps the sinks connected to an event source and calls them when it fires. A client goes through
 * ConnectSink, which asks the source's container for a connection point and hands it the sink. The
 * point forwards to the source's SinkList, where the issued cookie identifies the connection until
 * Unadvise. The list's mutex guards the sinks and the cookie counter; sinks are called outside it.
 */
#include "compat/object/connection.h"

namespace qvcom {

HRESULT SinkList::Advise(IUnknown* sink, std::uint32_t* cookie) {
  if (!sink || !cookie) return E_POINTER;
  ComPtr<IDispatch> disp;
  sink->QueryInterface(eventInterface_, disp.PutVoid());
  // A sink that does not answer the event interface is still accepted through plain IDispatch,
  // since Fire needs nothing but Invoke.
  if (!disp) sink->QueryInterface(IDispatch::iid, disp.PutVoid());
  if (!disp) return CONNECT_E_CANNOTCONNECT;
  std::lock_guard lock(mutex_);
  *cookie = nextCookie_++;
  sinks_.emplace_back(*cookie, std::move(disp));
  return S_OK;
}

HRESULT SinkList::Unadvise(std::uint32_t cookie) {
  ComPtr<IDispatch> released;  // released after the lock is gone
  std::lock_guard lock(mutex_);
  for (auto it = sinks_.begin(); it != sinks_.end(); ++it)
    if (it->first == cookie) {
      released = std::move(it->second);
      sinks_.erase(it);
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

std::size_t SinkList::Count() const {
  std::lock_guard lock(mutex_);
  return sinks_.size();
}

void SinkList::Clear() {
  // Swapped out under the lock and destroyed after it, because a sink's destructor may call back
  // into this list and the mutex is not recursive.
  decltype(sinks_) old;
  {
    std::lock_guard lock(mutex_);
    old.swap(sinks_);
  }
}

std::size_t SinkList::Fire(DISPID id, const std::vector<Variant>& args) {
  // The copied references keep each sink alive through its call. A sink disconnected after the
  // copy still gets this event; one connected after it waits for the next.
  std::vector<ComPtr<IDispatch>> snapshot;
  {
    std::lock_guard lock(mutex_);
    snapshot.reserve(sinks_.size());
    for (auto& s : sinks_) snapshot.push_back(s.second);
  }
  for (auto& sink : snapshot) {
    // Each sink gets its own copy: a sink may change by-value arguments.
    std::vector<Variant> copy(args.begin(), args.end());
    Variant ignored;
    sink->Invoke(id, DISPATCH_METHOD, copy, &ignored, nullptr);
  }
  return snapshot.size();
}

HRESULT ConnectionPoint::GetConnectionInterface(IID* out) {
  if (!out) return E_POINTER;
  *out = sinks_.EventInterface();
  return S_OK;
}

HRESULT FindConnectionPointIn(IUnknown* owner, std::span<SinkList* const> lists, const IID& eventInterface,
                              IConnectionPoint** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  for (SinkList* list : lists)
    if (list && list->EventInterface() == eventInterface) {
      *out = MakeObject<ConnectionPoint>(owner, *list).Detach();
      return S_OK;
    }
  return CONNECT_E_NOCONNECTION;
}

HRESULT ConnectSink(IUnknown* source, const IID& eventInterface, IUnknown* sink, std::uint32_t* cookie) {
  auto container = QueryAs<IConnectionPointContainer>(source);
  if (!container) return E_NOINTERFACE;
  ComPtr<IConnectionPoint> point;
  if (HRESULT hr = container->FindConnectionPoint(eventInterface, point.Put()); Failed(hr)) return hr;
  return point->Advise(sink, cookie);
}

HRESULT DisconnectSink(IUnknown* source, const IID& eventInterface, std::uint32_t cookie) {
  auto container = QueryAs<IConnectionPointContainer>(source);
  if (!container) return E_NOINTERFACE;
  ComPtr<IConnectionPoint> point;
  if (HRESULT hr = container->FindConnectionPoint(eventInterface, point.Put()); Failed(hr)) return hr;
  return point->Unadvise(cookie);
}

}  // namespace qvcom
