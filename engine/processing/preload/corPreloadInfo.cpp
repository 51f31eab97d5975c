/*
 * Looks a name up in a record's own values, then in the own values of its linked records in link
 * order, and otherwise answers one shared empty value.
 */
#include "engine/processing/preload/corPreloadInfo.h"

const qvcom::Variant& corPreloadInfo::EmptyValue() {
  // Static, because callers receive a reference that must outlive the call.
  static const qvcom::Variant empty;
  return empty;
}

const qvcom::Variant& corPreloadInfo::GetValue(const utlBstring& name) const {
  const auto own = values_.find(name);
  return own != values_.end() ? own->second : FindInLinked(name);
}

void corPreloadInfo::AddValue(const utlBstring& name, const qvcom::Variant& value) { values_.try_emplace(name, value); }

void corPreloadInfo::Link(corPreloadInfo& other) {
  links_.emplace_back(&other);
  other.links_.emplace_back(this);
}

const qvcom::Variant& corPreloadInfo::FindInLinked(const utlBstring& name) const {
  for (const auto& link : links_) {
    // Reads the link's own map and not its GetValue: links go both ways, so a recursive lookup of
    // a missing name would bounce between two records without end.
    const auto found = link->values_.find(name);
    if (found != link->values_.end()) return found->second;
  }
  return EmptyValue();
}
