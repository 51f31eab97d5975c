#pragma once
// The stream processor: turns a program model that arrives as a byte stream
// into NC output without building a document. Each command is run when its
// element ends; the commands from a TP or PS up to the next MS are held in
// the command buffer and replayed when MS ends, so that the start position
// is computed from all their parameters first. The fed interface of the
// engine object takes its commands through the same steps.
//
// When the buffer holds more than kMemoryBound, its commands go to a spill
// store (a temporary file), and so does every command of the section after
// them, with its values as they came (a real as its number); they come back
// in their order at the replay. So a start section that stays open to the
// end of a long program keeps memory bounded.
//
// Errors are filed through the message output and raised as utlReportedError.
#include <cstdint>
#include <string_view>
#include <vector>

#include "compat/object/stream.h"
#include "compat/object/variant.h"
#include "compat/xml/sax.h"
#include "engine/foundation/util/utlCommandSpill.h"
#include "engine/foundation/util/utlCommandStack.h"
#include "engine/processing/processors/corProcessorBase.h"

class corStreamProcessor : public virtual corProcessorBase, public utlCommandStack, private qvxml::SaxHandler {
 public:
  corStreamProcessor();
  ~corStreamProcessor() override;

  // Parses the input model: a stream, or an array of a stream (element 0)
  // and the model's document object (element 1). Returns 0; raises when
  // the input is no stream, the XML is malformed or a step failed.
  int Run();

  // --- The steps of one command, shared with the fed interface -------------
  // A command begins: it becomes the current command; a TP or PS opens the
  // start section (running the TI block); inside the section it is buffered.
  void BeginCommandStep(std::u16string_view code) {
    SetCommandRecord(record_);
    // The common case, inline: a two-letter code after another one (as
    // every standard code is), outside the start section and not opening it.
    if (code.size() == 2 && CurrentCommand.size() == 2 && StartSection == 0 && !IsStartCommand(code)) {
      const char16_t first = code[0];
      const char16_t second = code[1];
      CurrentCommand[0] = first;
      CurrentCommand[1] = second;
    } else {
      BeginAnyCommand(code);
    }
    InputCheck.BeginCommand(CurrentCommand, record_, line_);
  }
  // The CLDATA record of the commands begun from now on (0: none known).
  void RecordStep(std::int32_t record) { record_ = record; }
  // One parameter of the current command: to its register at once, and
  // into the buffer inside the start section.
  void ParamStep(std::u16string_view name, std::u16string_view value);
  // A parameter name bound for RealParamStep: the same name, the same binding.
  std::int32_t BindParam(std::u16string_view name);
  // ParamStep of a real value given as a number under a binding: the
  // register is found once per register-map generation, and inside the
  // start section the value is buffered as its "%.20g" text (in the spill
  // store as its number).
  void RealParamStep(std::int32_t param, double value);
  // RealParamStep of each binding with its value, in order.
  void RealParamsStep(const std::int32_t* params, const double* values, std::int32_t count) {
    if (StartSection != 0) {
      for (std::int32_t i = 0; i < count; ++i) RealParamStep(params[i], values[i]);
      return;
    }
    // Outside the start section a value only sets its register.
    for (std::int32_t i = 0; i < count; ++i) TakeParamReal(BoundRegister(Bound(params[i])), values[i]);
  }
  // ParamStep of a text under a binding: the register found as for a real.
  void TextParamStep(std::int32_t param, std::u16string_view value) {
    BoundParam& bound = Bound(param);
    if (StartSection != 0) return ParamStep(bound.name, value);
    TakeParamText(BoundRegister(bound), value);
  }
  // The current command ends: outside the start section it is run and
  // written; an MS closes the section and the buffer is replayed.
  void EndCommandStep() {
    InputCheck.EndCommand();
    if (StartSection != 0) return EndSectionCommand();
    corBlockBase& block = RunCommandHook(CurrentCommand);
    corOutputWriter& output = *OutputController;
    output.WriteCommand(CurrentCommand, block);
    CommandWritten(CurrentCommand);
    output.FlushOutput();
    CountCommandRead();
  }
  // A start section still open at the end of the input is run as the
  // document walk would: start position, then every buffered command.
  void FlushStartSection();
  // Empties the buffer and forgets the input (the clean-up after a run).
  void ResetStream();

  // About how many bytes of commands the buffer keeps in memory.
  static constexpr std::size_t kMemoryBound = 6u << 20;
  // The bound, for tests.
  void SetBufferBound(std::size_t bytes) { bufferBound_ = bytes; }
  // Commands of the buffer in the spill store, for tests.
  std::uint64_t SpilledCount() const { return spill_.Count(); }

 protected:
  int OnReplayCommand(const utlBstring& name, const utlCommandParams& params) override;

 private:
  // SAX callbacks.
  qvxml::SaxAction StartElement(const qvxml::SaxName& name, const qvxml::SaxAttributes& attributes) override;
  qvxml::SaxAction EndElement(const qvxml::SaxName& name) override;
  qvxml::SaxAction Characters(std::u16string_view text) override;
  // Runs one step of a callback; a raised error ends the parse.
  template <class Step>
  qvxml::SaxAction Guarded(Step&& step);
  // TP or PS, unit by unit: asked for every command.
  static bool IsStartCommand(std::u16string_view code) {
    return code.size() == 2 && ((code[0] == u'T' && code[1] == u'P') || (code[0] == u'P' && code[1] == u'S'));
  }
  // BeginCommandStep of any command.
  void BeginAnyCommand(std::u16string_view code);
  // EndCommandStep inside the start section: an MS (or a motion label) closes it.
  void EndSectionCommand();
  // The stream (and document) of the input model; false when it has none.
  bool TakeInput();
  void StartProgramElement(const qvxml::SaxAttributes& attributes);

  qvxml::SaxReader reader_;
  int depth_ = 0;
  std::int32_t record_ = 0;
  long line_ = 0;  // the line of the command being read from XML (0: fed commands)
  bool stepFailed_ = false;
  qvcom::ComPtr<qvcom::ISequentialStream> stream_;
  utlBstring paramText_;  // the text of the parameter being read, collected over its chunks
  bool paramHasText_ = false;

  // Appends a command to the buffer; past the bound, every command in
  // memory goes to the spill store, and this one and those after it too.
  void BufferCommand(const utlBstring& code);
  void BufferParamText(std::u16string_view value);
  // A buffered command keeps its record as a parameter (utlRecordParam),
  // which no input gives: the replay takes it back as the command's record.
  void BufferRecord();
  // The spilled commands through the replay's steps, in their order.
  void ReplaySpilled();
  // A command's register values are set: it runs and is written.
  void RunReplayedCommand(const utlBstring& name);

  utlCommandSpill spill_;
  bool spilling_ = false;        // the section's commands go to the spill store
  std::size_t bufferBytes_ = 0;  // an estimate of what the commands in memory take
  std::size_t bufferBound_ = kMemoryBound;
  utlSpilledCommand spilledCommand_;           // one read back
  std::vector<std::int32_t> spilledBindings_;  // by the store's name number; -1: not yet bound

  struct BoundParam {
    utlBstring name;
    corRegBase* reg = nullptr;  // found in register-map generation `generation`
    std::uint64_t generation = 0;
  };
  std::vector<BoundParam> boundParams_;
  std::uint32_t boundCount_ = 0;  // boundParams_.size(), for the check of every value
  BoundParam& Bound(std::int32_t param) {
    // A negative number reads as a large one.
    if (static_cast<std::uint32_t>(param) >= boundCount_) FailBinding();
    return boundParams_[static_cast<std::size_t>(param)];
  }
  // A binding that was never made: raised.
  [[noreturn]] static void FailBinding();
  // The binding of a name that the spill store numbered.
  BoundParam& SpilledBinding(std::uint32_t name);
  // The binding's register, found (or created) as the text's parameter
  // would be, once per register-map generation.
  corRegBase& BoundRegister(BoundParam& bound) {
    if (bound.reg && bound.generation == registers_.Generation()) return *bound.reg;
    return FindBoundRegister(bound);
  }
  corRegBase& FindBoundRegister(BoundParam& bound);
  // The processor's register map, which lives as long as the processor:
  // reached without the virtual base at every value.
  corRegisterMap& registers_;
};
