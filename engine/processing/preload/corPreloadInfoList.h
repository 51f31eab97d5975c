#pragma once
// The records of one kind (tools, or toolpaths) that the preload scan made,
// in the order they were added, with a position for walking them. Every
// position outside the list answers the list's empty record, so readers
// never fail on an index. Records stay at their address while the list
// grows: the links between records point at the stored copies.
//
// The foundation's tables read lists through the operations this library
// installs (engine/foundation/tables/corTableRows.h).
#include <deque>

#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/preload/corPreloadInfo.h"

class corPreloadInfoList {
 public:
  corPreloadInfoList() = default;
  corPreloadInfoList(const corPreloadInfoList&) = delete;
  corPreloadInfoList& operator=(const corPreloadInfoList&) = delete;
  virtual ~corPreloadInfoList() = default;

  // Stores a copy, indexed by its position; `link` points at the copy.
  virtual void Add(const corPreloadInfo& record, utlSafePointer<corPreloadInfo>& link);
  virtual void Add(const corPreloadInfo& record);
  // The record at the list's position; the empty record before the first Advance.
  virtual const corPreloadInfo& Current() const;
  // The record after the position, or the one at it when none follows.
  virtual const corPreloadInfo& Next() const;
  // The record before the position; the empty record at or before the first.
  virtual const corPreloadInfo& Previous() const;
  // Moves the position on when a record follows; returns the position.
  virtual int Advance();
  virtual void Clear();
  // The empty record outside 0 to Count() - 1.
  virtual const corPreloadInfo& At(int index) const;
  // The number of records whose value of `name` has the type of `value` and
  // equals it; `link` is set to the last of them and left alone when none.
  virtual int Find(const utlBstring& name, const qvcom::Variant& value, utlSafePointer<corPreloadInfo>& link);
  virtual int Count(const utlBstring& name, const qvcom::Variant& value) const;

  // The number of records.
  int Count() const { return count_; }

 private:
  // The number of matches of Find; `last` becomes the index of the last one.
  int CountMatches(const utlBstring& name, const qvcom::Variant& value, int& last) const;

  std::deque<corPreloadInfo> records_;
  int current_ = -1;
  corPreloadInfoNull null_;
  int count_ = 0;
};
