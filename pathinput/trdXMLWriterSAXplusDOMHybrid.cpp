/*
 * Passes the program model on to a document writer it does not own, minus the commands that
 * IsSkipped names. StartCommand sets a flag that decides whether the cancel and the parameters
 * after it reach the document, so they must follow the start they belong to.
 */
#include "pathinput/trdXMLWriterSAXplusDOMHybrid.h"

#include "engine/commands/corCommandCatalogue.h"

bool trdXMLWriterSAXplusDOMHybrid::IsSkipped(std::u16string_view code) {
  return corCommandCatalogue::Has(code, corCommandTrait::kLeftOutOfReducedModel);
}

trdXMLWriterSAXplusDOMHybrid::HRESULT trdXMLWriterSAXplusDOMHybrid::SetRootAttribute(std::u16string_view name,
                                                                                     std::u16string_view value) {
  trdXMLWriterBase::SetRootAttribute(name, value);
  return document_.SetRootAttribute(name, value);
}

trdXMLWriterSAXplusDOMHybrid::HRESULT trdXMLWriterSAXplusDOMHybrid::StartCommand(std::u16string_view code) {
  // The document is not told of a skipped command, so its current command is still the one before.
  // After FE and then LM, an X would land in FE if the flag did not hold it back.
  skipping_ = IsSkipped(code);
  return skipping_ ? qvcom::S_OK : document_.StartCommand(code);
}

trdXMLWriterSAXplusDOMHybrid::HRESULT trdXMLWriterSAXplusDOMHybrid::CancelCommand() {
  // Passing on the cancel of a skipped command would hit the command before it.
  if (!skipping_) document_.CancelCommand();
  return qvcom::S_OK;
}

trdXMLWriterSAXplusDOMHybrid::HRESULT trdXMLWriterSAXplusDOMHybrid::AddTypedParameter(std::u16string_view name,
                                                                                      std::u16string_view value,
                                                                                      int type,
                                                                                      std::u16string_view target) {
  if (!skipping_) document_.AddTypedParameter(name, value, type, target);
  return qvcom::S_OK;
}

trdXMLWriterSAXplusDOMHybrid::HRESULT trdXMLWriterSAXplusDOMHybrid::Reset() {
  trdXMLWriterBase::Reset();
  skipping_ = false;
  return document_.Reset();
}
