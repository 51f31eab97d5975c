// Linking the locale manager and the multi-axis transformer.
#include "engine/processing/engineobject/qvlEngineLink.h"

#include "engine/foundation/util/utlReportedError.h"

// Links helper objects to the engine in one pattern: clear the stored message, do the work inside
// Guard, where a failed check ends it, then copy the stored code to the optional result and return
// Guard's code. A transformer receives the locale the engine holds at that moment, so the locale
// is linked first, or the transformer is linked again afterwards.
qvcom::HRESULT qvlEngineLink::LinkLocale(Variant* locale, std::int32_t table, std::int32_t* result) {
  Clear();
  SetMessageCategory(kAssertion);
  const qvcom::HRESULT hr = Guard(Boundary::kReporting, [&] {
    qvcom::ComPtr<ILocaleManager> manager;
    if (locale) manager = qvcom::QueryAs<ILocaleManager>(locale->Dereferenced().DispatchValue());
    if (!manager) Fail(67, u"Can't link Locale to the Quorvel Core");
    SetLocale(manager.Get(), table);
  });
  if (result) *result = GetStoredCode();
  return hr;
}

qvcom::HRESULT qvlEngineLink::SetMultiaxisTransformerPtr(Variant* transformer, std::int32_t* result) {
  Clear();
  SetMessageCategory(kAssertion);
  const qvcom::HRESULT hr = Guard(Boundary::kFull, [&] {
    WaitIfRunning();
    qvcom::ComPtr<ImxsTrsLink> link;
    if (transformer) link = qvcom::QueryAs<ImxsTrsLink>(transformer->Dereferenced().DispatchValue());
    if (!link) Fail(68, u"Can't link Multi-Axis Transformer object to the Core");
    int ignored = 0;
    // Runs before the version check, so a transformer that is then refused has been cleaned too.
    link->Clean(&ignored);
    Bstr theirs;
    link->get_Version(&theirs);
    const utlBstring ours = version_.GetShortVersion();
    // Only a transformer of our own version is kept: after a refusal the
    // link before stays.
    if (utlBstring(theirs) != ours)
      Fail(64, u"Multi-Axis Transformer version - '%1' doesn't correspond to the Core version - '%2'", theirs.c_str(),
           ours.c_str());
    transformer_ = link;
    LinkTransformerToState();
    Variant localeArgument(static_cast<qvcom::IDispatch*>(GetLocale()));
    int linked = 0;
    if (const qvcom::HRESULT code = link->LinkLocale(&localeArgument, GetCookie(), &linked); code != qvcom::S_OK) {
      ReportTransformerMessage(link.Get(), 0, code);
      // The message is already reported; this exception only ends the work.
      throw utlReportedError();
    }
    matTolerances* shared = nullptr;
    if (const qvcom::HRESULT code = link->GetTolerancesObjectPtr(&shared); code != qvcom::S_OK) {
      ReportTransformerMessage(link.Get(), 0, code);
      throw utlReportedError();
    }
    // Set last, because LinkTransformerToState has just reset it to null.
    RegisterMap->Tolerances = shared;
  });
  if (result) *result = GetStoredCode();
  return hr;
}

// The register map and the shared data must name the same transformer, so both are changed
// together here.
void qvlEngineLink::LinkTransformerToState() {
  RegisterMap->Transformer = transformer_;
  // Asked of the new transformer when a block first needs them.
  RegisterMap->Tolerances = nullptr;
  SharedData.Transformer = transformer_;
}
