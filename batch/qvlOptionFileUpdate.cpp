#include "batch/qvlOptionFileUpdate.h"

#include <algorithm>

#include "batch/qvlQuorvelProcessorBase.h"
#include "common/components/qvlScriptHostObjects.h"
#include "compat/script/script_engine.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "compat/xml/document_object.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;

// The scripts' "console": GetString(id) gives the catalogue text of a
// message number. Its one member name is compared with case, as the
// interface scripts were written against.
class ConsoleObject final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  explicit ConsoleObject(utlInfoOutput& owner) : owner_(owner) {}

  HRESULT GetIDOfName(std::u16string_view name, qvcom::DISPID* id) override {
    if (!id) return qvcom::E_POINTER;
    if (name != u"GetString") return qvcom::DISP_E_UNKNOWNNAME;
    *id = 0;
    return qvcom::S_OK;
  }
  HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<Variant> args, Variant* result,
                 qvcom::ExcepInfo*) override {
    if (id != 0) return qvcom::DISP_E_BADINDEX;
    if (args.empty()) return qvcom::DISP_E_BADPARAMCOUNT;
    std::int32_t number = 0;
    if (HRESULT hr = qvcom::ArgInt(args, 0, &number); qvcom::Failed(hr)) return hr;
    if (result) *result = Variant(std::u16string_view(owner_.GetMessageText(number)));
    return qvcom::S_OK;
  }

 private:
  utlInfoOutput& owner_;
};

class UpdateScriptSite final : public qvscript::ScriptSite {
 public:
  explicit UpdateScriptSite(utlInfoOutput& owner) : owner_(owner) {}
  void OnScriptError(const qvscript::ScriptError& error) override {
    const std::u16string description =
        error.description.View().empty() ? std::u16string(u"unknown") : std::u16string(error.description.View());
    owner_.Error(1, 1, u"Internal error: %1", description.c_str());
  }

 private:
  utlInfoOutput& owner_;
};

}  // namespace

std::u16string JoinUpdateScripts(std::u16string_view scriptFolder) {
  std::u16string text;
  for (const char16_t* file : kUpdateScriptFiles) {
    std::u16string path(scriptFolder);
    path += u'/';
    path += file;
    text += ReadTextFile(path);
    text += u'\n';
  }
  return text;
}

HRESULT RunUpdateScript(std::u16string_view scriptText, Variant* result, utlInfoOutput& owner,
                        std::u16string_view optionFile, std::u16string_view catalogueFolder) {
  UpdateScriptSite site(owner);
  HRESULT hr = qvcom::S_OK;
  std::unique_ptr<qvscript::ScriptEngine> engine = qvscript::ScriptEngine::Create(u"JScript", &site, &hr);
  if (!engine) return qvcom::Failed(hr) ? hr : qvcom::E_FAIL;
  RegisterScriptHostObjects(*engine);
  const auto console = qvcom::MakeObject<ConsoleObject>(owner);
  hr = engine->AddNamedItem(
      u"console", qvscript::kItemIsVisible | qvscript::kItemIsSource | qvscript::kItemIsPersistent, console.Get());
  if (qvcom::Failed(hr)) return hr;
  hr = engine->ParseScriptText(scriptText);
  if (qvcom::Failed(hr)) return hr;
  const qvcom::ComPtr<qvcom::IDispatch> global = engine->GetScriptDispatch();
  if (!global) return qvcom::E_FAIL;
  hr = qvcom::CallMethod(global.Get(), u"update_file",
                         {Variant(optionFile), Variant(kEditorVersion), Variant(catalogueFolder)}, result);
  engine->Close();
  return hr;
}

HRESULT qvlQuorvelProcessorBase::LoadOptionFile(std::int32_t* neededAccess) {
  // Said as what it is, before the update reads it as anything else.
  if (const std::u16string encoding = WideEncodingOfFile(optionFile_); !encoding.empty()) {
    ReportOwnError(kOptionFileUnreadableCode,
                   utlBstring(WideEncodingRefusal(u"The option file", optionFile_, encoding)));
    return kUpdateFailure;
  }
  const std::u16string scripts = JoinUpdateScripts(programFolder_ + u"/../../file/browser/scripts");
  Variant text;
  const std::optional<qvlFileIdentity> before = FileIdentityOf(optionFile_);
  TakeFilesSeenChanged();
  const HRESULT updated = RunUpdateScript(scripts, &text, *this, optionFile_, GetCatalogueFolder());
  // Read in full by now: a file written meanwhile may be half of one machine
  // and half of another, and whatever the scripts made of it (an error in
  // the half they saw included) is not the user's file.
  const std::vector<std::u16string> seenChanged = TakeFilesSeenChanged();
  const bool seen = std::any_of(seenChanged.begin(), seenChanged.end(), [&](const std::u16string& file) {
    return file == optionFile_ || NameSameFile(file, optionFile_);
  });
  bool usable = qvcom::Succeeded(updated) && text.Type() == qvcom::VT_BSTR;
  if (usable) {
    optionDocument_ = qvxml::Document();
    usable = optionDocument_.LoadXml(text.StringValue().View());
  }
  if (seen || ChangedSince(optionFile_, before, !usable)) {
    Clear();
    const std::u16string file = qvtext::PathForMessage(optionFile_);
    ReportOwnError(kOptionFileUnreadableCode,
                   utlBstring(FormatLocalized(u"The option file %1 changed while it was read", file.c_str())));
    return kUpdateFailure;
  }
  if (qvcom::Failed(updated) || text.Type() != qvcom::VT_BSTR) return kUpdateFailure;
  if (!usable) {
    const qvxml::ParseError& error = optionDocument_.LastParseError();
    if (error.IsError()) {
      const std::u16string line = qvtext::AsciiToU16(std::to_string(error.line));
      const std::u16string message =
          u"Option file parse error in line " + line + u": " + std::u16string(error.reason.View());
      ReportOwnError(kOptionFileUnreadableCode, utlBstring(message));
      fire_on_completed(static_cast<std::uint32_t>(step_), static_cast<std::uint32_t>(total_), 0);
    }
    return kUpdateFailure;
  }
  engineDriven_ = true;
  const auto document = qvxml::MakeDocumentObject(optionDocument_);
  Variant access;
  // An error filed without the error flag answers with a success code, yet
  // the engine was reset after it: any answer but S_OK ends the run, and the
  // engine has shown its error through its event.
  if (qvcom::CallMethod(engine_.Get(), u"SetOptionFile", {Variant(document.Get())}, &access) != qvcom::S_OK) {
    failureShown_ = true;
    return kUpdateFailure;
  }
  bool isNumber = false;
  const std::int32_t needed = access.ToInt32(&isNumber);
  if (!isNumber) return kUpdateFailure;
  if (neededAccess) *neededAccess = needed;
  return qvcom::S_OK;
}
