#pragma once
// The project tree without the toolkit: the session tree (root, option slot,
// CLDATA folder, CLDATA files, NC files), the selection emulated on top of a
// single caret, keys, mouse, tooltips, the five popups with their enabling,
// the command table and the events, and the item operations the pages call.
// A view (ProjectTreeView) mirrors it and hands it the user's input; without
// one everything works on the model alone.
//
// Events leave through the sink at once and a page's handler may call the
// model back: nothing here keeps a pointer to an item across an event; items
// are named by handle and looked up again.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "compat/object/dispatch.h"
#include "controls/common/menu_items.h"
#include "controls/projectview/ProjectTreeItem.h"
#include "controls/projectview/qvlShellContextMenu.h"
#include "engine/foundation/util/utlArrayExt.h"
#include "engine/foundation/util/utlInfoOutput.h"

// Keys held during the input being handled.
struct ProjectTreeModifiers {
  bool shift = false;
  bool ctrl = false;
};

// The keys the tree handles (their historic virtual-key numbers).
enum ProjectTreeKey : int {
  kEnterKey = 13,
  kSpaceKey = 32,
  kEndKey = 35,
  kHomeKey = 36,
  kLeftKey = 37,
  kUpKey = 38,
  kRightKey = 39,
  kDownKey = 40,
  kInsertKey = 45,
  kDeleteKey = 46,
  kMenuKey = 93,
};

// Where a popup opens: at the pointer (right click) or at a point of the
// tree's own coordinates (the Menu key: the label's corner plus 10).
struct PopupPlace {
  bool atPointer = false;
  int x = 0, y = 0;
};

// The menu ids of the popups.
enum ProjectTreeCommand : std::int32_t {
  kCmdSessionProperties = 208,
  kCmdClearTree = 32772,
  kCmdAddCut = 32776,
  kCmdUnloadAll = 32777,
  kCmdOpenOpt = 32778,
  kCmdSaveOpt = 32779,
  kCmdProcessDebug = 32781,
  kCmdViewTap = 32783,
  kCmdDeleteTap = 32784,
  kCmdCompare = 32785,
  kCmdReprocess = 32786,
  kCmdReprocessAll = 32787,
  kCmdProcess = 33080,
  kCmdUnloadCut = 33082,
  kCmdCutExplorer = 33083,
  kCmdTapExplorer = 33084,
  kCmdSaveAsCxm = 33788,
  kCmdGoToEditor = 33790,
  kCmdSaveAsOpt = 33794,
  kCmdNewSession = 33799,
  kCmdOpenSession = 33800,
  kCmdSaveSession = 33801,
  kCmdSaveAsSession = 33802,
  kCmdNewOpt = 33803,
};

enum ProjectTreePopup : int { kSessionPopup, kCutRootPopup, kOptFilePopup, kCutFilePopup, kTapFilePopup };

// What the model tells its view; the view touches only what changed.
class ProjectTreeView {
 public:
  virtual ~ProjectTreeView() = default;
  // A new item at its place among its parent's children.
  virtual void ItemInserted(ProjectItemHandle item) = 0;
  // The item and everything below it are about to go.
  virtual void ItemRemoving(ProjectItemHandle item) = 0;
  // Label, picture, colour or weight changed.
  virtual void ItemChanged(ProjectItemHandle item) = 0;
  // Shown as selected or not, expanded or collapsed.
  virtual void ItemStateChanged(ProjectItemHandle item) = 0;
  // The children of `parent` (0: the top level) were sorted anew.
  virtual void ChildrenReordered(ProjectItemHandle parent) = 0;
  // Shows a popup and waits until it closed: the chosen id, or 0.
  virtual std::int32_t RunPopup(std::span<const qvctl::MenuItemSpec> items, std::int32_t submenuItem,
                                const std::vector<ExplorerMenuEntry>& submenu, const PopupPlace& place) = 0;
};

// The names of a list joined by kNameSeparator.
utlBstring JoinNames(const utlArrayExt<utlBstring, 10>& names);

class ProjectTreeModel {
 public:
  using EventSink = std::function<void(qvcom::DISPID event, std::vector<qvcom::Variant> args)>;

  // `output` reports the hooks' errors and translates; it outlives the model.
  ProjectTreeModel(utlInfoOutput& output, EventSink events);
  ~ProjectTreeModel();
  ProjectTreeModel(const ProjectTreeModel&) = delete;
  ProjectTreeModel& operator=(const ProjectTreeModel&) = delete;

  void SetView(ProjectTreeView* view) { view_ = view; }
  qvlShellContextMenu& Explorer() { return explorer_; }

  // --- What a view reads.
  const ProjectTreeNode* Node(ProjectItemHandle item) const;
  const std::vector<ProjectItemHandle>& ChildrenOf(ProjectItemHandle parent) const;
  ProjectItemHandle Caret() const { return caret_; }
  // Shown selected: the caret while its selected state is set, or highlighted.
  bool ShownSelected(ProjectItemHandle item) const;
  // The full path shown as the item's tooltip; empty for none.
  utlBstring TooltipText(ProjectItemHandle item) const;
  // The item whose label ends with `text`, first in creation order; 0 when none.
  ProjectItemHandle FindItemByLabelEnd(std::u16string_view text) const;

  // --- Input from the view (or from the hooks without one).
  // Makes the item current with the keys held (the tree's own selection).
  void SelectItem(ProjectItemHandle item, ProjectTreeModifiers keys = {});
  void KeyDown(int key, ProjectTreeModifiers keys = {}, const PopupPlace& menuPlace = {});
  void LeftButtonDown(ProjectItemHandle item, ProjectTreeModifiers keys);
  void DoubleClick();
  void RightButtonDown(ProjectItemHandle item, ProjectTreeModifiers keys, const PopupPlace& place);
  void SetExpanded(ProjectItemHandle item, bool expanded);
  // Prepares (and with `show`, shows) the context menu of the current item.
  void ContextMenu(bool show, const PopupPlace& place);
  // The command table.
  void RunCommand(std::int32_t id);
  // The popup as it stands (translated texts, enabling).
  std::vector<qvctl::MenuItemSpec> PopupItems(int popup) const;
  int LastPreparedPopup() const { return lastPopup_; }

  // --- The control's members.
  void LinkLocale(ILocaleManager* locale, std::int32_t cookie);
  std::optional<utlBstring> GetItemName(bool isAll);
  void AddItem(const utlBstring& parentName, const utlBstring& insertName, std::int32_t type,
               const utlBstring& optName);
  void ChangeFolder(const utlBstring& folder);
  void KillItem(const utlBstring& name);
  utlBstring GetItemChildren(const utlBstring& parentName);
  std::optional<utlBstring> GetItemOptFile(const utlBstring& name) const;
  void UpdateItem(const utlBstring& name, std::int32_t state);
  utlBstring SessionName() const;
  void SetSessionName(const utlBstring& label);
  std::optional<utlBstring> GetParent(const utlBstring& name) const;
  const utlBstring& OptionPath() const { return optionPath_; }
  void SetOptionPath(const utlBstring& path);
  std::int32_t OptModified() const { return optionLoaded_; }
  void SetOptModified(std::int32_t value);
  std::int32_t CanProcessSelected() const;
  std::int32_t CanProcessAll() const;
  std::int32_t ReProcessAllEnabled() const { return reprocessAllEnabled_; }
  void SetReProcessAllEnabled(std::int32_t value) { reprocessAllEnabled_ = value; }
  std::int32_t CompareEnabled() const { return compareEnabled_; }
  void SetCompareEnabled(std::int32_t value) { compareEnabled_ = value == -1 ? 1 : 0; }
  // A command of the popups that the page does not do: greyed, with `why`
  // as its tooltip, until the page enables it again.
  void EnableCommand(std::int32_t id, bool enabled, std::u16string why) {
    pageGreyed_.Set(id, enabled, std::move(why));
  }
  // The hooks; they report error 199 and raise.
  void DbgSelectItem(const utlBstring& text);
  void DbgCallMenuCommand(const utlBstring& text);
  // The menu hook in two steps, for a view that activates the item in a
  // menu of its own: the context menu prepared without showing, as items
  // with their English texts (raises "not found" when none was prepared);
  // then a miss reported and raised.
  std::vector<qvctl::MenuItemSpec> PrepareHookPopup(const utlBstring& text);
  [[noreturn]] void ReportHookMiss(qvctl::MenuHit hit, const utlBstring& text);
  // The window went: the session tree is emptied.
  void DestroyTree();

  // Selection state, for tests and the view.
  bool MultiSelection() const { return multiSelection_; }
  bool Homogeneous() const { return homogeneous_; }
  utlBstring JoinedSelection() const;

 private:
  struct PopupEntry {
    qvctl::MenuItemSpec item;  // the shown (translated) text
  };

  // Tree storage (ProjectTreeStructure.cpp).
  ProjectTreeNode* Find(ProjectItemHandle item);
  const ProjectTreeNode* Find(ProjectItemHandle item) const;
  ProjectItemHandle FindItem(const utlBstring& name) const;
  std::vector<ProjectItemHandle>& ChildList(ProjectItemHandle parent);
  ProjectItemHandle Insert(ProjectItemHandle parent, ProjectTreeItem record, utlBstring label, std::int32_t image,
                           bool sorted);
  void Rename(ProjectItemHandle item, const utlBstring& name);
  void SetLabel(ProjectItemHandle item, utlBstring label, bool bold);
  void SortChildren(ProjectItemHandle parent);
  void DeleteItem(ProjectItemHandle item);
  void DeleteChildren(ProjectItemHandle parent);
  void Erase(ProjectItemHandle item);
  ProjectItemHandle CaretAfterDeleting(ProjectItemHandle item) const;
  bool IsInside(ProjectItemHandle item, ProjectItemHandle ancestor) const;
  bool IsVisible(ProjectItemHandle item) const;
  void ExpandAncestors(ProjectItemHandle item);
  std::vector<ProjectItemHandle> VisibleItems() const;
  ProjectItemHandle NextVisible(ProjectItemHandle item) const;
  ProjectItemHandle PreviousVisible(ProjectItemHandle item) const;
  ProjectItemHandle LastVisible() const;

  // Selection (ProjectTreeSelection.cpp).
  void SelectionChanged(ProjectItemHandle oldItem, ProjectItemHandle newItem, ProjectTreeModifiers keys);
  void SetHighlight(ProjectItemHandle item, bool on);
  void CollectSelection();
  void ResetSlot();

  // Menus (ProjectTreeMenus.cpp).
  void BuildPopups();
  PopupEntry* PopupItem(int popup, std::int32_t id);
  void Enable(int popup, std::int32_t id, bool enabled);
  std::int32_t TrackPopup(bool show, int popup, std::int32_t explorerItem, const std::vector<ExplorerMenuEntry>& sub,
                          const PopupPlace& place);
  void FileContextMenu(bool show, const PopupPlace& place, ProjectItemHandle item);
  void FireReprocess();
  std::u16string Translate(const std::u16string& english);

  void Fire(qvcom::DISPID event, std::vector<qvcom::Variant> args = {});

  utlInfoOutput& output_;
  EventSink events_;
  ProjectTreeView* view_ = nullptr;
  qvlShellContextMenu explorer_;

  std::map<ProjectItemHandle, ProjectTreeNode> items_;                     // the item map, in creation order
  std::unordered_map<utlBstring, std::vector<ProjectItemHandle>> byName_;  // each list ascending
  std::vector<ProjectItemHandle> topLevel_;
  bool topLevelInOrder_ = true;
  ProjectItemHandle nextHandle_ = 1;
  ProjectItemHandle root_ = 0, folder_ = 0, slot_ = 0;
  ProjectItemHandle caret_ = 0;
  bool caretSelected_ = true;

  utlBstring optionPath_;
  std::int32_t optionLoaded_ = 0;
  std::int32_t reprocessAllEnabled_ = 0;
  std::int32_t compareEnabled_ = 0;

  std::set<ProjectItemHandle> highlighted_;  // kept beside the nodes' flags: few, and found without a walk
  bool multiSelection_ = false;
  bool homogeneous_ = true;
  bool mouseFlag_ = false;
  utlArrayExt<utlBstring, 10> selection_;

  std::array<std::vector<PopupEntry>, 5> popups_;
  int lastPopup_ = -1;
  std::map<std::int32_t, std::u16string> englishTexts_;
  qvctl::PageGreyedCommands pageGreyed_;
};
