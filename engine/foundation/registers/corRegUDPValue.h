#pragma once
// Kind 11: DV, the value of a user parameter. Assigning a text to it assigns
// the text to the user parameter whose display name register DN holds.
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/registers/corRegisterLookup.h"

class corRegUDPValue : public corRegBase {
 public:
  corRegUDPValue(const utlBstring& id, utlSafePointer<corSharedData> shared, utlSafePointer<utlInfoOutput> output,
                 utlSafePointer<corRegisterLookup> registers);
  int GetKind() override { return 11; }

  // Assigns the text, by that register's own type, to the user parameter
  // named by DN; nothing happens when there is none. DV keeps its own value.
  void SetString(const utlBstring& text) override;

 private:
  utlSafePointer<corRegisterLookup> registers_;
};
