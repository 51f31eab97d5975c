#pragma once
// One record of the preload scan, which reads the program model once before
// the run: a tool or a toolpath with the typed parameters of its command, and
// links to the records of the other kind that belong to it (for a toolpath
// its tool, for a tool the toolpaths that use it). The tool and toolpath
// tables and the toolpath start read these records.
#include <map>
#include <vector>

#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corPreloadInfo {
 public:
  corPreloadInfo() = default;
  // A copy has the same values, links and index.
  corPreloadInfo(const corPreloadInfo&) = default;
  corPreloadInfo& operator=(const corPreloadInfo&) = default;
  virtual ~corPreloadInfo() = default;

  // The own value of the name, else FindInLinked, else an empty value.
  virtual const qvcom::Variant& GetValue(const utlBstring& name) const;
  // Keeps the first value given for a name.
  virtual void AddValue(const utlBstring& name, const qvcom::Variant& value);
  // Links both ways: each record appends the other to its links.
  virtual void Link(corPreloadInfo& other);
  // True for the record a list answers at a position outside it.
  virtual bool IsNull() const { return false; }
  // The number of own values.
  virtual int Count() const { return static_cast<int>(values_.size()); }
  // The own value of the first linked record that has the name, else empty.
  virtual const qvcom::Variant& FindInLinked(const utlBstring& name) const;

  // Empties `values`, then gives it the own value of the name, or else every
  // non-empty value of the linked records in link order.
  void CollectValues(const utlBstring& name, std::vector<qvcom::Variant>& values) const {
    values.clear();
    const auto own = values_.find(name);
    if (own != values_.end()) {
      values.push_back(own->second);
      return;
    }
    for (const auto& link : links_) {
      const qvcom::Variant& value = link->GetValue(name);
      if (!value.IsEmpty()) values.push_back(value);
    }
  }

  // The position in the list that holds the record; -1 before it is added.
  int GetIndex() const { return index_; }
  int GetLinkCount() const { return static_cast<int>(links_.size()); }
  const utlSafePointer<corPreloadInfo>& GetLink(int index) const { return links_[static_cast<std::size_t>(index)]; }

 protected:
  static const qvcom::Variant& EmptyValue();

 private:
  friend class corPreloadInfoList;

  std::map<utlBstring, qvcom::Variant> values_;
  std::vector<utlSafePointer<corPreloadInfo>> links_;
  int index_ = -1;
};

// The answer of a list for "no record": empty, and it stays empty.
class corPreloadInfoNull : public corPreloadInfo {
 public:
  void AddValue(const utlBstring&, const qvcom::Variant&) override {}
  bool IsNull() const override { return true; }
};
