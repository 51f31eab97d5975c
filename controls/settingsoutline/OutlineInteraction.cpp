// Selection, the eleven popups with their enabling and the command table,
// label editing, the drag protocol and the test hooks.
#include "controls/settingsoutline/OutlineEvents.h"
#include "controls/settingsoutline/OutlineModel.h"
#include "engine/foundation/util/utlReportedError.h"

using qvcom::Variant;

namespace {

// One menu entry. The table below is indexed by popup number, so its lists have to stay in the
// order of the popup constants, and an entry's place in its list is also its place in popups_.
struct PopupText {
  std::int32_t id;  // 0: a separator
  const char16_t* text;
};

// The popups' English texts; they are the translation keys.
const std::vector<PopupText> kPopupTexts[kPopupCount] = {
    {{kCmdActivate, u"Activate"},
     {kCmdDeactivate, u"Deactivate"},
     {kCmdDisallow, u"Disallow"},
     {0, u""},
     {kCmdDisallowanceMessage, u"Disallowance Message"},
     {0, u""},
     {kCmdBlockRename, u"Rename"},
     {kCmdBlockDelete, u"Delete"},
     {0, u""},
     {kCmdBlockNotes, u"Notes"},
     {kCmdBlockHelp, u"Help"}},
    {{kCmdAddCommand, u"Add Command"}},
    {{kCmdUnstructure, u"UnStructure"},
     {kCmdStructRename, u"Rename"},
     {kCmdStructDelete, u"Delete"},
     {0, u""},
     {kCmdStructNotes, u"Notes"}},
    {{kCmdAddStructure, u"Add Structure"}},
    {{kCmdParamEdit, u"Edit"}, {kCmdParamRename, u"Rename"}, {kCmdParamDelete, u"Delete"}},
    {{kCmdAddStandardParameter, u"Add Standard Parameter"}, {kCmdAddGroupParameter, u"Add Group Parameter"}},
    {{kCmdFormatAddAs, u"Add As ..."},
     {kCmdFormatRename, u"Rename"},
     {kCmdFormatDelete, u"Delete"},
     {0, u""},
     {kCmdFormatNotes, u"Notes"}},
    {{kCmdAddFormat, u"Add Format"}, {kCmdFormatsAddAs, u"Add As ..."}},
    {{kCmdAddFunction, u"Add Function"}},
    {{kCmdAddTable, u"Add Table..."}},
    {{kCmdTableRename, u"Rename"}, {kCmdTableDelete, u"Delete"}, {0, u""}, {kCmdTableNotes, u"Notes"}},
};

// These three show the block's state as a check mark; PrepareMenu ticks the one that fits the
// state: 1 for Activate, 0 for Deactivate, 2 for Disallow.
bool IsStateCommand(std::int32_t id) { return id == kCmdActivate || id == kCmdDeactivate || id == kCmdDisallow; }

Variant Text(const utlBstring& text) { return Variant(text.ToBstr()); }
Variant Int(std::int32_t value) { return Variant(value); }

}  // namespace

const qvcom::TypeInfo& OutlineEventInfo() {
  // Built on the first call and kept for the life of the program, so callers may hold on to the
  // reference.
  static const qvcom::TypeInfo info = [] {
    struct Named {
      const char16_t* name;
      qvcom::DISPID id;
    };
    const Named events[] = {{u"OnNodeSelected", kOnNodeSelected},
                            {u"OnNodeState", kOnNodeState},
                            {u"OnAddUserBlock", kOnAddUserBlock},
                            {u"OnBlockProperties", kOnBlockProperties},
                            {u"OnAddStruct", kOnAddStruct},
                            {u"OnDeleteNode", kOnDeleteNode},
                            {u"OnUnstructure", kOnUnstructure},
                            {u"OnAddUserParam", kOnAddUserParam},
                            {u"OnAddUserGroup", kOnAddUserGroup},
                            {u"OnParamProperty", kOnParamProperty},
                            {u"OnAddFormat", kOnAddFormat},
                            {u"OnParamInfo", kOnParamInfo},
                            {u"OnEnableDragging", kOnEnableDragging},
                            {u"OnDragging", kOnDragging},
                            {u"OnDrop", kOnDrop},
                            {u"OnComments", kOnComments},
                            {u"OnAddAsFormat", kOnAddAsFormat},
                            {u"OnNeedCheckNodeName", kOnNeedCheckNodeName},
                            {u"OnDisallowedMessage", kOnDisallowedMessage},
                            {u"OnMenuCommand", kOnMenuCommand},
                            {u"OnAddFunction", kOnAddFunction},
                            {u"OnAddTable", kOnAddTable}};
    qvcom::TypeInfo t;
    for (const Named& e : events) t.members.push_back({e.name, e.id, qvcom::DISPATCH_METHOD});
    return t;
  }();
  return info;
}

// The handler runs before this returns and may change the model, for instance by renaming or
// deleting the very node. Callers should copy what they still need from a row before firing.
// Without a handler the event is dropped.
void OutlineModel::Fire(qvcom::DISPID event, std::vector<Variant> args) {
  if (events_) events_(event, std::move(args));
}

// An item that is no longer in the model, or no selection at all, fires nothing.
void OutlineModel::FireSelected(OutlineItem item) {
  const OutlineRow* row = Find(item);
  if (row) Fire(kOnNodeSelected, {Text(row->node.CodeText()), Int(row->node.kind)});
}

// Never returns: it reports the error and throws. PrepareHookPopup relies on that to avoid going
// on without a popup.
void OutlineModel::Fail199(const char16_t* format, const utlBstring& argument) {
  output_.Error(1, 199, format, argument.c_str());
  throw utlReportedError();
}

void OutlineModel::SelectItem(OutlineItem item) {
  // Selecting the selected row again ends here without an event, which also stops a round trip
  // should the view report back the selection it was just given.
  if (item == selected_ || !Find(item)) return;
  selected_ = item;
  // The selected row is shown: its parents open (the root only as the flag allows).
  for (OutlineItem parent = Find(item)->parent; parent; parent = Find(parent)->parent) SetExpandedState(parent, true);
  if (view_) view_->SelectionChanged(item);
  FireSelected(item);
}

// Fires the event again for the unchanged selection, which SelectItem would not do.
void OutlineModel::ShowSelectedItem() { FireSelected(selected_); }

OutlineItem OutlineModel::FindByLabel(std::u16string_view label) const {
  // Depth first, parents before children: the row, what lies below it,
  // then its following siblings with theirs.
  auto search = [&](OutlineItem start) -> OutlineItem {
    const OutlineRow* row = Find(start);
    if (!row) return 0;
    const std::vector<OutlineItem>& siblings = ChildrenOf(row->parent);
    std::vector<OutlineItem> pending;
    // The stack is filled from the back so that the nearest sibling is popped first. With siblings
    // A, B, C, D and a start at B it holds D, C, B: B and its subtree are searched first, then C,
    // then D. A is left out.
    for (auto it = siblings.rbegin(); it != siblings.rend() && *it != start; ++it) pending.push_back(*it);
    pending.push_back(start);
    while (!pending.empty()) {
      const OutlineItem next = pending.back();
      pending.pop_back();
      const OutlineRow* r = Find(next);
      if (std::u16string_view(r->node.name) == label) return next;
      // Pushed in reverse for the same reason: the first child lands on top and is visited next,
      // before its parent's siblings.
      pending.insert(pending.end(), r->children.rbegin(), r->children.rend());
    }
    return 0;
  };
  // The search from the selection comes first, so of two equal labels the one at, below or after
  // the selected row among its siblings wins. If that finds nothing, or nothing is selected, the
  // whole tree is searched from its first top row.
  if (const OutlineItem found = search(selected_)) return found;
  return topLevel_.empty() ? 0 : search(topLevel_.front());
}

void OutlineModel::DbgSelectItem(const utlBstring& label) {
  const OutlineItem item = FindByLabel(label);
  // Fail199 throws, so a label that is not found leaves the selection as it was.
  if (!item) Fail199(u"Tree item '%1' not found.", label);
  SelectItem(item);
}

// The locale has to be set before TranslatePopups, which gets its texts through output_.
// titlesReady_ stays false until the skeleton and the menus are done. This call also fills the
// English texts by which the test hook finds its commands.
void OutlineModel::LinkLocale(ILocaleManager* locale, std::int32_t cookie) {
  titlesReady_ = false;
  output_.SetLocale(locale, cookie);
  BuildSkeleton();
  timers_->Arm(5, 500);
  timers_->Arm(6, 500);
  TranslatePopups();
  titlesReady_ = true;
}

// ---------------------------------------------------------------- menus

void OutlineModel::BuildPopups() {
  // Appends to popups_, so a second run would double the entries. Separators are kept as items,
  // which keeps the positions equal to those in kPopupTexts; TranslatePopups depends on that.
  for (int popup = 0; popup < kPopupCount; ++popup)
    for (const PopupText& text : kPopupTexts[popup]) {
      qvctl::MenuItemSpec item;
      item.id = text.id;
      item.text = text.text;
      item.separator = text.id == 0;
      item.checkable = IsStateCommand(text.id);
      popups_[popup].push_back(std::move(item));
    }
}

void OutlineModel::TranslatePopups() {
  for (int popup = 0; popup < kPopupCount; ++popup)
    for (std::size_t i = 0; i < popups_[popup].size(); ++i) {
      qvctl::MenuItemSpec& item = popups_[popup][i];
      if (item.separator) continue;
      // Keyed by id and not by text, because "Rename" alone stands for five different commands.
      englishTexts_.try_emplace(item.id, kPopupTexts[popup][i].text);
      // Translates from the English table and not from the item's present text, so linking another
      // locale later still starts from the right key.
      item.text = output_.FormatLocalized(kPopupTexts[popup][i].text);
    }
}

// Gives null for an id that the popup lacks. PrepareMenu uses the result unchecked, so an id named
// there has to be in that popup's list in kPopupTexts.
qvctl::MenuItemSpec* OutlineModel::PopupItem(int popup, std::int32_t id) {
  for (qvctl::MenuItemSpec& item : popups_[popup])
    if (!item.separator && item.id == id) return &item;
  return nullptr;
}

std::vector<qvctl::MenuItemSpec> OutlineModel::PopupItems(int popup) const {
  if (popup < 0 || popup >= kPopupCount) return {};
  // Works on a copy: the page's greying affects what is shown, while popups_ keeps the flags that
  // PrepareMenu set for the node.
  std::vector<qvctl::MenuItemSpec> items = popups_[popup];
  pageGreyed_.ApplyTo(items);
  return items;
}

// Chooses the popup for the selected node, sets its flags and remembers the node for RunCommand. A
// user block in state 2, for example, gets Rename, Delete, Notes and Disallowance Message enabled,
// Help disabled and Disallow ticked.
int OutlineModel::PrepareMenu() {
  const OutlineRow* row = Find(selected_);
  if (!row) return kNoPopup;
  const OutlineNode& node = row->node;
  int popup = kNoPopup;
  switch (node.kind) {
    case kBlockNode: {
      popup = kBlockNodePopup;
      const bool user = node.user != 0;
      // The items are kept from one menu to the next, so each flag is set both ways; otherwise the
      // previous node's flags would show.
      for (std::int32_t id : {kCmdBlockRename, kCmdBlockDelete, kCmdBlockNotes}) PopupItem(popup, id)->sensitive = user;
      PopupItem(popup, kCmdBlockHelp)->sensitive = !user;
      PopupItem(popup, kCmdActivate)->checked = node.state == 1;
      PopupItem(popup, kCmdDeactivate)->checked = node.state == 0;
      PopupItem(popup, kCmdDisallow)->checked = node.state == 2;
      PopupItem(popup, kCmdDisallowanceMessage)->sensitive = node.state == 2;
      break;
    }
    case kCommandGroupNode:
      // Of the command groups, the user one alone has a menu; the others leave popup at kNoPopup.
      if (node.index == kUserCommandGroup) popup = kBlockRootPopup;
      break;
    case kStructureNode: popup = kStructNodePopup; break;
    case kParameterNode:
    case kGroupParameterNode:
      popup = kParameterNodePopup;
      PopupItem(popup, kCmdParamDelete)->sensitive = node.user != 0;
      PopupItem(popup, kCmdParamRename)->sensitive = node.user != 0;
      break;
    case kParameterGroupNode:
      if (node.index == kUserParameterGroup) popup = kParameterRootPopup;
      break;
    case kSectionNode:
      switch (node.index) {
        case kStructuresSection: popup = kStructuresRootPopup; break;
        case kTablesSection: popup = kTableRootPopup; break;
        case kScriptFunctionsSection: popup = kScriptRootPopup; break;
        case kFormatsSection: popup = kFormatRootPopup; break;
        default: break;
      }
      break;
    case kTableNode: popup = kTableNodePopup; break;
    case kFormatNode:
      // The format with code "0" gets no menu, so it is offered neither Rename nor Delete.
      if (node.code != u"0") popup = kFormatNodePopup;
      break;
    default: break;
  }
  if (popup == kNoPopup) return kNoPopup;  // the menu node and popup stay as they were
  menuPopup_ = popup;
  menuNode_ = {selected_, node.CodeText(), node.kind};
  return popup;
}

void OutlineModel::ShowMenu(const OutlinePopupPlace& place) {
  const int popup = PrepareMenu();
  if (popup == kNoPopup || !view_) return;
  const std::vector<qvctl::MenuItemSpec> items = PopupItems(popup);
  // A result of 0 means that nothing was chosen.
  if (const std::int32_t chosen = view_->RunPopup(items, place)) RunCommand(chosen);
}

void OutlineModel::RightButtonDown(OutlineItem item, const OutlinePopupPlace& place) {
  if (!Find(item)) return;
  // Comes before the menu because PrepareMenu looks at the selected row, not at the clicked one.
  // The page therefore hears of the selection before any command.
  SelectItem(item);
  ShowMenu(place);
}

void OutlineModel::MenuKey(const OutlinePopupPlace& place) {
  if (selected_) ShowMenu(place);
}

void OutlineModel::RunCommand(std::int32_t id) {
  // The shown text of the item as the menu has it now.
  utlBstring shown;
  for (const std::vector<qvctl::MenuItemSpec>& popup : popups_)
    for (const qvctl::MenuItemSpec& item : popup)
      if (!item.separator && item.id == id && shown.empty()) shown = utlBstring(item.text);
  // Fired for any id, ahead of the command's own event, so the page sees the general notice first.
  Fire(kOnMenuCommand, {Int(id), Text(shown)});
  const HeldNode node = menuNode_;  // a handler may delete the node meanwhile
  switch (id) {
    // The state commands ask the page for the change and do not touch the node themselves. The
    // last argument is the wanted state.
    case kCmdActivate: return Fire(kOnNodeState, {Text(node.code), Int(node.kind), Int(1)});
    case kCmdDeactivate: return Fire(kOnNodeState, {Text(node.code), Int(node.kind), Int(0)});
    case kCmdDisallow: return Fire(kOnNodeState, {Text(node.code), Int(node.kind), Int(2)});
    case kCmdDisallowanceMessage: return Fire(kOnDisallowedMessage, {Text(node.code), Int(node.kind)});
    case kCmdBlockHelp: return Fire(kOnBlockProperties, {Text(node.code), Int(node.kind)});
    case kCmdAddCommand: return Fire(kOnAddUserBlock);
    case kCmdUnstructure: return Fire(kOnUnstructure, {Text(node.code)});
    case kCmdAddStructure: return Fire(kOnAddStruct);
    case kCmdParamEdit: return Fire(kOnParamProperty, {Text(node.code), Int(node.kind)});
    case kCmdAddStandardParameter: return Fire(kOnAddUserParam);
    case kCmdAddGroupParameter: return Fire(kOnAddUserGroup);
    case kCmdFormatAddAs: return Fire(kOnAddAsFormat, {Text(node.code)});
    // The same event as the one above, but from the Formats section there is no format to copy
    // from, so the code is empty.
    case kCmdFormatsAddAs: return Fire(kOnAddAsFormat, {Text(utlBstring())});
    case kCmdAddFormat: return Fire(kOnAddFormat);
    case kCmdAddFunction: return Fire(kOnAddFunction);
    case kCmdAddTable: return Fire(kOnAddTable);
    case kCmdBlockDelete:
    case kCmdStructDelete:
    case kCmdParamDelete:
    case kCmdFormatDelete:
    // The row is not removed here; the page is told which node to delete.
    case kCmdTableDelete: return Fire(kOnDeleteNode, {Text(node.code), Int(node.kind)});
    case kCmdBlockRename:
    case kCmdStructRename:
    case kCmdParamRename:
    case kCmdFormatRename:
    // Rename has no event of its own at this point. The page is asked through OnNeedCheckNodeName
    // when the edit ends.
    case kCmdTableRename: StartLabelEdit(selected_); return;
    case kCmdBlockNotes:
    case kCmdStructNotes:
    case kCmdFormatNotes:
    case kCmdTableNotes: return Fire(kOnComments, {Text(node.code), Int(node.kind)});
    default: return;
  }
}

std::vector<qvctl::MenuItemSpec> OutlineModel::PrepareHookPopup(const utlBstring& text) {
  const int popup = PrepareMenu();
  // A node without a menu offers no command (not the menu prepared before).
  if (popup == kNoPopup) ReportHookMiss(qvctl::MenuHit::kNotFound, text);
  // A copy with the English texts put back, so the hook finds a command by the same text in any
  // locale, while the real menu stays translated.
  std::vector<qvctl::MenuItemSpec> items = popups_[popup];
  for (qvctl::MenuItemSpec& item : items) {
    if (item.separator) continue;
    const auto english = englishTexts_.find(item.id);
    // Before LinkLocale no command has its untranslated text: none matches.
    if (english == englishTexts_.end()) item.separator = true;
    else
      item.text = english->second;
  }
  // Applied here too, so a command greyed by the page counts as disabled for the hook as well.
  pageGreyed_.ApplyTo(items);
  return items;
}

void OutlineModel::ReportHookMiss(qvctl::MenuHit hit, const utlBstring& text) {
  Fail199(hit == qvctl::MenuHit::kDisabled ? u"Menu item '%1' disabled." : u"Menu item '%1' not found.", text);
}

void OutlineModel::DbgCallMenuCommand(const utlBstring& text) {
  const std::vector<qvctl::MenuItemSpec> items = PrepareHookPopup(text);
  std::int32_t id = 0;
  const qvctl::MenuHit hit = qvctl::FindMenuCommand(items, text, &id);
  // Throws for a missing or disabled item, so RunCommand runs with a found id only.
  if (hit != qvctl::MenuHit::kFound) ReportHookMiss(hit, text);
  RunCommand(id);
}

// ---------------------------------------------------------------- editing

bool OutlineModel::StartLabelEdit(OutlineItem item) {
  const OutlineRow* row = Find(item);
  if (!row || !row->node.user) return false;  // standard nodes keep their labels
  // Set before the view is told, so an end of the edit reported from within StartEditing already
  // finds its item. Without a view the edit still counts as open and DbgTypeText can end it.
  editing_ = item;
  if (view_) view_->StartEditing(item);
  return true;
}

void OutlineModel::EndLabelEdit(std::optional<std::u16string> text) {
  const OutlineItem item = editing_;
  // Cleared before anything is fired, so a second end of the same edit, such as one set off by a
  // handler, finds no item and does nothing.
  editing_ = 0;
  rename_ = 0;
  const OutlineRow* row = Find(item);
  // No text means the edit was cancelled. That and an empty text leave the label alone, as does a
  // row that vanished during the edit.
  if (!row || !row->node.user || !text || text->empty()) return;
  // The label stays until the page calls RenameNode; the sort follows later.
  const std::int32_t kind = row->node.kind;
  Fire(kOnNeedCheckNodeName, {Text(row->node.CodeText()), Int(kind), Text(row->node.name), Text(utlBstring(*text))});
  StartSort(kind);
}

void OutlineModel::DbgTypeText(const utlBstring& text) {
  // An empty text does not end an open edit, and without an open edit the text is ignored.
  if (text.empty() || !editing_) return;
  EndLabelEdit(std::u16string(text));
}

void OutlineModel::F2Key() {
  if (selected_) StartLabelEdit(selected_);
}

bool OutlineModel::DoubleClick() {
  const OutlineRow* row = Find(selected_);
  if (!row) return true;
  // Tested before the user flag, so a double click on a user parameter opens its properties and
  // not the label editor.
  if (row->node.kind == kParameterNode || row->node.kind == kGroupParameterNode) {
    Fire(kOnParamProperty, {Text(row->node.CodeText()), Int(row->node.kind)});
    return true;
  }
  if (row->node.user) return StartLabelEdit(selected_);
  // A standard node that is no parameter: nothing was done, and the caller learns it from the
  // result.
  return false;
}

// ---------------------------------------------------------------- dragging

bool OutlineModel::BeginDrag(OutlineItem item) {
  const OutlineRow* row = Find(item);
  // A second start during a drag is refused, so dragged_ keeps the node the drag began with.
  if (!enableDragging_ || !row || dragging_) return false;
  switch (row->node.kind) {
    case kBlockNode:
    case kStructureNode:
    case kParameterNode:
    case kGroupParameterNode:
    case kTableNode: break;
    default: return false;
  }
  // Code and kind are copied because the drop reports them later, when the row may be gone. The
  // flag is set before the event, so a handler already sees a running drag.
  dragged_ = {item, row->node.CodeText(), row->node.kind};
  dragging_ = true;
  Fire(kOnEnableDragging, {Int(1)});
  return true;
}

void OutlineModel::DragMove(int x, int y) {
  if (dragging_) Fire(kOnDragging, {Int(x), Int(y)});
}

void OutlineModel::LeftButtonUp() {
  if (dragging_) {
    // Cleared before OnDrop, so the handler may start a new drag.
    dragging_ = false;
    const HeldNode dropped = dragged_;  // as it was, even when deleted meanwhile
    Fire(kOnDrop, {Text(dropped.code), Int(dropped.kind)});
  }
  // Fired on every release, with or without a drag. The value is 0 unless the OnDrop handler has
  // begun another drag. A full drag of BR thus gives 1, the moves, the drop and then 0.
  Fire(kOnEnableDragging, {Int(dragging_ ? 1 : 0)});
}
