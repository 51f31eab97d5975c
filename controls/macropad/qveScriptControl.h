#pragma once
// qveScriptControl: the script editor control of the option file's pages.
// This class is the whole control without a toolkit: the script and its
// caret record, the function lists and code templates, name completion,
// the context menu and the find dialog, the dispatch members and the
// events. It works on its editor through qveEditorView; the GTK view
// (qveScriptView) makes one when the host activates the control, and the
// tests attach a stand-in.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "compat/classes/class_registration.h"
#include "compat/object/connection.h"
#include "compat/object/dispatch.h"
#include "compat/object/event_info.h"
#include "compat/object/windowed_control.h"
#include "controls/common/menu_items.h"
#include "controls/macropad/qveBackwardMatcher.h"
#include "controls/macropad/qveEditorView.h"
#include "controls/macropad/qveFindDialog.h"
#include "controls/macropad/qveNameList.h"
#include "controls/macropad/qveNameStore.h"
#include "engine/foundation/util/utlInfoOutput.h"

namespace qvemacropad {

inline constexpr qvcom::ClassInfo kScriptControlClass{
    qvcom::MakeGuid("{621134E0-5CA3-410b-A7BD-22227DCB088B}"), u"QveMacroPad.qveScriptControl.1",
    u"QveMacroPad.qveScriptControl", u"qveScriptControl Class", u"Apartment"};
inline constexpr qvcom::IID kIqveScriptControl = qvcom::MakeGuid("{03861E9B-5649-47C9-9F32-7CAC5C58F43C}");
inline constexpr qvcom::IID kScriptControlEvents = qvcom::MakeGuid("{822A601D-3F05-4A4D-BB50-BB19D6C26CE4}");

// Event ids of _IqveScriptControlEvents.
enum ScriptControlEvent : qvcom::DISPID { kOnChange = 1, kOnMoveCursor = 2, kOnFocusOut = 3, kOnFuncListChanged = 4 };

// The keys the control tells apart; every other key is kOther.
enum class EditorKey {
  kOther,
  kReturn,
  kEscape,
  kDelete,
  kBackspace,
  kPageUp,
  kPageDown,
  kEnd,
  kHome,
  kLeft,
  kUp,
  kRight,
  kDown,
  kSpace,
  kF
};
struct KeyModifiers {
  bool ctrl = false;
  bool shift = false;
};

// Context-menu commands.
enum MenuCommand : std::int32_t {
  kCmdCut = 209,
  kCmdCopy = 210,
  kCmdPaste = 211,
  kCmdDelete = 212,
  kCmdSelectAll = 213,
  kCmdFind = 214,
  kCmdGetParam = 215,
  kCmdSetParam = 216,
  kCmdGetParamPrevValue = 217,
  kCmdStandardResponse = 218,
  kCmdAdvancedResponse = 219,
  kCmdUserError = 220,
  kCmdUserWarning = 221,
  kCmdPromptParam = 224,
};

// The process-wide clock of the key-release change events, in milliseconds;
// tests replace it. An empty function restores the monotonic clock.
using MillisecondClock = std::function<std::int64_t()>;
void SetScriptControlClock(MillisecondClock clock);

class qveScriptControl;
// Makes the editor view of an activated control: its widget (a GtkWidget*)
// and the view, which the control owns. Installed by the component library;
// without one a control cannot be activated.
using ScriptViewFactory = std::unique_ptr<qveEditorView> (*)(qveScriptControl& control, void** widget);
void SetScriptViewFactory(ScriptViewFactory factory);

class qveScriptControl final : public qvcom::DispatchObject<qveScriptControl, qvcom::IDispatch, qvcom::IWindowedControl,
                                                            qvcom::IEventInfo, qvcom::IConnectionPointContainer> {
 public:
  qveScriptControl();
  ~qveScriptControl() override;

  static const qvcom::DispatchTable<qveScriptControl>& DispatchMembers();

  // IWindowedControl: activation makes the editor (the control's window).
  qvcom::HRESULT ActivateWidget(void** widget) override;
  qvcom::HRESULT SetWidgetRect(const qvcom::ControlRect& rect) override;
  qvcom::HRESULT FocusWidget() override;
  qvcom::HRESULT DeactivateWidget() override;
  qvcom::HRESULT GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) override;
  qvcom::HRESULT FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) override;

  // The control's window came into being with this editor (stored text
  // shown), or goes (null). The control does not own an attached editor.
  void AttachEditor(qveEditorView* editor);
  qveEditorView* Editor() const { return editor_; }

  // --- members of IqveScriptControl ---
  std::u16string GetScript();
  void PutScript(std::u16string_view text);
  const std::u16string& ScriptLanguage() const { return language_; }
  void PutScriptLanguage(std::u16string_view language) { language_ = language; }
  std::int32_t Line() const { return caretLine_; }
  std::int32_t Column() const { return caretColumn_; }
  qvcom::HRESULT SetList(const qvcom::Variant& list);
  qveNameStore& Store() { return store_; }
  // The function list of the script language (empty for another language).
  std::u16string GetFuncList();
  void HidePopup();
  void FindScriptFunction(std::u16string_view name);
  void InsertFunctionTemplate(std::u16string_view text, bool toCaret);
  void CutSelected();
  void UndoEdit();
  void RedoEdit();
  // Whether the editor has an edit to take back or to make again (none without an editor).
  bool CanUndo() const;
  bool CanRedo() const;
  void CopySelected();
  void PasteFromClipboard();
  void DeleteSelected();
  void SelectAll();
  void FindString();
  qvcom::HRESULT LinkLocale(const qvcom::Variant& locale, std::int32_t cookie);
  qvcom::HRESULT SelectString(std::uint32_t start, std::uint32_t length);

  // --- what the editor hands over, before it handles it itself ---
  // A key press; true when the editor is to handle it too.
  bool OnKeyDown(EditorKey key, KeyModifiers modifiers);
  bool OnKeyUp(EditorKey key);
  // A typed character; true when the editor is to take it, and then calls
  // CharacterHandled once it has.
  bool OnCharacter(char16_t c);
  void CharacterHandled();
  void OnLeftButton(bool released);
  // The right button released at (x, y) of the editor: the context menu.
  void OnRightButtonUp(int x, int y);
  void OnFocusOut();
  // Timer 1 (every second while the window exists).
  void OnTimer();
  // The name list closed by itself (the focus went, the caret was placed).
  void OnNameListClosed();
  // A name chosen in the list by the mouse.
  void OnNameActivated(std::size_t index);

  // Completion state, for the views and the tests.
  const qveNameList& NameList() const { return nameList_; }
  int PopupKind() const { return popupKind_; }
  int PopupState() const { return popupState_; }
  qveFindDialog& FindDialog() { return find_; }
  utlInfoOutput& Output() { return output_; }
  // The context menu's items (translated at their first use).
  const std::vector<qvctl::MenuItemSpec>& ContextMenu();
  void RunCommand(std::int32_t command);

 private:
  void RefreshBuffer();
  void EditAndFocus(void (qveEditorView::*command)());
  void UpdateCaret();
  void RaiseChange();
  void AnnounceFunctionList();
  void RunScan(bool vbscript);

  // Completion.
  bool TryTriggers(char16_t trigger);
  void OpenNameList(int kind, std::u16string_view parameter = {});
  void CloseNameList();
  void InsertSelectedName();
  void TakePrefixFrom(const Capture& capture);
  void ShowSelection();

  qveEditorView* editor_ = nullptr;
  std::unique_ptr<qveEditorView> ownedView_;  // the view made on activation
  std::u16string buffer_;
  std::u16string language_;
  std::int32_t caretOffset_ = 0, caretLine_ = 0, caretColumn_ = 0;

  std::u16string funcList_, announced_;
  std::map<std::u16string, std::int32_t> positions_;

  qveNameStore store_;
  qveNameList nameList_;
  int popupKind_ = 0;
  int popupState_ = 0;
  std::vector<Capture> captures_;

  std::vector<qvctl::MenuItemSpec> menu_;
  qveFindDialog find_;
  utlInfoOutput output_;
  qvcom::SinkList events_{kScriptControlEvents};
};

}  // namespace qvemacropad
