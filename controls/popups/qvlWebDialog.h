#pragma once
// The web dialog (qvlPopups.qvlWebDialog): a non-modal, resizable window
// next to the page that opens it, showing another page of the browser host;
// once that page has loaded it gets the opener's argument through its
// "set_parent". A second DlgCreate reuses the window. No events.
#include <cstdint>
#include <memory>

#include "compat/object/connection.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlPopupViews.h"

class qvlWebDialog final : public qvcom::DispatchObject<qvlWebDialog, IqvlWebDialog, qvcom::IConnectionPointContainer> {
 public:
  ~qvlWebDialog() override;

  qvcom::HRESULT DlgCreate(std::int32_t owner, qvcom::Bstr url, qvcom::Bstr title, std::int32_t width,
                           std::int32_t height, const qvcom::Variant* argument) override;
  qvcom::HRESULT DlgDestroy() override;

  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;

  static const qvcom::DispatchTable<qvlWebDialog>& DispatchMembers();

 private:
  qvcom::SinkList events_{IqvlWebDialogEvents::iid};
  std::unique_ptr<qvlpopups::WebDialogWindow> window_;
  qvcom::Variant argument_;
};
