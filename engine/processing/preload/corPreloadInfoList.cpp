/*
 * Keeps copies of preload records in the order they were added, with a walking position that
 * starts before the first one, and counts the records that match a value. Positions outside the
 * list lead to the one empty record, which the walking methods get through At. A static
 * initialiser also hands the output tables the functions through which they read a list.
 */
#include "engine/processing/preload/corPreloadInfoList.h"

#include "engine/foundation/tables/corTableRows.h"

namespace {

// Values of one type compare by value; texts code unit by code unit.
bool SameValue(const qvcom::Variant& a, const qvcom::Variant& b) {
  // The type is compared first, so a real 10.0 does not match an integer 10; a null matches
  // nothing, not even another null.
  if (a.Type() != b.Type() || a.Type() == qvcom::VT_NULL) return false;
  if (a.Type() == qvcom::VT_BSTR) return a.StringValue().Str() == b.StringValue().Str();
  return a == b;
}

// The output tables read their rows through these. Installed when this file
// is linked, which every program that makes a list does (the list's virtual
// table lives here).
const corTableRowOperations kTableRows{
    .count = [](const corPreloadInfoList& list) { return list.Count(); },
    .collectValues = [](const corPreloadInfoList& list, int row, const utlBstring& name,
                        std::vector<qvcom::Variant>& values) { list.At(row).CollectValues(name, values); },
    .firstLinkIndex =
        [](const corPreloadInfoList& list, int row) {
          // A row outside the list yields the empty record, which has no links, so the answer is
          // -1 there too. A linked record that was never added to a list also answers -1.
          const corPreloadInfo& record = list.At(row);
          return record.GetLinkCount() > 0 ? record.GetLink(0)->GetIndex() : -1;
        },
};
// The comma expression runs the installation while statics are initialised; the flag itself only
// gives that call a place to stand.
[[maybe_unused]] const bool kTableRowsInstalled = (corInstallTableRowOperations(kTableRows), true);

}  // namespace

void corPreloadInfoList::Add(const corPreloadInfo& record, utlSafePointer<corPreloadInfo>& link) {
  // The copy takes over the record's links, but records linked back still point at the original.
  // Links between stored records must therefore be made after adding, through `link`. Appending to
  // a deque leaves references to its elements valid, so earlier links hold as the list grows.
  corPreloadInfo& stored = records_.emplace_back(record);
  stored.index_ = count_++;
  link = &stored;
}

void corPreloadInfoList::Add(const corPreloadInfo& record) {
  utlSafePointer<corPreloadInfo> ignored;
  Add(record, ignored);
}

const corPreloadInfo& corPreloadInfoList::At(int index) const {
  if (index < 0 || index >= count_) return null_;
  return records_[static_cast<std::size_t>(index)];
}

const corPreloadInfo& corPreloadInfoList::Current() const { return At(current_); }

const corPreloadInfo& corPreloadInfoList::Next() const {
  // Before the first Advance the position is -1, so this gives record 0, or the empty record when
  // the list is empty.
  return current_ + 1 < count_ ? At(current_ + 1) : At(current_);
}

const corPreloadInfo& corPreloadInfoList::Previous() const { return current_ > 0 ? At(current_ - 1) : null_; }

int corPreloadInfoList::Advance() {
  if (current_ + 1 < count_) ++current_;
  return current_;
}

void corPreloadInfoList::Clear() {
  records_.clear();
  count_ = 0;
  current_ = -1;
}

int corPreloadInfoList::Find(const utlBstring& name, const qvcom::Variant& value,
                             utlSafePointer<corPreloadInfo>& link) {
  int last = -1;
  const int matches = CountMatches(name, value, last);
  if (last >= 0) link = &records_[static_cast<std::size_t>(last)];
  return matches;
}

int corPreloadInfoList::Count(const utlBstring& name, const qvcom::Variant& value) const {
  int last = -1;
  return CountMatches(name, value, last);
}

int corPreloadInfoList::CountMatches(const utlBstring& name, const qvcom::Variant& value, int& last) const {
  int matches = 0;
  for (int i = 0; i < count_; ++i) {
    // GetValue also looks in linked records, so a record can match by a value it does not hold
    // itself. A record without the name answers an empty value and so matches an empty `value`.
    if (!SameValue(records_[static_cast<std::size_t>(i)].GetValue(name), value)) continue;
    ++matches;
    last = i;
  }
  return matches;
}
