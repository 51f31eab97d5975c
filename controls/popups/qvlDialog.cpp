/*
 * Puts a progress window, a text editor and block notes behind one object whose calls are passed
 * on to the three member dialogs and answered with result codes. Opening a window needs the views
 * and fails with E_FAIL without them, while the stored texts, flags and owner work regardless.
 * Several calls first take a reference to the object, since a page handler may run inside them and
 * drop the page's own. A refused locale or an unknown hook button is reported through the error
 * base as well as returned.
 */
#include "controls/popups/qvlDialog.h"

#include "controls/popups/qvlLocaleLink.h"
#include "controls/popups/qvlPopupVersion.h"
#include "controls/popups/qvlViewsLoader.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/foundation/util/utlReportingMethod.h"

using qvcom::Bstr;
using qvcom::HRESULT;

namespace {

// LinkLocale gives this number back in two forms: 400 is 0x190, so the call returns 0x80040190 and
// its result reads -400.
constexpr int kCannotLoadLocale = 400;
constexpr int kHookFailed = 199;

}  // namespace

qvlDialog::qvlDialog() = default;

// The progress window goes with the object.
qvlDialog::~qvlDialog() { progress_.Hide(); }

HRESULT qvlDialog::ShowProgressDialog(std::int32_t x, std::int32_t y, Bstr caption) {
  // A window already shown keeps the place, caption and owner of its first call.
  if (progress_.IsShown()) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  // The owner is read at this moment; a later put_ParentHWND only stores its number for the next
  // window.
  return progress_.Show(*views, {x, y, caption.Str(), parent_}) ? qvcom::S_OK : qvcom::E_FAIL;
}

// The position stays within 0 and 100, so narrowing it to 16 bits loses nothing; it is 0 while no
// window is shown.
HRESULT qvlDialog::get_Value(std::int16_t* position) {
  if (!position) return qvcom::E_POINTER;
  *position = static_cast<std::int16_t>(progress_.Position());
  return qvcom::S_OK;
}

HRESULT qvlDialog::put_Value(std::int16_t position) {
  // A value put before the window is shown is dropped, not kept for later.
  if (!progress_.IsShown()) return qvcom::S_OK;
  // The page's OnCancel may run inside; the object stays for the call.
  const qvcom::ComPtr<qvlDialog> keep(this);
  // SetPosition also lets the views handle waiting input, which is how a press of Cancel is
  // noticed during a long run. The handler may hide the window, so nothing after this may count on
  // it.
  if (qvlpopups::PopupViews* views = qvlpopups::Views()) progress_.SetPosition(*views, position);
  return qvcom::S_OK;
}

HRESULT qvlDialog::HideProgressDialog() {
  progress_.Hide();
  return qvcom::S_OK;
}

HRESULT qvlDialog::get_Shown(std::int32_t* shown) {
  if (!shown) return qvcom::E_POINTER;
  *shown = progress_.IsShown() ? 1 : 0;
  return qvcom::S_OK;
}

HRESULT qvlDialog::get_DialogText(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = Bstr(progress_.Text());
  return qvcom::S_OK;
}

HRESULT qvlDialog::put_DialogText(Bstr text) {
  // With no window the text is dropped, and get_DialogText then answers an empty string.
  progress_.SetText(text);
  return qvcom::S_OK;
}

HRESULT qvlDialog::get_Version(Bstr* version) { return GetPopupLibraryVersion(version); }

HRESULT qvlDialog::get_ParentHWND(std::uint32_t* window) {
  if (!window) return qvcom::E_POINTER;
  *window = parent_;
  return qvcom::S_OK;
}

HRESULT qvlDialog::put_ParentHWND(std::uint32_t window) {
  parent_ = window;
  return qvcom::S_OK;
}

HRESULT qvlDialog::ShowTextEditDialog(Bstr title, Bstr target, Bstr description, std::int32_t readOnly,
                                      qvcom::Variant* result) {
  if (!result) return qvcom::E_POINTER;
  *result = qvcom::Variant();
  // Asked again from inside its own run: one dialog cannot run twice.
  if (textEdit_.IsOpen()) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  // The modal run lets page code in; this reference keeps textEdit_ alive until its text has been
  // read.
  const qvcom::ComPtr<qvlDialog> keep(this);
  // Must come before Run: the description is the starting text, and also what getEditorText
  // answers after a cancelled edit.
  textEdit_.Prepare(description.Str(), readOnly, title.Str(), target.Str());
  if (textEdit_.Run(*views)) *result = qvcom::Variant(textEdit_.Text());
  return qvcom::S_OK;
}

HRESULT qvlDialog::ShowBlockNotesDialog(std::int32_t frame, Bstr text, std::int32_t autosave, std::int32_t open) {
  const qvcom::ComPtr<qvlDialog> keep(this);
  // Comes before the test of open, so the call has its effect even with open 0 or without views: a
  // closed block notes stores all three values, an open one saves its text or moves to the new
  // frame.
  blockNotes_.Take(frame, text.Str(), autosave);
  if (open == 0 || blockNotes_.IsOpen()) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  blockNotes_.Run(*views);
  return qvcom::S_OK;
}

HRESULT qvlDialog::get_block_notes_n_frame(std::int32_t* frame) {
  if (!frame) return qvcom::E_POINTER;
  *frame = blockNotes_.Frame();
  return qvcom::S_OK;
}

HRESULT qvlDialog::get_block_notes_text(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = Bstr(blockNotes_.Text());
  return qvcom::S_OK;
}

HRESULT qvlDialog::CloseBlockNotesDialog() {
  const qvcom::ComPtr<qvlDialog> keep(this);
  // With autosave on, an open window's text is saved and OnBlockNotesOK fires; with it off, the
  // window closes and the earlier note stays.
  blockNotes_.Close();
  return qvcom::S_OK;
}

HRESULT qvlDialog::get_autosave(std::int32_t* autosave) {
  if (!autosave) return qvcom::E_POINTER;
  *autosave = blockNotes_.Autosave();
  return qvcom::S_OK;
}

HRESULT qvlDialog::LinkLocale(const qvcom::Variant* locale, std::int32_t table, std::int32_t* result) {
  const HRESULT hr = utlReportingMethod(*this, [&] {
    const qvcom::ComPtr<ILocaleManager> manager = LocaleManagerOf(locale);
    // Anything but a locale manager leaves the earlier link in force.
    if (!manager) {
      Error(1, kCannotLoadLocale, u"Cannot load Locale");
      throw utlReportedError();
    }
    SetLocale(manager.Get(), table);
  });
  // Read after the reporting call, so that a refusal in this very call shows in the code.
  if (result) *result = GetStoredCode();
  return hr;
}

// Serves both hooks, as the block notes are a text editor too. Button names must match exactly: OK
// and CANCEL are known, ok is not.
HRESULT qvlDialog::TypeIntoEditor(qvlTextEditDialog& editor, const Bstr& text, const Bstr& button) {
  const qvcom::ComPtr<qvlDialog> keep(this);
  return utlReportingMethod(*this, [&] {
    if (!editor.TypeAndPress(text, button)) {
      Error(1, kHookFailed, u"Button '%1' was not found", button.c_str());
      throw utlReportedError();
    }
  });
}

HRESULT qvlDialog::SetText(Bstr text, Bstr button) { return TypeIntoEditor(textEdit_, text, button); }

HRESULT qvlDialog::getEditorText(Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = Bstr(textEdit_.Text());
  return qvcom::S_OK;
}

HRESULT qvlDialog::SetBlockNotesText(Bstr text, Bstr button) { return TypeIntoEditor(blockNotes_, text, button); }

HRESULT qvlDialog::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IqvlDialog*>(this), lists, eventInterface, out);
}

HRESULT qvlDialog::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  if (!eventInterface || !members) return qvcom::E_POINTER;
  // Static because the caller receives a pointer to it, which must stay valid after the return.
  static const qvcom::TypeInfo info{
      {{u"OnCancel", IqvlDialogEvents::kOnCancel, qvcom::DISPATCH_METHOD},
       {u"OnBlockNotesOK", IqvlDialogEvents::kOnBlockNotesOK, qvcom::DISPATCH_METHOD},
       {u"OnBlockNotesCancel", IqvlDialogEvents::kOnBlockNotesCancel, qvcom::DISPATCH_METHOD}}};
  *eventInterface = IqvlDialogEvents::iid;
  *members = &info;
  return qvcom::S_OK;
}
