/*
 * Builds the program model as an XML document in memory, with one child of the root per command
 * and one child of the command per parameter. Besides the current command it remembers the latest
 * program start, toolpath start, tool command and cycle, so that a parameter can still reach them
 * by target code after other commands have started. EndProgram lets go of the root, and Reset is
 * needed before further commands can be started.
 */
#include "pathinput/trdXMLWriterDOM.h"

#include "engine/commands/corCommandCatalogue.h"

namespace {

using qvcom::E_FAIL;
using qvcom::S_FALSE;
using qvcom::S_OK;

bool IsToolCommand(std::u16string_view code) { return code == corCode::kFirstToolLoad || code == corCode::kToolChange; }

}  // namespace

trdXMLWriterDOM::trdXMLWriterDOM() { NewDocument(); }

void trdXMLWriterDOM::NewDocument() {
  document_ = qvxml::Document();
  document_.LoadXml(kTemplate);
  root_ = document_.DocumentElement();
  // Clears the remembered commands too, or a targeted parameter would go into the previous
  // document.
  current_ = lastProgramStart_ = lastToolpath_ = lastToolCommand_ = lastCycle_ = qvxml::Node();
}

trdXMLWriterDOM::HRESULT trdXMLWriterDOM::Reset() {
  trdXMLWriterBase::Reset();
  NewDocument();
  return S_OK;
}

trdXMLWriterDOM::HRESULT trdXMLWriterDOM::SetRootAttribute(std::u16string_view name, std::u16string_view value) {
  // Only attributes already present on the root can be set; an unknown name gives E_FAIL and adds
  // nothing.
  if (!root_ || !root_.GetAttributeNode(name)) return E_FAIL;
  return root_.SetAttribute(name, value);
}

trdXMLWriterDOM::HRESULT trdXMLWriterDOM::StartCommand(std::u16string_view code) {
  current_ = root_ ? root_.AppendNewElement(code) : qvxml::Node();
  if (!current_) return E_FAIL;
  // Without a positive record number the command gets no record attribute.
  if (Record() > 0) {
    const HRESULT hr = current_.SetAttribute(u"record", utlBstring::FromInt(Record()));
    if (qvcom::Failed(hr)) return hr;
  }
  if (code == corCode::kProgramStart) lastProgramStart_ = current_;
  else if (IsToolCommand(code))
    lastToolCommand_ = current_;
  else if (code == corCode::kToolpathStart)
    lastToolpath_ = current_;
  else if (IsCycleCode(code))
    lastCycle_ = current_;
  return S_OK;
}

trdXMLWriterDOM::HRESULT trdXMLWriterDOM::CancelCommand() {
  // A remembered command is kept, since its node may still be the target of later parameters.
  // S_FALSE reports that nothing was withdrawn.
  if (!current_ || current_ == lastProgramStart_ || current_ == lastToolpath_ || current_ == lastToolCommand_ ||
      current_ == lastCycle_)
    return S_FALSE;
  const HRESULT hr = root_.RemoveChild(current_);
  current_ = qvxml::Node();
  return hr;
}

trdXMLWriterDOM::HRESULT trdXMLWriterDOM::AddTypedParameter(std::u16string_view name, std::u16string_view value,
                                                            int type, std::u16string_view target) {
  if (name.empty()) return E_FAIL;
  // The target changes the current command itself, so parameters without a target go there too
  // until another target or StartCommand moves it. An empty or unknown target leaves it alone.
  if (target == corCode::kProgramStart) current_ = lastProgramStart_;
  else if (IsToolCommand(target))
    current_ = lastToolCommand_;
  else if (IsCycleCode(target))
    current_ = lastCycle_;
  else if (target == corCode::kToolpathStart)
    current_ = lastToolpath_;
  if (!current_) return S_OK;  // no command takes it: dropped

  // Linked first, so that the data type finds the root's `dt` prefix in scope.
  const qvxml::Node parameter = current_.AppendNewElement(name);
  if (!parameter) return E_FAIL;
  if (type == kValueString) return parameter.AppendNewCData(value);
  const HRESULT hr = parameter.SetDataType(type == kValueInteger ? u"i4" : u"r8");
  if (qvcom::Failed(hr)) return hr;
  // An empty number still leaves its typed element behind, just without text.
  return value.empty() ? S_OK : parameter.AppendNewText(value);
}

trdXMLWriterDOM::HRESULT trdXMLWriterDOM::EndProgram() {
  current_ = qvxml::Node();
  root_ = qvxml::Node();
  return S_OK;
}
