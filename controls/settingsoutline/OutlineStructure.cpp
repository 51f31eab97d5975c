// The rows and their containers, the skeleton, the node lists, the sorted
// insertion, the lookups by kind and code and the delayed sorts.
#include <algorithm>
#include <unordered_set>

#include "controls/common/label_order.h"
#include "controls/settingsoutline/OutlineEvents.h"
#include "controls/settingsoutline/OutlineModel.h"
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlReportedError.h"

using qvcom::Variant;

namespace {

// Keeps the outline as rows found by handle, each with its parent and an ordered child list, and
// beside them maps from code text to handle for the nodes that come and go. BuildSkeleton lays
// down the fixed sections, groups and pages; the list calls and AddNode then hang nodes below
// them, and DeleteNode, EraseMap and the reset take them away. Row, child list and map have to
// agree, so selecting, which can fire an event, comes after all three are changed. An attached
// view is told of changes as they happen, and timers sort single containers later.
struct Title {
  const char16_t* english;  // the translation key
  std::int32_t image;
};

// The position is the section's number: it indexes sections_, is stored as the node's index and is
// what SetCurrentNode takes as code text for kind 3. The order therefore has to match the section
// constants.
const Title kSections[kSectionCount] = {
    {u"NEW option file", kRootImage},  {u"Settings", kSettingsImage},     {u"Initialisation", kInitialisationImage},
    {u"Commands", kCommandsImage},     {u"Parameters", kParametersImage}, {u"Formats", kFormatsImage},
    {u"Structures", kStructuresImage}, {u"Tables", kTablesImage},         {u"Script Functions", kScriptFunctionsImage},
};
// The position is the group number in the third field of a block line, so 1 puts a block under
// Tool Control. Reordering these would move the blocks of existing lists.
const char16_t* const kCommandGroups[] = {u"Moves",           u"Tool Control",     u"Circle Processing",
                                          u"Drilling Cycles", u"Multi-Axis Modes", u"Probing Cycles",
                                          u"General",         u"User Commands"};
// Numbered by position like the command groups: 10 is Machine Axis and 11 is User Parameters, and
// the parameter group constants rely on that.
const char16_t* const kParameterGroups[] = {u"General",
                                            u"Drilling Cycles Attributes",
                                            u"Circular Interpolation",
                                            u"Workplane Attributes",
                                            u"Tool Attributes",
                                            u"Spline Attributes",
                                            u"Workpiece Limits",
                                            u"Auxiliary Information",
                                            u"Probing Cycle Attributes",
                                            u"Others",
                                            u"Machine Axis",
                                            u"User Parameters"};
// A page's code is its position plus one, so Feed Rate Configuration has code 3.
const Title kSettingsPages[] = {
    {u"Global Constants", kGlobalConstantsImage},
    {u"Coordinates Control", kCoordinatesImage},
    {u"Feed Rate Configuration", kFeedRateImage},
    {u"Arcs and Splines", kArcsImage},
    {u"Drilling", kDrillingImage},
    {u"Machine Kinematics", kMachineKinematicsImage},
    {u"Multi-Axis Configuration", kMultiAxisImage},
};

// The fields of a list line: split at "|", a run of separators counting as
// one. The first missing field reads empty; reading past it fails.
class Fields {
 public:
  explicit Fields(std::u16string_view line) {
    std::size_t start = 0;
    while (start <= line.size()) {
      const std::size_t bar = std::min(line.find(u'|', start), line.size());
      // Empty pieces are dropped, which makes a run of bars count as one: "XX||Odd name|1|1" gives
      // four fields, not five.
      if (bar > start) fields_.push_back(line.substr(start, bar - start));
      start = bar + 1;
    }
  }
  std::u16string_view Next() {
    if (next_ < fields_.size()) return fields_[next_++];
    // The first miss was already used up, so a line may lack its last field but not its last two.
    if (missed_) throw utlReportedError();  // too few fields: "Unexpected error"
    missed_ = true;
    return {};
  }

 private:
  // These are views into the caller's text, which has to outlive this object and the fields handed
  // out.
  std::vector<std::u16string_view> fields_;
  std::size_t next_ = 0;
  bool missed_ = false;
};

// The non-empty lines of a list; a carriage return stays in its line.
std::vector<std::u16string_view> Lines(std::u16string_view list) {
  std::vector<std::u16string_view> lines;
  std::size_t start = 0;
  while (start < list.size()) {
    const std::size_t end = std::min(list.find(u'\n', start), list.size());
    // Blank lines are dropped here, so they do not reach Fields and fail there for want of fields.
    if (end > start) lines.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// A decimal integer from the text's start; 0 without leading digits.
std::int32_t Number(std::u16string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  std::int64_t value = 0;
  // The value is held at 2^31, so the multiplication cannot overflow 64 bits however many digits
  // follow. That bound negated is the smallest 32-bit number; a positive value is cut to 2^31 - 1
  // below.
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
    value = std::min<std::int64_t>(value * 10 + (text[i] - u'0'), 0x80000000LL);
  return static_cast<std::int32_t>(negative ? -value : std::min<std::int64_t>(value, 0x7FFFFFFF));
}

// Kinds 1, 3 and 5 are identified by the index and the others by the code, so callers fill in the
// one that CodeText will read.
OutlineNode Record(utlBstring name, std::int32_t kind, utlBstring code = {}, std::int32_t index = 0) {
  OutlineNode node;
  node.name = std::move(name);
  node.kind = kind;
  node.code = std::move(code);
  node.index = index;
  return node;
}

}  // namespace

OutlineModel::OutlineModel(utlInfoOutput& output, EventSink events, TimerSourceFactory timers)
    : output_(output), events_(std::move(events)) {
  // The callback holds a pointer to this model, so the timer source must not outlive it.
  OutlineTimerSource::Due due = [this](int timer) { TimerDue(timer); };
  timers_ = timers ? timers(std::move(due)) : std::make_unique<GlibTimerSource>(std::move(due));
  // The name is left empty so that BuildSkeleton can tell whether SetCurrentName has already given
  // one.
  rootRecord_ = Record({}, kSectionNode, utlBstring(u"ROOT"));
  BuildPopups();
}

// The timers go first, while the rows that a due sort would touch still exist.
OutlineModel::~OutlineModel() { timers_.reset(); }

// Gives null for 0 and for a deleted row. Since handles are not reused, an old handle cannot turn
// up as some other row.
OutlineRow* OutlineModel::Find(OutlineItem item) {
  const auto it = rows_.find(item);
  return it == rows_.end() ? nullptr : &it->second;
}
const OutlineRow* OutlineModel::Find(OutlineItem item) const {
  const auto it = rows_.find(item);
  return it == rows_.end() ? nullptr : &it->second;
}
const OutlineRow* OutlineModel::Row(OutlineItem item) const { return Find(item); }

// Parent 0 means the top level. An unknown handle gives a shared empty list, whereas ChildList
// throws for one.
const std::vector<OutlineItem>& OutlineModel::ChildrenOf(OutlineItem parent) const {
  static const std::vector<OutlineItem> none;
  if (!parent) return topLevel_;
  const OutlineRow* row = Find(parent);
  return row ? row->children : none;
}
std::vector<OutlineItem>& OutlineModel::ChildList(OutlineItem parent) {
  return parent ? rows_.at(parent).children : topLevel_;
}

OutlineItem OutlineModel::Root() const { return SectionItem(kRootSection); }
// Gives 0 before the skeleton is built or when the number is out of range. The settings pages
// follow the nine sections in the same list, so number 9 is the first page.
OutlineItem OutlineModel::SectionItem(int section) const {
  return section >= 0 && static_cast<std::size_t>(section) < sections_.size() ? sections_[section] : 0;
}
OutlineItem OutlineModel::CommandGroupItem(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < commandGroups_.size() ? commandGroups_[index] : 0;
}
OutlineItem OutlineModel::ParameterGroupItem(int index) const {
  return index >= 0 && static_cast<std::size_t>(index) < parameterGroups_.size() ? parameterGroups_[index] : 0;
}

// The four parameter kinds share one map, so a code can be used only once among them. Null means a
// fixed kind, whose nodes cannot be added, renamed or deleted by code.
OutlineModel::NodeMap* OutlineModel::MapOfKind(std::int32_t kind) {
  switch (kind) {
    case kBlockNode: return &blocks_;
    case kStructureNode: return &structures_;
    case kParameterNode:
    case kGroupParameterNode:
    case kAxisParameterNode:
    case kWorkplaneParameterNode: return &parameters_;
    case kFormatNode: return &formats_;
    case kScriptFunctionNode: return &scriptFunctions_;
    case kTableNode: return &tables_;
    default: return nullptr;
  }
}

// Adds the row and its place among its siblings, but not its map entry, which the caller has to
// make. A position past the end is taken as the end.
OutlineItem OutlineModel::InsertAt(OutlineItem parent, std::size_t position, OutlineNode node, std::int32_t image) {
  const OutlineItem item = nextItem_++;
  OutlineRow& row = rows_[item];
  row.node = std::move(node);
  row.image = image;
  row.parent = parent;
  std::vector<OutlineItem>& siblings = ChildList(parent);
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(std::min(position, siblings.size())), item);
  // The view hears of the row only when it is filled in and stands in its parent's list.
  if (view_) view_->ItemInserted(item);
  return item;
}

// Appends when keep is empty; otherwise it skips the first keep rows and goes before the first
// greater name, so equal names stay in order of arrival. With keep 1 and the rows Default format,
// Alpha, alpha, a new Zulu passes Alpha, stops at alpha and lands at position 2. The rows after
// keep must already be in this order.
OutlineItem OutlineModel::InsertSorted(OutlineItem parent, std::optional<std::size_t> keep, OutlineNode node,
                                       std::int32_t image, bool expand) {
  const std::vector<OutlineItem>& siblings = ChildList(parent);
  std::size_t position = siblings.size();
  if (keep) {
    // Ordinal, case-sensitive: the order of the UTF-16 code units.
    for (position = std::min(*keep, siblings.size()); position < siblings.size(); ++position)
      if (std::u16string_view(rows_.at(siblings[position]).node.name) > std::u16string_view(node.name)) break;
  }
  const OutlineItem item = InsertAt(parent, position, std::move(node), image);
  // The parent opens only while redrawing is on; with redrawing off this same call closes it.
  if (expand && parent) SetExpandedState(parent, enableRedraw_ != 0);
  return item;
}

// The insertion's selection, once the node's container holds it.
void OutlineModel::SelectInserted(OutlineItem item) {
  // While redrawing is off, as during a bulk fill, an added node does not take the selection.
  if (!enableRedraw_) return;
  SelectItem(item);
  if (view_) view_->Repaint();
}

void OutlineModel::SetExpandedState(OutlineItem item, bool expanded) {
  OutlineRow* row = Find(item);
  if (!row) return;
  // While the flag is set the root stays closed.
  if (expanded && item == Root() && collapse_) expanded = false;
  // The view is told only of a real change.
  if (row->expanded == expanded) return;
  row->expanded = expanded;
  if (view_) view_->ExpansionChanged(item);
}

// Records the new state without telling the view, except when the root may not open: then the view
// is notified and the row is left as it was.
void OutlineModel::SetExpanded(OutlineItem item, bool expanded) {
  OutlineRow* row = Find(item);
  if (!row) return;
  if (expanded && item == Root() && collapse_) {
    if (view_) view_->ExpansionChanged(item);  // undone at once
    return;
  }
  row->expanded = expanded;
}

void OutlineModel::SetImage(OutlineItem item, std::int32_t image) {
  if (OutlineRow* row = Find(item)) {
    row->image = image;
    if (view_) view_->ItemChanged(item);
  }
}

// As the project tree: the next sibling, else the parent below the top
// level, else the previous sibling.
OutlineItem OutlineModel::SelectionAfterDeleting(OutlineItem item) const {
  // The item must still be in its parent's list, so DeleteItem asks before it removes anything.
  const OutlineRow* row = Find(item);
  const std::vector<OutlineItem>& siblings = ChildrenOf(row->parent);
  const auto at = std::find(siblings.begin(), siblings.end(), item);
  if (at + 1 < siblings.end()) return *(at + 1);
  // A node directly below the root skips this step, so the previous sibling is preferred to
  // selecting the root.
  if (const OutlineRow* parent = Find(row->parent); parent && parent->parent != 0) return row->parent;
  if (at != siblings.begin()) return *(at - 1);
  return 0;
}

void OutlineModel::Erase(OutlineItem item) {
  OutlineRow* row = Find(item);
  if (!row) return;
  // Erase removes rows but leaves child lists and maps alone, which is why this list can be walked
  // meanwhile. Taking the item out of its parent's list is the caller's job.
  for (OutlineItem child : row->children) Erase(child);
  if (editing_ == item) editing_ = 0;
  rows_.erase(item);
}

void OutlineModel::DeleteItem(OutlineItem item) {
  OutlineRow* row = Find(item);
  if (!row) return;
  // Climbs from the selected row towards the top. Meeting the item on the way means the selection
  // is the item itself or lies below it, and so has to move.
  OutlineItem inside = selected_;
  while (inside && inside != item) inside = Find(inside) ? Find(inside)->parent : 0;
  const bool movesSelection = inside != 0;
  const OutlineItem next = movesSelection ? SelectionAfterDeleting(item) : 0;
  // The view is told while the row and its place in the tree can still be looked up.
  if (view_) view_->ItemRemoving(item);
  std::erase(ChildList(row->parent), item);
  Erase(item);
  if (!movesSelection) return;
  // The containers are whole again before the selection's event goes out.
  selected_ = 0;
  if (next) SelectItem(next);
}

void OutlineModel::EraseMap(NodeMap& map) {
  // The selected row goes alone, so the selection moves as for one deletion.
  if (const OutlineRow* selected = Find(selected_))
    if (const NodeMap* of = MapOfKind(selected->node.kind); of == &map && map.contains(selected->node.code)) {
      const OutlineItem item = selected_;
      // The map entry goes before DeleteItem, because that may select another row and fire its
      // event.
      map.erase(selected->node.code);
      DeleteItem(item);
    }
  std::unordered_set<OutlineItem> doomed;
  for (const auto& [code, item] : map) doomed.insert(item);
  // The nodes of one map can lie under several groups, as blocks do, so the parents are gathered
  // first and each child list is filtered once.
  std::unordered_set<OutlineItem> parents;
  for (OutlineItem item : doomed) {
    if (view_) view_->ItemRemoving(item);
    parents.insert(rows_.at(item).parent);
  }
  for (OutlineItem parent : parents)
    std::erase_if(ChildList(parent), [&](OutlineItem i) { return doomed.contains(i); });
  // The rows are erased only after the child lists have dropped them, so no list names a missing
  // row.
  for (OutlineItem item : doomed) Erase(item);
  map.clear();
}

// Formats are ordered by UTF-16 code units with code 0 first, the same order InsertSorted keeps
// for them. Other containers use LabelLess. The sort is stable, so rows that compare equal keep
// their order.
void OutlineModel::SortChildren(OutlineItem parent, bool formats) {
  OutlineRow* row = Find(parent);
  if (!row || row->children.size() < 2) return;
  auto name = [this](OutlineItem item) -> const utlBstring& { return rows_.at(item).node.name; };
  if (formats) {
    std::stable_sort(row->children.begin(), row->children.end(), [&](OutlineItem a, OutlineItem b) {
      const bool defaultA = rows_.at(a).node.code == u"0", defaultB = rows_.at(b).node.code == u"0";
      // When just one of the two is the default, it is the smaller; two rows that agree on this
      // fall through to their names.
      if (defaultA != defaultB) return defaultA;
      return std::u16string_view(name(a)) < std::u16string_view(name(b));
    });
  } else {
    std::stable_sort(row->children.begin(), row->children.end(),
                     [&](OutlineItem a, OutlineItem b) { return qvctl::LabelLess(name(a), name(b)); });
  }
  if (view_) view_->ChildrenReordered(parent);
}

// Each number from 1 to 7 stands for one container. If the skeleton is not there yet, the handle
// is 0 and SortChildren returns at once.
void OutlineModel::TimerDue(int timer) {
  switch (timer) {
    case 1: return SortChildren(CommandGroupItem(kUserCommandGroup), false);
    case 2: return SortChildren(ParameterGroupItem(kUserParameterGroup), false);
    case 3: return SortChildren(SectionItem(kFormatsSection), true);
    case 4: return SortChildren(SectionItem(kStructuresSection), false);
    case 5: return SortChildren(ParameterGroupItem(kMachineAxisParameterGroup), false);
    case 6: return SortChildren(ParameterGroupItem(kWorkplaneParameterGroup), false);
    case 7: return SortChildren(SectionItem(kTablesSection), false);
    default: timers_->Disarm(timer);
  }
}

// Picks the timer whose container holds nodes of this kind. Kinds without a case arm nothing.
void OutlineModel::StartSort(std::int32_t kind) {
  int timer = 0;
  switch (kind) {
    case kBlockNode: timer = 1; break;
    case kParameterNode: timer = 2; break;
    case kFormatNode: timer = 3; break;
    case kStructureNode: timer = 4; break;
    case kTableNode: timer = 7; break;
    default: return;
  }
  timers_->Arm(timer, 500);
}

void OutlineModel::BuildSkeleton() {
  auto title = [this](const char16_t* english) { return utlBstring(output_.FormatLocalized(english)); };
  // A name set before the skeleton is kept; only an empty one gets the default title.
  if (rootRecord_.name.empty()) rootRecord_.name = title(kSections[kRootSection].english);
  // A second skeleton goes beside the first; the containers name the new one.
  sections_.clear();
  commandGroups_.clear();
  parameterGroups_.clear();
  // The root goes to the end of the top level. Its parent is 0, so the request to expand has no
  // effect here.
  const OutlineItem root = InsertSorted(0, std::nullopt, rootRecord_, kRootImage, true);
  sections_.push_back(root);
  for (int section = 1; section < kSectionCount; ++section) {
    const OutlineItem parent = root;
    const OutlineItem item =
        InsertAt(parent, ChildrenOf(parent).size(),
                 Record(title(kSections[section].english), kSectionNode, {}, section), kSections[section].image);
    sections_.push_back(item);
    // Set directly on the row, since its groups are not there yet; the view is told after
    // everything has been inserted.
    if (section == kCommandsSection) rows_.at(item).expanded = true;
    // The Default format is entered in the formats map like any other, under code 0. If that code
    // is already listed, no second one is made.
    if (section == kFormatsSection && !formats_.contains(u"0"))
      formats_[utlBstring(u"0")] =
          InsertAt(item, 0, Record(title(u"Default format"), kFormatNode, utlBstring(u"0")), kFormatImage);
  }
  for (int index = 0; index < static_cast<int>(std::size(kCommandGroups)); ++index) {
    const OutlineItem parent = sections_[kCommandsSection];
    commandGroups_.push_back(InsertAt(parent, ChildrenOf(parent).size(),
                                      Record(title(kCommandGroups[index]), kCommandGroupNode, {}, index),
                                      kCommandGroupImage));
  }
  for (int index = 0; index < static_cast<int>(std::size(kParameterGroups)); ++index) {
    const OutlineItem parent = sections_[kParametersSection];
    parameterGroups_.push_back(InsertAt(parent, ChildrenOf(parent).size(),
                                        Record(title(kParameterGroups[index]), kParameterGroupNode, {}, index),
                                        kParameterGroupImage));
  }
  for (int page = 0; page < static_cast<int>(std::size(kSettingsPages)); ++page) {
    const OutlineItem parent = sections_[kSettingsSection];
    // Taken before the page is added, so it is the page's own position in sections_: 9 for the
    // first, after the root and eight sections.
    const std::int32_t index = static_cast<std::int32_t>(sections_.size());
    sections_.push_back(InsertAt(parent, ChildrenOf(parent).size(),
                                 Record(title(kSettingsPages[page].english), kSettingsPageNode,
                                        utlBstring::FromUtf8(std::to_string(page + 1)), index),
                                 kSettingsPages[page].image));
  }
  if (view_) view_->ExpansionChanged(sections_[kCommandsSection]);
  // Comes last, so that an event from selecting the root finds the whole skeleton in place.
  SelectInserted(root);
}

void OutlineModel::SetCurrentName(const utlBstring& name) {
  // Kept in the record even when there is no root row yet, for BuildSkeleton to pick up.
  rootRecord_.name = name.empty() ? utlBstring(output_.FormatLocalized(u"NEW option file")) : name;
  if (OutlineRow* root = Find(Root())) {
    root->node.name = rootRecord_.name;
    if (view_) view_->ItemChanged(Root());
  }
}

void OutlineModel::InsertBlock(const std::vector<std::u16string_view>& fields) {
  const utlBstring code(fields[0]);
  // The first line with a code wins; later ones change neither its label nor its state.
  if (blocks_.contains(code)) return;
  OutlineNode node = Record(utlBstring(fields[1]), kBlockNode, code);
  node.user = Number(fields[3]) == 1 ? 1 : 0;
  const std::int32_t state = Number(fields[4]);
  // An unknown state counts as inactive here, whereas SetNodeState stores whatever it is given.
  node.state = state >= 0 && state <= 2 ? state : 0;
  const OutlineItem commands = SectionItem(kCommandsSection);
  OutlineItem parent = 0;
  std::size_t position = 0;
  // Position is still 0, so this block goes before the command groups. Its group field is not
  // looked at.
  if (code == corCode::kProgramStart) {
    parent = commands;
  } else if (code == corCode::kProgramEnd) {
    // Directly after "General", so before "User Commands".
    parent = commands;
    const std::vector<OutlineItem>& children = ChildrenOf(commands);
    const auto general = std::find(children.begin(), children.end(), CommandGroupItem(kGeneralCommandGroup));
    position = general == children.end() ? children.size() : static_cast<std::size_t>(general - children.begin()) + 1;
  } else {
    parent = CommandGroupItem(Number(fields[2]));
    if (!parent) return;  // no such group: no node
    position = ChildrenOf(parent).size();
  }
  // Read before the node is moved into the row.
  const std::int32_t image = BlockImage(node.state);
  blocks_[code] = InsertAt(parent, position, std::move(node), image);
}

void OutlineModel::LinkBlockList(const utlBstring& list) {
  if (!titlesReady_) throw utlReportedError();
  for (std::u16string_view line : Lines(list)) {
    Fields fields(line);
    std::vector<std::u16string_view> values;
    // All five fields are read before anything is inserted, so a line that is too short leaves no
    // partial node. Blocks from earlier lines stay.
    for (int i = 0; i < 5; ++i) values.push_back(fields.Next());
    InsertBlock(values);
  }
}

void OutlineModel::InsertParameter(const std::vector<std::u16string_view>& fields) {
  const utlBstring code(fields[0]);
  const OutlineItem parent = ParameterGroupItem(Number(fields[2]));
  const std::int32_t kind = Number(fields[4]);
  // A group number outside the list drops the line quietly, and so does a code already used by a
  // parameter of whatever kind.
  if (!parent || parameters_.contains(code)) return;
  OutlineNode node = Record(utlBstring(fields[1]), kind, code);
  node.user = Number(fields[3]) == 1 ? 1 : 0;
  const bool numeric = Number(fields[5]) != 0;
  std::int32_t image = kNoImage;
  switch (kind) {
    case kParameterNode:
      image = node.user ? (numeric ? kNumericUserParameterImage : kTextUserParameterImage)
                        : (numeric ? kNumericParameterImage : kTextParameterImage);
      break;
    case kGroupParameterNode: image = node.user ? kUserGroupParameterImage : kGroupParameterImage; break;
    case kAxisParameterNode:
    case kWorkplaneParameterNode: image = kNumericParameterImage; break;
    default: return;  // not a parameter's kind: no node
  }
  // Appended unsorted; LinkParamList sorts when all lines are in.
  parameters_[code] = InsertAt(parent, ChildrenOf(parent).size(), std::move(node), image);
}

void OutlineModel::LinkParamList(const utlBstring& list) {
  if (!titlesReady_) throw utlReportedError();
  for (std::u16string_view line : Lines(list)) {
    Fields fields(line);
    std::vector<std::u16string_view> values;
    for (int i = 0; i < 6; ++i) values.push_back(fields.Next());
    InsertParameter(values);
  }
  // Reached only if no line failed. Every group is sorted, not just those that received rows.
  for (OutlineItem group : parameterGroups_) SortChildren(group, false);
}

void OutlineModel::SetScriptNodesList(const utlBstring& list) {
  // The list replaces the old functions, so an empty list removes them all.
  EraseMap(scriptFunctions_);
  // Entries of three fields, each ended by "|"; the third is the name.
  std::u16string_view rest(list);
  for (;;) {
    std::u16string_view field[3];
    bool whole = true;
    for (auto& f : field) {
      // Empty fields count here, so "f||main|" is one whole entry. Fields would merge the two bars
      // and shift the name.
      const std::size_t bar = rest.find(u'|');
      if (bar == std::u16string_view::npos) {
        whole = false;
        break;
      }
      f = rest.substr(0, bar);
      rest.remove_prefix(bar + 1);
    }
    // Text left without its closing bars is dropped; the entries before it are already in.
    if (!whole) break;
    // The name serves as both label and code, so AddNode ignores a repeated one.
    AddNode(utlBstring(field[2]), utlBstring(field[2]), kScriptFunctionNode);
  }
}

void OutlineModel::AddNode(const utlBstring& name, const utlBstring& code, std::int32_t kind) {
  if (!titlesReady_) return;
  utlBstring label = name;
  utlBstring type;
  if (kind == kParameterNode || kind == kGroupParameterNode) {
    // The name holds label and type, as in "Feed|r". A missing type reads empty and is allowed,
    // but an empty name fails on the second read, before the code is even looked up.
    Fields fields(name);
    label = utlBstring(fields.Next());
    type = utlBstring(fields.Next());
  }
  NodeMap* map = MapOfKind(kind);
  if (!map || map->contains(code)) return;
  OutlineItem parent = 0;
  // By default a node is sorted among all the children of its parent.
  std::optional<std::size_t> keep = 0;
  std::int32_t image = kNoImage;
  bool expand = true, select = true;
  OutlineNode node = Record(label, kind, code);
  node.user = 1;
  switch (kind) {
    case kBlockNode:
      parent = CommandGroupItem(kUserCommandGroup);
      image = BlockImage(0);
      break;
    case kStructureNode:
      parent = SectionItem(kStructuresSection);
      image = kStructureImage;
      break;
    case kParameterNode:
      parent = ParameterGroupItem(kUserParameterGroup);
      image = type == u"s" ? kTextUserParameterImage : kNumericUserParameterImage;
      break;
    case kGroupParameterNode:
      parent = ParameterGroupItem(kUserParameterGroup);
      image = kUserGroupParameterImage;
      break;
    case kFormatNode:
      parent = SectionItem(kFormatsSection);
      keep = 1;  // the Default format stays first
      image = kFormatImage;
      break;
    case kAxisParameterNode:
    case kWorkplaneParameterNode:
      parent = ParameterGroupItem(kind == kAxisParameterNode ? kMachineAxisParameterGroup : kWorkplaneParameterGroup);
      image = kNumericParameterImage;
      // The row becomes an ordinary parameter, while the parent was chosen by the kind passed in.
      // SelectedNodeType therefore gives 4 for it.
      node.kind = kParameterNode;
      node.user = 0;
      expand = select = false;
      break;
    case kScriptFunctionNode:
      parent = SectionItem(kScriptFunctionsSection);
      image = kScriptFunctionImage;
      select = false;
      break;
    case kTableNode:
      parent = SectionItem(kTablesSection);
      image = kTableImage;
      break;
    default: return;
  }
  if (!parent) return;
  const OutlineItem item = InsertSorted(parent, keep, std::move(node), image, expand);
  (*map)[code] = item;
  // The map already holds the item, so an event from this selection finds the node by its code.
  if (expand && select) SelectInserted(item);
}

void OutlineModel::SetCurrentNode(std::int32_t kind, const utlBstring& code) {
  OutlineItem item = 0;
  switch (kind) {
    case kBlockNode:
    case kStructureNode:
    case kParameterNode:
    case kFormatNode:
    case kScriptFunctionNode:
    case kTableNode: {
      // Each kind listed above has a map, so the pointer is not null.
      const NodeMap& map = *MapOfKind(kind);
      if (const auto it = map.find(code); it != map.end()) item = it->second;
      break;
    }
    // Text without leading digits reads as 0 and so selects the first group; the same goes for
    // sections and parameter groups.
    case kCommandGroupNode: item = CommandGroupItem(Number(code)); break;
    case kSectionNode: item = SectionItem(Number(code)); break;
    case kParameterGroupNode: item = ParameterGroupItem(Number(code)); break;
    case kSettingsPageNode:
      // Pages share the list with the sections, so the kind is compared as well as the code.
      for (OutlineItem section : sections_)
        if (const OutlineRow* row = Find(section); row->node.kind == kSettingsPageNode && row->node.code == code)
          item = section;
      break;
    // Kinds 6, 8 and 9 end here and are reported as not found, although their nodes are in the
    // parameters map and kind 4 reaches them.
    default: break;
  }
  // Covers both an unknown code and a skeleton that is not built, since handle 0 has no row. The
  // selection stays as it was.
  if (!Find(item)) Fail199(u"Code %1 not found", code);
  SelectItem(item);
}

void OutlineModel::DeleteNode(const utlBstring& code, std::int32_t kind) {
  NodeMap* map = MapOfKind(kind);
  if (!map) return;
  const auto it = map->find(code);
  if (it == map->end()) return;
  // Copied out because erasing the map entry invalidates the iterator. The entry goes first so
  // that an event from DeleteItem no longer finds the deleted code.
  const OutlineItem item = it->second;
  map->erase(it);
  DeleteItem(item);
  if (view_) view_->Repaint();
}

void OutlineModel::RenameNode(const utlBstring& code, const utlBstring& name, std::int32_t kind) {
  // Script functions use their name as their code, so they are left out. For the other kinds the
  // code and the row's position stay as they are.
  NodeMap* map = kind == kScriptFunctionNode ? nullptr : MapOfKind(kind);
  if (!map) return;
  const auto it = map->find(code);
  if (it == map->end()) return;
  if (OutlineRow* row = Find(it->second)) {
    row->node.name = name;
    if (view_) view_->ItemChanged(it->second);
  }
}

// The kind is ignored and only blocks are searched. A state outside 0 to 2 is kept but shows no
// picture.
void OutlineModel::SetNodeState(const utlBstring& code, std::int32_t, std::int32_t state) {
  const auto it = blocks_.find(code);
  if (it == blocks_.end()) return;
  if (OutlineRow* row = Find(it->second)) {
    row->node.state = state;
    SetImage(it->second, BlockImage(state));
  }
}

void OutlineModel::ChangeIconParam(const utlBstring& type) {
  // Acts on the selected row whatever its kind is.
  if (!selected_) return;
  SetImage(selected_, type == u"r" || type == u"i" ? kNumericUserParameterImage : kTextUserParameterImage);
}

void OutlineModel::ResetNodesStates() {
  if (!titlesReady_) return;
  for (int section : {kSettingsSection, kParametersSection, kFormatsSection, kStructuresSection, kTablesSection,
                      kScriptFunctionsSection})
    SetExpandedState(SectionItem(section), false);
  for (OutlineItem group : commandGroups_) SetExpandedState(group, false);
  for (OutlineItem group : parameterGroups_) SetExpandedState(group, false);
  // The formats map includes the Default format, so that goes too and has to be added again. The
  // fixed sections, groups and pages are in none of these maps and stay.
  for (NodeMap* map : {&blocks_, &parameters_, &structures_, &tables_, &scriptFunctions_, &formats_}) EraseMap(*map);
}

void OutlineModel::SetEnableRedraw(std::int32_t value) {
  enableRedraw_ = value;
  if (value && view_) view_->Repaint();
}

void OutlineModel::SetCollapse(std::int32_t value) {
  const OutlineItem root = Root();
  if (!Find(root)) return;  // nothing to act on: not even the flag is kept
  // The flag changes before the root does, because SetExpandedState refuses to open the root while
  // it is set.
  collapse_ = value ? 1 : 0;
  SetExpandedState(root, !value);
}

std::optional<std::int32_t> OutlineModel::SelectedNodeType() const {
  if (const OutlineRow* row = Find(selected_)) return row->node.kind;
  return std::nullopt;
}

// Gives the index as text for groups and sections and the code for other kinds, the same text
// SetCurrentNode takes. Without a selected row there is no value.
std::optional<utlBstring> OutlineModel::SelectedNodeId() const {
  if (const OutlineRow* row = Find(selected_)) return row->node.CodeText();
  return std::nullopt;
}
