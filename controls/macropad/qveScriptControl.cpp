/*
 * Ties one editor view to a stored copy of the script, a caret record and the events the page
 * receives. Activation has the installed factory make the view and then attaches it; a script set
 * earlier waits in the stored copy and is shown at that point. GetScript refreshes the copy from
 * the editor, and the mouse handlers refresh the caret record, from which completion computes its
 * offsets. Menu choices and the page's edit calls end in the same view and do nothing while there
 * is none.
 */
#include "controls/macropad/qveScriptControl.h"

#include "controls/macropad/qveScriptScan.h"
#include "controls/macropad/qveUiText.h"
#include "engine/foundation/util/utlReportingMethod.h"

namespace qvemacropad {
namespace {

ScriptViewFactory g_viewFactory = nullptr;

}  // namespace

void SetScriptViewFactory(ScriptViewFactory factory) { g_viewFactory = factory; }

// A match that Find selects moves the caret as a key would: the page hears of it.
qveScriptControl::qveScriptControl() {
  find_.selected = [this] { UpdateCaret(); };
}

// Takes down an owned view while the other members still exist, since the view was made with a
// reference to this control.
qveScriptControl::~qveScriptControl() { DeactivateWidget(); }

// --- window ---

qvcom::HRESULT qveScriptControl::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  *widget = nullptr;
  // An attached editor counts as active even if it came from outside and the control does not own
  // it.
  if (editor_) return qvcom::E_UNEXPECTED;
  if (!g_viewFactory) return qvcom::E_FAIL;
  std::unique_ptr<qveEditorView> view = g_viewFactory(*this, widget);
  if (!view || !*widget) return qvcom::E_FAIL;
  ownedView_ = std::move(view);
  AttachEditor(ownedView_.get());
  return qvcom::S_OK;
}

qvcom::HRESULT qveScriptControl::SetWidgetRect(const qvcom::ControlRect&) { return qvcom::S_OK; }

qvcom::HRESULT qveScriptControl::FocusWidget() {
  if (editor_) editor_->Focus();
  return qvcom::S_OK;
}

qvcom::HRESULT qveScriptControl::DeactivateWidget() {
  // Only a view made by activation is taken down; an editor attached from outside stays attached.
  if (!ownedView_) return qvcom::S_FALSE;
  // Detached before the view is destroyed, so that editor_ is already null when it goes.
  AttachEditor(nullptr);
  ownedView_.reset();
  return qvcom::S_OK;
}

qvcom::HRESULT qveScriptControl::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  // Static because the caller receives a pointer to it, which has to outlive this call.
  static const qvcom::TypeInfo info{{{u"OnChange", kOnChange, qvcom::DISPATCH_METHOD},
                                     {u"OnMoveCursor", kOnMoveCursor, qvcom::DISPATCH_METHOD},
                                     {u"OnFocusOut", kOnFocusOut, qvcom::DISPATCH_METHOD},
                                     {u"OnFuncListChanged", kOnFuncListChanged, qvcom::DISPATCH_METHOD}}};
  if (!eventInterface || !members) return qvcom::E_POINTER;
  *eventInterface = kScriptControlEvents;
  *members = &info;
  return qvcom::S_OK;
}

qvcom::HRESULT qveScriptControl::FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<qvcom::IDispatch*>(this), lists, iid, out);
}

void qveScriptControl::AttachEditor(qveEditorView* editor) {
  if (!editor) {
    nameList_.Hide();
    popupState_ = 0;
    editor_ = nullptr;
    return;
  }
  editor_ = editor;
  // An empty script is not pushed, so whatever text the new editor holds is left alone.
  if (!buffer_.empty()) editor_->SetText(buffer_);
}

// --- text and caret ---

void qveScriptControl::RefreshBuffer() {
  if (editor_) buffer_ = editor_->Text();
}

void qveScriptControl::UpdateCaret() {
  std::int32_t position = 0, line = 0, column = 0;
  if (editor_) {
    position = editor_->Caret();
    line = editor_->LineOf(position);
    column = position - editor_->LineStart(line);
  }
  // The fields are set before the event is fired, so a handler that asks for Line or Column gets
  // the new place. An unchanged place raises nothing.
  if (line != caretLine_ || column != caretColumn_) {
    caretLine_ = line;
    caretColumn_ = column;
    events_.Fire(kOnMoveCursor, {qvcom::Variant(line), qvcom::Variant(column)});
  }
  caretOffset_ = position + line;
}

void qveScriptControl::RaiseChange() { events_.Fire(kOnChange); }

std::u16string qveScriptControl::GetScript() {
  RefreshBuffer();
  return buffer_;
}

void qveScriptControl::PutScript(std::u16string_view text) {
  // The editor position as last recorded, taken before SetText and the UpdateCaret below can
  // change the record. It is put back afterwards unless the new script is empty.
  const std::int32_t previous = caretOffset_ - caretLine_;
  buffer_ = text;
  if (editor_) editor_->SetText(buffer_);
  AnnounceFunctionList();
  if (!editor_) return;
  const std::int32_t position = buffer_.empty() ? 0 : previous;
  editor_->Select(position, position);
  UpdateCaret();
  editor_->Focus();
}

// --- edit commands ---

// An edit command on the editor, which then has the focus.
void qveScriptControl::EditAndFocus(void (qveEditorView::*command)()) {
  if (!editor_) return;
  (editor_->*command)();
  editor_->Focus();
}

void qveScriptControl::CutSelected() { EditAndFocus(&qveEditorView::Cut); }
void qveScriptControl::CopySelected() { EditAndFocus(&qveEditorView::Copy); }
void qveScriptControl::PasteFromClipboard() { EditAndFocus(&qveEditorView::Paste); }
void qveScriptControl::DeleteSelected() { EditAndFocus(&qveEditorView::DeleteSelection); }
void qveScriptControl::UndoEdit() { EditAndFocus(&qveEditorView::Undo); }
void qveScriptControl::RedoEdit() { EditAndFocus(&qveEditorView::Redo); }
bool qveScriptControl::CanUndo() const { return editor_ && editor_->CanUndo(); }
bool qveScriptControl::CanRedo() const { return editor_ && editor_->CanRedo(); }

void qveScriptControl::SelectAll() {
  if (!editor_) return;
  editor_->Select(0, editor_->Length());
  editor_->Focus();
}

void qveScriptControl::FindString() {
  if (editor_) find_.Open(*editor_);
}

void qveScriptControl::HidePopup() {
  if (nameList_.Visible()) CloseNameList();
  popupState_ = 0;
  find_.End();
}

qvcom::HRESULT qveScriptControl::SelectString(std::uint32_t start, std::uint32_t length) {
  return utlReportingMethod(output_, [&] {
    if (!editor_) return;
    const auto from = static_cast<std::int32_t>(std::min<std::uint32_t>(start, INT32_MAX));
    // The sum is made in 64 bits so that it cannot wrap: start 5 with length 4294967295 would give
    // 4 in 32 bits, but here gives 4294967300, which is cut to INT32_MAX and selects to the far
    // end.
    const auto to = static_cast<std::int32_t>(std::min<std::uint64_t>(std::uint64_t(start) + length, INT32_MAX));
    editor_->Select(from, to);
    UpdateCaret();
    editor_->Focus();
  });
}

qvcom::HRESULT qveScriptControl::LinkLocale(const qvcom::Variant& locale, std::int32_t cookie) {
  return utlReportingMethod(output_, [&] {
    const qvcom::Variant value = locale.Dereferenced();
    // A value that is no object, or a null one, leaves the present manager in place.
    if (value.Type() != qvcom::VT_DISPATCH || !value.DispatchValue()) return;
    // A failed query leaves the control without a manager.
    const qvcom::ComPtr<ILocaleManager> manager = qvcom::QueryAs<ILocaleManager>(value.DispatchValue());
    output_.SetLocale(manager.Get(), cookie);
    // The find dialog has an output of its own, so it needs the same manager.
    find_.Output().SetLocale(manager.Get(), cookie);
  });
}

// --- mouse, focus, timer ---

void qveScriptControl::OnLeftButton(bool released) {
  UpdateCaret();
  if (!released) return;
  if (nameList_.Visible()) {
    nameList_.Hide();
    if (editor_) editor_->HideNames();
  }
  popupState_ = 0;
}

void qveScriptControl::OnFocusOut() { events_.Fire(kOnFocusOut); }

void qveScriptControl::OnTimer() { AnnounceFunctionList(); }

const std::vector<qvctl::MenuItemSpec>& qveScriptControl::ContextMenu() {
  // Built once and kept, so a locale linked later does not change the texts already translated.
  if (!menu_.empty()) return menu_;
  const auto item = [](std::u16string text, std::int32_t id) { return qvctl::MenuItemSpec{std::move(text), id}; };
  const qvctl::MenuItemSpec separator{u"", 0, true};
  // Only the edit commands are translated; the function names go in as they are. The \t reaches
  // TranslateMenuText as a backslash and a t, not as a tab character.
  const auto edit = [&](const char16_t* text, std::int32_t id) { return item(TranslateMenuText(output_, text), id); };
  menu_ = {item(u"GetParam", kCmdGetParam),
           item(u"SetParam", kCmdSetParam),
           item(u"PromptParam", kCmdPromptParam),
           item(u"GetParamPrevValue", kCmdGetParamPrevValue),
           separator,
           item(u"StandardResponse", kCmdStandardResponse),
           item(u"AdvancedResponse", kCmdAdvancedResponse),
           separator,
           item(u"UserError", kCmdUserError),
           item(u"UserWarning", kCmdUserWarning),
           separator,
           edit(u"Cut\\tCtrl+X", kCmdCut),
           edit(u"Copy\\tCtrl+C", kCmdCopy),
           edit(u"Paste\\tCtrl+V", kCmdPaste),
           edit(u"Delete\\tDel", kCmdDelete),
           separator,
           edit(u"Select All\\tCtrl+A", kCmdSelectAll),
           separator,
           edit(u"Find\\tCtrl+F", kCmdFind)};
  return menu_;
}

void qveScriptControl::OnRightButtonUp(int x, int y) {
  UpdateCaret();
  if (!editor_) return;
  const std::int32_t command = editor_->RunMenu(ContextMenu(), x, y);
  // Zero means there is nothing to run; it is also the id of the separators, so no command may use
  // it.
  if (command != 0) RunCommand(command);
}

void qveScriptControl::RunCommand(std::int32_t command) {
  if (!editor_) return;
  switch (command) {
    // These go straight to the editor, without the Focus call that the page's own edit members
    // add.
    case kCmdCut: editor_->Cut(); break;
    case kCmdCopy: editor_->Copy(); break;
    case kCmdPaste: editor_->Paste(); break;
    case kCmdDelete: editor_->DeleteSelection(); break;
    case kCmdSelectAll: editor_->Select(0, editor_->Length()); break;
    case kCmdFind: find_.Open(*editor_); break;
    case kCmdGetParam: InsertFunctionTemplate(u"gp", true); break;
    case kCmdSetParam: InsertFunctionTemplate(u"sp", true); break;
    case kCmdPromptParam: InsertFunctionTemplate(u"pp", true); break;
    case kCmdGetParamPrevValue: InsertFunctionTemplate(u"pv", true); break;
    case kCmdStandardResponse: InsertFunctionTemplate(u"sr", true); break;
    case kCmdAdvancedResponse: InsertFunctionTemplate(u"ar", true); break;
    case kCmdUserError: InsertFunctionTemplate(u"ue", true); break;
    case kCmdUserWarning: InsertFunctionTemplate(u"uw", true); break;
    default: break;
  }
}

}  // namespace qvemacropad
