// The project tree's storage: the item map in creation order, the children
// of each item in shown order, the name index, sorting, deleting and the
// order in which items are visible.
#include <algorithm>

#include "controls/common/label_order.h"
#include "controls/projectview/ProjectTreeModel.h"

// Handles are counted up and not reused, so one kept past its item's deletion gives null here and
// never some newer item. 0 stands for no item.
ProjectTreeNode* ProjectTreeModel::Find(ProjectItemHandle item) {
  const auto it = items_.find(item);
  return it == items_.end() ? nullptr : &it->second;
}
const ProjectTreeNode* ProjectTreeModel::Find(ProjectItemHandle item) const {
  const auto it = items_.find(item);
  return it == items_.end() ? nullptr : &it->second;
}
const ProjectTreeNode* ProjectTreeModel::Node(ProjectItemHandle item) const { return Find(item); }

// Parent 0 stands for the top level. An unknown parent gives a shared empty list, so the reference
// is valid in every case.
const std::vector<ProjectItemHandle>& ProjectTreeModel::ChildrenOf(ProjectItemHandle parent) const {
  static const std::vector<ProjectItemHandle> none;
  if (parent == 0) return topLevel_;
  const ProjectTreeNode* node = Find(parent);
  return node ? node->children : none;
}

// Unlike ChildrenOf this needs a live parent or 0; the node is read without a test.
std::vector<ProjectItemHandle>& ProjectTreeModel::ChildList(ProjectItemHandle parent) {
  return parent == 0 ? topLevel_ : Find(parent)->children;
}

// Names may repeat. Each list is kept in ascending handle order, so its front is the oldest item
// with that name.
ProjectItemHandle ProjectTreeModel::FindItem(const utlBstring& name) const {
  const auto it = byName_.find(name);
  return it == byName_.end() || it->second.empty() ? 0 : it->second.front();
}

// Items are tried in creation order, so the oldest match wins whatever the shown order is. An
// empty text matches the first item.
ProjectItemHandle ProjectTreeModel::FindItemByLabelEnd(std::u16string_view text) const {
  for (const auto& [handle, node] : items_)
    if (std::u16string_view(node.label).ends_with(text)) return handle;
  return 0;
}

// The parent must be 0 or a live item. The node, its name entry and its place among the siblings
// are all in order before the view hears of it. Neither the caret nor any event is touched.
ProjectItemHandle ProjectTreeModel::Insert(ProjectItemHandle parent, ProjectTreeItem record, utlBstring label,
                                           std::int32_t image, bool sorted) {
  const ProjectItemHandle handle = nextHandle_++;
  ProjectTreeNode node;
  node.record = std::move(record);
  node.label = std::move(label);
  node.image = image;
  node.parent = parent;
  byName_[node.record.name].push_back(handle);  // handles grow: the list stays ascending
  const utlBstring& shown = items_.emplace(handle, std::move(node)).first->second.label;

  std::vector<ProjectItemHandle>& siblings = ChildList(parent);
  // The flag says whether the siblings are sorted by label. A binary search is valid only while it
  // holds; otherwise the item is appended and SortChildren has to put things right.
  bool& inOrder = parent == 0 ? topLevelInOrder_ : Find(parent)->childrenInOrder;
  if (sorted && inOrder) {
    // After every equal label: ties keep their insertion order.
    const auto at = std::upper_bound(siblings.begin(), siblings.end(), shown,
                                     [this](const utlBstring& label, ProjectItemHandle other) {
                                       // With siblings "a", "b", "b", "c", a new "b" goes to index
                                       // 3, behind both equal ones.
                                       return qvctl::LabelLess(label, Find(other)->label);
                                     });
    siblings.insert(at, handle);
  } else {
    // Appending keeps the flag when the new label does not sort before the last one: "b" after "a"
    // is fine, "a" after "b" clears it.
    if (!siblings.empty() && qvctl::LabelLess(shown, Find(siblings.back())->label)) inOrder = false;
    siblings.push_back(handle);
  }
  if (view_) view_->ItemInserted(handle);
  return handle;
}

void ProjectTreeModel::SortChildren(ProjectItemHandle parent) {
  if (parent != 0 && !Find(parent)) return;
  bool& inOrder = parent == 0 ? topLevelInOrder_ : Find(parent)->childrenInOrder;
  if (inOrder) return;
  std::vector<ProjectItemHandle>& siblings = ChildList(parent);
  // The sort is stable, so equal labels keep their order, just as a sorted insert would leave
  // them.
  std::stable_sort(siblings.begin(), siblings.end(), [this](ProjectItemHandle a, ProjectItemHandle b) {
    return qvctl::LabelLess(Find(a)->label, Find(b)->label);
  });
  inOrder = true;
  if (view_) view_->ChildrenReordered(parent);
}

// This changes the lookup name alone. The label and the view are left to the caller, which uses
// SetLabel where the shown text changes too.
void ProjectTreeModel::Rename(ProjectItemHandle item, const utlBstring& name) {
  ProjectTreeNode* node = Find(item);
  if (!node || node->record.name == name) return;
  auto old = byName_.find(node->record.name);
  if (old != byName_.end()) {
    std::erase(old->second, item);
    if (old->second.empty()) byName_.erase(old);
  }
  auto& list = byName_[name];
  // The handle goes in at its ascending place so that FindItem still returns the oldest: item 5
  // renamed into a list of 3 and 9 gives 3, 5, 9.
  list.insert(std::lower_bound(list.begin(), list.end(), item), item);
  node->record.name = name;
}

void ProjectTreeModel::SetLabel(ProjectItemHandle item, utlBstring label, bool bold) {
  ProjectTreeNode* node = Find(item);
  if (!node) return;
  if (node->label != label) {
    node->label = std::move(label);
    // A changed label may stand out of order among its siblings.
    if (ProjectTreeNode* parent = Find(node->parent)) parent->childrenInOrder = false;
    else if (node->parent == 0)
      topLevelInOrder_ = false;
  }
  // Bold can change while the label stays the same, so the view is told in either case. The
  // siblings are not sorted here; that waits for the next SortChildren.
  node->bold = bold;
  if (view_) view_->ItemChanged(item);
}

// An item counts as inside itself. DeleteItem relies on this to notice that the caret stands on
// the very item being deleted.
bool ProjectTreeModel::IsInside(ProjectItemHandle item, ProjectItemHandle ancestor) const {
  for (const ProjectTreeNode* node = Find(item); item; item = node->parent, node = Find(item)) {
    if (item == ancestor) return true;
    if (!node) return false;
  }
  return false;
}

// All ancestors must be open; the item's own state does not matter. A top-level item is visible, a
// missing one is not.
bool ProjectTreeModel::IsVisible(ProjectItemHandle item) const {
  const ProjectTreeNode* node = Find(item);
  for (const ProjectTreeNode* up = node ? Find(node->parent) : nullptr; up; up = Find(up->parent))
    if (!up->expanded) return false;
  return node != nullptr;
}

// Where the caret goes when `item` is deleted with it: the next sibling,
// else the parent when that is not a top-level item, else the previous
// sibling.
ProjectItemHandle ProjectTreeModel::CaretAfterDeleting(ProjectItemHandle item) const {
  const ProjectTreeNode* node = Find(item);
  // The item must still be in its parent's list, so this has to run before DeleteItem takes it
  // out.
  const std::vector<ProjectItemHandle>& siblings = ChildrenOf(node->parent);
  const auto at = std::find(siblings.begin(), siblings.end(), item);
  if (at + 1 < siblings.end()) return *(at + 1);
  // Deleting the last NC file of part1.cut moves the caret to part1.cut. Directly below the
  // session, where the parent is a top-level item, the previous sibling is taken instead.
  if (const ProjectTreeNode* parent = Find(node->parent); parent && parent->parent != 0) return node->parent;
  if (at != siblings.begin()) return *(at - 1);
  return 0;
}

// Removes a live item and everything below it from the map, the name index and the highlights. The
// entry in the parent's child list, the caret and the view are the caller's business. The
// remembered handles are zeroed so that later lookups find nothing instead of a dead item.
void ProjectTreeModel::Erase(ProjectItemHandle item) {
  ProjectTreeNode* node = Find(item);
  for (ProjectItemHandle child : node->children) Erase(child);
  auto named = byName_.find(node->record.name);
  if (named != byName_.end()) {
    std::erase(named->second, item);
    if (named->second.empty()) byName_.erase(named);
  }
  highlighted_.erase(item);
  if (item == root_) root_ = 0;
  if (item == folder_) folder_ = 0;
  if (item == slot_) slot_ = 0;
  items_.erase(item);
}

void ProjectTreeModel::DeleteItem(ProjectItemHandle item) {
  ProjectTreeNode* node = Find(item);
  if (!node) return;
  // The new caret and the parent are worked out first, because the siblings and the node are gone
  // after the erasure.
  const bool movesCaret = caret_ && IsInside(caret_, item);
  const ProjectItemHandle oldCaret = caret_;
  const ProjectItemHandle newCaret = movesCaret ? CaretAfterDeleting(item) : caret_;
  const ProjectItemHandle parent = node->parent;
  if (view_) view_->ItemRemoving(item);
  std::erase(ChildList(parent), item);
  Erase(item);
  // A parent that has lost its last child is closed, so it will not be open by itself when
  // children are added again.
  if (ProjectTreeNode* p = Find(parent); p && p->children.empty() && p->expanded) {
    p->expanded = false;
    if (view_) view_->ItemStateChanged(parent);
  }
  if (!movesCaret) return;
  // The containers are whole again before the selection events go out.
  caret_ = 0;
  // SelectItem sees caret_ as 0 here, so it never reports the erased item to the view as the old
  // one. With no item left to select, SelectionChanged still clears highlights and the
  // multi-selection.
  if (newCaret) SelectItem(newCaret);
  else if (oldCaret)
    SelectionChanged(oldCaret, 0, {});
}

void ProjectTreeModel::DeleteChildren(ProjectItemHandle parent) {
  ProjectTreeNode* node = Find(parent);
  if (!node || node->children.empty()) return;
  // A caret on the parent itself stays where it is; only one below it has to move.
  const bool movesCaret = caret_ && caret_ != parent && IsInside(caret_, parent);
  for (ProjectItemHandle child : std::vector<ProjectItemHandle>(node->children)) {
    if (view_) view_->ItemRemoving(child);
    Erase(child);
  }
  // The children were erased without touching this list, so it holds dead handles until it is
  // cleared. An empty list counts as sorted.
  node = Find(parent);
  node->children.clear();
  node->childrenInOrder = true;
  if (node->expanded) {
    node->expanded = false;
    if (view_) view_->ItemStateChanged(parent);
  }
  if (!movesCaret) return;
  caret_ = 0;
  // The parent takes the caret unless it stands at the top level.
  if (node->parent != 0) SelectItem(parent);
}

// The item's own state is left alone. Opening every ancestor matters beyond display, because
// collecting and clearing the selection consider visible items only.
void ProjectTreeModel::ExpandAncestors(ProjectItemHandle item) {
  const ProjectTreeNode* node = Find(item);
  for (ProjectItemHandle up = node ? node->parent : 0; up;) {
    ProjectTreeNode* ancestor = Find(up);
    if (!ancestor) break;
    if (!ancestor->expanded) {
      ancestor->expanded = true;
      if (view_) view_->ItemStateChanged(up);
    }
    up = ancestor->parent;
  }
}

void ProjectTreeModel::SetExpanded(ProjectItemHandle item, bool expanded) {
  ProjectTreeNode* node = Find(item);
  if (!node || node->expanded == expanded) return;
  node->expanded = expanded;
  if (view_) view_->ItemStateChanged(item);
}

std::vector<ProjectItemHandle> ProjectTreeModel::VisibleItems() const {
  std::vector<ProjectItemHandle> order;
  // The lists are pushed in reverse so that the first child is popped first. For an open session
  // with slot and folder, the folder is pushed and then the slot, which gives session, slot,
  // folder and then the folder's files.
  std::vector<ProjectItemHandle> pending(topLevel_.rbegin(), topLevel_.rend());
  while (!pending.empty()) {
    const ProjectItemHandle item = pending.back();
    pending.pop_back();
    order.push_back(item);
    const ProjectTreeNode* node = Find(item);
    if (node->expanded) pending.insert(pending.end(), node->children.rbegin(), node->children.rend());
  }
  return order;
}

// The neighbours in visible order, found from the item's place rather than
// by walking every visible item.
ProjectItemHandle ProjectTreeModel::NextVisible(ProjectItemHandle item) const {
  const ProjectTreeNode* node = Find(item);
  if (!node) return 0;
  if (node->expanded && !node->children.empty()) return node->children.front();
  // With no open child, the search climbs until some level has a next sibling. From part1b.tap,
  // the last child of part1.cut, it goes up once and finds part2.cut. Past the last item it
  // reaches 0.
  for (ProjectItemHandle up = item; up;) {
    const ProjectTreeNode* current = Find(up);
    const std::vector<ProjectItemHandle>& siblings = ChildrenOf(current->parent);
    const auto at = std::find(siblings.begin(), siblings.end(), up);
    if (at + 1 < siblings.end()) return *(at + 1);
    up = current->parent;
  }
  return 0;
}

ProjectItemHandle ProjectTreeModel::PreviousVisible(ProjectItemHandle item) const {
  const ProjectTreeNode* node = Find(item);
  if (!node) return 0;
  const std::vector<ProjectItemHandle>& siblings = ChildrenOf(node->parent);
  const auto at = std::find(siblings.begin(), siblings.end(), item);
  // A first child is preceded by its parent; for the first top-level item that is 0.
  if (at == siblings.begin()) return node->parent;
  ProjectItemHandle last = *(at - 1);
  // The row above is the deepest last item of the previous sibling's open branch: above part2.cut
  // stands part1b.tap when part1.cut is open, and part1.cut itself when it is closed.
  for (const ProjectTreeNode* n = Find(last); n->expanded && !n->children.empty(); n = Find(last))
    last = n->children.back();
  return last;
}

ProjectItemHandle ProjectTreeModel::LastVisible() const {
  if (topLevel_.empty()) return 0;
  ProjectItemHandle last = topLevel_.back();
  // An open item without children ends the descent too, since End must land on an item that
  // exists.
  for (const ProjectTreeNode* n = Find(last); n->expanded && !n->children.empty(); n = Find(last))
    last = n->children.back();
  return last;
}
