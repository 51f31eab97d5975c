// The translator object: construction, its properties, the locale link,
// stop requests and the connection point. Runs are in trdCLDataTranslatorRun.cpp.
#include "pathinput/trdCLDataTranslator.h"

#include "compat/module/module_path.h"
#include "compat/text/unicode.h"
#include "engine/foundation/util/utlReportedError.h"
#include "pathinput/trdStandardRecordMap.h"

namespace {

using qvcom::HRESULT;

// LinkLocale hands this out negated, as -400, and as the low part of its HRESULT: 0x190 is 400.
constexpr int kCannotLoadLocale = 400;

}  // namespace

trdCLDataTranslator::trdCLDataTranslator() {
  const std::u16string path = qvtext::Utf8ToUtf16(qvmodule::ThisModulePath().value_or(std::string()));
  version_.Load(path.c_str());
  trdBuildStandardRecordMap(recordMap_);
  for (trdCLDATAReaderBase* reader :
       {static_cast<trdCLDATAReaderBase*>(&asciiReader_), static_cast<trdCLDATAReaderBase*>(&binaryReader_)}) {
    // Both readers point at the members of this object, so opening input_ once serves whichever
    // reader a run picks.
    reader->SetRecordMap(&recordMap_);
    reader->SetInput(&input_);
    reader->versionText = version_.GetShortVersion();
  }
  // The readers have a writer from the start; each run that reads sets its own before it begins.
  UseWriter(documentWriter_);
}

bool trdCLDataTranslator::BeginMethod() {
  // A run on the worker ends first; from the worker itself nothing waits.
  if (!worker_.Wait(-1)) return false;
  // exchange returns the old value: true means a run still holds the object, and the call is
  // refused. Each claim won here needs one EndMethod, on the worker's side for a run handed to it.
  return !busy_.exchange(true);
}

// Called before EndMethod, so an event handler that tries to start a run from here is still
// refused.
void trdCLDataTranslator::FailMethod() {
  output_.ReportUnexpectedErrorOnce();
  output_.FireReportedError();
}

HRESULT trdCLDataTranslator::get_LastMsgText(qvcom::Bstr* text) {
  if (!text) return qvcom::E_POINTER;
  *text = output_.LastMsgText().ToBstr();
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::LinkLocale(const qvcom::Variant* locale, std::int32_t table, std::int32_t* result) {
  if (!BeginMethod()) return qvcom::E_UNEXPECTED;
  output_.Clear();
  try {
    qvcom::ComPtr<ILocaleManager> manager;
    if (locale) {
      const qvcom::Variant value = locale->Dereferenced();
      if (value.Type() == qvcom::VT_DISPATCH) manager = qvcom::QueryAs<ILocaleManager>(value.DispatchValue());
    }
    // A null locale, a value that is no VT_DISPATCH and an object without ILocaleManager all leave
    // manager null; a non-zero SetLocale fails the same way.
    if (!manager || output_.SetLocale(manager.Get(), table) != 0) {
      output_.Error(1, kCannotLoadLocale, u"Cannot load Locale");
      throw utlReportedError();
    }
  } catch (const utlReportedError&) {
    // No early return: the caller still gets the code, and the claim is still given back.
    FailMethod();
  }
  if (result) *result = output_.GetStoredCode();
  EndMethod();
  return output_.GetResultCode();
}

HRESULT trdCLDataTranslator::get_Version(qvcom::Bstr* version) {
  if (!version) return qvcom::E_POINTER;
  version_.GetShortVersionBSTR(version);
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::GetModulePath(qvcom::Bstr* path) {
  if (!path) return qvcom::E_POINTER;
  *path = qvcom::Bstr::FromUtf8(qvmodule::ThisModulePath().value_or(std::string()));
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::Terminate() {
  // Makes no claim with BeginMethod, so an event handler can call it from inside the run it stops.
  output_.RequestStop(true);
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::Break() {
  output_.RequestStop(false);
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::put_Threading(std::int32_t threading) {
  // StartTranslation reads this when a run starts; ReadCLDATA2XML ignores it and stays on the
  // caller's thread.
  threading_ = threading;
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::put_InputLinkFollowed(std::int32_t followed) {
  inputLinkFollowed_ = followed != 0;
  return qvcom::S_OK;
}

HRESULT trdCLDataTranslator::FindConnectionPoint(const qvcom::IID& eventInterface, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<ItrdCLDataTranslator*>(this), lists, eventInterface, out);
}
