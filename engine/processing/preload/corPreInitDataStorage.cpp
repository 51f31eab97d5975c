/*
 * Queues name and value pairs and hands them to the registers in the order they were stored.
 */
#include "engine/processing/preload/corPreInitDataStorage.h"

corPreInitDataStorage::corPreInitDataStorage(utlSafePointer<corRegisterLookup> registers,
                                             utlSafePointer<corInfoOutput> output)
    : output_(output), registers_(registers) {}

void corPreInitDataStorage::Store(const utlBstring& name, const utlBstring& value) {
  items_.Append(XStorageItem{name, value});
}

void corPreInitDataStorage::Apply() {
  // The items stay in the list, so a second Apply without Clear sets them again.
  for (const XStorageItem& item : items_) registers_->GetRegister(item.name)->SetFromTypedText(item.value);
}
