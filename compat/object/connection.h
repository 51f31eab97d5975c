#pragma once
// Event sinks of an object (connection points). A sink list is safe to use
// from several threads: a worker thread fires events to sinks that a client
// connected on its own thread. Events are fired outside the list's lock, so
// a sink may disconnect itself while it handles one.
#include <cstdint>
#include <mutex>
#include <span>
#include <utility>
#include <vector>

#include "compat/object/dispatch.h"
#include "compat/object/unknown.h"

namespace qvcom {

struct IConnectionPoint : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;
  virtual HRESULT GetConnectionInterface(IID* out) = 0;
  // The sink must answer the event interface or IDispatch.
  virtual HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) = 0;
  virtual HRESULT Unadvise(std::uint32_t cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
  static constexpr IID iid = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
  using Base = IUnknown;
  virtual HRESULT FindConnectionPoint(const IID& eventInterface, IConnectionPoint** out) = 0;
};

// The sink list behind one connection point. Owned by the source object.
class SinkList {
 public:
  explicit SinkList(IID eventInterface) : eventInterface_(eventInterface) {}
  const IID& EventInterface() const { return eventInterface_; }

  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie);
  HRESULT Unadvise(std::uint32_t cookie);
  std::size_t Count() const;
  void Clear();

  // Calls event `id` on every sink, in connection order. A sink that fails is
  // ignored. Returns the number of sinks called.
  std::size_t Fire(DISPID id, const std::vector<Variant>& args = {});

 private:
  IID eventInterface_;
  mutable std::mutex mutex_;
  std::vector<std::pair<std::uint32_t, ComPtr<IDispatch>>> sinks_;
  std::uint32_t nextCookie_ = 1;
};

// A connection point object that a source hands out from FindConnectionPoint.
// It keeps its source alive while a client holds it.
class ConnectionPoint final : public ComObject<IConnectionPoint> {
 public:
  ConnectionPoint(IUnknown* owner, SinkList& sinks) : owner_(owner), sinks_(sinks) {}
  HRESULT GetConnectionInterface(IID* out) override;
  HRESULT Advise(IUnknown* sink, std::uint32_t* cookie) override { return sinks_.Advise(sink, cookie); }
  HRESULT Unadvise(std::uint32_t cookie) override { return sinks_.Unadvise(cookie); }

 private:
  ComPtr<IUnknown> owner_;
  SinkList& sinks_;
};

// Finds `sinks` for `eventInterface` among an object's lists.
HRESULT FindConnectionPointIn(IUnknown* owner, std::span<SinkList* const> lists, const IID& eventInterface,
                              IConnectionPoint** out);

// Connects `sink` to the source's connection point for `eventInterface`.
HRESULT ConnectSink(IUnknown* source, const IID& eventInterface, IUnknown* sink, std::uint32_t* cookie);
HRESULT DisconnectSink(IUnknown* source, const IID& eventInterface, std::uint32_t cookie);

}  // namespace qvcom
