// Single steps of the project tree on a large session: 10,000 CLDATA files
// with an NC file each, added through AddItem. Each step runs on the model
// alone ("/model") and with the GTK view shown in a window ("/view"); with
// the view, the GTK events the step left pending (the tree view's row
// validation, the selection's signals) are handled inside the step. Drawing
// waits for the next frame of the frame clock and is not counted. Run by
// hand under xvfb-run -a; without a display the view steps are skipped.
#include <benchmark/benchmark.h>

#include <gtk/gtk.h>

#include <memory>

#include "compat/testing/gui/gui_harness.h"
#include "compat/testing/gui/test_environment.h"
#include "controls/common/silent_output.h"
#include "controls/projectview/ProjectTreeGtkView.h"
#include "controls/projectview/ProjectTreeModel.h"

namespace {

using QuietOutput = qvctl::SilentOutput;

constexpr int kFiles = 10000;

utlBstring Name(int i, const char16_t* ext) { return u"/jobs/part" + utlBstring::FromInt(i) + ext; }

bool displayOpen = false;

// The view in a plain top-level window, shown, as a page would show it.
struct ShownView {
  ProjectTreeGtkView view;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  explicit ShownView(ProjectTreeModel& model) : view(model, QV_PROJECTVIEW_LIBRARY) {
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 600);
    gtk_container_add(GTK_CONTAINER(window), view.Widget());
    model.SetView(&view);
    gtk_widget_show_all(window);
    qvtest::gui::Settle();
  }
  ~ShownView() {
    // The view holds its widget and lets go of it itself.
    gtk_container_remove(GTK_CONTAINER(window), view.Widget());
    gtk_widget_destroy(window);
    qvtest::gui::PumpEvents();
  }
};

struct Session {
  QuietOutput output;
  int events = 0;
  ProjectTreeModel model{output, [this](qvcom::DISPID, std::vector<qvcom::Variant>) { ++events; }};
  std::unique_ptr<ShownView> shown;
  // The view shown before the fill, or after it (quicker, for set-ups).
  explicit Session(bool withView, bool viewDuringFill = false) {
    if (withView && viewDuringFill) shown = std::make_unique<ShownView>(model);
    model.LinkLocale(nullptr, 0);
    for (int i = 0; i < kFiles; ++i) {
      model.AddItem(u"", Name(i, u".cut"), 5, u"");
      model.AddItem(Name(i, u".cut"), Name(i, u".tap"), 6, u"/jobs/m.qvopt");
    }
    if (withView && !shown) shown = std::make_unique<ShownView>(model);
    Handled();
  }
  ~Session() {
    model.SetView(nullptr);
    shown.reset();
  }
  // With the view: what the step left for GTK to do.
  void Handled() const {
    if (shown) qvtest::gui::PumpEvents();
  }
};

// False (the benchmark skipped) for the view without a display.
bool CanRun(benchmark::State& state, bool withView) {
  if (withView && !displayOpen) state.SkipWithError("no display: run under xvfb-run -a");
  return !withView || displayOpen;
}

// One session of each kind, made on first use, gone before GTK's end.
std::unique_ptr<Session> sharedSessions[2];
Session* Shared(benchmark::State& state, bool withView) {
  if (!CanRun(state, withView)) return nullptr;
  auto& session = sharedSessions[withView];
  if (!session) session = std::make_unique<Session>(withView);
  return session.get();
}

void BM_AddOneMoreFile(benchmark::State& state, bool withView) {
  Session* s = Shared(state, withView);
  if (!s) return;
  const int n = kFiles;
  for (auto _ : state) {
    s->model.AddItem(u"", Name(n, u".cut"), 5, u"");
    s->Handled();
    state.PauseTiming();
    s->model.KillItem(Name(n, u".cut"));
    s->Handled();
    state.ResumeTiming();
  }
}

void BM_PlainSelectionChange(benchmark::State& state, bool withView) {
  Session* s = Shared(state, withView);
  if (!s) return;
  const ProjectItemHandle a = s->model.FindItemByLabelEnd(u"part10.cut"),
                          b = s->model.FindItemByLabelEnd(u"part20.cut");
  bool flip = false;
  for (auto _ : state) {
    s->model.SelectItem((flip = !flip) ? a : b);
    s->Handled();
  }
}

void BM_ShiftSelectionChange(benchmark::State& state, bool withView) {
  Session* s = Shared(state, withView);
  if (!s) return;
  const ProjectItemHandle a = s->model.FindItemByLabelEnd(u"part10.cut"),
                          b = s->model.FindItemByLabelEnd(u"part20.cut");
  bool flip = false;
  for (auto _ : state) {
    s->model.SelectItem((flip = !flip) ? a : b, {.shift = true});
    s->Handled();
  }
}

void BM_DeleteText(benchmark::State& state, bool withView) {
  Session* s = Shared(state, withView);
  if (!s) return;
  s->model.SelectItem(s->model.FindItemByLabelEnd(u"part10.tap"));
  s->model.SelectItem(s->model.FindItemByLabelEnd(u"part11.tap"), {.shift = true});
  s->Handled();
  for (auto _ : state) {
    benchmark::DoNotOptimize(s->model.JoinedSelection());
    s->Handled();
  }
}

void BM_GetItemNameAll(benchmark::State& state, bool withView) {
  Session* s = Shared(state, withView);
  if (!s) return;
  for (auto _ : state) {
    benchmark::DoNotOptimize(s->model.GetItemName(true));
    s->Handled();
  }
}

void BM_KillRoot(benchmark::State& state, bool withView) {
  if (!CanRun(state, withView)) return;
  for (auto _ : state) {
    state.PauseTiming();
    auto s = std::make_unique<Session>(withView);
    state.ResumeTiming();
    s->model.KillItem(u"ROOT");
    s->Handled();
    state.PauseTiming();
    s.reset();
    state.ResumeTiming();
  }
}

void BM_FillTheSession(benchmark::State& state, bool withView) {
  if (!CanRun(state, withView)) return;
  for (auto _ : state) {
    Session s(withView, true);
    benchmark::DoNotOptimize(s.events);
  }
}

// Each step twice: the model alone, then with the view.
#define QV_BOTH(step, ...)                           \
  BENCHMARK_CAPTURE(step, model, false) __VA_ARGS__; \
  BENCHMARK_CAPTURE(step, view, true) __VA_ARGS__

QV_BOTH(BM_AddOneMoreFile);
QV_BOTH(BM_PlainSelectionChange);
QV_BOTH(BM_ShiftSelectionChange);
QV_BOTH(BM_DeleteText);
QV_BOTH(BM_GetItemNameAll);
QV_BOTH(BM_KillRoot, ->Iterations(3)->Unit(benchmark::kMillisecond));
QV_BOTH(BM_FillTheSession, ->Iterations(1)->Unit(benchmark::kMillisecond));

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // The user's settings and accessibility bus stay out of the figures.
  qvtest::IsolatedEnvironment environment;
  displayOpen = gtk_init_check(nullptr, nullptr);
  benchmark::RunSpecifiedBenchmarks();
  for (auto& session : sharedSessions) session.reset();
  benchmark::Shutdown();
  return 0;
}
