#pragma once
// The dialog object (QvlPopups.qvlDialog): a modeless progress dialog with a
// Cancel event, the modal text editor and block notes, and test hooks that
// type into the editors and press their buttons. Its errors go through its
// own reporting base to the default error hook.
#include <cstdint>

#include "compat/object/connection.h"
#include "compat/object/event_info.h"
#include "controls/popups/IqvlPopups.h"
#include "controls/popups/qvlBlockNotesDialog.h"
#include "controls/popups/qvlProgressDialog.h"
#include "controls/popups/qvlTextEditDialog.h"
#include "engine/foundation/util/utlInfoOutput.h"

class qvlDialog final
    : public qvcom::DispatchObject<qvlDialog, IqvlDialog, qvcom::IConnectionPointContainer, qvcom::IEventInfo>,
      public utlInfoOutput {
 public:
  qvlDialog();
  ~qvlDialog() override;

  // IqvlDialog
  qvcom::HRESULT ShowProgressDialog(std::int32_t x, std::int32_t y, qvcom::Bstr caption) override;
  qvcom::HRESULT get_Value(std::int16_t* position) override;
  qvcom::HRESULT put_Value(std::int16_t position) override;
  qvcom::HRESULT HideProgressDialog() override;
  qvcom::HRESULT get_Shown(std::int32_t* shown) override;
  qvcom::HRESULT get_DialogText(qvcom::Bstr* text) override;
  qvcom::HRESULT put_DialogText(qvcom::Bstr text) override;
  qvcom::HRESULT get_Version(qvcom::Bstr* version) override;
  qvcom::HRESULT get_ParentHWND(std::uint32_t* window) override;
  qvcom::HRESULT put_ParentHWND(std::uint32_t window) override;
  qvcom::HRESULT ShowTextEditDialog(qvcom::Bstr title, qvcom::Bstr target, qvcom::Bstr description,
                                    std::int32_t readOnly, qvcom::Variant* result) override;
  qvcom::HRESULT ShowBlockNotesDialog(std::int32_t frame, qvcom::Bstr text, std::int32_t autosave,
                                      std::int32_t open) override;
  qvcom::HRESULT get_block_notes_n_frame(std::int32_t* frame) override;
  qvcom::HRESULT get_block_notes_text(qvcom::Bstr* text) override;
  qvcom::HRESULT CloseBlockNotesDialog() override;
  qvcom::HRESULT get_autosave(std::int32_t* autosave) override;
  qvcom::HRESULT LinkLocale(const qvcom::Variant* locale, std::int32_t table, std::int32_t* result) override;
  qvcom::HRESULT SetText(qvcom::Bstr text, qvcom::Bstr button) override;
  qvcom::HRESULT getEditorText(qvcom::Bstr* text) override;
  qvcom::HRESULT SetBlockNotesText(qvcom::Bstr text, qvcom::Bstr button) override;

  // IConnectionPointContainer, IEventInfo: the events.
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;

  static const qvcom::DispatchTable<qvlDialog>& DispatchMembers();

  // Fires an event (IqvlDialogEvents) to every connected sink.
  void FireEvent(qvcom::DISPID id) { events_.Fire(id); }

 private:
  // The test hooks: text and button into an editor; error 199 for an
  // unknown button, after Cancel was pressed.
  qvcom::HRESULT TypeIntoEditor(qvlTextEditDialog& editor, const qvcom::Bstr& text, const qvcom::Bstr& button);

  qvcom::SinkList events_{IqvlDialogEvents::iid};
  qvlProgressDialog progress_{*this};
  qvlTextEditDialog textEdit_{*this};
  qvlBlockNotesDialog blockNotes_{*this};
  std::uint32_t parent_ = 0;
};
