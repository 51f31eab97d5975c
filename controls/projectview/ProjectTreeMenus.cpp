// The five popups with their enabling, the context menu of the current item,
// the command table that turns commands into events, and the test hooks.
#include "controls/projectview/ProjectTreeEvents.h"
#include "controls/projectview/ProjectTreeModel.h"
#include "engine/foundation/util/utlReportedError.h"

using qvcom::Variant;

namespace {

// Keeps the tree's five popups as entries in popups_, adjusts their enabling to the current item,
// and turns a chosen id into an event. BuildPopups has to fill popups_ first, because Enable
// silently skips an id it cannot find. ContextMenu picks the popup from the caret's kind,
// TrackPopup shows it through the view, and the chosen id goes to RunCommand. Enabling stays in
// popups_ from one opening to the next, so a path that greys an entry relies on another path to
// enable it again. The hooks take the same route with show false and read back the popup that
// TrackPopup noted in lastPopup_.
struct PopupText {
  std::int32_t id;  // 0: a separator
  const char16_t* text;
  bool grayed = false;
};

// The popups' English texts; they are the translation keys.
const std::vector<PopupText> kPopupTexts[5] = {
    {{kCmdNewSession, u"New"},
     {kCmdOpenSession, u"Open..."},
     {0, u""},
     {kCmdSaveSession, u"Save"},
     {kCmdSaveAsSession, u"Save As..."},
     {0, u""},
     {kCmdClearTree, u"&Clear tree"},
     {0, u""},
     {kCmdSessionProperties, u"Properties"}},
    {{kCmdAddCut, u"Add"}, {kCmdUnloadAll, u"Unload All"}},
    {{kCmdNewOpt, u"New"},
     {kCmdOpenOpt, u"Open..."},
     {0, u""},
     {kCmdSaveOpt, u"&Save"},
     {kCmdSaveAsOpt, u"Save As..."},
     {0, u""},
     {kCmdGoToEditor, u"Go to Editor"}},
    {{kCmdProcess, u"&Process"},
     {kCmdProcessDebug, u"Process as debug"},
     {kCmdSaveAsCxm, u"Save as CXM"},
     {0, u""},
     {kCmdUnloadCut, u"&Unload"},
     {0, u""},
     {kCmdCutExplorer, u"&Explorer", true}},
    {{kCmdViewTap, u"&View"},
     {kCmdDeleteTap, u"&Delete"},
     {0, u""},
     {kCmdCompare, u"Compare"},
     {kCmdReprocess, u"Re-Process"},
     {kCmdReprocessAll, u"Re-Process All"},
     {0, u""},
     {kCmdTapExplorer, u"&Explorer", true}},
};

// Compares the last three characters exactly, without the dot: "part.cxm" matches, "part.CXM" does
// not.
bool EndsWithCxm(const utlBstring& name) { return std::u16string_view(name).ends_with(u"cxm"); }

}  // namespace

// The row number in kPopupTexts becomes the popup's index, so the rows must stay in the order of
// ProjectTreePopup. Entries are appended, so a second call would double them.
void ProjectTreeModel::BuildPopups() {
  for (int popup = 0; popup < 5; ++popup)
    for (const PopupText& text : kPopupTexts[popup]) {
      PopupEntry entry;
      entry.item.id = text.id;
      entry.item.text = text.text;
      // Id 0 is reserved for separators, which leaves 0 free to mean "nothing chosen" in
      // TrackPopup's result.
      entry.item.separator = text.id == 0;
      entry.item.sensitive = !text.grayed;
      popups_[popup].push_back(std::move(entry));
    }
}

// The pointer goes into the popup's vector and holds until entries are added there. Null when the
// popup has no such command.
ProjectTreeModel::PopupEntry* ProjectTreeModel::PopupItem(int popup, std::int32_t id) {
  for (PopupEntry& entry : popups_[popup])
    if (!entry.item.separator && entry.item.id == id) return &entry;
  return nullptr;
}

void ProjectTreeModel::Enable(int popup, std::int32_t id, bool enabled) {
  if (PopupEntry* entry = PopupItem(popup, id)) entry->item.sensitive = enabled;
}

std::vector<qvctl::MenuItemSpec> ProjectTreeModel::PopupItems(int popup) const {
  std::vector<qvctl::MenuItemSpec> items;
  for (const PopupEntry& entry : popups_[popup]) items.push_back(entry.item);
  // The page's greying goes onto the copy, so the model's own enabling in popups_ survives and
  // shows again once the page enables the command.
  pageGreyed_.ApplyTo(items);
  return items;
}

std::int32_t ProjectTreeModel::TrackPopup(bool show, int popup, std::int32_t explorerItem,
                                          const std::vector<ExplorerMenuEntry>& sub, const PopupPlace& place) {
  // Noted before the early return, because the hooks prepare a popup without showing it and then
  // look it up here.
  lastPopup_ = popup;
  if (!show || !view_) return 0;
  const std::vector<qvctl::MenuItemSpec> items = PopupItems(popup);
  return view_->RunPopup(items, explorerItem, sub, place);
}

void ProjectTreeModel::ContextMenu(bool show, const PopupPlace& place) {
  const ProjectTreeNode* current = Find(caret_);
  if (!current) return;
  const int kind = current->record.Kind();
  if (multiSelection_) {
    // The entries below are enabled from the caret's kind alone, so a mixed selection gets no
    // popup.
    if (!homogeneous_) return;
    std::int32_t chosen = 0;
    if (kind == kCldataFileItem) {
      Enable(kCutFilePopup, kCmdSaveAsCxm, false);
      chosen = TrackPopup(show, kCutFilePopup, 0, {}, place);
    } else if (IsNcFileKind(kind)) {
      if (!optionLoaded_) {
        Enable(kTapFilePopup, kCmdReprocess, false);
        Enable(kTapFilePopup, kCmdReprocessAll, false);
        Enable(kTapFilePopup, kCmdCompare, false);
      } else {
        // The flag is read from the caret's item, not from the whole selection. A kind word of
        // 0x26 is kind 6 with 0x20 set, so the entry is enabled; 0x06 leaves it grey.
        Enable(kTapFilePopup, kCmdReprocess, (current->record.kind & kOutOfDateFlag) != 0);
        Enable(kTapFilePopup, kCmdReprocessAll, reprocessAllEnabled_ != 0);
      }
      // Stays grey in popups_ until FileContextMenu enables it again for a single file.
      Enable(kTapFilePopup, kCmdViewTap, false);
      chosen = TrackPopup(show, kTapFilePopup, 0, {}, place);
    } else {
      return;
    }
    if (chosen) RunCommand(chosen);
    return;
  }
  switch (kind) {
    case kSessionRootItem:
    case kCldataFolderItem: {
      const std::int32_t chosen =
          TrackPopup(show, kind == kSessionRootItem ? kSessionPopup : kCutRootPopup, 0, {}, place);
      if (chosen) RunCommand(chosen);
      return;
    }
    case kOptionSlotItem: {
      if (!show) return;
      // The slot's record name is the option path; while it is empty there is nothing to save or
      // edit.
      const bool loaded = !current->record.name.empty();
      Enable(kOptFilePopup, kCmdSaveOpt, loaded);
      Enable(kOptFilePopup, kCmdGoToEditor, loaded);
      Enable(kOptFilePopup, kCmdSaveAsOpt, loaded);
      const std::int32_t chosen = TrackPopup(show, kOptFilePopup, 0, {}, place);
      if (chosen) RunCommand(chosen);
      return;
    }
    case kCldataFileItem:
    case kNcFileItem:
    case kNcFileToolItem: FileContextMenu(show, place, caret_); return;
    default: return;
  }
}

// The item must exist, as its record is read unchecked; ContextMenu passes the caret it has just
// found.
void ProjectTreeModel::FileContextMenu(bool show, const PopupPlace& place, ProjectItemHandle item) {
  const ProjectTreeItem record = Find(item)->record;
  const int kind = record.Kind();
  const bool cldata = kind == kCldataFileItem;
  const int popup = cldata ? kCutFilePopup : kTapFilePopup;
  const std::int32_t explorerItem = cldata ? kCmdCutExplorer : kCmdTapExplorer;
  if (!cldata) {
    Enable(popup, kCmdReprocess, (record.kind & kOutOfDateFlag) != 0);
    Enable(popup, kCmdReprocessAll, reprocessAllEnabled_ != 0);
    // Needs both the page's switch, which SetCompareEnabled sets to 1 for -1 and to 0 otherwise,
    // and an NC file of the second form (kind 7).
    Enable(popup, kCmdCompare, compareEnabled_ && kind == kNcFileToolItem);
    Enable(popup, kCmdViewTap, true);
  }
  const bool prepared = explorer_.Prepare(record.name.ToUtf8());
  if (cldata) Enable(popup, kCmdSaveAsCxm, !EndsWithCxm(record.name));
  if (!prepared) return;
  Enable(popup, explorerItem, true);
  if (cldata) {
    Enable(popup, kCmdProcess, optionLoaded_ != 0);
    Enable(popup, kCmdProcessDebug, optionLoaded_ != 0);
  }
  const std::vector<ExplorerMenuEntry> submenu = explorer_.FillSubmenu();
  const std::int32_t chosen = TrackPopup(show, popup, explorerItem, submenu, place);
  // The Explorer entry is enabled just for this popup. The multi-selection menus pass no submenu
  // and rely on finding it grey.
  Enable(popup, explorerItem, false);
  // Runs before RunCommand fires an event, whose handler may call back into the model, and also
  // gets the 0 of a dismissed popup.
  explorer_.FinishCommand(chosen);
  if (chosen) RunCommand(chosen);
}

void ProjectTreeModel::RunCommand(std::int32_t id) {
  const ProjectTreeNode* current = Find(caret_);
  if (!current) return;
  // The text and the NC file test are taken before an event goes out, since a handler may remove
  // the item behind current.
  const utlBstring text = multiSelection_ ? JoinedSelection() : current->record.name;
  const bool ncFile = IsNcFileKind(current->record.Kind());
  const auto bstr = [](const utlBstring& s) { return Variant(s.ToBstr()); };
  switch (id) {
    case kCmdSessionProperties: return Fire(kOnSessionPropertiesEvent);
    case kCmdClearTree: return Fire(kClearTreeEvent);
    case kCmdAddCut: return Fire(kAddCutEvent);
    case kCmdUnloadAll: return Fire(kUnloadCutAllEvent);
    case kCmdOpenOpt: return Fire(kAddOptEvent);
    case kCmdSaveOpt: return Fire(kSaveOptEvent, {bstr(text)});
    case kCmdProcessDebug: return Fire(kProcessEvent, {bstr(text), Variant(u"debug")});
    case kCmdViewTap:
      if (ncFile) Fire(kViewTapEvent, {bstr(text)});
      return;
    case kCmdDeleteTap:
      if (ncFile) Fire(kDeleteTapEvent, {bstr(text)});
      return;
    case kCmdCompare: return Fire(kCompareEvent, {bstr(text)});
    case kCmdReprocess:
      if (ncFile) FireReprocess();
      return;
    case kCmdReprocessAll: return Fire(kReprocessAllEvent);
    case kCmdProcess: return Fire(kProcessEvent, {bstr(text), Variant(u"normal")});
    case kCmdUnloadCut: return Fire(kUnloadCutEvent, {bstr(text)});
    case kCmdSaveAsCxm: return Fire(kSaveAsCXMEvent);
    case kCmdGoToEditor: return Fire(kOnViewOptEvent);
    case kCmdSaveAsOpt: return Fire(kOnSaveAsOptEvent);
    case kCmdNewSession: return Fire(kOnNewSessionEvent);
    case kCmdOpenSession: return Fire(kOnOpenSessionEvent);
    case kCmdSaveSession: return Fire(kOnSaveSessionEvent);
    case kCmdSaveAsSession: return Fire(kOnSaveAsSessionEvent);
    case kCmdNewOpt: return Fire(kOnNewOptEvent);
    default:
      // For a choice from the Explorer submenu, FileContextMenu has already called FinishCommand,
      // so just the event is left to send. Other unknown ids do nothing.
      if (id >= qvlShellContextMenu::kFirstId && id <= qvlShellContextMenu::kLastId)
        Fire(kOnExplorerCommandEvent, {Variant(u"")});
      return;
  }
}

void ProjectTreeModel::FireReprocess() {
  utlBstring inputs, options, outputs;
  if (multiSelection_) {
    bool first = true;
    for (ProjectItemHandle item : VisibleItems()) {
      const ProjectTreeNode* node = Find(item);
      if (!node->highlighted) continue;
      const ProjectTreeNode* parent = Find(node->parent);
      // A separator goes into all three texts even if a name is empty, otherwise the positions
      // would drift apart. The flag is needed because an empty text does not prove that this is
      // the first item.
      if (!first) {
        inputs += kNameSeparator;
        options += kNameSeparator;
        outputs += kNameSeparator;
      }
      first = false;
      if (parent) inputs += parent->record.name;
      options += node->record.optionFile;
      outputs += node->record.name;
    }
    // A text can be empty here only if no item or a single one was gathered, since a second item
    // adds a separator.
    if (inputs.empty() || options.empty() || outputs.empty()) return;
  } else {
    // The caret is not checked again: RunCommand has found it and calls this for NC files only.
    const ProjectTreeNode* current = Find(caret_);
    const ProjectTreeNode* parent = Find(current->parent);
    if (!parent) return;
    inputs = parent->record.name;
    options = current->record.optionFile;
    outputs = current->record.name;
  }
  Fire(kReprocessEvent, {Variant(inputs.ToBstr()), Variant(options.ToBstr()), Variant(outputs.ToBstr())});
}

void ProjectTreeModel::DbgSelectItem(const utlBstring& text) {
  const ProjectItemHandle item = FindItemByLabelEnd(text);
  if (!item) {
    output_.Error(1, 199, u"Tree item '%1' not found.", text.c_str());
    throw utlReportedError();
  }
  SelectItem(item);
}

std::vector<qvctl::MenuItemSpec> ProjectTreeModel::PrepareHookPopup(const utlBstring& text) {
  ContextMenu(false, {});
  // lastPopup_ starts at -1. The call does not return, so the index used below is not negative.
  if (lastPopup_ < 0) ReportHookMiss(qvctl::MenuHit::kNotFound, text);
  // The hook names an item by its English text: before the texts were
  // recorded at LinkLocale, nothing matches.
  std::vector<qvctl::MenuItemSpec> english;
  for (const PopupEntry& entry : popups_[lastPopup_]) {
    qvctl::MenuItemSpec spec = entry.item;
    const auto known = englishTexts_.find(spec.id);
    spec.text = known == englishTexts_.end() || spec.separator ? std::u16string() : known->second;
    // An entry without an English text becomes a separator instead of being dropped, so the list
    // keeps the popup's length and order.
    if (spec.text.empty()) spec.separator = true;
    english.push_back(std::move(spec));
  }
  pageGreyed_.ApplyTo(english);
  return english;
}

void ProjectTreeModel::ReportHookMiss(qvctl::MenuHit hit, const utlBstring& text) {
  output_.Error(1, 199, hit == qvctl::MenuHit::kDisabled ? u"Menu item '%1' disabled." : u"Menu item '%1' not found.",
                text.c_str());
  throw utlReportedError();
}

void ProjectTreeModel::DbgCallMenuCommand(const utlBstring& text) {
  const std::vector<qvctl::MenuItemSpec> english = PrepareHookPopup(text);
  std::int32_t id = 0;
  const qvctl::MenuHit hit = qvctl::FindMenuCommand(english, text, &id);
  // Throws on a miss, so RunCommand is reached only with the id of a found entry.
  if (hit != qvctl::MenuHit::kFound) ReportHookMiss(hit, text);
  RunCommand(id);
}
