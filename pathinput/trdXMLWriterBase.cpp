#include "pathinput/trdXMLWriterBase.h"

#include "pathinput/trdNumbers.h"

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

trdXMLWriterBase::HRESULT trdXMLWriterBase::Reset() {
  rootAttributes.clear();
  return qvcom::S_OK;
}
