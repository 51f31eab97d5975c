// The multi-selection emulated on top of the tree's single caret, the keys,
// the mouse and the tooltips.
#include <algorithm>

#include "controls/projectview/ProjectTreeEvents.h"
#include "controls/projectview/ProjectTreeModel.h"

using qvcom::Variant;

// The caret's own mark and the highlight are separate. After a Ctrl move by key the caret item is
// current with caretSelected_ false, and it shows as selected only once it is highlighted.
bool ProjectTreeModel::ShownSelected(ProjectItemHandle item) const {
  const ProjectTreeNode* node = Find(item);
  return node && ((item == caret_ && caretSelected_) || node->highlighted);
}

// The node's flag and the highlighted_ set must change together, because a plain selection finds
// the highlights to clear through the set.
void ProjectTreeModel::SetHighlight(ProjectItemHandle item, bool on) {
  ProjectTreeNode* node = Find(item);
  if (!node || node->highlighted == on) return;
  node->highlighted = on;
  if (on) highlighted_.insert(item);
  else
    highlighted_.erase(item);
  if (view_) view_->ItemStateChanged(item);
}

// Selecting the current item again does nothing and fires nothing; handle 0 is ignored too, which
// lets callers pass a missing neighbour or parent. The caret is moved before the events go out, so
// a handler already sees the new one.
void ProjectTreeModel::SelectItem(ProjectItemHandle item, ProjectTreeModifiers keys) {
  if (!Find(item) || item == caret_) return;
  const ProjectItemHandle old = caret_;
  caret_ = item;
  caretSelected_ = true;
  ExpandAncestors(item);
  if (view_) {
    if (old) view_->ItemStateChanged(old);
    view_->ItemStateChanged(item);
  }
  SelectionChanged(old, item, keys);
}

void ProjectTreeModel::SelectionChanged(ProjectItemHandle oldItem, ProjectItemHandle newItem,
                                        ProjectTreeModifiers keys) {
  if (const ProjectTreeNode* node = Find(newItem); node && IsNcFileKind(node->record.Kind()))
    Fire(kSelectTapEvent,
         {Variant(node->record.name.ToBstr()), Variant(node->record.optionFile.ToBstr()), Variant(std::int32_t{0})});
  // A handler may have changed the tree: both items are looked up again.
  if (keys.shift || keys.ctrl) {
    // Shift marks the two ends of the move, not the items between them, and it wins when Ctrl is
    // held as well.
    if (keys.shift) {
      SetHighlight(oldItem, true);
      SetHighlight(newItem, true);
    } else {
      // By key, the item being left is marked only on the first Ctrl move. Once a multi-selection
      // exists, the caret can pass over items without marking them; Space marks them instead.
      if (!multiSelection_ || mouseFlag_) SetHighlight(oldItem, true);
      if (mouseFlag_) {
        SetHighlight(newItem, true);
      } else if (ProjectTreeNode* node = Find(newItem); node && newItem == caret_) {
        // The caret moves on without marking the item; it opens instead.
        caretSelected_ = false;
        node->expanded = true;
        if (view_) view_->ItemStateChanged(newItem);
      }
    }
    multiSelection_ = true;
    CollectSelection();
  } else {
    // Every visible item but the new one loses its highlight.
    for (ProjectItemHandle item : std::vector<ProjectItemHandle>(highlighted_.begin(), highlighted_.end()))
      if (item != newItem && IsVisible(item)) SetHighlight(item, false);
    // With a single selection there is nothing to mix, so the flag is set back; otherwise Delete
    // would stay blocked by an earlier mixed selection.
    homogeneous_ = true;
    if (selection_.GetUpperBound() != 0) selection_.RemoveAll();
    multiSelection_ = false;
  }
  // The lookup fails for handle 0 and for an item that a handler deleted meanwhile, and then no
  // event is sent.
  if (const ProjectTreeNode* node = Find(newItem))
    Fire(kOnSelectNodeEvent, {Variant(node->record.Kind()), Variant(node->record.name.ToBstr()),
                              Variant(node->label.ToBstr()), Variant(std::int32_t{1})});
}

// Names come out in shown order, not in the order of clicking, and highlighted items inside a
// closed branch are left out.
void ProjectTreeModel::CollectSelection() {
  selection_.RemoveAll();
  homogeneous_ = true;
  int previousKind = 0;
  for (ProjectItemHandle item : VisibleItems()) {
    if (item == root_) continue;
    const ProjectTreeNode* node = Find(item);
    if (!node->highlighted) continue;
    selection_.Add(node->record.name);
    const int kind = node->record.Kind();
    // Comparing each kind with the one before it is enough, because both NC kinds count as one
    // group. Kinds 6, 7, 6 stay homogeneous, while 5 followed by 6 clears the flag for good.
    if (previousKind && kind != previousKind && !(IsNcFileKind(kind) && IsNcFileKind(previousKind)))
      homogeneous_ = false;
    previousKind = kind;
  }
}

// The separator goes in front of every name but the first, so a single name comes out unchanged.
utlBstring JoinNames(const utlArrayExt<utlBstring, 10>& names) {
  utlBstring text;
  for (std::int32_t i = 0; i <= names.GetUpperBound(); ++i) {
    if (i) text += kNameSeparator;
    text += names.At(i);
  }
  return text;
}

utlBstring ProjectTreeModel::JoinedSelection() const { return JoinNames(selection_); }

// `current` may dangle once SelectItem or Fire has run a handler, so each case returns without
// reading it again. The moving keys clear mouseFlag_ before they select, since SelectionChanged
// uses it to tell a Ctrl move by key from a Ctrl click.
void ProjectTreeModel::KeyDown(int key, ProjectTreeModifiers keys, const PopupPlace& menuPlace) {
  const ProjectTreeNode* current = Find(caret_);
  switch (key) {
    case kEnterKey:
      if (!current) return;
      if (IsNcFileKind(current->record.Kind())) Fire(kViewTapEvent, {Variant(current->record.name.ToBstr())});
      else if (current->record.Kind() == kSessionRootItem)
        Fire(kOnSessionPropertiesEvent);
      else if (current->record.Kind() == kOptionSlotItem)
        Fire(kOnViewOptEvent);
      return;
    case kSpaceKey:
      mouseFlag_ = false;
      if (current) SetHighlight(caret_, !current->highlighted);
      CollectSelection();
      return;
    case kEndKey:
      mouseFlag_ = false;
      SelectItem(LastVisible(), keys);
      return;
    case kHomeKey:
      mouseFlag_ = false;
      SelectItem(root_, keys);
      return;
    case kLeftKey:
      mouseFlag_ = false;
      if (!current) return;
      if (current->expanded && !current->children.empty()) SetExpanded(caret_, false);
      else
        SelectItem(current->parent, keys);
      return;
    case kUpKey:
    case kDownKey: {
      mouseFlag_ = false;
      if (!current) return;
      const ProjectItemHandle next = key == kUpKey ? PreviousVisible(caret_) : NextVisible(caret_);
      // At either end there is no neighbour; passing the caret itself makes SelectItem do nothing.
      SelectItem(next ? next : caret_, keys);
      return;
    }
    case kRightKey:
      mouseFlag_ = false;
      if (current) SetExpanded(caret_, true);
      return;
    case kInsertKey:
      if (current && current->record.Kind() == kCldataFolderItem) Fire(kAddCutEvent);
      return;
    case kDeleteKey: {
      if (!current || caret_ == root_) return;
      // The event is chosen by the caret's kind but carries all selected names, which is why a
      // mixed selection is refused. The model only reports the wish; the item stays until KillItem
      // is called.
      const utlBstring text = multiSelection_ ? JoinedSelection() : current->record.name;
      if (!homogeneous_) return;
      if (current->record.Kind() == kCldataFileItem) Fire(kUnloadCutEvent, {Variant(text.ToBstr())});
      else if (IsNcFileKind(current->record.Kind()))
        Fire(kDeleteTapEvent, {Variant(text.ToBstr())});
      return;
    }
    case kMenuKey: ContextMenu(true, menuPlace); return;
    default: return;
  }
}

void ProjectTreeModel::LeftButtonDown(ProjectItemHandle item, ProjectTreeModifiers keys) {
  mouseFlag_ = true;
  SelectItem(item, keys);
}

void ProjectTreeModel::DoubleClick() { KeyDown(kEnterKey); }

void ProjectTreeModel::RightButtonDown(ProjectItemHandle item, ProjectTreeModifiers keys, const PopupPlace& place) {
  if (!Find(item)) return;
  SelectItem(item, keys);
  // This stops the menu when a handler has deleted the item, and also when the item is the caret
  // but was left unmarked by a Ctrl move.
  if (!ShownSelected(item)) return;
  const ProjectTreeNode* node = Find(item);
  if (!node) return;
  // The last argument is 1 for the right button and 0 for a change of selection. A right click on
  // an NC file that was not current therefore fires the event twice, first with 0 and then with 1.
  if (IsNcFileKind(node->record.Kind()))
    Fire(kSelectTapEvent,
         {Variant(node->record.name.ToBstr()), Variant(node->record.optionFile.ToBstr()), Variant(std::int32_t{1})});
  ContextMenu(true, place);
}

utlBstring ProjectTreeModel::TooltipText(ProjectItemHandle item) const {
  const ProjectTreeNode* node = Find(item);
  if (!node) return {};
  const int kind = node->record.Kind();
  if (kind == kCldataFileItem || IsNcFileKind(kind) || (kind == kOptionSlotItem && node->record.name != u"None"))
    return node->record.name;
  return {};
}
