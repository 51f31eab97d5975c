/*
 * Passes a text assigned to this register on to another one, found by the name that register DN
 * holds at that moment. DN must therefore be set first.
 */
#include "engine/foundation/registers/corRegUDPValue.h"

#include "engine/foundation/registers/corSharedData.h"

corRegUDPValue::corRegUDPValue(const utlBstring& id, utlSafePointer<corSharedData> shared,
                               utlSafePointer<utlInfoOutput> output, utlSafePointer<corRegisterLookup> registers)
    : corRegBase(id, shared, output), registers_(registers) {
  DefineType(kString);
}

void corRegUDPValue::SetString(const utlBstring& text) {
  if (!registers_ || !Shared()) return;
  // The names are stored with their prefix, so "Depth" in DN is looked up as "udp_Depth" when the
  // prefix is "udp_".
  const utlBstring name = Shared()->UserParameterPrefix + registers_->GetRegister(u"DN")->GetString(1);
  const utlSafePointer<corRegBase>& target = registers_->FindByParameterName(name);
  if (target) target->SetFromTypedText(text);
}
