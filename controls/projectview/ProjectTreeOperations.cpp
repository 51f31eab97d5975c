// The members through which the pages build, change and read the session
// tree.
#include "compat/object/diagnostics.h"
#include "controls/projectview/ProjectTreeModel.h"

namespace {

// A file's label: the text after the last "/" (all of it without one).
utlBstring FileLabel(const utlBstring& path) {
  // Only "/" separates folders. For "jobs/part1.tap" rfind gives 4 and the label starts at 5,
  // "part1.tap"; a path that ends in "/" gives an empty label.
  const std::size_t slash = path.rfind(u'/');
  return slash == utlBstring::npos ? path : utlBstring(path.substr(slash + 1));
}

}  // namespace

// The translator keeps this model's address, so the model must stay where it is for as long as
// explorer_ can call it. It goes through Translate on each call, so a locale set later by
// LinkLocale applies to texts asked for after that.
ProjectTreeModel::ProjectTreeModel(utlInfoOutput& output, EventSink events)
    : output_(output), events_(std::move(events)) {
  BuildPopups();
  explorer_.SetTranslator([this](const std::u16string& english) { return Translate(english); });
}

ProjectTreeModel::~ProjectTreeModel() = default;

// The sink runs inside this call and may call back into the model, even to delete the item the
// event is about. Callers copy what they need into the arguments and look nodes up again
// afterwards. Without a sink the event is dropped.
void ProjectTreeModel::Fire(qvcom::DISPID event, std::vector<qvcom::Variant> args) {
  if (events_) events_(event, std::move(args));
}

std::u16string ProjectTreeModel::Translate(const std::u16string& english) {
  return output_.FormatLocalized(english.c_str());
}

// The locale has to be set first, because the labels below are translated as they are inserted.
// Slot and folder are inserted unsorted, so the slot stands above the folder whatever their labels
// are.
void ProjectTreeModel::LinkLocale(ILocaleManager* locale, std::int32_t cookie) {
  output_.SetLocale(locale, cookie);
  // Every call adds one more session; the handles name the newest.
  root_ = Insert(0, {u"ROOT", {}, kSessionRootItem}, Translate(u"New Session"), kSessionImage, false);
  Find(root_)->expanded = true;
  if (view_) view_->ItemStateChanged(root_);
  // The slot's record name is empty while its label reads "None". ResetSlot and SetOptionPath
  // restore this same pair when no option file is set.
  slot_ = Insert(root_, {{}, {}, kOptionSlotItem}, u"None", kOptionFileImage, false);
  folder_ = Insert(root_, {u"CLDATA", {}, kCldataFolderItem}, Translate(u"CLDATA files"), kFolderImage, false);
  static constexpr std::int32_t kLocalized[] = {
      kCmdClearTree, kCmdSessionProperties, kCmdNewSession,   kCmdOpenSession, kCmdSaveSession,  kCmdSaveAsSession,
      kCmdAddCut,    kCmdUnloadAll,         kCmdOpenOpt,      kCmdSaveOpt,     kCmdGoToEditor,   kCmdNewOpt,
      kCmdSaveAsOpt, kCmdProcess,           kCmdProcessDebug, kCmdSaveAsCxm,   kCmdUnloadCut,    kCmdCutExplorer,
      kCmdViewTap,   kCmdDeleteTap,         kCmdCompare,      kCmdReprocess,   kCmdReprocessAll, kCmdTapExplorer};
  // The search stops at the first popup that holds the id, so an id present in two popups is
  // translated in the lower-numbered one. The English text is recorded before it is overwritten.
  for (std::int32_t id : kLocalized)
    for (int popup = 0; popup < 5; ++popup)
      if (PopupEntry* entry = PopupItem(popup, id)) {
        englishTexts_.emplace(id, entry->item.text);  // the first text stays
        entry->item.text = Translate(entry->item.text);
        break;
      }
}

// A multi-selection gives the highlighted visible names joined in shown order, unless isAll is
// set. Otherwise the caret's name is the result, and with isAll the folder's files replace it; an
// empty folder therefore leaves the caret's name standing. An empty result comes back as no value.
std::optional<utlBstring> ProjectTreeModel::GetItemName(bool isAll) {
  utlBstring result;
  if (multiSelection_ && !isAll) {
    CollectSelection();
    result = JoinedSelection();
  } else {
    if (const ProjectTreeNode* current = Find(caret_)) result = current->record.name;
    const ProjectTreeNode* folder = Find(folder_);
    if (isAll && folder && !folder->children.empty()) {
      // A list of its own: the selection list keeps what the user selected.
      utlArrayExt<utlBstring, 10> files;
      for (ProjectItemHandle file : folder->children) files.Add(Find(file)->record.name);
      result = JoinNames(files);
    }
  }
  if (result.empty()) return std::nullopt;
  return result;
}

void ProjectTreeModel::AddItem(const utlBstring& parentName, const utlBstring& insertName, std::int32_t type,
                               const utlBstring& optName) {
  // An empty parent name stands for the CLDATA folder and must not reach FindItem: the slot's
  // record name is empty too while no option file is set, so the lookup could return the slot.
  const ProjectItemHandle parent = parentName.empty() ? folder_ : FindItem(parentName);
  if (!Find(parent)) {
    qvcom::ShowNotice(u"ERROR", u"AddItem says: I AM NULL :((((");
    return;
  }
  ProjectTreeItem record{insertName, {}, type};
  const int kind = record.Kind();
  if (IsNcFileKind(kind)) record.optionFile = optName;
  // An image of 0 marks a type that is not a file; nothing is inserted for it, though the parent's
  // children are still sorted below.
  std::int32_t image = 0;
  if (kind == kCldataFileItem) image = kCldataFileImage;
  else if (kind == kNcFileItem)
    image = kNcFileImage;
  else if (kind == kNcFileToolItem)
    image = kNcFileToolImage;
  if (image) {
    const ProjectItemHandle added = Insert(parent, std::move(record), FileLabel(insertName), image, true);
    SelectItem(added);
  }
  // SelectItem fires events whose handler may have deleted the parent. SortChildren looks it up
  // again and returns when it is gone.
  SortChildren(parent);
}

// Rename touches the name index and the record but not items_, so the loop over items_ stays
// valid. Labels need no update because the part after the last "/" is kept: with the folder
// "new/", "old/part1.tap" becomes "new/part1.tap".
void ProjectTreeModel::ChangeFolder(const utlBstring& folder) {
  for (auto& [handle, node] : items_) {
    const std::int32_t kind = node.record.kind;
    if (kind != 4 && kind != 5 && kind != 6 && kind != (kNcFileItem | kOutOfDateFlag)) continue;
    // No separator is put between the folder and the name.
    Rename(handle, folder + FileLabel(node.record.name));
    if (!node.record.optionFile.empty()) node.record.optionFile = folder + FileLabel(node.record.optionFile);
  }
}

void ProjectTreeModel::ResetSlot() {
  optionPath_ = u"None";
  Rename(slot_, {});
  SetLabel(slot_, u"None", false);
}

// The reserved names and the option path are tested before the index is asked. "ROOT" empties the
// session but keeps its three fixed items. Any other name deletes the oldest item that bears it,
// and an unknown name does nothing, since FindItem then gives 0.
void ProjectTreeModel::KillItem(const utlBstring& name) {
  if (name == u"ROOT") {
    DeleteChildren(folder_);
    ResetSlot();
  } else if (name == u"CLDATA") {
    DeleteChildren(folder_);
  } else if (name == optionPath_) {
    ResetSlot();
  } else {
    DeleteItem(FindItem(name));
  }
}

utlBstring ProjectTreeModel::GetItemChildren(const utlBstring& parentName) {
  const ProjectTreeNode* folder = Find(folder_);
  if (!folder) return {};
  for (ProjectItemHandle file : folder->children) {
    const ProjectTreeNode* node = Find(file);
    if (node->record.name != parentName) continue;
    utlArrayExt<utlBstring, 10> children;
    for (ProjectItemHandle child : node->children) children.Add(Find(child)->record.name);
    return JoinNames(children);
  }
  return {};
}

// An NC file without an option file gives an empty string, while a name that is not found gives no
// value, so callers can tell the two apart.
std::optional<utlBstring> ProjectTreeModel::GetItemOptFile(const utlBstring& name) const {
  const ProjectTreeNode* folder = Find(folder_);
  if (!folder) return std::nullopt;
  for (ProjectItemHandle file : folder->children)
    for (ProjectItemHandle child : Find(file)->children)
      if (const ProjectTreeNode* node = Find(child); node->record.name == name) return node->record.optionFile;
  return std::nullopt;
}

void ProjectTreeModel::UpdateItem(const utlBstring& name, std::int32_t state) {
  const ProjectTreeNode* folder = Find(folder_);
  if (!folder) return;
  ProjectItemHandle found = 0;
  // Under each CLDATA file its NC files are compared before the file itself, and the first match
  // in shown order wins.
  for (ProjectItemHandle file : folder->children) {
    for (ProjectItemHandle child : Find(file)->children)
      if (Find(child)->record.name == name) {
        found = child;
        break;
      }
    if (!found && Find(file)->record.name == name) found = file;
    if (found) break;
  }
  if (!found) return;
  ProjectTreeNode& node = *Find(found);
  const int kind = node.record.Kind();
  if (state) node.record.kind |= kOutOfDateFlag;
  else
    node.record.kind &= ~kOutOfDateFlag;
  // A CLDATA file keeps its own picture; only NC files show the mark.
  if (kind == kNcFileItem) node.image = state ? kNcFileOutdatedImage : kNcFileImage;
  else if (kind != kCldataFileItem)
    node.image = state ? kNcFileToolOutdatedImage : kNcFileToolImage;
  if (view_) view_->ItemChanged(found);
}

utlBstring ProjectTreeModel::SessionName() const {
  const ProjectTreeNode* root = Find(root_);
  return root ? root->label : utlBstring();
}

// Only the label changes. The record name stays "ROOT", so lookups by that name work whatever the
// session is called.
void ProjectTreeModel::SetSessionName(const utlBstring& label) {
  if (const ProjectTreeNode* root = Find(root_)) SetLabel(root_, label, root->bold);
}

std::optional<utlBstring> ProjectTreeModel::GetParent(const utlBstring& name) const {
  const ProjectTreeNode* node = Find(FindItem(name));
  const ProjectTreeNode* parent = node ? Find(node->parent) : nullptr;
  if (!parent) return std::nullopt;
  return parent->record.name;
}

void ProjectTreeModel::SetOptionPath(const utlBstring& path) {
  optionPath_ = path;
  if (path != u"None") {
    Rename(slot_, path);
  } else {
    Rename(slot_, {});
    optionLoaded_ = 0;
  }
  SetLabel(slot_, FileLabel(path), false);
}

// Any call, even with 0, records that an option file is loaded. The label is rebuilt from the path
// each time, so repeated calls never pile up stars: "m.qvopt" becomes a bold "m.qvopt*", and 0
// brings the plain text back.
void ProjectTreeModel::SetOptModified(std::int32_t value) {
  optionLoaded_ = 1;
  if (optionPath_.empty()) return;
  utlBstring label = FileLabel(optionPath_);
  if (value) label += u"*";
  SetLabel(slot_, std::move(label), value != 0);
}

// One shown-selected item of another kind, the session or folder included, is enough for 0. With
// nothing selected the answer is 1.
std::int32_t ProjectTreeModel::CanProcessSelected() const {
  for (const auto& [handle, node] : items_)
    if (ShownSelected(handle) && node.record.Kind() != kCldataFileItem) return 0;
  return 1;
}

std::int32_t ProjectTreeModel::CanProcessAll() const {
  for (const auto& [handle, node] : items_)
    if (node.record.Kind() == kCldataFileItem) return 1;
  return 0;
}

void ProjectTreeModel::DestroyTree() {
  while (!topLevel_.empty()) {
    // The view is told while the item can still be read. Erase leaves the list of top-level items
    // alone, so the entry is taken out here; without that the loop would not end. No selection
    // events go out.
    const ProjectItemHandle top = topLevel_.front();
    if (view_) view_->ItemRemoving(top);
    topLevel_.erase(topLevel_.begin());
    Erase(top);
  }
  caret_ = 0;
  root_ = folder_ = slot_ = 0;
}
