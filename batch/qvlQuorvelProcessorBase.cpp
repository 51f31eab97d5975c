/*
 * Runs one post-processing job at a time by calling the engine and the translator through
 * late-bound method and property names. The setters fill the path members; Process then fixes the
 * output name, refuses bad inputs, connects events, loads the option file and takes either the
 * document route (engine ProcessFile) or the record route (translator ReadCLDATA). After a step
 * fails, Process leaves through Fail, which settles the stored code, reports completion,
 * disconnects and publishes the error information. The stored code, the last message and
 * failureShown_ are shared along that path and decide whether a further report is made. Break may
 * come from another thread, so its request is kept in a flag that Process looks at again after the
 * option file is loaded.
 */
#include "batch/qvlQuorvelProcessorBase.h"

#include <cerrno>
#include <filesystem>

#include "batch/qvlBatchPaths.h"
#include "batch/qvlConsole.h"
#include "batch/qvlConsoleTexts.h"
#include "batch/qvlOutputClaims.h"
#include "batch/qvlProductVersion.h"
#include "common/catalogue/cntMessageCatalogue.h"
#include "compat/classes/class_creation.h"
#include "compat/object/errorinfo.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "compat/xml/document_object.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;

// The components are looked up by these ids at run time, so an id that finds no class shows only
// as a null member, not as a failed construction.
constexpr qvcom::CLSID kEngineClsid = qvcom::MakeGuid("{C1C6785A-5031-4A19-9684-A767E1FF5DF5}");
constexpr qvcom::CLSID kTransformerClsid = qvcom::MakeGuid("{D797D526-F0E0-4F0F-882C-630493AA3692}");
constexpr qvcom::CLSID kTranslatorClsid = qvcom::MakeGuid("{4A4349A2-F42D-427B-B0C6-7A7D6CE1B353}");
constexpr qvcom::CLSID kLocaleManagerClsid = qvcom::MakeGuid("{FC4EAA7E-FD15-4F5C-B78F-786133EA7F10}");

// T needs a static iid, because the object is asked for by that interface. A failed creation gives
// a null pointer, and callers test for it.
template <class T>
qvcom::ComPtr<T> Create(const qvcom::CLSID& clsid) {
  void* object = nullptr;
  if (qvcom::Failed(qvcom::CreateInstance(clsid, T::iid, &object))) return {};
  // The creation already returned a counted reference, so it is adopted here; adding another would
  // keep the component alive after its release.
  return qvcom::ComPtr<T>::Adopt(static_cast<T*>(object));
}

// A path the object takes: made full, or refused (E_INVALIDARG, with why)
// when no file can have that name; the member then keeps what it held.
HRESULT TakePath(std::u16string_view path, std::u16string* member) {
  // The result is held apart from the member until it is known to be good, so a refused path
  // leaves the job as it was.
  std::optional<std::u16string> full = FullPath(path);
  if (!full) {
    qvcom::ErrorInfo info;
    info.description = qvcom::Bstr(u"'" + qvtext::PathForMessage(path) +
                                   u"' is no file name: it holds a character that no file name can hold");
    qvcom::SetErrorInfo(std::move(info));
    return qvcom::E_INVALIDARG;
  }
  *member = std::move(*full);
  return qvcom::S_OK;
}

// Cuts at the last slash: "/opt/q/sys/exec/prog" gives "/opt/q/sys/exec". A name without a slash
// gives an empty folder, and so does a file directly under the root.
std::u16string FolderOf(std::u16string_view path) {
  const std::size_t separator = path.find_last_of(u'/');
  return std::u16string(separator == std::u16string_view::npos ? std::u16string_view() : path.substr(0, separator));
}

}  // namespace

qvlQuorvelProcessorBase::qvlQuorvelProcessorBase(std::string programPath) {
  if (programPath.empty()) {
    std::error_code ec;
    // The link names the running program on Linux. With the error code overload a failed read
    // gives an empty path rather than an exception, and the program folder is then empty.
    programPath = std::filesystem::read_symlink("/proc/self/exe", ec).string();
  }
  programFolder_ = FolderOf(qvtext::PathToUtf16(programPath));
  // Must follow the setting of programFolder_, since linking the locale manager builds the
  // catalogue folder from it.
  CreateComponents();
}

// Releases in the reverse order of creation, then the client callback and the event handler. Left
// to the members' own destruction, the callback and the handler would go first, while the
// components were still held.
qvlQuorvelProcessorBase::~qvlQuorvelProcessorBase() {
  locale_.Reset();
  translator_.Reset();
  transformer_.Reset();
  engine_.Reset();
  callback_.Reset();
  eventHandler_.Reset();
}

void qvlQuorvelProcessorBase::CreateComponents() {
  engine_ = Create<qvcom::IDispatch>(kEngineClsid);
  transformer_ = Create<qvcom::IDispatch>(kTransformerClsid);
  translator_ = Create<qvcom::IDispatch>(kTranslatorClsid);
  locale_ = Create<ILocaleManager>(kLocaleManagerClsid);

  // The cookie stays 0 when the locale manager gives no integer answer; the components are linked
  // with it all the same.
  std::int32_t cookie = 0;
  if (locale_) {
    const std::u16string catalogue = GetCatalogueFolder();
    if (!catalogue.empty()) qvcom::CallMethod(locale_.Get(), u"AddSearchPath", {Variant(catalogue)});
    Variant answer;
    if (qvcom::Succeeded(qvcom::CallMethod(locale_.Get(), u"GetLangFileCookie",
                                           {Variant(std::int32_t{0}), Variant(u"Quorvel")}, &answer)) &&
        answer.Type() == qvcom::VT_I4)
      cookie = static_cast<std::int32_t>(answer.IntegerValue());
    const Variant localeArg(static_cast<qvcom::IDispatch*>(locale_.Get()));
    // The engine, the translator and this object get the same locale manager and cookie, so their
    // texts come from one catalogue.
    if (engine_) qvcom::CallMethod(engine_.Get(), u"LinkLocale", {localeArg, Variant(cookie)});
    if (translator_) qvcom::CallMethod(translator_.Get(), u"LinkLocale", {localeArg, Variant(cookie)});
    SetLocale(locale_.Get(), cookie);
  }
  if (engine_ && transformer_)
    qvcom::CallMethod(engine_.Get(), u"SetMultiaxisTransformerPtr", {Variant(transformer_.Get())});

  threading_ = 0;
  total_ = 0;
  step_ = 0;
  version_ = GetModuleProductVersion();
  FillMessageTable();
  engineDriven_ = false;
}

// The constructor reaches this while only the base part exists, so an override in a derived class
// does not run at that point.
void qvlQuorvelProcessorBase::FillMessageTable() { cntFillMessageCatalogue(*this); }

void qvlQuorvelProcessorBase::fire_on_error(std::int32_t, const utlBstring& text) {
  // The text may hold a null pointer, from which a string view must not be built; an empty text is
  // printed in its place.
  PrintConsole(kErrorFormat, ConsoleMessageText(std::u16string_view(text.c_str() ? text.c_str() : u"")));
}

std::u16string qvlQuorvelProcessorBase::GetCatalogueFolder() const {
  // With the program in "/opt/q/sys/exec" this resolves to "/opt/q/lib/locale/LC_MESSAGES".
  return programFolder_ + u"/../../lib/locale/LC_MESSAGES";
}

bool qvlQuorvelProcessorBase::SetProcessingMode(std::u16string_view mode) {
  // The words are compared exactly, case included. A refused word leaves the mode as it was.
  if (mode != u"normal" && mode != u"debug") return false;
  processingMode_ = std::u16string(mode);
  return true;
}

HRESULT qvlQuorvelProcessorBase::SetOptionFilePath(std::u16string_view path) { return TakePath(path, &optionFile_); }

HRESULT qvlQuorvelProcessorBase::SetSourceFilePath(std::u16string_view path) {
  const HRESULT hr = TakePath(path, &source_);
  // The document is dropped only once the path is accepted, so a refused name leaves a document
  // given earlier in force. Without the reset the run would go on using the document, which takes
  // precedence over the path.
  if (qvcom::Succeeded(hr)) sourceDocument_.Reset();
  return hr;
}

HRESULT qvlQuorvelProcessorBase::SetOutputFilePath(std::u16string_view path) { return TakePath(path, &output_); }

HRESULT qvlQuorvelProcessorBase::SetSourceDocument(qvcom::IUnknown* document) {
  // Both sources are cleared before the argument is checked, so after a null or refused document
  // the job has no input, neither the old file nor the old document.
  source_.clear();
  sourceDocument_.Reset();
  if (!document) return qvcom::E_POINTER;
  // Only a document object can be walked; anything else is refused here
  // rather than handed to the engine as an empty model.
  if (!qvxml::DocumentOf(document)) return qvcom::E_NOINTERFACE;
  sourceDocument_ = qvcom::ComPtr<qvcom::IUnknown>(document);
  return qvcom::S_OK;
}

// Works at once and not at the next Process: the engine reads the file here, and a failure is
// reported with its own error and completion. A name that TakePath refuses is the exception: it
// returns with error information alone. The path is kept afterwards so that a run can refuse an
// output that would replace this file.
HRESULT qvlQuorvelProcessorBase::SetDeltaWorkplaneFile(std::u16string_view path) {
  if (const HRESULT hr = TakePath(path, &deltaWorkplaneFile_); qvcom::Failed(hr)) return hr;
  stage_ = 0;
  engineDriven_ = true;
  if (!engine_) return ReportDeltaWorkplaneFailure(qvcom::E_FAIL);
  constexpr const char16_t* kCannotOpen = u"Cannot open the delta-workplane file %1: %2";
  // Tested before the engine is called, so the user gets the file's name and the reason instead of
  // the engine's own message.
  if (const int error = ReadingError(deltaWorkplaneFile_); error != 0)
    return ReportDeltaWorkplaneFailure(qvcom::E_FAIL, UnreadableText(kCannotOpen, deltaWorkplaneFile_, error));
  // Has to be taken before the engine starts reading, or a change made during the reading would
  // already be part of it.
  const std::optional<qvlFileIdentity> before = FileIdentityOf(deltaWorkplaneFile_);
  const HRESULT hr = qvcom::CallMethod(engine_.Get(), u"SetDeltaWorkplaneFile", {Variant(path)});
  // A file written while it was read is told as such, whatever the engine
  // made of the half it saw: a MAT file cut at a line break reads well, so
  // one written within the last second is watched for a moment either way.
  if (ChangedSince(deltaWorkplaneFile_, before, true)) {
    const utlBstring text(FormatLocalized(u"The delta-workplane file %1 changed while it was read",
                                          qvtext::PathForMessage(deltaWorkplaneFile_).c_str()));
    return ReportDeltaWorkplaneFailure(qvcom::E_FAIL, text);
  }
  if (qvcom::Failed(hr)) return ReportDeltaWorkplaneFailure(hr);
  return hr;
}

HRESULT qvlQuorvelProcessorBase::SetDeltaWorkplaneDocument(qvcom::IDispatch* document) {
  deltaWorkplaneFile_.clear();  // the document takes the file's place
  stage_ = 0;
  engineDriven_ = true;
  if (!engine_) return ReportDeltaWorkplaneFailure(qvcom::E_FAIL);
  const HRESULT hr = qvcom::CallMethod(engine_.Get(), u"SetDeltaWorkplaneDocument", {Variant(document)});
  return qvcom::Failed(hr) ? ReportDeltaWorkplaneFailure(hr) : hr;
}

HRESULT qvlQuorvelProcessorBase::ReportDeltaWorkplaneFailure(HRESULT hr) {
  return ReportDeltaWorkplaneFailure(hr, EngineMessage());
}

HRESULT qvlQuorvelProcessorBase::ReportDeltaWorkplaneFailure(HRESULT hr, const utlBstring& text) {
  // The client's code is the negated low ten bits of the result: E_FAIL is 0x80004005, its low ten
  // bits are 5, and the code becomes -5.
  const std::int32_t code = -static_cast<std::int32_t>(static_cast<std::uint32_t>(hr) & 0x3FF);
  fire_on_error(code, text);
  fire_on_completed(static_cast<std::uint32_t>(step_), static_cast<std::uint32_t>(total_),
                    static_cast<std::uint32_t>(code));
  return hr;
}

void qvlQuorvelProcessorBase::Break() {
  // Set before the two calls. Process tests the flag after loading the option file, which clears a
  // stop in the engine; were the flag set last, a stop falling between that loading and the test
  // could be lost.
  breakRequested_ = true;
  if (engine_) qvcom::CallMethod(engine_.Get(), u"Break", {});
  if (translator_) qvcom::CallMethod(translator_.Get(), u"Break", {});
}

// Uses engine_ unchecked, so Process must have tested it. It must also run after output_ has
// received the run's name, because NC is taken from it.
void qvlQuorvelProcessorBase::SetEngineParameters() {
  const std::u16string nc = FileBaseName(output_);
  const std::u16string vc = FileBaseName(optionFile_);
  qvcom::CallMethod(engine_.Get(), u"SetParamExternally", {Variant(u"QV"), Variant(ProductVersionParameter(version_))});
  qvcom::CallMethod(engine_.Get(), u"SetParamExternally", {Variant(u"NC"), Variant(nc)});
  qvcom::CallMethod(engine_.Get(), u"SetParamExternally", {Variant(u"VC"), Variant(vc)});
}

HRESULT qvlQuorvelProcessorBase::Process(std::int32_t requestedAccess, qvcom::IUnknown* callback,
                                         std::int32_t* result) {
  stage_ = 0;
  Clear();
  // Belongs to one run. Left set from the run before, it would make Fail keep silent about a new
  // option-file or connection failure.
  failureShown_ = false;
  // Without a callback argument the one from an earlier run stays in use. With one, the old
  // callback is released first, so an object lacking the interface leaves none.
  if (callback) {
    callback_.Reset();
    void* answer = nullptr;
    if (qvcom::Succeeded(callback->QueryInterface(IQuorvelProcessorCallback::iid, &answer)))
      callback_ = qvcom::ComPtr<IQuorvelProcessorCallback>::Adopt(static_cast<IQuorvelProcessorCallback*>(answer));
  }
  engineDriven_ = true;
  if (!engine_ || !translator_) return Fail(kFailOptionFile, result);
  qvcom::PutProperty(engine_.Get(), u"ProcessingMode", Variant(processingMode_));
  // Read once, so that the translator, the engine and the disconnecting at the end go by the same
  // value even if SetThreading is called meanwhile.
  const std::int32_t threading = threading_;
  qvcom::PutProperty(translator_.Get(), u"Threading", Variant(threading));
  qvcom::PutProperty(translator_.Get(), u"InputLinkFollowed", Variant(std::int32_t{sourceLinkFollowed_ ? 1 : 0}));
  qvcom::PutProperty(engine_.Get(), u"Threading", Variant(threading));

  // Fixed before the checks because the refusal of an output, the NC parameter and
  // SetNCFileExplicit all read output_; a derived name needs the same checks as a given one.
  output_ = OutputPathOfRun();
  // Before anything is read or opened: a run must never destroy what it reads.
  if (RefuseOutputThatIsAnInput()) return Fail(kFailRefused, result);
  // Nothing read yet: a missing, unreadable or irregular input is told as
  // such, by its name, and nothing waits on a FIFO.
  if (RefuseUnreadableInputs()) return Fail(kFailRun, result);
  sourceAtStart_ = FileIdentityOf(source_);
  SetEngineParameters();

  // Connected before the option file is loaded, so that errors the engine raises during the
  // loading reach the receiver.
  if (qvcom::Failed(AdviseEvents(kEngineEvents))) return Fail(kFailConnect, result);
  std::int32_t neededAccess = 0;
  if (qvcom::Failed(LoadOptionFile(&neededAccess))) return Fail(kFailOptionFile, result);
  // Loading the option file reset the engine, and with it a stop asked for
  // before: asked again, the run stops (a script that never ends included).
  if (breakRequested_) Break();

  std::int32_t access = requestedAccess;
  // The smaller number is the fuller access, so the lower of the two wins: 3 requested and 1
  // needed gives 1, while 0 requested stays 0 whatever the option file says. A program-model file
  // or a given document can go only the document route, which is access 0.
  if (neededAccess < access) access = neededAccess;
  const std::u16string extension = FileExtensionLower(source_);
  if (extension == u"cxm" || extension == u"xml" || sourceDocument_) access = 0;

  if (qvcom::Failed(AdviseEvents(kTranslatorEvents))) return Fail(kFailConnect, result);

  // Without a named output the engine would write somewhere the user did not
  // ask for, so a refused name fails the run.
  HRESULT hr = qvcom::CallMethod(engine_.Get(), u"SetNCFileExplicit", {Variant(output_)});
  if (qvcom::Failed(hr)) return Fail(kFailRun, result);

  if (access == 0) {
    if (qvcom::Failed(PrepareSourceModel(extension))) return Fail(kFailSourceModel, result);
    // Set again because reading a "cut" source hands the progress to the translator; from here on
    // the engine does the work.
    engineDriven_ = true;
    hr = qvcom::CallMethod(engine_.Get(), u"ProcessFile", {Variant(sourceDocument_.Get()), Variant(std::int32_t{0})});
    // An error filed without the error flag comes back as a success code,
    // yet the run failed and marked its file: only S_OK is a success.
    if (hr != qvcom::S_OK) return Fail(kFailRun, result);
  } else if (access == 1 || access == 3) {
    // Null when a derived class makes its own connections in AdviseEvents and never calls the base
    // form that creates the handler.
    if (eventHandler_) eventHandler_->put_OutputDrvAsCore(1);
    // The translator drives this route and feeds the engine, so the engine's own progress must not
    // be counted.
    engineDriven_ = false;
    hr = qvcom::CallMethod(translator_.Get(), u"ReadCLDATA",
                           {Variant(source_), Variant(access), Variant(engine_.Get())});
    if (qvcom::Failed(hr)) return Fail(kFailRun, result);
  } else {
    // An access value the engine never answers: nothing can be run.
    return Fail(kFailOptionFile, result);
  }

  // A threaded engine ends its own connection when it completes.
  if (threading == 0) UnadviseEvents(kEngineEvents);
  UnadviseEvents(kTranslatorEvents);
  if (result) *result = GetStoredCode();
  return hr;
}

// The common end of a failed run, and its order matters: code and text are settled first,
// completion is reported while the events are still connected, and the error information and
// result are written last so that they carry the final code. A kFailRun or kFailRefused adds no
// report here; it takes the last message as it stands.
HRESULT qvlQuorvelProcessorBase::Fail(FailureCode code, std::int32_t* result) {
  utlBstring errorText = LastMsgText();
  if (code == kFailOptionFile || code == kFailConnect) {
    if (failureShown_) {
      // The option file's first error has been shown: a second report would
      // only hide it.
      if (GetStoredCode() == 0) SetStoredCode(kOptionFileUnreadableCode);
      if (errorText.empty() && engine_) errorText = EngineMessage();
    } else {
      // A failed connection has no component to tell of it, so it is
      // reported here as an option-file failure is.
      ReportUnexpectedError();
      fire_on_error(GetStoredCode(), LastMsgText());
      ForgetReported();
      errorText = LastMsgText();
    }
  } else if (code == kFailSourceModel) {
    // A stop asked for while the model was read is no unreadable file: the
    // interrupt is told of, not this.
    if (!breakRequested_ && FileIdentityOf(source_) == sourceAtStart_)
      ReportOwnError(kSourceUnreadableCode, utlBstring(u"The source file cannot be read"));
    else if (GetStoredCode() == 0)
      SetStoredCode(kSourceUnreadableCode);
    errorText = LastMsgText();
  }
  fire_on_completed(static_cast<std::uint32_t>(step_), static_cast<std::uint32_t>(total_), 0);
  UnadviseAll();
  SetComErrorInfo(errorText);
  if (result) *result = GetStoredCode();
  return qvcom::E_FAIL;
}

// Suppose a component has already filed -7: a call with 433 then reports this text under -7. With
// nothing filed, 433 is stored and reported.
void qvlQuorvelProcessorBase::ReportOwnError(std::int32_t code, const utlBstring& text) {
  // A failure must never carry the success code 0; a component's code, when
  // one reported first, is kept.
  if (GetStoredCode() == 0) SetStoredCode(code);
  // Tells Fail that the user has seen the reason, so that its option-file and connection branch
  // adds no second error.
  failureShown_ = true;
  fire_on_error(GetStoredCode(), text);
}

utlBstring qvlQuorvelProcessorBase::EngineMessage() const {
  Variant text;
  if (engine_) qvcom::GetProperty(engine_.Get(), u"LastMsgText", &text);
  // Empty when there is no engine or when the property does not come back as a string, so callers
  // need no check of their own.
  return utlBstring(text.Type() == qvcom::VT_BSTR ? text.StringValue().View() : std::u16string_view());
}

utlBstring qvlQuorvelProcessorBase::UnreadableText(const char16_t* format, std::u16string_view path, int error) {
  utlBstring reason;
  if (error == kNotRegularFile) reason = FormatLocalized(u"it is not a regular file");
  else if (error == ELOOP && !sourceLinkFollowed_ && path == source_)
    reason = FormatLocalized(u"it is a symbolic link, which is not followed");
  else
    reason = SystemErrorText(error);
  const std::u16string file = qvtext::PathForMessage(path);
  return utlBstring(FormatLocalized(format, file.c_str(), reason.c_str()));
}

bool qvlQuorvelProcessorBase::RefuseUnreadableInputs() {
  struct Input {
    std::u16string path;
    const char16_t* format;
    std::int32_t code;
    qvfile::LinkAtName link;
  };
  const Input inputs[] = {
      {optionFile_, u"Cannot open the option file %1: %2", kOptionFileUnreadableCode, qvfile::LinkAtName::kFollowed},
      {sourceDocument_ ? std::u16string() : source_, u"Cannot open the input file %1: %2", kSourceUnreadableCode,
       SourceLinkAtName()},
  };
  for (const Input& input : inputs) {
    if (input.path.empty()) continue;
    if (const int error = ReadingError(input.path, input.link); error != 0) {
      // Stops at the first bad input, with the option file tested first; a run reports one reason,
      // not a list.
      ReportOwnError(input.code, UnreadableText(input.format, input.path, error));
      return true;
    }
  }
  return false;
}

bool qvlQuorvelProcessorBase::ReportIfChanged(const char16_t* format, std::u16string_view path,
                                              const std::optional<qvlFileIdentity>& before, std::int32_t code) {
  // The caller must take the earlier identity before it starts reading; only then does an equal
  // one now mean that what was read is one state of the file.
  if (FileIdentityOf(path) == before) return false;
  const std::u16string file = qvtext::PathForMessage(path);
  ReportOwnError(code, utlBstring(FormatLocalized(format, file.c_str())));
  return true;
}

// The tables hold pointers to members rather than paths, so they can be static while each lookup
// still sees the object's current paths. For the same reason the returned pointer stays valid
// after the call. The first match wins, in the order source, option file, delta-workplane file.
const qvlQuorvelProcessorBase::InputFile* qvlQuorvelProcessorBase::InputAt(std::u16string_view path,
                                                                           bool marked) const {
  static constexpr InputFile kInputs[] = {
      {&qvlQuorvelProcessorBase::source_, kOutputIsInputText},
      {&qvlQuorvelProcessorBase::optionFile_, kOutputIsOptionFileText},
      {&qvlQuorvelProcessorBase::deltaWorkplaneFile_, kOutputIsDeltaWorkplaneFileText},
  };
  // A failed run's file takes the output's name with ".err": that name is
  // never an input either.
  static constexpr InputFile kMarkedInputs[] = {
      {&qvlQuorvelProcessorBase::source_,
       u"A failed run's file %1 would replace the input file %2: nothing has been processed"},
      {&qvlQuorvelProcessorBase::optionFile_,
       u"A failed run's file %1 would replace the option file %2: nothing has been processed"},
      {&qvlQuorvelProcessorBase::deltaWorkplaneFile_,
       u"A failed run's file %1 would replace the delta-workplane file %2: nothing has been processed"},
  };
  for (const InputFile& input : marked ? kMarkedInputs : kInputs)
    if (NameSameFile(path, this->*input.path)) return &input;
  return nullptr;
}

const qvlQuorvelProcessorBase::InputFile* qvlQuorvelProcessorBase::InputAtOutput() const {
  // Makes the same two lookups, in the same order, as RefuseOutputThatIsAnInput, but without
  // reporting. The two must stay alike, or OutputIsAnInput would foretell something other than
  // what the run does.
  if (const InputFile* input = InputAt(output_, false)) return input;
  return InputAt(MarkedOutputPath(output_), true);
}

bool qvlQuorvelProcessorBase::RefuseOutputThatIsAnInput() {
  const InputFile* input = InputAt(output_, false);
  // Follows the name that really clashed. With output "/w/a.nc" and option file "/w/a.nc.err" the
  // first lookup finds nothing, the second finds the option file, and the message names
  // "/w/a.nc.err" and not the output.
  std::u16string named = output_;
  if (!input) {
    named = MarkedOutputPath(output_);
    input = InputAt(named, true);
  }
  if (!input) return false;
  const std::u16string shownOutput = qvtext::PathForMessage(named);
  const std::u16string shownInput = qvtext::PathForMessage(this->*input->path);
  ReportOwnError(kOutputIsInputCode,
                 utlBstring(FormatLocalized(input->refusal, shownOutput.c_str(), shownInput.c_str())));
  return true;
}

std::u16string qvlQuorvelProcessorBase::OutputPathOfRun() const {
  if (!output_.empty()) return output_;
  // There is no source path when the input is a document, so the name cannot be derived from one;
  // the file is then "tap" in the program's folder.
  return source_.empty() ? programFolder_ + u"/tap" : DefaultOutputPath(source_);
}

// Leaves the model in sourceDocument_, where Process takes it from. A document already there is
// used as it is, without touching the source file, until SetSourceFilePath or SetSourceDocument
// replaces it.
HRESULT qvlQuorvelProcessorBase::PrepareSourceModel(std::u16string_view extension) {
  if (sourceDocument_) return qvcom::S_OK;
  if (source_.empty()) return qvcom::E_FAIL;
  // A file that cannot be read has no parse error and is no unknown format:
  // the user learns which file it is, and why.
  if (const int error = ReadingError(source_, SourceLinkAtName()); error != 0) {
    ReportOwnError(kSourceUnreadableCode, UnreadableText(u"Cannot open the input file %1: %2", source_, error));
    return qvcom::E_FAIL;
  }
  if (extension == u"cut") {
    // The translator does the reading here, so its progress is the one that counts until Process
    // turns the flag back for the engine.
    engineDriven_ = false;
    Variant document;
    const HRESULT hr = qvcom::CallMethod(translator_.Get(), u"ReadCLDATA2XML", {Variant(source_)}, &document);
    // The answer may come as either kind of interface pointer; both are held as IUnknown, which is
    // what ProcessFile is given.
    if (document.Type() == qvcom::VT_UNKNOWN) sourceDocument_ = qvcom::ComPtr<qvcom::IUnknown>(document.UnknownValue());
    else if (document.Type() == qvcom::VT_DISPATCH)
      sourceDocument_ = qvcom::ComPtr<qvcom::IUnknown>(document.DispatchValue());
    // A call that succeeds without giving a document is turned into a failure, so the engine is
    // not handed a null model.
    return qvcom::Succeeded(hr) && !sourceDocument_ ? qvcom::E_FAIL : hr;
  }
  if (extension == u"cxm" || extension == u"xml") {
    qvxml::Document document;
    // A program model: the layout between its elements is no data.
    document.SetPreserveWhiteSpace(false);
    // Taken before loading and compared only after a successful one: a file cut short while being
    // written can still parse, and its model must not be run.
    const std::optional<qvlFileIdentity> before = FileIdentityOf(source_);
    if (document.LoadFile(source_, SourceLinkAtName())) {
      if (ReportIfChanged(u"The input file %1 changed while it was read", source_, before, kInputChangedCode))
        return qvcom::E_FAIL;
      sourceDocument_ = qvxml::MakeDocumentObject(document);
      return qvcom::S_OK;
    }
    const qvxml::ParseError& error = document.LastParseError();
    // Only a real parse error has a line to show. Any other loading failure returns without a
    // report here and leaves the telling to Fail.
    if (error.IsError()) {
      const std::u16string line = qvtext::AsciiToU16(std::to_string(error.line));
      std::u16string text = u"XML-CLDATA parse error in line " + line + u": " + std::u16string(error.reason.View());
      ReportOwnError(kSourceUnreadableCode, utlBstring(text));
      fire_on_completed(static_cast<std::uint32_t>(step_), static_cast<std::uint32_t>(total_), 0);
    }
    return qvcom::E_FAIL;
  }
  // At full access no other extension can be turned into a model, so a run on such a file ends as
  // an unreadable source.
  return qvcom::E_FAIL;
}

HRESULT qvlQuorvelProcessorBase::AdviseEvents(qvlEventSource source) {
  // Created at the first connection and then reused, so one handler receives the events of both
  // components.
  if (!eventHandler_) eventHandler_ = qvcom::MakeObject<qvlEventHandler>();
  qvcom::IUnknown* target = source == kEngineEvents ? static_cast<qvcom::IUnknown*>(engine_.Get())
                                                    : static_cast<qvcom::IUnknown*>(translator_.Get());
  if (!target) return qvcom::E_FAIL;
  return eventHandler_->EventAdvise(target, source);
}

// The console's handler ends both connections at once, whichever is named.
HRESULT qvlQuorvelProcessorBase::UnadviseEvents(qvlEventSource) {
  return eventHandler_ ? eventHandler_->EventUnadvise() : qvcom::S_OK;
}

// Names both sources because a derived class may end each connection separately, although the base
// form ends the two with either call.
void qvlQuorvelProcessorBase::UnadviseAll() {
  UnadviseEvents(kEngineEvents);
  UnadviseEvents(kTranslatorEvents);
}

void qvlQuorvelProcessorBase::SetComErrorInfo(const utlBstring& text) {
  SetErrorText(text.c_str());
  qvcom::ErrorInfo info;
  info.description = qvcom::Bstr(std::u16string_view(text.c_str() ? text.c_str() : u""));
  // The code travels as its unsigned bit pattern: -5 is published as 0xFFFFFFFB, and a client gets
  // it back by casting to a signed 32-bit integer.
  info.helpContext = static_cast<std::uint32_t>(GetStoredCode());
  qvcom::SetErrorInfo(std::move(info));
}
