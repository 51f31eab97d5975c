/*
 * Keeps the items in store_ and mirrors them into field_, the on-screen list, which exists only
 * between ActivateWidget and DeactivateWidget. Both must hold the items in the same order, since a
 * position read from the list is looked up in the store to get an ID or a name. Page calls update
 * both, or the store alone while there is no list, and current_ is the index Fill selects after a
 * rebuild. User actions arrive through the OnCombo callbacks, which raise events or move the
 * selection.
 */
#include "controls/popups/qvlComboBox.h"

#include <algorithm>
#include <vector>

#include "controls/popups/qvlViewsLoader.h"

using qvcom::Bstr;
using qvcom::HRESULT;

namespace {

// Each key outside the edit field restarts this wait, so keys at 0 and 400 ms are searched for
// together at 900 ms.
constexpr int kTypeAheadMs = 500;
constexpr char16_t kTab = u'\t';

// Keys typed into any combo box of the process gather here.
std::u16string& TypeAheadBuffer() {
  static std::u16string buffer;
  return buffer;
}

}  // namespace

qvlComboBox::qvlComboBox() = default;

// Drops the list while the whole object is still alive. It was given this object as its event
// receiver, and by declaration order the strings below field_ would otherwise be destroyed before
// it.
qvlComboBox::~qvlComboBox() { field_.reset(); }

// Replaces all items. "1|A\n2|B" is cut at index 3 into "1|A", and the last line, having no line
// break, runs to the end of the text. Blank lines are skipped. The view being cut points into
// lastItems_, which must not change during the loop.
HRESULT qvlComboBox::AddComboBoxItems(Bstr items) {
  store_.Clear();
  lastItems_ = items.Str();
  std::u16string_view rest = lastItems_;
  while (!rest.empty()) {
    const std::size_t end = std::min(rest.find(u'\n'), rest.size());
    if (end > 0) store_.AddLine(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  Fill();
  return qvcom::S_OK;
}

HRESULT qvlComboBox::AddSingle(Bstr line) {
  if (!field_) {
    store_.AddLine(line.Str());
    return qvcom::S_OK;
  }
  // The selection is remembered by ID, because adding a line can shift positions.
  const int shown = field_->Selected();
  const std::u16string shownId = store_.At(shown).id;
  const qvlComboBoxItem* added = nullptr;
  // False means a new item, for which one insertion is enough; true means an item already there
  // was moved, so the list is rebuilt.
  if (!store_.AddLine(line.Str(), &added)) {
    field_->InsertEntry(added->position, added->name);
    return qvcom::S_OK;
  }
  // The item moved in the store: the list follows it, and the selection
  // stays on the item it showed, so a pick by position still names it.
  Fill();
  if (shown >= 0) Select(current_ = store_.ById(shownId).position);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboBoxItemID(Bstr* id) {
  if (!id) return qvcom::E_POINTER;
  *id = Bstr(store_.At(ReadSelection()).id);
  return qvcom::S_OK;
}

// An unknown ID leaves the selection alone and still succeeds. With no list only current_ changes,
// for the next Fill to select.
HRESULT qvlComboBox::put_ComboBoxItemID(Bstr id) {
  const std::int32_t position = store_.ById(id.Str()).position;
  if (position >= 0) Select(current_ = position);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboBoxItemPos(std::int32_t* position) {
  if (!position) return qvcom::E_POINTER;
  *position = ReadSelection();
  return qvcom::S_OK;
}

HRESULT qvlComboBox::put_ComboBoxItemPos(std::int32_t position) {
  if (position >= 0) Select(current_ = position);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboBoxItemName(Bstr* name) {
  if (!name) return qvcom::E_POINTER;
  *name = Bstr(store_.At(ReadSelection()).name);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::put_ComboBoxItemName(Bstr name) {
  const std::int32_t position = store_.ByName(name.Str()).position;
  if (position >= 0) Select(current_ = position);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboStyle(std::int32_t* style) {
  if (!style) return qvcom::E_POINTER;
  *style = style_;
  return qvcom::S_OK;
}

HRESULT qvlComboBox::put_ComboStyle(std::int32_t style) {
  const bool wasEditable = style_ != 0;
  style_ = style;
  // Only a change between zero and nonzero reaches the list: going from 1 to 2 leaves it editable
  // without a call.
  if (field_ && wasEditable != (style_ != 0)) field_->SetEditable(style_ != 0);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboWidth(std::int32_t* width) {
  if (!width) return qvcom::E_POINTER;
  *width = width_;
  return qvcom::S_OK;
}

HRESULT qvlComboBox::put_ComboWidth(std::int32_t width) {
  width_ = width;
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboForbiddenChars(Bstr* chars) {
  if (!chars) return qvcom::E_POINTER;
  *chars = Bstr(forbiddenChars_);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::put_ComboForbiddenChars(Bstr chars) {
  forbiddenChars_ = chars.Str();
  return qvcom::S_OK;
}

HRESULT qvlComboBox::DelComboCurSelItem() { return qvcom::S_OK; }

HRESULT qvlComboBox::CleanComboBox() {
  store_.Clear();
  current_ = 0;
  if (field_) field_->SetEntries({});
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_ComboHWND(std::int32_t* created) {
  if (!created) return qvcom::E_POINTER;
  *created = field_ ? 1 : 0;
  return qvcom::S_OK;
}

HRESULT qvlComboBox::put_Disabled(std::int32_t disabled) {
  disabled_ = disabled;
  if (field_) field_->SetEnabled(disabled_ == 0);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::get_Disabled(std::int32_t* disabled) {
  if (!disabled) return qvcom::E_POINTER;
  *disabled = disabled_;
  return qvcom::S_OK;
}

// Works on the list's entries, not the store, so it does nothing before activation. The search
// starts at entry 1 and tries entry 0 last: with equal names at 0 and 2, entry 2 is selected.
HRESULT qvlComboBox::SetComboBoxItemName(Bstr name, std::int32_t fire) {
  if (!field_) return qvcom::S_OK;
  const int found = FindEntry(name.Str(), 0);
  if (found < 0) return qvcom::S_OK;
  field_->Select(found);
  if (fire != 0) {
    const qvcom::ComPtr<qvlComboBox> keep(this);
    NotifyChange(name.Str());
  }
  return qvcom::S_OK;
}

// Gives -1 when there is no list, which tells that case from an empty list's 0.
HRESULT qvlComboBox::get_ComboLength(std::int32_t* length) {
  if (!length) return qvcom::E_POINTER;
  *length = field_ ? field_->Count() : -1;
  return qvcom::S_OK;
}

HRESULT qvlComboBox::Remove(Bstr id) {
  const std::int32_t position = store_.ById(id.Str()).position;
  if (position < 0) return qvcom::S_OK;
  if (field_) field_->DeleteEntry(position);
  // The selection moves to the item before the removed one: removing position 3 selects 2, and
  // removing 0 selects the new first item.
  Select(current_ = std::max(position - 1, 0));
  store_.Remove(id.Str());
  return qvcom::S_OK;
}

HRESULT qvlComboBox::Rename(Bstr id, Bstr name) {
  const std::int32_t old = store_.ById(id.Str()).position;
  if (old < 0) return qvcom::S_OK;
  const int selected = field_ ? field_->Selected() : -1;
  current_ = std::max(selected, 0);
  store_.Rename(id.Str(), name.Str());
  if (!field_) return qvcom::S_OK;
  // Looked up again because a new name can change the item's place in the store.
  const std::int32_t now = store_.ById(id.Str()).position;
  // Deleting first makes the new position valid for the insertion. If an item moves from 0 to 2 in
  // a list of three, the deletion leaves two entries and the insertion at 2 appends it.
  field_->DeleteEntry(old);
  field_->InsertEntry(now, name.Str());
  if (selected == old) Select(current_ = now);
  return qvcom::S_OK;
}

HRESULT qvlComboBox::FindItemPos(Bstr id, std::int32_t* position) {
  if (!position) return qvcom::E_POINTER;
  *position = store_.ById(id.Str()).position;
  return qvcom::S_OK;
}

HRESULT qvlComboBox::ActivateWidget(void** widget) {
  if (!widget) return qvcom::E_POINTER;
  if (field_) return qvcom::E_UNEXPECTED;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  field_ = views->CreateComboField(style_ != 0, *this);
  if (!field_) return qvcom::E_FAIL;
  // The list is new, so settings and items stored before activation are applied to it now.
  field_->SetEnabled(disabled_ == 0);
  Fill();
  *widget = field_->Widget();
  // Holds a reference during the event, as a handler may release the last other one.
  const qvcom::ComPtr<qvlComboBox> keep(this);
  events_.Fire(IqvlComboBoxEvents::kOnComboCreate, {qvcom::Variant(true)});
  return qvcom::S_OK;
}

// The host sizes the widget to the rectangle itself.
HRESULT qvlComboBox::SetWidgetRect(const qvcom::ControlRect&) { return qvcom::S_OK; }

HRESULT qvlComboBox::FocusWidget() {
  if (field_) field_->Focus();
  return qvcom::S_OK;
}

// The store and current_ outlive the list, so a later activation can fill a new one from them.
HRESULT qvlComboBox::DeactivateWidget() {
  if (!field_) return qvcom::S_FALSE;
  field_.reset();
  return qvcom::S_OK;
}

void qvlComboBox::Fill() {
  if (!field_) return;
  std::vector<std::u16string> names;
  names.reserve(static_cast<std::size_t>(store_.Size()));
  for (const auto& item : store_.InDisplayOrder()) names.push_back(item->name);
  field_->SetEntries(names);
  if (current_ >= 0) field_->Select(current_);
}

void qvlComboBox::Select(std::int32_t position) {
  if (field_) field_->Select(position);
}

// Reading also writes: without a list it sets current_ to 0, which the next Fill then selects.
std::int32_t qvlComboBox::ReadSelection() {
  current_ = field_ ? std::max(field_->Selected(), 0) : 0;
  return current_;
}

// Needs field_. With three entries and start 0 it tries 1, 2, 0; an empty list skips the loop, so
// the modulo never divides by zero.
int qvlComboBox::FindEntry(std::u16string_view text, int start) const {
  const int count = field_->Count();
  for (int step = 1; step <= count; ++step) {
    const int i = (start + step) % count;
    if (qvlCompareFolded(field_->EntryText(i), text) == 0) return i;
  }
  return -1;
}

void qvlComboBox::NotifyChange(std::u16string_view name) {
  // A handler that changes the selection with fire set would otherwise raise the event again from
  // inside itself, without end.
  if (firing_) return;
  const std::u16string text(name.empty() && field_ ? field_->Text() : name);
  firing_ = true;
  events_.Fire(IqvlComboBoxEvents::kOnComboChange, {qvcom::Variant(text)});
  firing_ = false;
}

void qvlComboBox::OnComboPicked() {
  const qvcom::ComPtr<qvlComboBox> keep(this);
  NotifyChange(u"");
}

bool qvlComboBox::OnComboKey(char16_t unshifted, bool inField) {
  const qvcom::ComPtr<qvlComboBox> keep(this);
  // Type-ahead is the list's: what the user types into the edit field stays his.
  if (!inField) {
    // Control characters such as Tab stay out of the search text, though they still restart the
    // wait.
    if (unshifted > 31) TypeAheadBuffer() += unshifted;
    if (field_) field_->RestartTypeAheadTimer(kTypeAheadMs);
  }
  if (unshifted != kTab) return false;
  events_.Fire(IqvlComboBoxEvents::kOnTabPress);
  return true;
}

void qvlComboBox::OnComboTypeAheadTimeout() {
  std::u16string& buffer = TypeAheadBuffer();
  if (buffer.empty()) return;
  // The buffer is shared, so the box whose wait ends first uses up the text and clears it, even
  // when nothing matches and the selection stays.
  const std::int32_t position = store_.FirstAtOrAfter(buffer).position;
  if (position >= 0) Select(current_ = position);
  buffer.clear();
}

void qvlComboBox::OnComboEditEnded(std::u16string_view text) {
  const qvcom::ComPtr<qvlComboBox> keep(this);
  // Copied first, since adding the item changes the list the text may come from.
  const std::u16string typed(text);
  // A new text serves as both ID and name: "Blue" is added as "Blue|Blue".
  if (FindEntry(typed, 1) < 0) AddSingle(Bstr(typed + u"|" + typed));
  events_.Fire(IqvlComboBoxEvents::kOnComboChange, {qvcom::Variant(typed)});
}

HRESULT qvlComboBox::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IqvlComboBox*>(this), lists, eventInterface, out);
}

HRESULT qvlComboBox::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  if (!eventInterface || !members) return qvcom::E_POINTER;
  // Static because the caller receives a pointer to it that must stay valid after the return.
  static const qvcom::TypeInfo info{{{u"OnComboCreate", IqvlComboBoxEvents::kOnComboCreate, qvcom::DISPATCH_METHOD},
                                     {u"OnComboChange", IqvlComboBoxEvents::kOnComboChange, qvcom::DISPATCH_METHOD},
                                     {u"OnTabPress", IqvlComboBoxEvents::kOnTabPress, qvcom::DISPATCH_METHOD}}};
  *eventInterface = IqvlComboBoxEvents::iid;
  *members = &info;
  return qvcom::S_OK;
}
