/*
 * Creates output tables by type and settles which layout each one ends up with. CreateTable fills
 * the map; ResolveConfigReferences then walks it, letting FindLayoutSource follow each table's
 * chain of ids and copying the layout found at the end.
 */
#include "engine/foundation/tables/corTableMap.h"

#include <algorithm>
#include <vector>

#include "engine/foundation/tables/corTableTool.h"
#include "engine/foundation/tables/corTableToolPath.h"

namespace {

// The reference of a table that takes no other's layout.
constexpr std::u16string_view kNoReference = u"none";

}  // namespace

utlSmartPtr<corTableBase> corTableMap::CreateTable(const utlBstring& id, const corTableDefinition& definition,
                                                   utlSafePointer<corRegisterLookup> registers,
                                                   utlSafePointer<corWordFormatMap> formats) {
  utlSmartPtr<corTableBase> table;
  if (definition.type == u"Tool Table") table.Attach(new corTableTool(definition, registers, formats));
  else if (definition.type == u"ToolPath Table")
    table.Attach(new corTableToolPath(definition, registers, formats));
  else
    return table;
  return (*this)[id] = table;
}

const corTableBase& corTableMap::FindLayoutSource(const corTableBase& table) const {
  std::vector<const corTableBase*> met{&table};
  const corTableBase* current = &table;
  while (current->GetDefinition().configReference != kNoReference) {
    const auto found = find(current->GetDefinition().configReference);
    if (found == end() || !found->second) return table;
    current = found->second.get();
    // With D to A, A to B and B to A, met holds D, A and B when A comes up again, so D is
    // returned; without this check the loop would never end.
    if (std::find(met.begin(), met.end(), current) != met.end()) return table;
    met.push_back(current);
  }
  return *current;
}

void corTableMap::ResolveConfigReferences() {
  for (auto& [id, table] : *this) {
    if (!table) continue;
    const corTableBase& source = FindLayoutSource(*table);
    // The order of the tables does not matter: a chain's end refers to no other table, so its
    // layout is not overwritten here.
    if (&source != table.get()) table->CopyLayout(source);
  }
}
