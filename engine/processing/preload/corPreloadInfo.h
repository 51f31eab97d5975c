#pragma once
// One record of the preload scan, which reads the input once before the run:
// a tool or a toolpath with the parameters of its command. The tool and
// toolpath tables and the toolpath start read these records; the scan that
// fills them belongs to the processors.
#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"

class corPreloadInfo {
 public:
  virtual ~corPreloadInfo() = default;

  // The record's own value of a parameter (TN: the toolpath's tool number),
  // else that of the first linked record holding it, else an empty value.
  virtual qvcom::Variant GetValue(const utlBstring& name) const = 0;
  // True for the record a list answers at a position outside it.
  virtual bool IsNull() const = 0;
  // The record's position in its list; -1 when unknown.
  virtual int GetIndex() const = 0;
  // The records of the other kind that belong to this one, in order: for a
  // toolpath its tool, for a tool the toolpaths that use it.
  virtual int GetLinkCount() const = 0;
  virtual utlSafePointer<corPreloadInfo> GetLink(int index) const = 0;
};
