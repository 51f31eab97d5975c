// The tables, commands, header and script sections and the detection of the
// XML access that the file needs.
#include "engine/processing/optfile/corOptfileReader.h"

void corOptfileReader::ReadTables(const qvxml::Document& document) {}

void corOptfileReader::ReadCommands(const qvxml::Document& document) {}

void corOptfileReader::ReadHeader(const qvxml::Document& document) {}

void corOptfileReader::ReadScript(const qvxml::Document& document) {}

corOptfileReader::XmlAccess corOptfileReader::DetectXmlAccess() {
  return AccessLevel;
}
