#pragma once
// The document processor: turns a program model held as an XML document
// into NC output. It walks the command elements of /PROGRAM in document
// order; for each it stores the parameters in their registers, runs the
// start section at a TP or PS (the TI block, the parameters up to the next
// MS, the start position) and writes the command's block text.
//
// Errors are filed through the message output and raised as the integer 0;
// the run control then closes the output with the error banner.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "compat/object/variant.h"
#include "compat/xml/node.h"
#include "engine/processing/processors/corProcessorBase.h"

class corProcessorDOM : public virtual corProcessorBase {
 public:
  static constexpr int kWrongModel = 65;

  corProcessorDOM() = default;
  ~corProcessorDOM() override = default;

  // The whole walk of `model`: an object that holds the document. Returns 0.
  int Run(const qvcom::Variant& model);
  // Takes one command: its code, its start section, its parameters.
  void ProcessCommand(const qvxml::Node& command);
  // The parameters of the command and of the commands after it, up to MS.
  void LookAhead(const qvxml::Node& command);
  // Each child's text to the register of the child's name.
  void ReadParams(const qvxml::Node& command);

  // The command being processed (the script's "node"); null outside a walk.
  const qvxml::Node& CurrentNode() const { return currentNode_; }
  void ReleaseCurrentNode() { currentNode_ = qvxml::Node(); }

 private:
  [[noreturn]] void RaiseWrongModel();
  // The register of a parameter name, as GetRegister finds (or creates) it:
  // looked up by name once per register map and generation.
  corRegBase& ParamRegister(std::string_view name);

  qvxml::Node currentNode_;

  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  std::unordered_map<std::string, corRegBase*, NameHash, std::equal_to<>> paramRegisters_;
  const corRegisterMap* paramMap_ = nullptr;
  std::uint64_t paramGeneration_ = 0;
  // Reused for every parameter: no text is allocated per move.
  std::string nameScratch_;
  std::u16string paramText_;
};
