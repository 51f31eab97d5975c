#pragma once
// The option file's output tables by id. Table items and the table preview
// find their table here; the engine empties the map whenever it resets.
#include <map>

#include "engine/foundation/formats/corWordFormatMap.h"
#include "engine/foundation/registers/corRegisterLookup.h"
#include "engine/foundation/tables/corTableBase.h"
#include "engine/foundation/tables/corTableDefinition.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

class corTableMap : public std::map<utlBstring, utlSmartPtr<corTableBase>> {
 public:
  virtual ~corTableMap() = default;

  // Makes a tool table for the type "Tool Table", a toolpath table for
  // "ToolPath Table" (exactly), and puts it under the id, replacing a table
  // of that id. Any other type makes no table and no entry: the result is
  // then null.
  utlSmartPtr<corTableBase> CreateTable(const utlBstring& id, const corTableDefinition& definition,
                                        utlSafePointer<corRegisterLookup> registers,
                                        utlSafePointer<corWordFormatMap> formats);
  // Once all tables are read: every table whose configReference names
  // another takes the layout of the table at the end of that chain. A chain
  // that reaches a missing table or comes back to a table already met
  // leaves the table with its own layout.
  void ResolveConfigReferences();

 private:
  // The table whose layout `table` takes; `table` itself when it has none.
  const corTableBase& FindLayoutSource(const corTableBase& table) const;
};
