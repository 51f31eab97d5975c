#pragma once
// The document processor: turns a program model held as an XML document
// into NC output. It walks the command elements of /PROGRAM in document
// order; for each it stores the parameters in their registers, runs the
// start section at a TP or PS (the TI block, the parameters up to the next
// MS, the start position) and writes the command's block text.
//
// Errors are filed through the message output and raised as utlReportedError;
// the run control then closes the output with the error banner.
#include <string>
#include <string_view>

#include "compat/object/variant.h"
#include "compat/xml/node.h"
#include "engine/processing/processors/corParamRegisters.h"
#include "engine/processing/processors/corProcessorBase.h"

class corDocumentProcessor : public virtual corProcessorBase {
 public:
  static constexpr int kWrongModel = 65;

  corDocumentProcessor() = default;
  ~corDocumentProcessor() override = default;

  // The whole walk of `model`: an object that holds the document. Returns 0.
  int Run(const qvcom::Variant& model);
  // Takes one command: its code, its start section, its parameters.
  void ProcessCommand(const qvxml::Node& command);
  // The CLDATA record a command element names in its `record` attribute;
  // 0 when it names none.
  std::int32_t RecordOf(const qvxml::Node& command);
  // The parameters of the command and of the commands after it, up to MS.
  void LookAhead(const qvxml::Node& command);
  // Each child's text to the register of the child's name.
  void ReadParams(const qvxml::Node& command);

  // The command being processed (the script's "node"); null outside a walk.
  const qvxml::Node& CurrentNode() const { return currentNode_; }
  void ReleaseCurrentNode() { currentNode_ = qvxml::Node(); }

 private:
  [[noreturn]] void RaiseWrongModel();

  qvxml::Node currentNode_;
  corParamRegisters paramRegisters_;
  // Reused for every parameter: no text is allocated per move.
  std::string nameScratch_;
  std::u16string paramText_;
  std::u16string recordText_;
};
