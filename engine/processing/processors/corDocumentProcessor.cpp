#include "engine/processing/processors/corDocumentProcessor.h"

#include <cmath>

#include "compat/text/numbers.h"
#include "compat/text/unicode.h"
#include "compat/xml/document_object.h"
#include "engine/commands/corCommandCatalogue.h"
#include "engine/foundation/util/utlRecordNumber.h"
#include "engine/foundation/util/utlReportedError.h"
#include "engine/processing/preload/corModelScan.h"

namespace {

// A table lookup: every command of the program asks.
bool IsStartCommand(std::u16string_view code) {
  return corCommandCatalogue::Has(code, corCommandTrait::kOpensStartSection);
}

}  // namespace

void corDocumentProcessor::RaiseWrongModel() {
  Error(1, kWrongModel, u"Wrong pointer to XML-node");
  throw utlReportedError();
}

int corDocumentProcessor::Run(const qvcom::Variant& model) {
  ModelDocument.reset();
  paramRegisters_.Clear();
  // The document travels as an object; a name or any other value is no model.
  const qvcom::VARTYPE type = model.Type();
  if (type != qvcom::VT_DISPATCH && type != qvcom::VT_UNKNOWN) RaiseWrongModel();
  ModelDocument = qvxml::DocumentOf(model.UnknownValue());
  if (!ModelDocument) RaiseWrongModel();

  // The walk needs the root's attributes: a document of anything else is
  // no program model.
  const qvxml::Node root = ModelDocument->SelectSingleNode(u"/PROGRAM");
  if (root.IsNull()) RaiseWrongModel();
  utlBstring name, units, multiaxis;
  GetAttributeText(name, root, u"name");
  GetAttributeText(units, root, u"units");
  GetAttributeText(multiaxis, root, u"multiaxis");
  StartProgram(name, units, multiaxis == u"1");

  // "/PROGRAM/*": the root's element children, in document order, listed
  // by the one walk that also sums the cutting times and preloads the tools.
  qvxml::NodeList commands;
  ScanModel(&*ModelDocument, &commands);
  CommandsTotal = static_cast<int>(commands.Length());
  CommandsRead = 0;
  corOutputWriter& output = *OutputController;
  output.Open();
  for (std::size_t index = 0; index < commands.Length(); ++index) {
    if (PollStop()) break;
    // The next command's nodes load while this one runs.
    commands.Prefetch(index + 1, corModelScan::kCommandBytes);
    const qvxml::Node command = commands.Item(index);
    currentNode_ = command;
    SetCommandRecord(RecordOf(command));
    ProcessCommand(command);
    corBlockBase& block = RunCommandHook(CurrentCommand);
    output.WriteCommand(CurrentCommand, block);
    CommandWritten(CurrentCommand);
    output.FlushOutput();
    FireProgress();
    CountCommandRead();
  }
  CloseOutputAtEnd();
  ReportCompletion();
  return 0;
}

std::int32_t corDocumentProcessor::RecordOf(const qvxml::Node& command) {
  return command.AttributeInto(u"record", recordText_) ? utlRecordNumber(recordText_) : 0;
}

void corDocumentProcessor::ProcessCommand(const qvxml::Node& command) {
  command.NameInto(CurrentCommand);
  const bool preview = ProcessingMode() == corProcessingMode::kPreview;
  if ((StartSection == 0 && IsStartCommand(CurrentCommand)) || preview) {
    RunInitCommand();
    LookAhead(command);
    RunStartPosition();
    if (!preview) StartSection = 1;
  }
  if (EndsStartSection(CurrentCommand)) StartSection = 0;
  InputCheck.BeginCommand(CurrentCommand, CommandRecord(), command.Line());
  ReadParams(command);
  InputCheck.EndCommand();
}

void corDocumentProcessor::LookAhead(const qvxml::Node& command) {
  for (qvxml::Node node = command; !node.IsNull(); node = node.NextSibling()) {
    const qvcom::Bstr name = node.Name();
    if (name.View().empty() || EndsStartSection(name.View())) return;
    InputCheck.LookAhead(name.View(), RecordOf(node), node.Line());
    ReadParams(node);
  }
}

void corDocumentProcessor::ReadParams(const qvxml::Node& command) {
  // White space and comments pass under their DOM names (#text, #comment),
  // which find registers that take nothing.
  for (qvxml::Node parameter = command.FirstChild(); !parameter.IsNull(); parameter.MoveToNextSibling()) {
    corRegBase& reg = paramRegisters_.Find(*RegisterMap, parameter.NameUtf8(nameScratch_));
    // A model made in memory has no lines.
    const auto lineOf = [&parameter] { return parameter.Line(); };
    // A number is ASCII: the stored UTF-8 text gives the number its UTF-16
    // copy would.
    std::string_view stored;
    if (corInputCheck::IsNumeric(reg) && parameter.SoleTextUtf8(stored)) {
      TakeParamText(reg, stored, lineOf);
      continue;
    }
    parameter.TextInto(paramText_);
    TakeParamText(reg, std::u16string_view(paramText_), lineOf);
  }
}
