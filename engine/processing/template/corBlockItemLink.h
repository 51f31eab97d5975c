#pragma once
// Links make an item's output depend on whether other parameters are written
// in the same line: a link with sign 1 needs its parameter written, one with
// sign 0 needs it not written.
#include <cstdint>
#include <vector>

#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlSafePointer.h"

class corBlockItemLink {
 public:
  corBlockItemLink() = default;
  corBlockItemLink(std::int32_t sign, utlSafePointer<corRegBase> reg) : Sign(sign), Register(reg) {}
  virtual ~corBlockItemLink() = default;

  std::int32_t Sign = 0;
  utlSafePointer<corRegBase> Register;
};

class corBlockItemLinksCollection {
 public:
  corBlockItemLinksCollection() = default;
  virtual ~corBlockItemLinksCollection() = default;

  // The verdict of the links in the line evaluated at `lineCounter`:
  // 1 all satisfied (also without links), 0 some parameter not settled yet,
  // 3 the item is not written.
  int LinksResult(int lineCounter) const;

  bool IsEmpty() const { return LinkList.empty(); }

  std::vector<corBlockItemLink> LinkList;
};
