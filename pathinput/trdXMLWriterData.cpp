/*
 * Fills the cycle set from the catalogue's commands that carry the cycle trait.
 */
#include "pathinput/trdXMLWriterData.h"

trdXMLWriterData::trdXMLWriterData() {
  for (const corCommandInfo& command : corCommandCatalogue::kCommands)
    if (command.Has(corCommandTrait::kCycle)) cycleCodes.insert(utlBstring(command.code));
}
