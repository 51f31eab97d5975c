#include "engine/processing/preload/corPreloadScan.h"

#include "compat/xml/document.h"
#include "engine/commands/corCommandCatalogue.h"

namespace {

bool IsToolpath(std::u16string_view code) {
  return code == corCode::kToolpathStart || code == corCode::kToolpathRecord;
}
bool IsTool(std::u16string_view code) {
  return code == corCode::kFirstToolLoad || code == corCode::kToolChange || code == corCode::kToolRecord;
}
// The first move of a toolpath: the tool met last by then cuts it, whether
// it was loaded before the toolpath started or after.
bool StartsMoves(std::u16string_view code) { return code == corCode::kMovesStart; }
// Where the toolpath met last is complete: the next toolpath or the program end.
bool EndsToolpath(std::u16string_view code) { return code == corCode::kToolpathStart || code == corCode::kProgramEnd; }

// The parameters of a command element: its element children with their
// typed values. White space and comments between them are layout only. A
// text that does not fit its type (a CUTLEN without its number gives an
// empty real) is kept as the text, as the streaming road gives every value:
// the registers read it as they read it there, so both roads take the same
// input alike.
corPreloadInfo ReadParameters(const qvxml::Node& command) {
  corPreloadInfo record;
  for (qvxml::Node child = command.FirstChild(); child; child = child.NextSibling()) {
    if (child.Type() != qvxml::NodeType::kElement) continue;
    qvcom::Variant value;
    if (qvcom::Failed(child.TypedValue(&value))) value = qvcom::Variant(child.Text());
    record.AddValue(utlBstring(child.BaseName()), value);
  }
  return record;
}

}  // namespace

corPreloadScan::corPreloadScan(corPreloadInfoList& tools, corPreloadInfoList& toolpaths)
    : tools_(tools), toolpaths_(toolpaths) {}

void corPreloadScan::ScanModel(const qvxml::Document* model, corSharedData& shared) {
  Begin();
  if (model) {
    const qvxml::Node root = model->DocumentElement();
    for (qvxml::Node node = root ? root.FirstChild() : qvxml::Node(); node; node = node.NextSibling())
      ModelCommand(node);
  }
  End(shared);
}

void corPreloadScan::ModelCommand(const qvxml::Node& node) {
  const qvcom::Bstr code = node.BaseName();
  if (TakesParameters(code)) Command(code, ReadParameters(node));
  else
    Command(code, corPreloadInfo());
}

bool corPreloadScan::ChangesLists(std::string_view code) {
  // Command does nothing with a code that none of these takes. A code is two
  // letters: a longer name is none, and two bytes widen in place.
  if (code.size() != 2) return false;
  const char16_t wide[2] = {static_cast<unsigned char>(code[0]), static_cast<unsigned char>(code[1])};
  const std::u16string_view command(wide, 2);
  return IsToolpath(command) || IsTool(command) || StartsMoves(command) || EndsToolpath(command);
}

void corPreloadScan::Begin() {
  // A second scan starts afresh instead of adding the same rows again.
  tools_.Clear();
  toolpaths_.Clear();
  lastTool_ = nullptr;
  lastToolpath_ = nullptr;
  toolpathLinked_ = false;
}

bool corPreloadScan::TakesParameters(std::u16string_view code) { return IsToolpath(code) || IsTool(code); }

void corPreloadScan::Command(std::u16string_view code, const corPreloadInfo& parameters) {
  if ((StartsMoves(code) || EndsToolpath(code)) && !toolpathLinked_ && lastTool_ && lastToolpath_) {
    lastToolpath_->Link(*lastTool_);
    toolpathLinked_ = true;
  }
  if (IsToolpath(code)) {
    toolpaths_.Add(parameters, lastToolpath_);
    toolpathLinked_ = false;
  } else if (IsTool(code)) {
    // A tool that comes again with the same TS value is the same record.
    if (tools_.Find(u"TS", parameters.GetValue(u"TS"), lastTool_) == 0) tools_.Add(parameters, lastTool_);
  }
}

void corPreloadScan::End(corSharedData& shared) {
  shared.ToolList = &tools_;
  shared.ToolpathList = &toolpaths_;
}
