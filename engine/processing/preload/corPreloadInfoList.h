#pragma once
// The ordered records of one kind (tools, or toolpaths) that the preload scan
// made. A position outside the list answers the list's empty record, so the
// readers never fail on an index.
#include <vector>

#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/processing/preload/corPreloadInfo.h"

class corPreloadInfoList {
 public:
  virtual ~corPreloadInfoList() = default;

  virtual int Count() const = 0;
  // The record at a position; the empty record outside 0 to Count() - 1.
  virtual const corPreloadInfo& At(int index) const = 0;
  // The record after the list's position (which starts before the first);
  // at the end the last one, and the empty record when the list is empty.
  virtual const corPreloadInfo& Next() = 0;
  // Empties `values`, then fills it with the record's own value of the
  // parameter when it has one, otherwise with every non-empty value that its
  // linked records give, in order. Values are texts held as strings.
  virtual void CollectValues(const corPreloadInfo& record, const utlBstring& name,
                             std::vector<qvcom::Variant>& values) const = 0;
};
