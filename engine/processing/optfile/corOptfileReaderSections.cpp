// The tables, commands, header and script sections and the detection of the
// XML access that the file needs.
#include <string_view>

#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/registers/corRegisterMap.h"
#include "engine/foundation/tables/corTableMap.h"
#include "engine/processing/commands/corBlockMap.h"
#include "engine/processing/optfile/corOptfileHeaderDate.h"
#include "engine/processing/optfile/corOptfileMessages.h"
#include "engine/processing/optfile/corOptfileReader.h"
#include "engine/processing/optfile/corOptfileScript.h"
#include "engine/processing/optfile/corXmlAccessDetect.h"
#include "engine/processing/template/corBlockItemBlockNum.h"

namespace {

// The header's descriptive texts and the string registers they go to.
struct HeaderText {
  std::u16string_view attribute;
  std::u16string_view registerId;
};
constexpr HeaderText kHistoryTexts[] = {
    {u"mtool", u"MN"},  {u"mtoolmodel", u"VA"}, {u"controller", u"CN"}, {u"csoft", u"CS"},
    {u"author", u"AU"}, {u"customer", u"CM"},   {u"spnote", u"VB"},
};

}  // namespace

void corOptfileReader::ReadTables(const qvxml::Document& document) {
  constexpr std::string_view kPath[] = {"option-file", "tables"};
  constexpr std::string_view kTable[] = {"table"};
  std::vector<qvxml::Node> tables;
  AllAlong(document.AsNode(), kPath, kTable, tables);
  DefinedTables.clear();
  for (const qvxml::Node& table : tables) {
    RequireFirstDefinition(DefinedTables, Attribute(table, u"id"), table);
    ReadTable(table);
  }
  Target.Tables->ResolveConfigReferences();
}

void corOptfileReader::ReadCommands(const qvxml::Document& document) {
  ReadCommandIds.clear();
  BlockNesting.clear();
  ReadingDepth = 0;
  ItemsRead = 0;
  ForgetCommandsAndStructures();
  constexpr std::string_view kPath[] = {"option-file", "commands"};
  constexpr std::string_view kCommand[] = {"command", "user-command"};
  std::vector<qvxml::Node> commands;
  AllAlong(document.AsNode(), kPath, kCommand, commands);
  // Of two definitions with one id only the first would count, silently.
  DefinedCommands.clear();
  for (const qvxml::Node& command : commands) {
    // A command without its code would be read into a block no command runs.
    if (IsBlank(Attribute(command, u"id")))
      FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, command, u"id");
    RequireFirstDefinition(DefinedCommands, Attribute(command, u"id"), command);
  }
  DefinedStructures.clear();
  IndexCommandsAndStructures(document.AsNode());
  for (const qvxml::Node& structure : StructureElements)
    RequireFirstDefinition(DefinedStructures, Attribute(structure, u"id"), structure);
  for (const qvxml::Node& command : commands) {
    const utlBstring id = Attribute(command, u"id");
    ReadCommand(command, id);
    // The linear move's template also serves the arcs that the engine linearises.
    if (id == corCode::kLinearMove) ReadCommand(command, corCode::kArcChords);
  }
  if (DefinedCommands.count(utlBstring(corCode::kLinearMove)) == 0u)
    Fail(corOptfileMessage::kNoLinearMove, corOptfileMessage::kNoLinearMoveText, u"LM");

  // The program's closing block always ends with a block number.
  const utlSafePointer<corRegBase> number = Target.Registers->GetOrCreateRegister(u"N", corRegisterMap::kPlain);
  Target.Blocks->GetOrCreateBlock(corCode::kPermanentComment)
      ->AddItem(utlSmartPtr<corBlockItemBase>(new corBlockItemBlockNum(
          Target.Output, Target.Shared, {}, corBlockItemFlags(0, 1, 0, 0), number,
          &Target.Formats->GetFormat(number->GetFormatIndex()), corBlockItemNewVal(Target.Output, 0, {}, {}), 0)));
}

void corOptfileReader::ReadHeader(const qvxml::Document& document) {
  corRegisterMap& registers = *Target.Registers;
  const qvxml::Node history = RequireChild(document.AsNode(), u"/qvl:option-file/qvl:header/qvl:history");
  for (const HeaderText& text : kHistoryTexts)
    registers.GetRegister(utlBstring(text.registerId))->SetString(Attribute(history, text.attribute));
  registers.GetRegister(u"CR")->SetString(HeaderDateText(Attribute(history, u"created")));
  registers.GetRegister(u"LM")->SetString(HeaderDateText(Attribute(history, u"lm")));
  const qvxml::Node version = RequireChild(document.AsNode(), u"/qvl:option-file/qvl:header/qvl:version");
  registers.GetRegister(u"FV")->SetString(Attribute(version, u"value"));
}

void corOptfileReader::ReadScript(const qvxml::Document& document) {
  const qvxml::Node script = RequireChild(document.AsNode(), u"/qvl:option-file/qvl:script");
  utlBstring& language = *Target.ScriptLanguage;
  utlBstring& text = *Target.ScriptText;
  language = Attribute(script, u"language");
  text = Text(script);
  StripScriptComments(text, corScriptCommentMarkers::Of(language));
  ResolveScriptNameMarkers(text, *Target.Output);
}

corOptfileReader::XmlAccess corOptfileReader::DetectXmlAccess() {
  return DetectScriptXmlAccess(*Target.ScriptText, corScriptCommentMarkers::Of(*Target.ScriptLanguage), AccessLevel);
}
