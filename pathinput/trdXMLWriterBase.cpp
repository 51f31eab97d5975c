/*
 * Reduces the typed, bound and combined operations of a writer to two that a derived class
 * supplies, StartCommand and AddTypedParameter. Numbers become text on the way, and bound names
 * are turned back from an index into their stored text. The index comes from BindName of the same
 * writer and must be obtained before any bound operation uses it.
 */
#include "pathinput/trdXMLWriterBase.h"

#include "pathinput/trdNumbers.h"

namespace {

// A name of one to three code units as one number (its units and its
// length), so that the names of coordinates compare at once; 0 for others.
std::uint64_t ShortNameKey(std::u16string_view name) {
  if (name.empty() || name.size() > 3) return 0;
  std::uint64_t key = name.size();
  // The length fills the lowest 16 bits and each unit the next 16, so three units just fit into 64
  // bits. For "X" (0x58) the key is 0x580001. The length keeps a key from being 0.
  for (std::size_t i = 0; i < name.size(); ++i) key |= std::uint64_t{name[i]} << (16 * (i + 1));
  return key;
}

}  // namespace

trdXMLWriterBase::HRESULT trdXMLWriterBase::SetRootAttribute(std::u16string_view name, std::u16string_view value) {
  rootAttributes[utlBstring(name)] = utlBstring(value);
  return qvcom::S_OK;
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddIntegerText(std::u16string_view name, std::u16string_view value,
                                                           std::u16string_view target) {
  return AddTypedParameter(name, value, kValueInteger, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddInteger(std::u16string_view name, std::int32_t value,
                                                       std::u16string_view target) {
  trdNumberBuffer text;
  // The buffer ends with this call, so AddTypedParameter must copy the text if it keeps it.
  return AddTypedParameter(name, trdIntegerText(value, text), kValueInteger, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddString(std::u16string_view name, std::u16string_view value,
                                                      std::u16string_view target) {
  return AddTypedParameter(name, value, kValueString, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddRealText(std::u16string_view name, std::u16string_view value,
                                                        std::u16string_view target) {
  return AddTypedParameter(name, value, kValueReal, target);
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddReal(std::u16string_view name, double value,
                                                    std::u16string_view target) {
  trdNumberBuffer text;
  return AddTypedParameter(name, trdRealText(value, text), kValueReal, target);
}

std::int32_t trdXMLWriterBase::BindName(std::u16string_view name) {
  const std::uint64_t key = ShortNameKey(name);
  // A short name has one binding, the only one with its key.
  std::int32_t* const recent = key != 0u ? &shortBindings_[(key * 0x9E3779B97F4A7C15) >> 55] : nullptr;
  // The shift by 55 leaves 9 bits, an index from 0 to 511 into the table. Different names can
  // share a slot, so the stored key has to match before the binding is trusted.
  if (recent && *recent >= 0 && boundNames_[static_cast<std::size_t>(*recent)].key == key) return *recent;
  std::int32_t binding = -1;
  // Reached by longer names and by short ones whose slot is empty or taken by another name. Equal
  // nonzero keys settle a match; with key 0 the texts are compared. Without this search a
  // displaced short name would be bound a second time.
  for (std::size_t i = 0; i < boundNames_.size() && binding < 0; ++i)
    if (boundNames_[i].key == key && (key != 0 || utlSameText(boundNames_[i].name, name)))
      binding = static_cast<std::int32_t>(i);
  if (binding < 0) {
    boundNames_.push_back({key, utlBstring(name)});
    binding = static_cast<std::int32_t>(boundNames_.size() - 1);
  }
  // The latest name asked for takes the slot; the one it displaces is still found by the search.
  if (recent) *recent = binding;
  return binding;
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddBoundReals(const std::int32_t* names, const double* values,
                                                          std::size_t count) {
  HRESULT result = qvcom::S_OK;
  for (std::size_t i = 0; i < count; ++i) {
    // A failure does not stop the loop: the remaining values are still handed over, and the first
    // code other than S_OK is kept. The index is not checked against the bound names.
    const HRESULT hr = AddReal(BoundName(names[i]), values[i], {});
    if (result == qvcom::S_OK) result = hr;
  }
  return result;
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::AddBoundString(std::int32_t name, std::u16string_view value) {
  return AddString(BoundName(name), value, {});
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::StartCommandWithString(std::u16string_view code, std::int32_t name,
                                                                   std::u16string_view value) {
  const HRESULT started = StartCommand(code);
  // Runs even if the start did not answer S_OK; the start's code then takes precedence over this
  // one.
  const HRESULT added = AddBoundString(name, value);
  return started != qvcom::S_OK ? started : added;
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::StartCommandWithReals(std::u16string_view code, const std::int32_t* names,
                                                                  const double* values, std::size_t count) {
  const HRESULT started = StartCommand(code);
  const HRESULT added = AddBoundReals(names, values, count);
  return started != qvcom::S_OK ? started : added;
}

trdXMLWriterBase::HRESULT trdXMLWriterBase::Reset() {
  rootAttributes.clear();
  // Commands started before the next SetRecord then carry record number 0.
  record_ = 0;
  return qvcom::S_OK;
}
