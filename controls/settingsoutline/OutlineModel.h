#pragma once
// The option-file outline without the toolkit: the node records in their
// containers (three sequences, six maps), the skeleton, the node lists the
// page fills it with, the sorted insertion, the lookups by kind and code,
// the eleven popups and their commands, label editing, the drag protocol,
// the delayed sorts and the test hooks. A view (OutlineView) mirrors it and
// hands it the user's input; without one everything works on the model.
//
// Events leave through the sink at once and a page's handler may call the
// model back (DeleteNode inside OnDeleteNode): nothing here keeps a pointer
// to a row across an event, and the containers are whole before one fires.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "compat/object/dispatch.h"
#include "controls/common/menu_items.h"
#include "controls/settingsoutline/OutlineNode.h"
#include "controls/settingsoutline/OutlineTimers.h"
#include "engine/foundation/util/utlInfoOutput.h"

// The menu command ids.
enum OutlineCommand : std::int32_t {
  kCmdActivate = 32768,
  kCmdDeactivate = 32769,
  kCmdDisallow = 32791,
  kCmdDisallowanceMessage = 239,
  kCmdBlockRename = 32787,
  kCmdBlockDelete = 32786,
  kCmdBlockNotes = 32789,
  kCmdBlockHelp = 32771,
  kCmdAddCommand = 32770,
  kCmdUnstructure = 32777,
  kCmdStructRename = 32792,
  kCmdStructDelete = 32776,
  kCmdStructNotes = 32774,
  kCmdAddStructure = 32775,
  kCmdParamEdit = 32779,
  kCmdParamRename = 32781,
  kCmdParamDelete = 32780,
  kCmdAddStandardParameter = 32778,
  kCmdAddGroupParameter = 32782,
  kCmdFormatAddAs = 226,
  kCmdFormatRename = 32784,
  kCmdFormatDelete = 32783,
  kCmdFormatNotes = 32790,
  kCmdAddFormat = 32785,
  kCmdFormatsAddAs = 227,
  kCmdAddFunction = 240,
  kCmdAddTable = 257,
  kCmdTableRename = 32799,
  kCmdTableDelete = 32798,
  kCmdTableNotes = 32796,
};

enum OutlinePopup : int {
  kNoPopup = -1,
  kBlockNodePopup,
  kBlockRootPopup,
  kStructNodePopup,
  kStructuresRootPopup,
  kParameterNodePopup,
  kParameterRootPopup,
  kFormatNodePopup,
  kFormatRootPopup,
  kScriptRootPopup,
  kTableRootPopup,
  kTableNodePopup,
  kPopupCount,
};

// The section sequence's positions, and the groups the model names itself.
enum OutlineSection : int {
  kRootSection,
  kSettingsSection,
  kInitialisationSection,
  kCommandsSection,
  kParametersSection,
  kFormatsSection,
  kStructuresSection,
  kTablesSection,
  kScriptFunctionsSection,
  kSectionCount,
};
inline constexpr int kGeneralCommandGroup = 6;
inline constexpr int kUserCommandGroup = 7;
inline constexpr int kWorkplaneParameterGroup = 3;
inline constexpr int kMachineAxisParameterGroup = 10;
inline constexpr int kUserParameterGroup = 11;

// Where a popup opens: at the pointer (right click) or at a point of the
// tree's own coordinates (the Menu key).
struct OutlinePopupPlace {
  bool atPointer = false;
  int x = 0, y = 0;
};

// What the model tells its view; the view touches only what changed.
class OutlineView {
 public:
  virtual ~OutlineView() = default;
  virtual void ItemInserted(OutlineItem item) = 0;
  // The row and everything below it are about to go.
  virtual void ItemRemoving(OutlineItem item) = 0;
  // Label, picture or colour changed.
  virtual void ItemChanged(OutlineItem item) = 0;
  virtual void ExpansionChanged(OutlineItem item) = 0;
  virtual void SelectionChanged(OutlineItem item) = 0;
  virtual void ChildrenReordered(OutlineItem parent) = 0;
  virtual void Repaint() = 0;
  // Opens the label editor on the row (the model allowed the edit).
  virtual void StartEditing(OutlineItem item) = 0;
  // Shows a popup and waits until it closed: the chosen id, or 0.
  virtual std::int32_t RunPopup(std::span<const qvctl::MenuItemSpec> items, const OutlinePopupPlace& place) = 0;
};

class OutlineModel {
 public:
  using EventSink = std::function<void(qvcom::DISPID event, std::vector<qvcom::Variant> args)>;
  using TimerSourceFactory = std::function<std::unique_ptr<OutlineTimerSource>(OutlineTimerSource::Due)>;

  // `output` reports and translates; it outlives the model. Without a
  // factory the delayed sorts run on GLib timeouts.
  OutlineModel(utlInfoOutput& output, EventSink events, TimerSourceFactory timers = {});
  ~OutlineModel();
  OutlineModel(const OutlineModel&) = delete;
  OutlineModel& operator=(const OutlineModel&) = delete;

  void SetView(OutlineView* view) { view_ = view; }

  // --- What a view reads.
  const OutlineRow* Row(OutlineItem item) const;
  const std::vector<OutlineItem>& ChildrenOf(OutlineItem parent) const;  // 0: the top level
  OutlineItem Selected() const { return selected_; }
  OutlineItem Root() const;
  bool SkeletonBuilt() const { return titlesReady_; }
  OutlineItem Editing() const { return editing_; }
  bool Dragging() const { return dragging_; }
  // The first row with the label, depth first from the selected row, then
  // from the top; 0 when none.
  OutlineItem FindByLabel(std::u16string_view label) const;

  // --- Input from the view (or from the hooks without one).
  void SelectItem(OutlineItem item);
  // The view opened or closed a row.
  void SetExpanded(OutlineItem item, bool expanded);
  void RightButtonDown(OutlineItem item, const OutlinePopupPlace& place);
  // False when the tree view's own double click should run.
  bool DoubleClick();
  // The Menu key; F2.
  void MenuKey(const OutlinePopupPlace& place);
  void F2Key();
  // A label edit ended: its text, nothing when ended with Escape.
  void EndLabelEdit(std::optional<std::u16string> text);
  // A press and a move past the threshold on `item`: true when a drag began.
  bool BeginDrag(OutlineItem item);
  void DragMove(int x, int y);
  void LeftButtonUp();
  // The command table, for the menu node.
  void RunCommand(std::int32_t id);
  // The popup as it stands (translated texts, enabling, marks).
  std::vector<qvctl::MenuItemSpec> PopupItems(int popup) const;
  // A command of the popups that the page does not do: greyed, with `why`
  // as its tooltip, until the page enables it again.
  void EnableCommand(std::int32_t id, bool enabled, std::u16string why) {
    pageGreyed_.Set(id, enabled, std::move(why));
  }
  int MenuPopup() const { return menuPopup_; }
  // Prepares the menu of the selected node without showing it: its popup,
  // or kNoPopup when the node has none.
  int PrepareMenu();
  // Runs the due delayed sort.
  void TimerDue(int timer);

  // --- The control's members.
  void SetCurrentName(const utlBstring& name);
  void LinkLocale(ILocaleManager* locale, std::int32_t cookie);
  void SetCurrentNode(std::int32_t kind, const utlBstring& code);
  void SetNodeState(const utlBstring& code, std::int32_t kind, std::int32_t state);
  void ResetNodesStates();
  void AddNode(const utlBstring& name, const utlBstring& code, std::int32_t kind);
  void DeleteNode(const utlBstring& code, std::int32_t kind);
  void LinkBlockList(const utlBstring& list);
  void LinkParamList(const utlBstring& list);
  void RenameNode(const utlBstring& code, const utlBstring& name, std::int32_t kind);
  std::int32_t EnableRedraw() const { return enableRedraw_; }
  void SetEnableRedraw(std::int32_t value);
  std::int32_t EnableDragging() const { return enableDragging_; }
  void SetEnableDragging(std::int32_t value) { enableDragging_ = value; }
  std::int32_t Rename() const { return rename_; }
  void SetRename(std::int32_t value) { rename_ = value; }
  std::int32_t CollapseFlag() const { return collapse_; }
  void SetCollapse(std::int32_t value);
  void ShowSelectedItem();
  void ChangeIconParam(const utlBstring& type);
  void SetScriptNodesList(const utlBstring& list);
  std::optional<std::int32_t> SelectedNodeType() const;
  std::optional<utlBstring> SelectedNodeId() const;
  // The hooks; they report error 199 and raise.
  void DbgSelectItem(const utlBstring& label);
  void DbgCallMenuCommand(const utlBstring& text);
  void DbgTypeText(const utlBstring& text);
  // The menu hook in two steps, for a view that activates the item in a
  // menu of its own: the selected node's popup with its English texts
  // (raises "not found" when it has none); then a miss reported and raised.
  std::vector<qvctl::MenuItemSpec> PrepareHookPopup(const utlBstring& text);
  [[noreturn]] void ReportHookMiss(qvctl::MenuHit hit, const utlBstring& text);
  // Asks for a label edit of the row: true when it is allowed (user rows).
  bool StartLabelEdit(OutlineItem item);

 private:
  struct HeldNode {  // a node named across an event: its record as it was
    OutlineItem item = 0;
    utlBstring code;
    std::int32_t kind = 0;
  };
  using NodeMap = std::map<utlBstring, OutlineItem>;

  // Rows (OutlineStructure.cpp).
  OutlineRow* Find(OutlineItem item);
  const OutlineRow* Find(OutlineItem item) const;
  std::vector<OutlineItem>& ChildList(OutlineItem parent);
  OutlineItem InsertAt(OutlineItem parent, std::size_t position, OutlineNode node, std::int32_t image);
  OutlineItem InsertSorted(OutlineItem parent, std::optional<std::size_t> keep, OutlineNode node, std::int32_t image,
                           bool expand);
  void SelectInserted(OutlineItem item);
  void Erase(OutlineItem item);
  void DeleteItem(OutlineItem item);
  void EraseMap(NodeMap& map);
  void SetImage(OutlineItem item, std::int32_t image);
  void SetExpandedState(OutlineItem item, bool expanded);
  void SortChildren(OutlineItem parent, bool formats);
  OutlineItem SelectionAfterDeleting(OutlineItem item) const;
  OutlineItem SectionItem(int section) const;
  OutlineItem CommandGroupItem(int index) const;
  OutlineItem ParameterGroupItem(int index) const;
  NodeMap* MapOfKind(std::int32_t kind);
  void BuildSkeleton();
  void InsertBlock(const std::vector<std::u16string_view>& fields);
  void InsertParameter(const std::vector<std::u16string_view>& fields);

  // Menus, editing, dragging (OutlineInteraction.cpp).
  void BuildPopups();
  void TranslatePopups();
  qvctl::MenuItemSpec* PopupItem(int popup, std::int32_t id);
  void ShowMenu(const OutlinePopupPlace& place);
  void StartSort(std::int32_t kind);

  void Fire(qvcom::DISPID event, std::vector<qvcom::Variant> args = {});
  void FireSelected(OutlineItem item);
  [[noreturn]] void Fail199(const char16_t* format, const utlBstring& argument);

  utlInfoOutput& output_;
  EventSink events_;
  OutlineView* view_ = nullptr;
  std::unique_ptr<OutlineTimerSource> timers_;

  std::unordered_map<OutlineItem, OutlineRow> rows_;
  std::vector<OutlineItem> topLevel_;
  OutlineItem nextItem_ = 1;
  OutlineItem selected_ = 0;

  // The containers: the section sequence holds the sections, then the settings pages.
  OutlineNode rootRecord_;  // the root's record before the skeleton is built
  std::vector<OutlineItem> sections_, commandGroups_, parameterGroups_;
  NodeMap blocks_, structures_, parameters_, formats_, scriptFunctions_, tables_;

  std::int32_t enableRedraw_ = 1, enableDragging_ = 0, rename_ = 0, collapse_ = 1;
  bool titlesReady_ = false;
  OutlineItem editing_ = 0;

  std::array<std::vector<qvctl::MenuItemSpec>, kPopupCount> popups_;
  std::map<std::int32_t, std::u16string> englishTexts_;
  qvctl::PageGreyedCommands pageGreyed_;
  int menuPopup_ = kNoPopup;
  HeldNode menuNode_;

  bool dragging_ = false;
  HeldNode dragged_;
};
