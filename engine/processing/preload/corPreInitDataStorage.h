#pragma once
// Parameter values that a client sets on the engine at any time (the batch
// front end sets the product version and the output and option-file names
// before the option file is loaded). They wait here until the next run has
// built its registers, which then take them; the caller empties the store
// right after.
#include "engine/foundation/registers/corRegisterLookup.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlRingList.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/messages/corInfoOutput.h"

class corPreInitDataStorage {
 public:
  struct XStorageItem {
    utlBstring name;  // register id
    utlBstring value;
  };

  corPreInitDataStorage(utlSafePointer<corRegisterLookup> registers, utlSafePointer<corInfoOutput> output);
  virtual ~corPreInitDataStorage() = default;

  // Appends the pair; nothing is checked and a name may come more than once.
  void Store(const utlBstring& name, const utlBstring& value);
  // Gives every stored value, in order, to its register by the register's own
  // type (an unknown name creates an untyped register, which takes nothing).
  // A register's own error is raised as usual.
  void Apply();
  void Clear() { items_.Clear(); }
  utlRingList<XStorageItem>& Items() { return items_; }

 private:
  utlSafePointer<corInfoOutput> output_;
  utlRingList<XStorageItem> items_;
  utlSafePointer<corRegisterLookup> registers_;
};
