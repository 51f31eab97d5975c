#pragma once
// The machine option file reader: turns a loaded option-file document into
// the engine's state (configuration, registers and word formats, tables,
// command blocks, header registers and the script) and finds the XML access
// that the file needs from the engine's input.
//
// The reader works on the engine's processing state, which it is given as a
// set of links (corOptfileTarget); the engine resets that state before each
// read. Every error is filed through the engine's message output (the
// caller has set the category "Option file reading error") and ends the read
// by raising utlReportedError; what was read before stays in the engine. A few
// malformed documents end the read without a report of their own: the
// engine's boundary then files "Unexpected error".
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string_view>
#include <vector>

#include "compat/xml/document.h"
#include "compat/xml/node.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/processing/optfile/corOptfileAttributes.h"

class corBlockBase;
class corBlockItemLinksCollection;
class corBlockMap;
class corInfoOutput;
class corRegBase;
class corRegisterMap;
class corSharedData;
class corTableMap;
class corWordFormatMap;
class matTolerances;

// What a read fills: the engine's processing state.
struct corOptfileTarget {
  utlSafePointer<corSharedData> Shared;  // its Transformer is the linked transformer
  utlSafePointer<corRegisterMap> Registers;
  utlSafePointer<corWordFormatMap> Formats;
  utlSafePointer<corTableMap> Tables;
  utlSafePointer<corBlockMap> Blocks;
  utlSafePointer<corInfoOutput> Output;
  // The engine's current tolerances; empty: the linked transformer's own.
  utlSafePointer<matTolerances> Tolerances;
  // Where the script's text and language go, for the script host.
  utlSafePointer<utlBstring> ScriptText;
  utlSafePointer<utlBstring> ScriptLanguage;
};

class corOptfileReader {
 public:
  // The XML access that a file needs; a smaller value means more access.
  enum XmlAccess : int { kFull = 0, kSimplified = 1, kNone = 3 };

  explicit corOptfileReader(const corOptfileTarget& target);
  virtual ~corOptfileReader();
  corOptfileReader(const corOptfileReader&) = delete;
  corOptfileReader& operator=(const corOptfileReader&) = delete;

  // Reads the document in the fixed section order and returns the XML
  // access it needs. Null: ends without a report. The document's selection
  // namespaces must bind the prefix qvl to "urn:Kerrow".
  XmlAccess Read(const qvxml::Document* document);

  // The engine's reset before a read puts the access back to "none".
  void ResetAccessLevel() { AccessLevel = kNone; }
  XmlAccess GetAccessLevel() const { return AccessLevel; }

  // --- Sections, in reading order.
  void ReadConfiguration(const qvxml::Document& document);
  void ReadParameters(const qvxml::Document& document);
  void ReadTables(const qvxml::Document& document);
  void ReadCommands(const qvxml::Document& document);
  void ReadHeader(const qvxml::Document& document);
  void ReadScript(const qvxml::Document& document);
  // Every command the file defines runs: a code of the catalogue, or one
  // that an item or the script names; any other ends the read (after the
  // script, whose words count).
  void CheckCommandsCanRun(const qvxml::Document& document);
  // From the stored script text and the access found so far.
  XmlAccess DetectXmlAccess();

  // --- Rules that every section follows.
  // An attribute by name; an absent one reads as empty text.
  static utlBstring Attribute(const qvxml::Node& element, std::u16string_view name);
  // True for a text of blanks alone.
  static bool IsBlank(std::u16string_view text);
  // --- A value through its row of the attribute table (corOptfileAttributes.h,
  // whose corOptfileAttributes::Row finds it while compiling). Any value the
  // row does not allow ends the read naming the element, the attribute, the
  // value and the line.
  utlBstring TextOf(const qvxml::Node& element, const corOptfileAttribute& row);
  std::int32_t IntegerOf(const qvxml::Node& element, const corOptfileAttribute& row);
  double RealOf(const qvxml::Node& element, const corOptfileAttribute& row);
  // The value of the word it holds; none where it is not there and the row
  // keeps the setting as it is.
  std::optional<int> WordOf(const qvxml::Node& element, const corOptfileAttribute& row);
  // An element's whole text, blanks kept.
  static utlBstring Text(const qvxml::Node& element);
  // The option file's namespace, which the prefix qvl names in the paths.
  static constexpr std::string_view kNamespace = "urn:Kerrow";
  // The first child element of `parent` that the path "qvl:<localName>"
  // selects, or null: found by a walk of the children, which costs far less
  // than evaluating the path for each of the many items of a file.
  static qvxml::Node Child(const qvxml::Node& parent, std::string_view localName);
  // What the path "qvl:<steps[0]>/qvl:<steps[1]>/..." selects from `from`,
  // found by a walk: the first such element in document order, or null...
  static qvxml::Node FirstAlong(const qvxml::Node& from, std::span<const std::string_view> steps);
  // ...and all of them, the last step naming any of `lastNames` (the union
  // of the paths), appended to `found` in document order.
  static void AllAlong(const qvxml::Node& from, std::span<const std::string_view> steps,
                       std::span<const std::string_view> lastNames, std::vector<qvxml::Node>& found);

 protected:
  // Files the error (error flag set) and ends the read.
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
                         const char16_t* a3 = nullptr, const char16_t* a4 = nullptr, const char16_t* a5 = nullptr,
                         const char16_t* a6 = nullptr);
  // Errors about one element, named by its qualified name and its line.
  [[noreturn]] void FailAttribute(int number, const char16_t* format, const qvxml::Node& element,
                                  std::u16string_view attribute, const char16_t* a4 = nullptr,
                                  const char16_t* a5 = nullptr, const char16_t* a6 = nullptr);
  // Error kItemOutsideBlock for the first item element among the children
  // of `parent` (a command or a definition): only a group's items are read.
  void FailItemOutsideBlock(const qvxml::Node& parent);
  [[noreturn]] void FailElement(int number, const char16_t* format, const qvxml::Node& element,
                                const char16_t* a3 = nullptr, const char16_t* a4 = nullptr);
  static utlBstring ElementName(const qvxml::Node& element);
  static utlBstring LineOf(const qvxml::Node& element);
  // Remembers where `id` is defined among `seen`; a second definition ends
  // the read with kDuplicateId.
  void RequireFirstDefinition(std::map<utlBstring, long>& seen, const utlBstring& id, const qvxml::Node& element);
  // A number through its row: none where it is not there (or, where the row
  // says so, empty); else the number, or the read ends.
  std::optional<double> NumberOf(const qvxml::Node& element, const corOptfileAttribute& row);
  // Ends the read without a report of its own ("Unexpected error" follows).
  [[noreturn]] static void FailUnreported();
  // The first element that the XPath `path` selects from `parent`; error
  // "element missing" (naming `path`) when there is none.
  qvxml::Node RequireChild(const qvxml::Node& parent, std::u16string_view path);
  // Files a failed transformer call (any result but S_OK) with the
  // transformer's message and ends the read.
  void CheckTransformerCall(std::int32_t result, int isError = 1);

  // --- Configuration section, in its order.
  void ReadUnits(const qvxml::Node& units);
  void ReadWorkplaneDefinition(const qvxml::Node& definition);
  void ReadCircular(const qvxml::Node& circular);
  void ReadFeedrates(const qvxml::Node& feedrates);
  void ReadTransformerSetup(const qvxml::Node& config);
  void ReadRetractAndReconfigure(const qvxml::Node& retract);
  void ReadAttachPointAndCoordControl(const qvxml::Node& config);

  // --- Parameters section.
  int ReadFormat(const qvxml::Node& format, int isFirst);
  void ReadFormatParameters(const qvxml::Node& format, int formatIndex);
  void ReadGroupValues(const qvxml::Node& group, const utlBstring& id);

  // --- Tables section.
  void ReadTable(const qvxml::Node& table);

  // --- Commands section.
  void ReadCommand(const qvxml::Node& command, const utlBstring& id);
  void ReadDefinition(const qvxml::Node& definition, corBlockBase& block);
  void ReadTextItem(const qvxml::Node& item, corBlockBase& block);
  // An item's output flag: its number, or `otherwise` when it is absent or negative.
  std::int32_t ItemFlag(const qvxml::Node& item, const corOptfileAttribute& row, std::int32_t otherwise);
  void ReadParamItem(const qvxml::Node& item, corBlockBase& block);
  void ReadCommandItem(const qvxml::Node& item, corBlockBase& block);
  void ReadTableItem(const qvxml::Node& item, corBlockBase& block);
  void ReadItemLinks(const qvxml::Node& itemLinks, corBlockItemLinksCollection& links);
  // The register `id` that `element` names: one the file or the engine
  // defines, else the read ends with kUnknownRegister.
  utlSafePointer<corRegBase> KnownRegister(const qvxml::Node& element, const utlBstring& id);
  // One level deeper in reading (Leave: back up); too deep ends the read.
  void EnterNesting();
  void LeaveNesting() { --ReadingDepth; }
  // Error kNestedTooDeep for the command being read.
  [[noreturn]] void FailNestedTooDeep();

  corOptfileTarget Target;

  // Ids of the structures being expanded into the current command's block.
  std::set<utlBstring> ExpandingStructures;
  // Ids of the commands read so far in this read.
  std::set<utlBstring> ReadCommandIds;
  // The registers that the parameters section defines, with their lines.
  std::map<utlBstring, long> DefinedParameters;
  // Every table, command and structure id of the file, with its line.
  std::map<utlBstring, long> DefinedTables;
  std::map<utlBstring, long> DefinedCommands;
  std::map<utlBstring, long> DefinedStructures;
  // The command codes that nested-command items name.
  std::set<utlBstring> CommandsNamedByItems;
  // What the paths "//qvl:commands/*" and "//qvl:structure" select in the
  // document of `anyNode`: gathered by one walk when a command or structure
  // of that document is first looked up by id. The structures in document
  // order; by id, the first command of each id, and the definition of the
  // first structure of each id that has one.
  void IndexCommandsAndStructures(const qvxml::Node& anyNode);
  void ForgetCommandsAndStructures();
  const void* IndexedDocument = nullptr;  // the lists hold it
  std::vector<qvxml::Node> StructureElements;
  std::map<utlBstring, qvxml::Node> CommandsById;
  std::map<utlBstring, qvxml::Node> StructureDefinitions;
  // Items read into the blocks so far, structures expanded: bounded, since
  // structures that nest each other twice over grow with the power of their depth.
  std::size_t ItemsRead = 0;
  void CountItem(const qvxml::Node& item);
  // How deep the reading of commands and structures has gone: each command
  // read for a nested item and each structure expanded is a level.
  int ReadingDepth = 0;
  // The command whose block is being read (for the nesting message).
  utlBstring ReadingCommand;
  // How many blocks deep each block's output runs, itself and the blocks it
  // nests through nested-command items; a block that nests none (1) has no
  // entry.
  std::map<const corBlockBase*, int> BlockNesting;
  XmlAccess AccessLevel = kNone;
  // Room reused by every item's name and every required path's steps.
  std::string NameScratch;
  std::vector<std::string> StepScratch;
};
