#pragma once
// What a table reads of the preload list of its rows: the number of records,
// a record's values for one column and a toolpath record's tool. The lists
// belong to the engine's processing library, which installs these operations
// wherever it is linked (corPreloadInfoList.cpp); the foundation knows the
// list by name only and needs nothing of that library.
#include <vector>

#include "compat/object/variant.h"
#include "engine/foundation/util/utlBstring.h"

class corPreloadInfoList;

struct corTableRowOperations {
  int (*count)(const corPreloadInfoList& list);
  // Empties `values`, then fills it as corPreloadInfo::CollectValues does.
  void (*collectValues)(const corPreloadInfoList& list, int row, const utlBstring& name,
                        std::vector<qvcom::Variant>& values);
  // The index of the record's first linked record; -1 when it has none.
  int (*firstLinkIndex)(const corPreloadInfoList& list, int row);
};

// Installed once, before main; the operations must outlive every table.
void corInstallTableRowOperations(const corTableRowOperations& operations);
// Null until installed: then a list has no rows.
const corTableRowOperations* corTableRows();
