#pragma once
// The preload scan's toolpath records for the start blocks: one record per
// toolpath with its tool number TN.
#include <initializer_list>

#include "engine/processing/preload/corPreloadInfoList.h"

namespace qvtest {

class ToolpathPreload {
 public:
  explicit ToolpathPreload(std::initializer_list<double> tools) {
    for (double tool : tools) {
      corPreloadInfo record;
      record.AddValue(u"TN", qvcom::Variant(tool));
      toolpaths.Add(record);
    }
  }

  corPreloadInfoList toolpaths;
};

}  // namespace qvtest
