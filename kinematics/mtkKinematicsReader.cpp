/*
 * Obtains the text of a machine definition from a file, a listing or an installed template, checks
 * it and hands its root element over to be turned into joints. Load settles the text, its
 * extension and the folder that relative mesh names start from; OpenDocument then loads the
 * schema, parses, validates, fills in a template and calls ReadMachine. Any step below Load stops
 * by throwing utlReportedError through Fail, and Load turns that into E_FAIL. The configuration
 * record serves twice in a template load: GetTemplatePath picks the file by it, and OpenDocument
 * writes it into the parsed nodes.
 */
#include "kinematics/mtkKinematicsReader.h"

#include "compat/object/stream.h"
#include "compat/text/numbers.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "compat/xml/document.h"
#include "compat/xml/schema.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"
#include "kinematics/mtkInstallation.h"

namespace {

constexpr const char16_t* kCannotLoad = u"Cannot load the machine kinematics file: %1.";
constexpr const char16_t* kUnsupportedFormat = u"Unsupported machine kinematics format. File: %1";
constexpr const char16_t* kWrongModulePath = u"Wrong path to the Multi-Axis Transformer: 'qvlKinematics.dll'";
constexpr const char16_t* kBadSchema = u"MTD schema corrupted or absent. Path: %1.";
constexpr const char16_t* kCannotSetNamespaces =
    u"COM error. Cannot set 'SelectionNamespaces' property of XMLDOMDocument.";
constexpr const char16_t* kParseError = u"Error during parsing of MTD machine kinematics XML model. Reason: %1.";
constexpr const char16_t* kNoRoot = u"COM error. Bad MTD machine kinematics XML model.";

// The namespace name that definition files may declare as their default.
constexpr std::u16string_view kNamespaceName = u"x-schema:AstraneMachineTool";

// Reads the whole file in blocks; nothing when it cannot be opened or read.
std::optional<utlBstring> ReadDefinitionFile(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const auto stream = qvcom::FileStream::Open(path, "rb");
  if (!stream) return std::nullopt;
  constexpr std::uint32_t kBlock = 1024;
  std::string bytes;
  char block[kBlock];
  for (;;) {
    std::uint32_t got = 0;
    if (qvcom::Failed(stream->Read(block, kBlock, &got))) return std::nullopt;
    bytes.append(block, got);
    // A block that comes back short ends the file; one of exactly 2048 bytes takes a third read,
    // which yields 0 bytes.
    if (got < kBlock) break;
  }
  // The platform's narrow text encoding, whatever the XML declaration says.
  return utlBstring(qvtext::Utf8ToUtf16(bytes));
}

// A default declaration of the definition namespace would put every element
// in it, out of reach of the unprefixed queries: the first "xmlns" becomes an
// ordinary attribute "amlns" when that namespace name follows it.
void NeutraliseNamespace(utlBstring& text) {
  const std::size_t declaration = text.find(u"xmlns");
  if (declaration != utlBstring::npos && text.find(kNamespaceName, declaration) != utlBstring::npos)
    text[declaration] = u'a';
}

}  // namespace

// Without a message sink the error goes unreported, but Fail still throws, so the load fails
// either way.
void mtkKinematicsReader::Report(int number, const char16_t* format, const char16_t* argument) {
  if (messages) messages->Error(1, number, format, argument);
}

void mtkKinematicsReader::Fail(int number, const char16_t* format, const char16_t* argument) {
  Report(number, format, argument);
  throw utlReportedError();
}

int mtkKinematicsReader::Load(const utlBstring& text, int mode) {
  return Load(text, mode, mtkInstallationRootOf(mtkThisModulePath()));
}

int mtkKinematicsReader::Load(const utlBstring& text, int mode, const std::optional<std::string>& installationRoot) {
  try {
    utlBstring extension = u"mtd";
    utlBstring folder;
    if (mode == kFromFile) {
      // For "C:\defs\mill.mtd" this gives the extension "mtd" and the folder "C:\defs\", whose
      // separator is kept because mesh names are appended directly. The other modes keep "mtd", so
      // they pass the extension check, and an empty folder.
      const std::size_t dot = text.rfind(u'.');
      if (dot == utlBstring::npos) Fail(600, kCannotLoad, text.c_str());
      extension = text.substr(dot + 1);
      const std::size_t separator = text.find_last_of(u"\\/");
      if (separator != utlBstring::npos) folder = text.substr(0, separator + 1);
    }

    std::optional<utlBstring> document;
    if (mode == kFromListing) document = text;
    else if (mode == kFromFile)
      document = ReadDefinitionFile(qvtext::PathToBytes(text).value_or(std::string()));
    else if (mode == kFromTemplate)
      document = ReadDefinitionFile(GetTemplatePath(installationRoot));
    // Also reached for an unknown mode and for an empty template path. A template load without a
    // root therefore reports 603 and then 600.
    if (!document) Fail(600, kCannotLoad, text.c_str());

    // The comparison is case-sensitive, and it follows the read, so an unreadable file gives 600
    // whatever its extension.
    if (extension != u"mtd" && extension != u"xml") Fail(601, kUnsupportedFormat, text.c_str());
    OpenDocument(std::move(*document), mode, installationRoot, folder);
    return 0;
  } catch (const utlReportedError&) {
    return qvcom::E_FAIL;
  }
}

// Uses Report rather than Fail, so that a direct caller, outside the try block of Load, gets an
// empty path instead of an exception.
std::string mtkKinematicsReader::GetTemplatePath(const std::optional<std::string>& installationRoot) {
  if (!installationRoot) {
    Report(603, kWrongModulePath);
    return {};
  }
  const std::string_view name = configuration.TemplateFileName();
  if (name.empty()) return {};
  return *installationRoot + std::string(mtkTemplatesFolder) + std::string(name);
}

void mtkKinematicsReader::OpenDocument(utlBstring text, int mode, const std::optional<std::string>& installationRoot,
                                       const utlBstring& folder) {
  NeutraliseNamespace(text);

  if (!installationRoot) Fail(603, kWrongModulePath);
  const utlBstring schemaPath = utlBstring::FromUtf8(*installationRoot + std::string(mtkSchemaFile));
  qvxml::SchemaValidator schema;
  if (!schema.LoadFile(schemaPath)) Fail(604, kBadSchema, schemaPath.c_str());

  qvxml::Document document;
  if (qvcom::Failed(document.SetSelectionNamespaces(u"xmlns='" + std::u16string(kNamespaceName) + u"'")))
    Fail(611, kCannotSetNamespaces);

  // Does not return, since Fail throws; the code after each call can count on a parsed and, for a
  // machine root, valid document.
  auto failParsing = [&](const qvxml::ParseError& error) {
    // The reason is the parser's text; the line follows when it is known.
    utlBstring reason = u"Reason: " + error.reason.Str();
    if (error.line > 0) reason += u" line " + qvtext::FormatIntU16(error.line);
    Fail(612, kParseError, reason.c_str());
  };
  if (!document.LoadXml(text)) failParsing(document.LastParseError());
  const qvxml::Node root = document.DocumentElement();
  if (!root) Fail(613, kNoRoot);
  // The schema declares the machine element only; any other root is refused
  // by name when the machine is read.
  qvxml::ParseError invalid;
  if (root.Name() == u"machine" && !schema.Validate(document, &invalid)) failParsing(invalid);

  // Must come before ReadMachine, which reads the joints from these same nodes. The values written
  // here come after validation, so the schema does not check them.
  if (mode == kFromTemplate) configuration.WriteToTemplate(root);
  ReadMachine(folder, root);
}
