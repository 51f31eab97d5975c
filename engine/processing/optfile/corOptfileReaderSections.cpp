// The tables, commands, header and script sections and the detection of the
// XML access that the file needs.
#include <algorithm>
#include <string_view>

#include "compat/text/numbers.h"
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

using corOptfileAttributes::Row;

// The header's descriptive texts and the string registers they go to.
struct HeaderText {
  const corOptfileAttribute* row;
  std::u16string_view registerId;
};
constexpr HeaderText kHistoryTexts[] = {
    {&Row("history", u"mtool"), u"MN"},      {&Row("history", u"mtoolmodel"), u"VA"},
    {&Row("history", u"controller"), u"CN"}, {&Row("history", u"csoft"), u"CS"},
    {&Row("history", u"author"), u"AU"},     {&Row("history", u"customer"), u"CM"},
    {&Row("history", u"spnote"), u"VB"},
};

}  // namespace

void corOptfileReader::ReadTables(const qvxml::Document& document) {
  constexpr std::string_view kPath[] = {"option-file", "tables"};
  constexpr std::string_view kTable[] = {"table"};
  std::vector<qvxml::Node> tables;
  AllAlong(document.AsNode(), kPath, kTable, tables);
  DefinedTables.clear();
  for (const qvxml::Node& table : tables) {
    RequireFirstDefinition(DefinedTables, TextOf(table, Row("table", u"id")), table);
    ReadTable(table);
  }
  Target.Tables->ResolveConfigReferences();
}

void corOptfileReader::ReadCommands(const qvxml::Document& document) {
  ReadCommandIds.clear();
  CommandsNamedByItems.clear();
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
    const utlBstring id = TextOf(command, Row("command", u"id"));
    if (IsBlank(id))
      FailElement(corOptfileMessage::kAttributeMissing, corOptfileMessage::kAttributeMissingText, command, u"id");
    RequireFirstDefinition(DefinedCommands, id, command);
  }
  DefinedStructures.clear();
  IndexCommandsAndStructures(document.AsNode());
  for (const qvxml::Node& structure : StructureElements)
    RequireFirstDefinition(DefinedStructures, TextOf(structure, Row("structure", u"id")), structure);
  for (const qvxml::Node& command : commands) {
    const utlBstring id = TextOf(command, Row("command", u"id"));
    ReadCommand(command, id);
    // The linear move's template also serves the arcs that the engine linearises.
    if (id == corCode::kLinearMove) ReadCommand(command, corCode::kArcChords);
  }
  if (DefinedCommands.count(utlBstring(corCode::kLinearMove)) == 0u)
    Fail(corOptfileMessage::kNoLinearMove, corOptfileMessage::kNoLinearMoveText, u"LM");
  Target.Blocks->CheckDefinitions();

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
    registers.GetRegister(utlBstring(text.registerId))->SetString(TextOf(history, *text.row));
  const auto dateText = [&](const corOptfileAttribute& row) {
    // Past the last date a four-digit year shows, that date.
    const double milliseconds = std::min(RealOf(history, row), corOptfileAttributes::kLastHeaderDate + 1000);
    return HeaderDateText(qvtext::FormatIntU16(static_cast<std::int64_t>(milliseconds)));
  };
  registers.GetRegister(u"CR")->SetString(dateText(Row("history", u"created")));
  registers.GetRegister(u"LM")->SetString(dateText(Row("history", u"lm")));
  const qvxml::Node version = RequireChild(document.AsNode(), u"/qvl:option-file/qvl:header/qvl:version");
  registers.GetRegister(u"FV")->SetString(TextOf(version, Row("version", u"value")));
}

void corOptfileReader::ReadScript(const qvxml::Document& document) {
  const qvxml::Node script = RequireChild(document.AsNode(), u"/qvl:option-file/qvl:script");
  utlBstring& language = *Target.ScriptLanguage;
  utlBstring& text = *Target.ScriptText;
  language = TextOf(script, Row("script", u"language"));
  text = Text(script);
  StripScriptComments(text, corScriptCommentMarkers::Of(language));
  ResolveScriptNameMarkers(text, *Target.Output);
}

namespace {

bool IsNameCharacter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
}

// Whether `name` stands in the text as a word of its own ('QB' in
// StandardResponse('QB'), not in QBX).
bool NamesWord(std::u16string_view text, std::u16string_view name) {
  if (name.empty()) return false;
  for (std::size_t at = text.find(name); at != std::u16string_view::npos; at = text.find(name, at + 1)) {
    const std::size_t after = at + name.size();
    if ((at == 0 || !IsNameCharacter(text[at - 1])) && (after == text.size() || !IsNameCharacter(text[after])))
      return true;
  }
  return false;
}

}  // namespace

void corOptfileReader::CheckCommandsCanRun(const qvxml::Document& document) {
  constexpr std::string_view kPath[] = {"option-file", "commands"};
  constexpr std::string_view kCommand[] = {"command", "user-command"};
  std::vector<qvxml::Node> commands;
  AllAlong(document.AsNode(), kPath, kCommand, commands);
  for (const qvxml::Node& command : commands) {
    // A toolpath runs the catalogue's codes; any other code runs only where
    // an item or the script names it, as the script's own commands are.
    const utlBstring id = TextOf(command, Row("command", u"id"));
    if (corCommandCatalogue::Find(id) != nullptr || CommandsNamedByItems.count(id) != 0u ||
        NamesWord(*Target.ScriptText, id))
      continue;
    FailElement(corOptfileMessage::kCommandNeverRuns, corOptfileMessage::kCommandNeverRunsText, command, id.c_str());
  }
}

corOptfileReader::XmlAccess corOptfileReader::DetectXmlAccess() {
  return DetectScriptXmlAccess(*Target.ScriptText, corScriptCommentMarkers::Of(*Target.ScriptLanguage), AccessLevel);
}
