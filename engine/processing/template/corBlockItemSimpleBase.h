/*
 * Holds each item's own copy of its links and flags, and supplies the line counter that the links
 * are checked against.
 */
#pragma once
// The items that carry links to other parameters and output flags: texts
// and parameters.
#include "engine/processing/template/corBlockItemBase.h"
#include "engine/processing/template/corBlockItemFlags.h"
#include "engine/processing/template/corBlockItemLink.h"

class corBlockItemSimpleBase : public corBlockItemBase {
 public:
  corBlockItemSimpleBase(utlSafePointer<corInfoOutput> output, utlSafePointer<corSharedData> shared,
                         const corBlockItemLinksCollection& links, const corBlockItemFlags& flags)
      : corBlockItemBase(output, shared), Links(links), Flags(flags) {}

  // No links; the flags -1, -1, 0, 0.
  void Reset() override;

  const corBlockItemLinksCollection& GetLinks() const { return Links; }
  const corBlockItemFlags& GetFlags() const { return Flags; }

 protected:
  bool HasLinks() const { return !Links.IsEmpty(); }
  // Falls back to 0 without shared data; a linked register counts as part of the line only while
  // its CheckSerial equals this number.
  int LineCounter() const { return SharedData ? SharedData->LineCounter : 0; }

  corBlockItemLinksCollection Links;
  corBlockItemFlags Flags;
};
