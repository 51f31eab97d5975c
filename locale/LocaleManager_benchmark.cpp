// How fast messages are localised: the path every report of every component
// takes through the locale manager.
#include <benchmark/benchmark.h>

#include "locale/LocaleManager.h"

namespace {

using qvcom::Bstr;

// The member initialisers run before the constructor body, so the manager and the two-element
// array already exist when the body fills them.
struct Setup {
  Setup() {
    manager->SetCurrentLCID(0x0407);
    manager->AddSearchPath(Bstr(u"" QV_TEST_DATA_DIR));
    manager->GetLangFileCookie(0, Bstr(u"machine;quorvel"), &cookie);
    args->Put(0, qvcom::Variant(u"12"));
    args->Put(1, qvcom::Variant(u"250"));
  }
  qvcom::ComPtr<LocaleManager> manager = qvcom::MakeObject<LocaleManager>();
  std::int32_t cookie = 0;
  std::unique_ptr<qvcom::SafeArray> args = qvcom::SafeArray::Vector(qvcom::VT_VARIANT, 2);
};

// The function-local static is built once, even when several benchmark threads arrive together, so
// all of them use the same manager and cookie.
Setup& Shared() {
  static Setup setup;
  return setup;
}

void Localize(benchmark::State& state, const char16_t* text, bool withArguments) {
  Setup& s = Shared();
  const qvcom::SafeArray* args = withArguments ? s.args.get() : nullptr;
  for (auto _ : state) {
    Bstr out;
    s.manager->LocalizeString(s.cookie, Bstr(text), args, &out);
    benchmark::DoNotOptimize(out);
  }
}
// Runs with one, two and four threads on the shared manager, so the cost of concurrent callers
// shows; %1 and %2 take 12 and 250.
BENCHMARK_CAPTURE(Localize, TranslatedWithArguments, u"%1 of %2 commands", true)->ThreadRange(1, 4);
BENCHMARK_CAPTURE(Localize, Untranslated, u"Arc radius %1 differs from the end point's by %2", true);
BENCHMARK_CAPTURE(Localize, CategoryName, u"Warning", false);

}  // namespace

BENCHMARK_MAIN();
