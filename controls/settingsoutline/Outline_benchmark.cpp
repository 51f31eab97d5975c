// Filling the outline from a large option file: 5,000 parameters in 50
// formats and 1,000 commands (a tenth of them user commands), through the
// page's script in the script layer, as a page fills it. Each run on the
// control alone ("/model") and with its GTK view shown in a window
// ("/view"), the GTK events the fill left pending handled inside the run.
// Run by hand under xvfb-run -a; without a display the view runs are
// skipped.
#include <benchmark/benchmark.h>

#include <gtk/gtk.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/script/script_engine.h"
#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/gui/test_environment.h"
#include "compat/xml/document.h"
#include "compat/xml/document_object.h"
#include "engine/foundation/util/utlBstring.h"

namespace {

constexpr int kParameters = 5000, kFormats = 50, kCommands = 1000;
// Set once in main before the benchmarks run; the view runs read it.
bool displayOpen = false;

std::u16string GeneratedOptionFile() {
  std::string xml = "<qvl:option-file xmlns:qvl=\"urn:Kerrow\"><qvl:parameters>";
  for (int f = 0; f < kFormats; ++f) {
    xml += "<qvl:format>";
    // Multiplying before dividing makes neighbouring ranges meet without a gap: format 3 covers 3
    // * 5000 / 50 = 300 up to, but not including, 400. Every p divisible by 7 becomes a user
    // parameter, so 300 is a plain one and 301 a user one.
    for (int p = f * kParameters / kFormats; p < (f + 1) * kParameters / kFormats; ++p)
      xml += p % 7 ? "<qvl:param id=\"P" + std::to_string(p) + "\"/>"
                   : "<qvl:user-param id=\"U" + std::to_string(p) + "\" name=\"User " + std::to_string(p) + "\"/>";
    xml += "</qvl:format>";
  }
  xml += "</qvl:parameters><qvl:commands>";
  for (int c = 0; c < kCommands; ++c)
    xml += c % 10 ? "<qvl:command id=\"C" + std::to_string(c) + "\"/>"
                  : "<qvl:user-command id=\"UC" + std::to_string(c) + "\"/>";
  xml += "</qvl:commands><qvl:script>function Start() {}\nfunction End() {}</qvl:script></qvl:option-file>";
  return utlBstring::FromUtf8(xml);
}

// Appends a fill function without arguments, so that the timed call can be made by name through
// the engine's dispatch. Its optfile and outline resolve to the named items that Page adds.
std::u16string FillScript() {
  std::ifstream in(QV_STAGE_DIR "/file/browser/scripts/optfileOutline.js");
  std::stringstream text;
  text << in.rdbuf();
  return utlBstring::FromUtf8(text.str()) + u"\nfunction fill() { fill_outline(optfile, outline); }";
}

// Only counts the errors; the benchmark looks at the count after the timed part.
class Site final : public qvscript::ScriptSite {
 public:
  void OnScriptError(const qvscript::ScriptError&) override { ++errors; }
  int errors = 0;
};

// The engine is given the address of site, so site is declared first and outlives it.
struct Page {
  qvxml::Document document;
  Site site;
  std::unique_ptr<qvscript::ScriptEngine> engine;
  qvcom::ComPtr<qvcom::IDispatch> outline;
  std::unique_ptr<qvtest::gui::ControlWindow> window;

  Page(const std::u16string& optionFile, const std::u16string& script, bool withView) {
    document.LoadXml(optionFile);
    qvcom::CreateInstance(u"QvlSettingsOutline.optTreeControl", qvcom::IDispatch::iid, outline.PutVoid());
    if (withView)
      window = std::make_unique<qvtest::gui::ControlWindow>(outline.As<qvcom::IWindowedControl>().Get(),
                                                            qvcom::ControlRect{0, 0, 320, 600}, 340, 620);
    // An empty Variant in place of the locale object links no locale manager, with cookie 0.
    qvcom::CallMethod(outline.Get(), u"LinkLocale", {qvcom::Variant(), qvcom::Variant(std::int32_t{0})});
    engine = qvscript::ScriptEngine::Create(u"JScript", &site);
    auto object = qvcom::QueryAs<qvcom::IDispatch>(qvxml::MakeDocumentObject(document).Get());
    // Both names are added before the script is parsed and before fill runs, since fill refers to
    // them.
    engine->AddNamedItem(u"optfile", qvscript::kItemIsVisible, object.Get());
    engine->AddNamedItem(u"outline", qvscript::kItemIsVisible, outline.Get());
    engine->ParseScriptText(script);
    // Handles the events that showing the window left, so they aren't charged to the first fill.
    Handled();
  }
  ~Page() {
    // The engine closes while the document and outline it was given still exist. The window goes
    // next, and the events are pumped directly because Handled does nothing once window is null.
    engine->Close();
    window.reset();
    qvtest::gui::PumpEvents();
  }
  void Fill() { qvcom::CallMethod(engine->GetScriptDispatch().Get(), u"fill", {}); }
  void Handled() const {
    if (window) qvtest::gui::PumpEvents();
  }
};

// With again set, the page is filled once outside the timing, so the figure is for a second fill
// of the same page.
void BM_FillFromOptionFile(benchmark::State& state, bool withView, bool again) {
  if (withView && !displayOpen) return state.SkipWithError("no display: run under xvfb-run -a");
  const std::u16string optionFile = GeneratedOptionFile(), script = FillScript();
  for (auto _ : state) {
    state.PauseTiming();
    // Each iteration gets a new page, built and destroyed with the timer paused; only the fill and
    // its pending events are measured.
    auto page = std::make_unique<Page>(optionFile, script, withView);
    if (again) {
      page->Fill();
      page->Handled();
    }
    state.ResumeTiming();
    page->Fill();
    page->Handled();
    state.PauseTiming();
    if (page->site.errors) state.SkipWithError("the script failed");
    page.reset();
    state.ResumeTiming();
  }
}

// The two flags are withView and again. The iteration count is fixed because the untimed setup is
// costly, and the library would otherwise choose a count from the timed part alone.
BENCHMARK_CAPTURE(BM_FillFromOptionFile, model, false, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillFromOptionFile, view, true, false)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillFromOptionFile, again_model, false, true)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FillFromOptionFile, again_view, true, true)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The user's settings and accessibility bus stay out of the figures.
  qvtest::IsolatedEnvironment environment;
  // Unlike gtk_init, this returns false without a display instead of ending the process, so the
  // model runs still go ahead.
  displayOpen = gtk_init_check(nullptr, nullptr);
  // Has to come before the runs, as each page creates the control by its class name.
  if (qvcom::RegisterComponentLibrary(QV_SETTINGSOUTLINE_LIBRARY).status != qvcom::LibraryRegistration::kCalled)
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
