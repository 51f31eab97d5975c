/*
 * Turns a program model that arrives as a stream into NC output while it is being parsed. The
 * reader calls StartElement, Characters and EndElement, and depth_ tells whether an element is the
 * program, a command or a parameter. From a start command on, commands are also buffered, first in
 * the command stack and beyond a bound in a spill file, until FlushStartSection sets the start
 * position and replays them in their old order. An exception in a callback is reported there and
 * stops the parser; Run raises it again afterwards.
 */
#include "engine/processing/processors/corStreamProcessor.h"

#include "compat/object/safearray.h"
#include "compat/text/assign_text.h"
#include "compat/text/numbers.h"
#include "compat/text/real_text.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/util/utlRecordNumber.h"
#include "engine/foundation/util/utlReportedError.h"

namespace {

// The leading decimal integer of a text, as _wtoi reads it (0 when none).
int LeadingInteger(std::u16string_view text) {
  // Skips blanks, takes one sign and then digits up to the first other character: " -12ab" gives
  // -12, "ab" gives 0.
  std::size_t i = 0;
  while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  // Wider than int, so the step that passes the limit can still be calculated. "3000000000" gives
  // 2147483647, and "-2147483648" comes out exactly through the saturated branch.
  long long value = 0;
  for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
    value = value * 10 + (text[i] - u'0');
    if (value > 0x7FFFFFFFLL) return negative ? -0x7FFFFFFF - 1 : 0x7FFFFFFF;  // saturates
  }
  return static_cast<int>(negative ? -value : value);
}

}  // namespace

// registers_ refers to the map of the base class, which is constructed before it. Coalescing lets
// the reader deliver adjacent pieces of character data together.
corStreamProcessor::corStreamProcessor() : registers_(*RegisterMap) { reader_.SetCoalesceCharacters(true); }

corStreamProcessor::~corStreamProcessor() = default;

bool corStreamProcessor::TakeInput() {
  // Cleared first, so a model that is not accepted cannot leave the stream of an earlier run in
  // use.
  stream_ = nullptr;
  const qvcom::Variant model = InputModel.Dereferenced();
  if ((model.Type() & qvcom::VT_ARRAY) != 0) {
    // The stream with the reduced model document that scripts may read.
    const qvcom::SafeArray* array = model.ArrayValue();
    // The array form needs variants as elements and at least two of them: the stream first, the
    // document second.
    if ((model.Type() & ~qvcom::VT_ARRAY) != qvcom::VT_VARIANT || !array || array->TotalCount() < 2) return false;
    const qvcom::Variant streamElement = array->Elements()[0].Dereferenced();
    const qvcom::Variant documentElement = array->Elements()[1].Dereferenced();
    stream_ = qvcom::QueryAs<qvcom::ISequentialStream>(streamElement.UnknownValue());
    ModelDocument = qvxml::DocumentOf(documentElement.UnknownValue());
  } else if (model.Type() == qvcom::VT_UNKNOWN || model.Type() == qvcom::VT_DISPATCH) {
    stream_ = qvcom::QueryAs<qvcom::ISequentialStream>(model.UnknownValue());
  }
  // An object that does not offer the stream interface leaves the pointer null and is refused
  // here.
  return static_cast<bool>(stream_);
}

// Parses the stream to its end or to a stop, then closes the output and reports. The output is
// opened only once the input has been accepted.
int corStreamProcessor::Run() {
  if (!TakeInput()) throw utlReportedError();
  OutputController->Open();
  depth_ = 0;
  stepFailed_ = false;
  const qvxml::SaxResult result = reader_.ParseStream(stream_.Get(), *this);
  const bool stopped = Stopped != 0;
  // The reader also ends early when a stop was asked for, so a failed parse counts as an error
  // only without one. A step that failed is raised in either case.
  if (stepFailed_ || (result.status == qvxml::SaxStatus::kFailed && !stopped)) throw utlReportedError();
  // Replays a start section that was still open when the program ended. After a stop the buffered
  // commands are left unwritten.
  if (!stopped) FlushStartSection();
  CloseOutputAtEnd();
  ReportCompletion();
  return 0;
}

template <class Step>
qvxml::SaxAction corStreamProcessor::Guarded(Step&& step) {
  // Keeps exceptions from passing through the parser: the error is reported at once and the parser
  // is told to stop, and stepFailed_ lets Run raise it later.
  try {
    step();
  } catch (...) {
    ReportCaughtError();
    stepFailed_ = true;
    return qvxml::SaxAction::kStop;
  }
  return qvxml::SaxAction::kContinue;
}

void corStreamProcessor::StartProgramElement(const qvxml::SaxAttributes& attributes) {
  // Without the attribute the total stays as it was; a total of 0 means no progress events.
  if (attributes.Has(u"commtotal")) CommandsTotal = LeadingInteger(attributes.Value(u"commtotal"));
  const utlBstring name(attributes.Value(u"name"));
  StartProgram(name, attributes.Value(u"units"), attributes.Value(u"multiaxis") == u"1");
  // Without a reduced document the scan gets null: the lists are emptied and SG is left alone.
  ScanModel(ModelDocument ? &*ModelDocument : nullptr);
}

qvxml::SaxAction corStreamProcessor::StartElement(const qvxml::SaxName& name, const qvxml::SaxAttributes& attributes) {
  return Guarded([&] {
    // Counts the level even if the step throws. For X in LM in PROGRAM the elements open at 0, 1
    // and 2 and close at 3, 2 and 1.
    switch (depth_++) {
      case 0: StartProgramElement(attributes); break;
      case 1:
        // 0 stands for no record number; BufferRecord then stores nothing.
        record_ = attributes.Has(u"record") ? utlRecordNumber(attributes.Value(u"record")) : 0;
        line_ = reader_.CurrentLine();
        BeginCommandStep(name.qualified_name);
        break;
      case 2:
        CurrentParam.assign(name.qualified_name);
        paramText_.clear();
        // Kept apart from the text itself, so that EndElement can tell a parameter without
        // character data from one that has some.
        paramHasText_ = false;
        break;
      default: break;  // nothing below a parameter is read
    }
  });
}

qvxml::SaxAction corStreamProcessor::Characters(std::u16string_view text) {
  // Depth 3 is directly inside a parameter. Blanks between elements and the text of deeper
  // elements are passed over.
  if (depth_ != 3) return qvxml::SaxAction::kContinue;
  paramText_.append(text);
  paramHasText_ = true;
  return qvxml::SaxAction::kContinue;
}

qvxml::SaxAction corStreamProcessor::EndElement(const qvxml::SaxName&) {
  const qvxml::SaxAction action = Guarded([&] {
    switch (depth_--) {
      case 3:
        // A parameter without text leaves its register as it is; a number
        // that holds nothing is refused, as an empty text is.
        if (paramHasText_) ParamStep(CurrentParam, paramText_);
        else
          InputCheck.NoText(*RegisterMap->GetRegister(CurrentParam));
        paramHasText_ = false;
        break;
      case 2: EndCommandStep(); break;
      default: break;
    }
  });
  // An error ends the parse at once. Otherwise the stop signal is polled at each closing element,
  // so a stop takes effect between two parameters at the latest.
  if (action == qvxml::SaxAction::kStop) return action;
  return PollStop() ? qvxml::SaxAction::kStop : qvxml::SaxAction::kContinue;
}

// Opens the start section at the first start command. The init command runs before that command is
// buffered, so an error in it leaves nothing new in the buffer. The start command itself belongs
// to the section and is replayed with it.
void corStreamProcessor::BeginAnyCommand(std::u16string_view code) {
  qvtext::AssignText(CurrentCommand, code);
  if (StartSection == 0 && IsStartCommand(code)) {
    StartSection = 1;
    RunInitCommand();
  }
  if (StartSection != 0) {
    BufferCommand(CurrentCommand);
    BufferRecord();
  }
}

// Stores the record number as a parameter under a reserved name, which both replays recognise and
// take out again.
void corStreamProcessor::BufferRecord() {
  if (record_ <= 0) return;
  const utlBstring text = utlBstring::FromInt(record_);
  if (spilling_) return spill_.AddText(utlRecordParam, text);
  utlCommandStack::AddParam(utlBstring(utlRecordParam), text);
  bufferBytes_ += utlCommandSpill::ParamBytes(utlRecordParam.size(), text.size());
}

void corStreamProcessor::BufferCommand(const utlBstring& code) {
  // Checked only when a command begins, so no command is split between memory and file. The stack
  // moves to the file in its order, and later commands follow it there until the replay.
  if (!spilling_ && bufferBytes_ > bufferBound_) {
    for (const utlStoredCommand& command : *this) spill_.Append(command.name, command.params, command.params.size());
    utlCommandStack::Clear();
    bufferBytes_ = 0;
    spilling_ = true;
  }
  if (spilling_) return spill_.BeginCommand(code);
  utlCommandStack::PushCommand(code);
  bufferBytes_ += utlCommandSpill::CommandBytes(code.size());
}

void corStreamProcessor::BufferParamText(std::u16string_view value) {
  if (spilling_) return spill_.AddText(CurrentParam, value);
  utlCommandStack::AddParam(CurrentParam, utlBstring(value));
  bufferBytes_ += utlCommandSpill::ParamBytes(CurrentParam.size(), value.size());
}

corStreamProcessor::BoundParam& corStreamProcessor::SpilledBinding(std::uint32_t name) {
  // Bindings are kept by the number of the name in the spill, with -1 for one not looked up yet,
  // so each name is searched for once.
  if (spilledBindings_.size() <= name) spilledBindings_.resize(spill_.NamesRead(), -1);
  std::int32_t& binding = spilledBindings_[name];
  if (binding < 0) binding = BindParam(spill_.NameOf(name));
  return Bound(binding);
}

void corStreamProcessor::ReplaySpilled() {
  spilling_ = false;
  // The name numbers are those of the current spill, so bindings made for an earlier one may not
  // be reused.
  spilledBindings_.clear();
  while (!spill_.IsEmpty()) {
    // A command that cannot be read back ends the run with an error instead of dropping out of the
    // NC program.
    if (!spill_.Next(spilledCommand_)) {
      Error(0, 1, u"Internal error: %1", u"the buffered commands cannot be read back from their temporary file");
      throw utlReportedError();
    }
    // As OnReplayCommand, each value to the register its name finds.
    const utlBstring& name = spill_.NameOf(spilledCommand_.name);
    CurrentCommand = name;
    // Clears the number of the command before, since a command without a record has no parameter
    // that would replace it.
    SetCommandRecord(0);
    for (std::size_t p = 0; p < spilledCommand_.count; ++p) {
      const utlSpilledParam& param = spilledCommand_.params[p];
      if (spill_.NameOf(param.name) == utlRecordParam) {
        SetCommandRecord(utlRecordNumber(param.text));
        continue;
      }
      corRegBase& reg = BoundRegister(SpilledBinding(param.name));
      if (param.isReal) OutputController->SetInputReal(reg, param.real);
      else
        OutputController->SetInputParam(reg, param.text);
    }
    RunReplayedCommand(name);
  }
  spill_.Clear();
}

void corStreamProcessor::ParamStep(std::u16string_view name, std::u16string_view value) {
  // EndElement passes the text of CurrentParam itself; comparing the addresses avoids assigning a
  // string from its own buffer.
  if (name.data() != CurrentParam.data()) CurrentParam.assign(name);
  TakeParamText(*RegisterMap->GetRegister(CurrentParam), value);
  // The value goes to its register now and into the buffer as well, because later commands of the
  // section will overwrite the register.
  if (StartSection != 0) BufferParamText(value);
}

// Returns an index and not an address, since adding a name may move the entries. A name already
// known gets its earlier index.
std::int32_t corStreamProcessor::BindParam(std::u16string_view name) {
  for (std::size_t i = 0; i < boundParams_.size(); ++i)
    if (utlSameText(boundParams_[i].name, name)) return static_cast<std::int32_t>(i);
  boundParams_.push_back({utlBstring(name)});
  boundCount_ = static_cast<std::uint32_t>(boundParams_.size());
  return static_cast<std::int32_t>(boundParams_.size() - 1);
}

void corStreamProcessor::FailBinding() { throw utlReportedError(); }

corRegBase& corStreamProcessor::FindBoundRegister(BoundParam& bound) {
  // Read before the lookup, so a change made by the lookup itself is not recorded as already seen.
  const std::uint64_t generation = RegisterMap->Generation();
  bound.reg = RegisterMap->GetRegister(bound.name).get();
  bound.generation = generation;
  return *bound.reg;
}

void corStreamProcessor::RealParamStep(std::int32_t param, double value) {
  BoundParam& bound = Bound(param);
  if (StartSection != 0) {
    // As ParamStep with the value's text, which reads back as the number.
    CurrentParam.assign(bound.name);
    TakeParamReal(BoundRegister(bound), value);
    // The spill file takes the number as it is; only the stack in memory needs it as text.
    if (spilling_) return spill_.AddReal(CurrentParam, value);
    qvtext::RealTextBuffer text;
    return BufferParamText(qvtext::RealText(value, text));
  }
  TakeParamReal(BoundRegister(bound), value);
}

void corStreamProcessor::EndSectionCommand() {
  // The command that ends the section was buffered like the others, so the flush writes it too
  // before it is counted.
  if (EndsStartSection(CurrentCommand)) FlushStartSection();
  CountCommandRead();
}

void corStreamProcessor::FlushStartSection() {
  if (StartSection == 0) return;
  // Has to come before the replay, whose hooks work with the workplane and compensation set here.
  RunStartPosition();
  // The spilled commands are the oldest: they come first.
  ReplaySpilled();
  utlCommandStack::Replay();
  bufferBytes_ = 0;
  // Reset last, so the section still counts as open during the replay.
  StartSection = 0;
}

int corStreamProcessor::OnReplayCommand(const utlBstring& name, const utlCommandParams& params) {
  CurrentCommand = name;
  SetCommandRecord(0);
  // Sets the parameters again, because the registers hold the last values of the section: after
  // moves to X 1 and X 2 they hold 2, and the first replayed move needs its 1.
  for (const auto& [param, value] : params) {
    if (param == utlRecordParam) SetCommandRecord(utlRecordNumber(value));
    else
      OutputController->SetInputParam(param, value);
  }
  RunReplayedCommand(name);
  return 0;
}

void corStreamProcessor::RunReplayedCommand(const utlBstring& name) {
  corBlockBase& block = RunCommandHook(name);
  // The text waits for the next command's flush or the close, unless a long
  // replay has gathered enough to write whole blocks.
  OutputController->WriteCommand(name, block);
  CommandWritten(name);
  OutputController->FlushOutputIfLarge();
}

// Drops a section left over from a run that failed or was stopped, without running its commands,
// so the next run starts with an empty buffer in memory.
void corStreamProcessor::ResetStream() {
  utlCommandStack::Clear();
  spill_.Clear();
  spilling_ = false;
  bufferBytes_ = 0;
  stream_ = nullptr;
  depth_ = 0;
  record_ = 0;
  line_ = 0;
  paramHasText_ = false;
}
