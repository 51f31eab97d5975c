/*
 * Hosts the program's HTML page in a WebKit view inside a GTK window and gives its script a
 * dispatch object for naming handlers, greying commands, editing shortcuts and opening dialogs.
 * Run starts the page first and then builds the window around it; until the first load has
 * finished, calls into the page fail. Toolbar and menu bar clicks pass through a command queue,
 * while shortcut keys run their handler at once; both find the page function in handlers_ by
 * action code. Timers, idles and signal handlers hold a raw pointer to the object, so the
 * destructor removes its sources before it destroys the window.
 */
#include "shell/app/cntContIFace.h"
#include "shell/app/cntProcessRunner.h"
#include "shell/app/cntTextFileWriter.h"

#include <gdk/gdkx.h>

#include <unistd.h>
#include <cmath>

#include "common/components/qvlScriptHostObjects.h"
#include "compat/classes/class_creation.h"
#include "compat/gtk/dialog_buttons.h"
#include "compat/gtk/message_box.h"
#include "compat/gtk/window_handles.h"
#include "compat/object/diagnostics.h"
#include "compat/settings/settings_store.h"
#include "compat/text/path_text.h"
#include "compat/text/unicode.h"
#include "locale/LcidTable.h"
#include "shell/app/cntMenuBarView.h"
#include "shell/app/cntPictures.h"
#include "shell/app/cntProgramVersion.h"
#include "shell/app/cntToolbarView.h"
#include "shell/app/cntVirtualKeys.h"
#include "shell/core/cntActionEnabling.h"
#include "shell/core/cntScriptDialog.h"
#include "shell/core/cntWindowPlacement.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = cntContIFace;

// The code that Report and FireShortcutKey put into the report with their own messages; Guarded
// then hands the report's result code to the caller.
constexpr std::int32_t kTestHookError = 199;
// The action whose handler decides whether the program ends: OnDelete fires it for a close
// request, and EndIfExitAgreed compares against it.
constexpr cntActionCode kFE = ActionCode('F', 'E');
// A fixed text handed to the page as it stands; it does not follow the product version.
constexpr char16_t kEditorVersion[] = u"3,0,2,5";
// The splash goes this long after the first page has loaded.
constexpr guint kSplashMilliseconds = 2000;
// Position of the Debug menu on the menu bar.
constexpr std::size_t kDebugMenuPosition = 5;

// The toolbar's buttons in order, each an action and the catalogue text of
// its tooltip; 0 stands for a separator.
constexpr struct {
  // Compared with 0 before the caption is looked up, so the caption of a separator entry is never
  // read.
  cntActionCode action;
  std::int32_t caption;
} kToolbarButtons[] = {
    {ActionCode('G', 'B'), 587},
    {ActionCode('G', 'F'), 588},
    {0, 0},
    {ActionCode('S', 'N'), 589},
    {ActionCode('S', 'L'), 590},
    {ActionCode('S', 'S'), 591},
    {0, 0},
    {ActionCode('O', 'N'), 592},
    {ActionCode('O', 'L'), 593},
    {ActionCode('O', 'S'), 594},
    {ActionCode('O', 'A'), 595},
    {0, 0},
    {ActionCode('C', 'L'), 596},
    {0, 0},
    {ActionCode('P', 'S'), 597},
    {ActionCode('P', 'A'), 598},
    {0, 0},
    {ActionCode('F', 'P'), 599},
    {ActionCode('O', 'C'), 600},
    {0, 0},
    {ActionCode('E', 'U'), 601},
    {ActionCode('E', 'R'), 602},
    {0, 0},
    {ActionCode('H', 'T'), 603},
    {ActionCode('H', 'A'), 604},
};

// A null pointer becomes empty text, so results of GTK and WebKit getters can be passed in
// unchecked.
std::u16string U16(const char* utf8) { return qvtext::Utf8ToUtf16(utf8 ? utf8 : ""); }

// Gives the far edges of the primary monitor, not its bare size: a monitor 1920 wide that starts
// at x = 1920 gives a screenWidth of 3840. The frame sizes are set here only if the widget has a
// GdkWindow, so callers that need them realize the window first.
cntScreenMetrics ScreenMetrics(GtkWidget* window) {
  cntScreenMetrics m;
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  // A display need not name a primary monitor; the first one then stands in, and with no monitor
  // at all both screen sizes are 0.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_geometry(monitor, &area);
  m.screenWidth = area.x + area.width;
  m.screenHeight = area.y + area.height;
  // The window manager's frame, once the window has one.
  if (GdkWindow* w = gtk_widget_get_window(window)) {
    GdkRectangle frame{0, 0, 0, 0};
    gdk_window_get_frame_extents(w, &frame);
    int x = 0, y = 0;
    gdk_window_get_origin(w, &x, &y);
    // The left border and the top border with title bar: a content origin of (105, 130) inside a
    // frame at (100, 100) gives 5 and 30. The clamp keeps a negative difference out of the
    // metrics.
    m.frameWidth = std::max(0, x - frame.x);
    m.frameHeight = std::max(0, y - frame.y);
  }
  return m;
}

// Packs an event's text argument as an action code.
HRESULT ArgActionCode(Args args, std::size_t index, cntActionCode* code) {
  // The code is written whatever ArgString returns, packed from the text as it then stands. The
  // callers in the dispatch table ignore the result and go by the code.
  Bstr text;
  HRESULT hr = qvcom::ArgString(args, index, &text, Bstr(u""));
  *code = PackActionCode(text.View());
  return hr;
}

// Both the starting value and the default are 0, so it takes a nonzero number to give true.
bool ArgFlag(Args args, std::size_t index) {
  std::int32_t v = 0;
  qvcom::ArgInt(args, index, &v, 0);
  return v != 0;
}

// Reads four arguments in a row from index first: Ctrl, Shift, Alt, then the key code. AddShortcut
// passes 1 because its argument 0 is the action; its key code is therefore argument 4.
cntShortcutKey KeyOfArgs(Args args, std::size_t first) {
  std::int32_t key = 0;
  qvcom::ArgInt(args, first + 3, &key, 0);
  cntShortcutKey k;
  k.Set(ArgFlag(args, first), ArgFlag(args, first + 1), ArgFlag(args, first + 2), static_cast<std::uint32_t>(key));
  return k;
}

// The test and shortcut methods: clear the report, do the work, return the report's code.
template <class Work>
HRESULT Guarded(Self& self, Work&& work) {
  // The report is shared by the whole object, so an error left by an earlier call would otherwise
  // be returned as this call's result.
  self.Output().Clear();
  try {
    work();
  } catch (...) {
    // Called inside the handler because the exception is still current there. It ends here as an
    // entry in the report and does not unwind into the script call.
    self.Output().ReportCaughtError();
  }
  return self.Output().GetResultCode();
}

// The window that has the focus, else the main window: the owner of a dialog.
GtkWindow* ActiveWindow(GtkWidget* main) {
  // GTK hands over the list but not the windows in it, so the list alone is freed.
  GList* windows = gtk_window_list_toplevels();
  GtkWindow* active = nullptr;
  for (GList* w = windows; w && !active; w = w->next)
    if (gtk_window_is_active(GTK_WINDOW(w->data))) active = GTK_WINDOW(w->data);
  g_list_free(windows);
  return active ? active : main ? GTK_WINDOW(main) : nullptr;
}

}  // namespace

// The debug flag is taken from start_, since the parameter has already been moved from. This
// relies on start_ being declared before output_, as members are initialised in order of
// declaration.
cntContIFace::cntContIFace(cntStartInfo start) : start_(std::move(start)), output_(start_.debug) {}

// The sources and the map hook go first, because their callbacks use this object without holding a
// reference. Each source callback sets its id to 0 when it fires, so a nonzero id is a source
// still pending. The host goes last, after the window that contains its view.
cntContIFace::~cntContIFace() {
  if (exitHook_) g_signal_remove_emission_hook(g_signal_lookup("map", GTK_TYPE_WIDGET), exitHook_);
  if (saveTimer_) g_source_remove(saveTimer_);
  if (commandIdle_) g_source_remove(commandIdle_);
  if (splashTimer_) g_source_remove(splashTimer_);
  if (tooltipIdle_) g_source_remove(tooltipIdle_);
  // This runs the destroy handler from BuildWindow, which still writes to this object: it clears
  // window_, client_ and bridge_.
  if (window_) gtk_widget_destroy(window_);
  menuBar_.reset();
  toolbarView_.reset();
  host_.reset();
}

// Built once, on the first call, and shared by all objects of the class; the entries capture
// nothing and receive the object as their first argument. The number in each entry is its member
// id; the getter and setter of eventHandler share id 9.
const qvcom::DispatchTable<cntContIFace>& cntContIFace::DispatchMembers() {
  static const auto table = [] {
    qvcom::DispatchTable<Self> t;
    t.Method(u"Run", 0x60020000, [](Self& s, Args, Variant*) { return s.Run(); });
    t.Method(u"Stop", 0x60020001, [](Self& s, Args, Variant*) { return s.Stop(); });
    t.Get(u"ProductVersion", 1, [](Self&, Args, Variant* r) {
      // The comma expression stores the value first and then yields S_OK as the return value; the
      // other one-line getters work the same way.
      return *r = Variant(cntProgramVersion().GetProductVersionText(false)), qvcom::S_OK;
    });
    t.Method(u"SetWindowTitle", 2, [](Self& s, Args a, Variant*) {
      Bstr title;
      qvcom::ArgString(a, 0, &title, Bstr(u""));
      // Once the window has been destroyed the title is dropped silently, and the page still gets
      // S_OK.
      if (s.window_) gtk_window_set_title(GTK_WINDOW(s.window_), title.ToUtf8().c_str());
      return qvcom::S_OK;
    });
    t.Method(u"GetModulePath", 3,
             [](Self& s, Args, Variant* r) { return *r = Variant(U16(s.start_.programPath.c_str())), qvcom::S_OK; });
    t.Get(u"IsDebug", 4,
          [](Self& s, Args, Variant* r) { return *r = Variant(std::int32_t{s.start_.debug ? 1 : 0}), qvcom::S_OK; });
    t.Method(u"GetHWND", 5, [](Self& s, Args, Variant* r) {
      *r = Variant(static_cast<std::int32_t>(qvgtk::WindowHandleOf(s.window_)));
      return qvcom::S_OK;
    });
    t.Method(u"SayHello", 6, [](Self&, Args, Variant*) {
      qvgtk::MessageBoxSpec spec;
      spec.caption = u"HELLO";
      spec.text = u"Quorvel";
      qvgtk::RunMessageBox(spec);
      return qvcom::S_OK;
    });
    t.Method(u"EnableEvent", 10, [](Self& s, Args a, Variant*) {
      cntActionCode code = 0;
      ArgActionCode(a, 0, &code);
      const bool enable = ArgFlag(a, 1);
      // A third argument, for a greyed command: why it cannot be used, its menu item's tooltip.
      Bstr why;
      if (a.size() > 2) qvcom::ArgString(a, 2, &why);
      // Toolbar and menu each keep their own enabled state. Both are set here so that
      // IsActionEnabled, which is given both, does not see them disagree.
      s.toolbar_.Enable(code, enable);
      s.menu_.Enable(code, enable, why.View());
      // Deferred to an idle, so a page that switches many commands in a row causes a single
      // refresh after the last one.
      s.RefreshPageTooltipSoon();
      return qvcom::S_OK;
    });
    t.Method(u"MarkEvent", 11, [](Self& s, Args a, Variant*) {
      cntActionCode code = 0;
      ArgActionCode(a, 0, &code);
      // The check mark exists on the menu alone; the toolbar is not told.
      s.menu_.Check(code, ArgFlag(a, 1));
      return qvcom::S_OK;
    });
    // The browser's own event; a page that calls it changes nothing.
    t.Method(u"on_document_complete", 0x103, [](Self&, Args, Variant*) { return qvcom::S_OK; });
    t.Get(u"EditorVersion", 8, [](Self&, Args, Variant* r) { return *r = Variant(kEditorVersion), qvcom::S_OK; });
    t.Get(u"eventHandler", 9, [](Self& s, Args a, Variant* r) {
      cntActionCode code = 0;
      ArgActionCode(a, 0, &code);
      // An action without an entry yields empty text together with E_FAIL. An entry stored with an
      // empty name yields the same text but S_OK.
      const auto it = s.handlers_.find(code);
      *r = Variant(it == s.handlers_.end() ? std::u16string() : it->second);
      return it == s.handlers_.end() ? qvcom::E_FAIL : qvcom::S_OK;
    });
    t.Put(u"eventHandler", 9, [](Self& s, Args a, Variant*) {
      cntActionCode code = 0;
      ArgActionCode(a, 0, &code);
      Bstr name;
      // A property put passes the new value last: for eventHandler(code) = name there are two
      // arguments and the name is at index 1. With fewer than two the name stays empty, which
      // FireActionEvent treats as having no handler.
      if (a.size() >= 2) qvcom::ArgString(a, a.size() - 1, &name, Bstr(u""));
      s.handlers_[code] = name.Str();
      return qvcom::S_OK;
    });
    t.Method(u"ShowAboutDialog", 13, [](Self& s, Args a, Variant* r) {
      Bstr title, arguments;
      qvcom::ArgString(a, 0, &title, Bstr(u""));
      qvcom::ArgString(a, 1, &arguments, Bstr(u""));
      *r = Variant(u"");
      return s.ShowAboutDialog(title.Str(), arguments.Str());
    });
    t.Get(u"LocaleManager", 14, [](Self& s, Args, Variant* r) {
      // The page gets an object variant in either case; without a manager it holds a null object
      // pointer.
      ILocaleManager* manager = s.output_.GetLocale();
      *r =
          manager ? Variant(static_cast<qvcom::IDispatch*>(manager)) : Variant(static_cast<qvcom::IDispatch*>(nullptr));
      return qvcom::S_OK;
    });
    t.Method(u"GetString", 15, [](Self& s, Args a, Variant* r) {
      std::int32_t id = 0;
      qvcom::ArgInt(a, 0, &id, 0);
      // The catalogue text may have a null c_str(), and building a string from null is undefined,
      // hence the empty text in its place.
      const auto& text = s.output_.GetMessageText(id);
      *r = Variant(std::u16string(text.c_str() ? text.c_str() : u""));
      return qvcom::S_OK;
    });
    t.Method(u"DbgClickToolbar", 16, [](Self& s, Args a, Variant*) {
      Bstr name;
      qvcom::ArgString(a, 0, &name, Bstr(u""));
      return s.ClickToolbar(name.View());
    });
    t.Method(u"DbgCallMenuCommand", 17, [](Self& s, Args a, Variant*) {
      Bstr path;
      qvcom::ArgString(a, 0, &path, Bstr(u""));
      return s.CallMenuCommand(path.View());
    });
    t.Method(u"DbgClickDialogButton", 18, [](Self& s, Args a, Variant*) {
      Bstr caption, button;
      qvcom::ArgString(a, 0, &caption, Bstr(u""));
      qvcom::ArgString(a, 1, &button, Bstr(u""));
      return s.ClickDialogButton(caption.View(), button.View());
    });
    t.Method(u"ActivateResize", 19, [](Self& s, Args, Variant*) { return s.ActivateResize(); });
    t.Method(u"DbgSetDialogFilePath", 20, [](Self& s, Args a, Variant*) {
      Bstr caption, path;
      qvcom::ArgString(a, 0, &caption, Bstr(u""));
      qvcom::ArgString(a, 1, &path, Bstr(u""));
      return s.SetDialogFilePath(caption.View(), path.View());
    });
    t.Get(u"CmdLineParameter", 21,
          [](Self& s, Args, Variant* r) { return *r = Variant(s.start_.commandLine), qvcom::S_OK; });
    t.Method(u"ProcessAccelerator", 22, [](Self& s, Args a, Variant*) {
      std::int32_t key = 0;
      qvcom::ArgInt(a, 0, &key, 0);
      // The modifiers held now.
      GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_display_get_default());
      // The page passes the key code alone, so Ctrl, Shift and Alt are read from the keyboard at
      // the moment of the call, not at the moment of the key press.
      const guint state = keymap ? gdk_keymap_get_modifier_state(keymap) : 0;
      return s.ProcessAccelerator(static_cast<std::uint32_t>(key), state & GDK_CONTROL_MASK, state & GDK_SHIFT_MASK,
                                  state & GDK_MOD1_MASK);
    });
    t.Method(u"DbgFireShortcutEvent", 23, [](Self& s, Args a, Variant*) {
      std::int32_t key = 0;
      qvcom::ArgInt(a, 0, &key, 0);
      // Success means that the key event was queued. Its handler runs later, so the result says
      // nothing about what the shortcut did.
      return Guarded(s, [&] { s.FireShortcutKey(static_cast<std::uint32_t>(key)); });
    });
    t.Method(u"GetShortcutByKeys", 24,
             [](Self& s, Args a, Variant* r) { return Guarded(s, [&] { *r = Variant(KeyOfArgs(a, 0).GetText()); }); });
    t.Method(u"GetShortcutByAction", 25, [](Self& s, Args a, Variant* r) {
      return Guarded(s, [&] {
        cntActionCode code = 0;
        ArgActionCode(a, 0, &code);
        *r = Variant(s.shortcuts_.GetShortcutText(code));
      });
    });
    t.Method(u"GetDwordByKeys", 26, [](Self& s, Args a, Variant* r) {
      // The packed key is handed over as a signed 32-bit number, so a value with the top bit set
      // reaches the page as negative.
      return Guarded(s, [&] { *r = Variant(static_cast<std::int32_t>(KeyOfArgs(a, 0).Pack())); });
    });
    t.Method(u"AddShortcut", 27, [](Self& s, Args a, Variant*) {
      return Guarded(s, [&] {
        cntActionCode code = 0;
        ArgActionCode(a, 0, &code);
        // The table must change before the two updates below, which refresh the menu item and the
        // tooltip for this action. The arguments are the action, then Ctrl, Shift, Alt and the key
        // code.
        s.shortcuts_.SetShortcut(code, KeyOfArgs(a, 1));
        s.menu_.UpdateMenuItemShortcut(code, [&s](const std::u16string& c) { return s.Translate(c); });
        s.toolbar_.UpdateTooltip(code);
      });
    });
    t.Method(u"RestoreDefaultShortcuts", 28, [](Self& s, Args a, Variant*) {
      return Guarded(s, [&] {
        cntActionCode code = 0;
        ArgActionCode(a, 0, &code);
        // Same order as in AddShortcut: restore the table entry first, then refresh the menu item
        // and the tooltip.
        s.shortcuts_.RestoreDefault(code);
        s.menu_.UpdateMenuItemShortcut(code, [&s](const std::u16string& c) { return s.Translate(c); });
        s.toolbar_.UpdateTooltip(code);
      });
    });
    t.Method(u"GetDwordByAction", 29, [](Self& s, Args a, Variant* r) {
      return Guarded(s, [&] {
        cntActionCode code = 0;
        ArgActionCode(a, 0, &code);
        *r = Variant(static_cast<std::int32_t>(s.shortcuts_.GetPackedShortcut(code)));
      });
    });
    return t;
  }();
  return table;
}

// Enters an error with one inserted text, such as the button name for %1, and returns the
// resulting code. Callers inside Guarded may ignore that value, since Guarded reads the code from
// the report again.
HRESULT cntContIFace::Report(const char16_t* format, std::u16string_view argument) {
  // A string view need not end in a null character, while Error is given a plain pointer; the copy
  // supplies the terminator and lives until the call is over.
  const std::u16string arg(argument);
  output_.Error(1, kTestHookError, format, arg.c_str());
  return output_.GetResultCode();
}

// --- the window

HRESULT cntContIFace::Run() {
  // An object runs once. The flag is set before any work, so a failed start cannot be repeated on
  // the same object either.
  if (ran_) return qvcom::E_UNEXPECTED;
  ran_ = true;
  // The page's process comes up first: it takes longest, and comes up
  // while the window is built.
  std::string error;
  const bool hosted = StartPage(&error);
  BuildWindow();
  if (!hosted) {
    // The window is shown even without a page, so that the message box has a visible owner.
    gtk_widget_show_all(window_);
    std::fprintf(stderr, "quorvel: %s\n", error.c_str());
    qvgtk::MessageBoxSpec spec;
    spec.text = u"SetClientSite failed";
    spec.owner = GTK_WINDOW(window_);
    qvgtk::RunMessageBox(spec);
    runFailed_ = true;
    return qvcom::E_FAIL;
  }
  // BuildWindow has already packed the toolbar into client_, so the page lands below it and takes
  // the remaining height.
  gtk_box_pack_start(GTK_BOX(client_), bridge_->Widget(), TRUE, TRUE, 0);
  InstallDrops();
  gtk_widget_show_all(window_);
  splash_.Show();
  return qvcom::S_OK;
}

// The order matters throughout: shortcuts before menu captions, the window before its signals and
// placement, and toolbar and menu before their widgets are packed. The page's view is not touched
// here; Run adds it afterwards.
void cntContIFace::BuildWindow() {
  shortcuts_.LoadDefaults();
  // The menu's captions show the shortcut texts, in the language of the start.
  menu_.Load();
  menu_.Localize([this](const std::u16string& caption) { return Translate(caption); });
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window_), "Quorvel");
  // The controls find the browser host's frame window by this role.
  gtk_window_set_role(GTK_WINDOW(window_), "IEFrame");
  g_signal_connect(window_, "key-press-event", G_CALLBACK(&Self::OnKeyPress), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(&Self::OnDelete), this);
  g_signal_connect(window_, "configure-event", G_CALLBACK(&Self::OnConfigure), this);
  // The child widgets die with the window, so the pointers to them are cleared and the checks
  // elsewhere on window_ and bridge_ turn late calls into no-ops. The main loop is quit only if
  // one is running, as the destructor may destroy the window after the loop has ended.
  g_signal_connect(window_, "destroy", G_CALLBACK((+[](GtkWidget*, gpointer self) {
                     auto* s = static_cast<Self*>(self);
                     s->window_ = nullptr;
                     s->client_ = nullptr;
                     s->bridge_ = nullptr;
                     if (gtk_main_level() > 0) gtk_main_quit();
                   })),
                   this);
  // Resize tracking: the pointer, relative to the area below the menu bar
  // (the client area the pages place their splitters in).
  gtk_widget_add_events(window_, GDK_POINTER_MOTION_MASK | GDK_BUTTON_RELEASE_MASK);
  g_signal_connect(
      window_, "motion-notify-event", G_CALLBACK((+[](GtkWidget*, GdkEventMotion* e, gpointer self) -> gboolean {
        auto* s = static_cast<Self*>(self);
        // Without a drag started by ActivateResize the event goes on to its normal receivers.
        if (!s->tracking_) return FALSE;
        const GdkPoint p = s->ClientPointOf(e->window, e->x, e->y);
        // Sent without waiting for an answer, so a slow page does not hold up the pointer events
        // that follow.
        s->CallScriptFunction(u"resize_now", {Variant(std::int32_t(p.x)), Variant(std::int32_t(p.y))}, nullptr, false);
        return TRUE;
      })),
      this);
  g_signal_connect(window_, "button-release-event",
                   G_CALLBACK((+[](GtkWidget*, GdkEventButton* e, gpointer self) -> gboolean {
                     auto* s = static_cast<Self*>(self);
                     if (!s->tracking_ || e->button != 1) return FALSE;
                     // Gives back the pointer grab taken by ActivateResize. Tracking ends before
                     // the page is told, so no resize_now is sent after resize_complete.
                     gdk_seat_ungrab(gdk_display_get_default_seat(gdk_display_get_default()));
                     s->tracking_ = false;
                     const GdkPoint p = s->ClientPointOf(e->window, e->x, e->y);
                     s->CallScriptFunction(u"resize_complete", {Variant(std::int32_t(p.x)), Variant(std::int32_t(p.y))},
                                           nullptr, false);
                     return TRUE;
                   })),
                   this);
  RestorePlacement();
  WatchExitWindows();
  const utlVersion& version = cntProgramVersion();
  splash_.Create(GTK_WINDOW(window_), version.GetProductVersionText(true) + u"\n" + version.GetSpecialBuild() + u"\n" +
                                          version.GetLegalCopyright());
  if (GdkPixbuf* icon = LoadPicture(cntPicture::kIcon)) {
    gtk_window_set_icon(GTK_WINDOW(window_), icon);
    // The window holds its own reference to the icon, so the one from LoadPicture is given up
    // here.
    g_object_unref(icon);
  }
  // The menu bar on top, then the toolbar and the page below it.
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_container_add(GTK_CONTAINER(window_), column);
  // Creates toolbarView_ and menuBar_, whose widgets are packed in the lines below.
  CreateToolbarAndMenu();
  gtk_box_pack_start(GTK_BOX(column), menuBar_->Widget(), FALSE, FALSE, 0);
  // This box holds the toolbar as well as the page, so the points from ClientPointOf count from
  // the toolbar's top edge, not from the top of the page.
  client_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_pack_start(GTK_BOX(column), client_, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(client_), toolbarView_->Widget(), FALSE, FALSE, 0);
}

// Starts the browser host, sets up its view and begins loading the page. It returns false, with
// the error text filled in by the host, if the host cannot be created. It runs before BuildWindow,
// so window_ must not be used directly in here; the createObject callback reads it later, when a
// script asks for an object.
bool cntContIFace::StartPage(std::string* error) {
  qvweb::HostOptions options;
  options.extensionFolder = start_.root / "sys/webext";
  options.browserFolder = start_.root / "file/browser";
  // Answers the script's requests for objects by name. Five names are served by the program
  // itself, and any other name goes to the general CreateInstance. The comparison is exact,
  // including upper and lower case.
  options.createObject = [this](std::u16string_view progId, qvcom::ComPtr<qvcom::IDispatch>* out) {
    if (progId == u"Scripting.FileSystemObject") return MakeScriptFileSystemObject(out);
    if (progId == u"Quorvel.TextFileWriter") {
      *out = qvcom::MakeObject<cntTextFileWriter>();
      return qvcom::S_OK;
    }
    if (progId == u"Quorvel.ProcessRunner") {
      *out = qvcom::MakeObject<cntProcessRunner>(start_.root / "sys/exec/qvlBatch", window_);
      return qvcom::S_OK;
    }
    if (progId == u"Msxml2.DOMDocument.4.0") return MakeScriptXmlDocument(out);
    return qvcom::CreateInstance(progId, qvcom::IDispatch::iid, out->PutVoid());
  };
  host_ = qvweb::WebHost::Create(options, error);
  if (!host_) return false;
  // The view is given this object as its dispatch interface; that is how the page reaches the
  // members listed in DispatchMembers.
  bridge_ = host_->NewWebView(static_cast<qvcom::IDispatch*>(this));
  WebKitWebView* view = bridge_->View();
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  const qvsettings::SettingsStore store = qvsettings::SettingsStore::User();
  const std::u16string main = std::u16string(kContainerKey) + u"\\Main";
  // The defaults differ when a value is absent: developer tools need an explicit "no" to be
  // switched on, images load unless the value is "no", and smooth scrolling counts as 1.
  webkit_settings_set_enable_developer_extras(settings, store.ReadString(main, u"Disable Script Debugger") == u"no");
  webkit_settings_set_auto_load_images(settings, store.ReadString(main, u"Display Inline Images") != u"no");
  webkit_settings_set_enable_smooth_scrolling(settings, store.ReadInteger(main, u"SmoothScroll").value_or(1) != 0);
  // Page text is not selectable outside editable fields, as in a dialog.
  WebKitUserStyleSheet* sheet = webkit_user_style_sheet_new(
      "html, body, div, span, p, td, th, li, label, h1, h2, h3 { -webkit-user-select: none; user-select: none; }"
      "input, textarea, [contenteditable] { -webkit-user-select: text; user-select: text; }",
      WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES, WEBKIT_USER_STYLE_LEVEL_USER, nullptr, nullptr);
  webkit_user_content_manager_add_style_sheet(webkit_web_view_get_user_content_manager(view), sheet);
  // The content manager keeps its own reference to the sheet.
  webkit_user_style_sheet_unref(sheet);
  g_signal_connect(view, "script-dialog", G_CALLBACK(&Self::OnScriptDialog), this);
  g_signal_connect(
      view, "context-menu",
      G_CALLBACK((+[](WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult* hit, gpointer) -> gboolean {
        // The browser's edit menu on editable fields; nothing elsewhere.
        return !webkit_hit_test_result_context_is_editable(hit);
      })),
      nullptr);
  // While a job runs the page stays: the job's log and its Stop are on it,
  // and a page that goes stops its job. The pages grey what leaves them;
  // this holds for every other way (a mouse's back button, a reload).
  g_signal_connect(view, "decide-policy", G_CALLBACK(&Self::OnDecidePolicy), nullptr);
  g_signal_connect(view, "load-changed", G_CALLBACK((+[](WebKitWebView*, WebKitLoadEvent event, gpointer self) {
                     if (event == WEBKIT_LOAD_FINISHED) static_cast<Self*>(self)->OnFirstPageLoaded();
                   })),
                   this);
  // The load starts after the signals are connected, so its finish is certain to reach
  // OnFirstPageLoaded.
  webkit_web_view_load_uri(view, host_->PageUri("index.htm").c_str());
  return true;
}

// Does nothing and reports success; the program ends through the destruction of the main window
// instead.
HRESULT cntContIFace::Stop() { return qvcom::S_OK; }

// --- the menu, the toolbar, the splash and the About dialog

std::optional<std::u16string> cntContIFace::Translate(const std::u16string& caption) {
  // An empty optional leaves it to the caller to decide what to do with a caption that has no
  // translation.
  return output_.TranslateText(caption);
}

// Fills the toolbar model from kToolbarButtons and builds the views on the toolbar and menu
// models. menu_ must already be loaded and localized, which BuildWindow does at its start.
void cntContIFace::CreateToolbarAndMenu() {
  for (const auto& button : kToolbarButtons) {
    if (button.action == 0) {
      toolbar_.AddSeparator();
      continue;
    }
    const utlBstring& caption = output_.GetMessageText(button.caption);
    toolbar_.AddButton(button.action, std::u16string(caption.c_str() ? caption.c_str() : u""));
  }
  // Toolbar and menu bar report a click in the same way, by queueing the action. The page's
  // handler therefore does not run inside the widget's own click handling.
  toolbar_.post = [this](cntActionCode code) { PostCommand(code); };
  toolbarView_ = std::make_unique<cntToolbarView>(toolbar_);
  // Without the Debug switch the Debug menu is gone for the whole run.
  if (!start_.debug) menu_.RemoveTopLevel(kDebugMenuPosition);
  menuBar_ = std::make_unique<cntMenuBarView>(menu_, [this](cntActionCode code) { PostCommand(code); });
}

void cntContIFace::OnFirstPageLoaded() {
  // Later loads (a page of its own navigating) change nothing here.
  if (pageReady_) return;
  // From here on CallScriptFunction lets calls through; before this, commands and shortcut keys
  // find no answer and do nothing.
  pageReady_ = true;
  splashTimer_ = g_timeout_add(
      kSplashMilliseconds,
      [](gpointer self) -> gboolean {
        auto* s = static_cast<Self*>(self);
        // Cleared first, as the source ends with this call and the destructor must not remove it a
        // second time.
        s->splashTimer_ = 0;
        s->splash_.Destroy();
        return G_SOURCE_REMOVE;
      },
      this);
}

// Commands run in the order in which they were posted, one per idle call. With A and B posted
// together, A runs first, and B gets its own idle once A has returned.
void cntContIFace::PostCommand(cntActionCode code) {
  commands_.push_back(code);
  ScheduleCommands();
}

void cntContIFace::ScheduleCommands() {
  // Three reasons not to add an idle: one is already waiting, a command is still running, or the
  // queue is empty. In the second case the running command calls this method again when it is
  // done, so nothing posted meanwhile is lost.
  if (commandIdle_ || runningCommand_ || commands_.empty()) return;
  commandIdle_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* s = static_cast<Self*>(self);
        s->commandIdle_ = 0;
        if (s->commands_.empty()) return G_SOURCE_REMOVE;
        const cntActionCode code = s->commands_.front();
        // Taken off the queue before it runs, so a command posted by the handler cannot be
        // confused with the one in progress.
        s->commands_.pop_front();
        // The handler runs in a nested loop; a command posted meanwhile waits its turn.
        s->runningCommand_ = true;
        // The handler may end the program and drop other references to this object. The extra one
        // keeps it alive for the flag and the rescheduling below, so Release has to stay the last
        // use of s.
        s->AddRef();
        s->OnCommand(code);
        s->runningCommand_ = false;
        s->ScheduleCommands();
        s->Release();
        return G_SOURCE_REMOVE;
      },
      this);
}

// Fires the action's page function, waits for its answer and lets an agreed exit end the program.
// A failed call leaves no result worth testing.
HRESULT cntContIFace::OnCommand(cntActionCode code) {
  Variant result;
  const HRESULT hr = FireActionEvent(code, &result);
  if (qvcom::Succeeded(hr)) EndIfExitAgreed(code, result);
  return hr;
}

// Does nothing for any action except kFE. For that one, an answer of 1 destroys the main window,
// whose destroy handler quits the main loop. The window may thus be gone when this returns, and
// callers must check window_ before using it.
void cntContIFace::EndIfExitAgreed(cntActionCode code, const Variant& result) {
  // Only the number 1 ends the program (true reads as -1).
  bool ok = false;
  if (code == kFE && result.ToInt32(&ok) == 1 && ok && window_) gtk_widget_destroy(window_);
}

// The leading :: selects the free function; without it the name would find this member itself.
bool cntContIFace::IsActionEnabled(cntActionCode code) const { return ::IsActionEnabled(code, toolbar_, menu_); }

HRESULT cntContIFace::ClickToolbar(std::u16string_view name) {
  return Guarded(*this, [&] {
    // A click that succeeds is merely posted, so the caller gets its result before the page's
    // handler has run. A disabled or unknown button ends up in the report instead.
    switch (toolbar_.ClickButton(name)) {
      case cntContainerToolbar::Click::kPosted: return;
      case cntContainerToolbar::Click::kDisabled: Report(u"Button %1 is disabled", name); return;
      case cntContainerToolbar::Click::kNotFound: output_.ReportUnexpectedError(); return;
    }
  });
}

HRESULT cntContIFace::CallMenuCommand(std::u16string_view path) {
  return Guarded(*this, [&] {
    // Unlike a toolbar click, the command found runs at once and not through the queue, so its
    // handler has finished when the result is returned.
    const auto result = menu_.WalkMenuPath(path, [this](cntActionCode code) { OnCommand(code); });
    // result.piece is the text named in the message for both failures.
    if (result.kind == cntContainerMenu::WalkResult::kNotFound) Report(u"Menu item '%1' not found.", result.piece);
    if (result.kind == cntContainerMenu::WalkResult::kDisabled) Report(u"Menu item '%1' disabled.", result.piece);
  });
}

HRESULT cntContIFace::ShowAboutDialog(std::u16string title, std::u16string arguments) {
  about_.SetTexts(std::move(title), std::move(arguments));
  const utlVersion& version = cntProgramVersion();
  cntAboutTexts texts;
  texts.productVersion = version.GetProductVersionText(true);
  texts.legalCopyright = version.GetLegalCopyright();
  texts.specialBuild = version.GetSpecialBuild();
  texts.comments = version.GetComments();
  texts.companyName = version.GetCompanyName();
  texts.commandLine = start_.startedAs;
  texts.userLanguage = qvtext::Utf8ToUtf16(std::string(EnglishLanguageName(UserDefaultLCID())));
  texts.programLanguage = ProgramLanguage(output_.GetLocale(), output_.GetCookie());
  // The owner is whichever of the program's windows is active, so that the dialog opens above
  // another open dialog and not behind it.
  about_.DoModal(ActiveWindow(window_), texts);
  return qvcom::S_OK;
}

// Uses the saved rectangle if ReadWindowPlacement returns one for the present screen, otherwise
// fills the work area and maximises. Called while the window is still hidden, so it appears in its
// place from the start.
void cntContIFace::RestorePlacement() {
  // Realizing creates the GdkWindow, without which ScreenMetrics cannot read any frame sizes.
  gtk_widget_realize(window_);
  const cntScreenMetrics screen = ScreenMetrics(window_);
  const auto placement = ReadWindowPlacement(qvsettings::SettingsStore::User(), screen);
  if (placement) {
    gtk_window_move(GTK_WINDOW(window_), placement->left, placement->top);
    // GTK accepts only positive sizes here. A rectangle from 100 to 900 gives a width of 800; one
    // whose right edge is not beyond its left gives 1.
    gtk_window_resize(GTK_WINDOW(window_), std::max(1, placement->right - placement->left),
                      std::max(1, placement->bottom - placement->top));
    return;
  }
  // Maximised; without a window manager (which maximises nothing) the
  // window covers the primary monitor's work area itself.
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  // The size used when the display reports no monitor at all.
  GdkRectangle area{0, 0, 800, 600};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  gtk_window_move(GTK_WINDOW(window_), area.x, area.y);
  gtk_window_resize(GTK_WINDOW(window_), area.width, area.height);
  gtk_window_maximize(GTK_WINDOW(window_));
}

gboolean cntContIFace::OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self) {
  static_cast<Self*>(self)->SavePlacementSoon();
  // Lets GTK carry on with its own handling of the event, which it needs to lay out the window.
  return FALSE;
}

void cntContIFace::SavePlacementSoon() {
  // One save for a burst of configure events.
  if (saveTimer_) g_source_remove(saveTimer_);
  saveTimer_ = g_timeout_add(
      300,
      [](gpointer self) -> gboolean {
        auto* s = static_cast<Self*>(self);
        s->saveTimer_ = 0;
        if (!s->window_) return G_SOURCE_REMOVE;
        GdkWindow* w = gtk_widget_get_window(s->window_);
        // Nothing is saved while the window is minimised, so the last placement from before stays
        // stored.
        if (!w || (gdk_window_get_state(w) & GDK_WINDOW_STATE_ICONIFIED)) return G_SOURCE_REMOVE;
        int x = 0, y = 0, width = 0, height = 0;
        gtk_window_get_position(GTK_WINDOW(s->window_), &x, &y);
        gtk_window_get_size(GTK_WINDOW(s->window_), &width, &height);
        qvsettings::SettingsStore store = qvsettings::SettingsStore::User();
        // Stored as edges, not as a size: a window at (100, 50) of 800 by 600 is saved as 100, 50,
        // 900, 650, and RestorePlacement subtracts again to get the size.
        SaveWindowPlacement(store, {x, y, x + width, y + height}, ScreenMetrics(s->window_));
        return G_SOURCE_REMOVE;
      },
      this);
}

// Makes the page look at the pointer again by sending its view a motion event at the pointer's
// present position. One pending refresh serves all requests made before it runs.
void cntContIFace::RefreshPageTooltipSoon() {
  if (tooltipIdle_) return;
  tooltipIdle_ = g_idle_add(
      [](gpointer self) -> gboolean {
        auto* s = static_cast<Self*>(self);
        s->tooltipIdle_ = 0;
        // The page tells its tooltips on pointer moves alone: one shown now
        // (a greyed link's reason) would stay while the pointer rests. The
        // page is shown the pointer where it is, once its state is told.
        GtkWidget* view = s->bridge_ ? GTK_WIDGET(s->bridge_->View()) : nullptr;
        GdkWindow* window = view ? gtk_widget_get_window(view) : nullptr;
        // With no tooltip set on the view, or no window yet, there is nothing to renew.
        if (!window || !gtk_widget_get_has_tooltip(view)) return G_SOURCE_REMOVE;
        GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(gtk_widget_get_display(view)));
        double x = 0, y = 0;
        GdkModifierType state = GdkModifierType(0);
        gdk_window_get_device_position_double(window, pointer, &x, &y, &state);
        // With the pointer outside the view, a motion event would report a place the pointer is
        // not at.
        if (x < 0 || y < 0 || x >= gdk_window_get_width(window) || y >= gdk_window_get_height(window))
          return G_SOURCE_REMOVE;
        int originX = 0, originY = 0;
        gdk_window_get_origin(window, &originX, &originY);
        GdkEvent* event = gdk_event_new(GDK_MOTION_NOTIFY);
        // The event owns a reference to its window, and gdk_event_free releases it, so one has to
        // be added here.
        event->motion.window = GDK_WINDOW(g_object_ref(window));
        event->motion.send_event = TRUE;
        event->motion.time = GDK_CURRENT_TIME;
        event->motion.x = x;
        event->motion.y = y;
        // Root coordinates are the view's origin on the screen plus the position inside it: origin
        // 200 and x 15 give 215.
        event->motion.x_root = originX + x;
        event->motion.y_root = originY + y;
        event->motion.state = state;
        gdk_event_set_device(event, pointer);
        // Delivered straight to the view, so it does not pass through the main window's motion
        // handler as a queued event would.
        gtk_widget_event(view, event);
        gdk_event_free(event);
        return G_SOURCE_REMOVE;
      },
      this);
}

void cntContIFace::InstallDrops() {
  // Files dropped anywhere on the window reach the page's load_file, in
  // order, whatever their extension; WebKit's own drop target is off.
  gtk_drag_dest_unset(GTK_WIDGET(bridge_->View()));
  static const GtkTargetEntry kTargets[] = {{const_cast<char*>("text/uri-list"), 0, 0}};
  // With all the defaults on, GTK itself checks the type, requests the data and finishes the drag,
  // so the handler below only has to read the list.
  gtk_drag_dest_set(bridge_->Widget(), GTK_DEST_DEFAULT_ALL, kTargets, 1, GDK_ACTION_COPY);
  g_signal_connect(
      bridge_->Widget(), "drag-data-received",
      G_CALLBACK((+[](GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData* data, guint, guint, gpointer self) {
        // May be null if the data is no list of addresses; the loop then ends at once, and
        // g_strfreev accepts null.
        gchar** uris = gtk_selection_data_get_uris(data);
        for (gchar** u = uris; u && *u; ++u) {
          // Gives null for an address that is not a local file; such an entry is skipped without a
          // message.
          gchar* path = g_filename_from_uri(*u, nullptr, nullptr);
          // The page holds text alone: a name that is none is
          // said, never handed on as the name it resembles.
          if (path && !g_utf8_validate(path, -1, nullptr)) {
            qvcom::ShowNotice(u"Quorvel", qvtext::NotTextNameNotice(qvtext::PathToUtf16(path)));
            g_free(path);
            path = nullptr;
          }
          if (path) {
            // Posted without waiting, one call per file. Before the first page has loaded,
            // CallScriptFunction refuses the call and the file is ignored.
            static_cast<Self*>(self)->CallScriptFunction(u"load_file", {Variant(U16(path))}, nullptr, false);
            g_free(path);
          }
        }
        g_strfreev(uris);
      })),
      this);
}

// A hook on the map signal sees every widget that appears, so the checks run from cheap to costly:
// window type and owner first, then the localized title. The destructor removes the hook by its
// id.
void cntContIFace::WatchExitWindows() {
  // A window titled with the localized "Quorvel Exit" and transient for
  // the main window is moved, when it becomes active, so that its top-right
  // corner meets the main window's.
  exitHook_ = g_signal_add_emission_hook(
      g_signal_lookup("map", GTK_TYPE_WIDGET), 0,
      [](GSignalInvocationHint*, guint, const GValue* values, gpointer self) -> gboolean {
        auto* s = static_cast<Self*>(self);
        GObject* object = G_OBJECT(g_value_get_object(&values[0]));
        // Returning TRUE keeps the hook installed for the next widget; FALSE would remove it for
        // good.
        if (!GTK_IS_WINDOW(object) || !s->window_ ||
            gtk_window_get_transient_for(GTK_WINDOW(object)) != GTK_WINDOW(s->window_))
          return TRUE;
        const utlBstring& exitTitle = s->output_.FormatLocalized(u"Quorvel Exit");
        const char* title = gtk_window_get_title(GTK_WINDOW(object));
        if (!title || U16(title) != std::u16string(exitTitle.c_str() ? exitTitle.c_str() : u"")) return TRUE;
        g_signal_connect(object, "notify::is-active", G_CALLBACK((+[](GObject* w, GParamSpec*, gpointer self) {
                           auto* s = static_cast<Self*>(self);
                           if (!s->window_ || !gtk_window_is_active(GTK_WINDOW(w))) return;
                           int mx = 0, my = 0, mw = 0, mh = 0, ww = 0, wh = 0;
                           gtk_window_get_position(GTK_WINDOW(s->window_), &mx, &my);
                           gtk_window_get_size(GTK_WINDOW(s->window_), &mw, &mh);
                           gtk_window_get_size(GTK_WINDOW(w), &ww, &wh);
                           // Lines up the right edges: a main window at x = 100 with width 1000
                           // and an exit window 300 wide give x = 800.
                           gtk_window_move(GTK_WINDOW(w), mx + mw - ww, my);
                         })),
                         s);
        return TRUE;
      },
      this, nullptr);
}

gboolean cntContIFace::OnDelete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* s = static_cast<Self*>(self);
  // The close request asks the page's exit handler: 1 (or no answer) closes.
  Variant result;
  // Waits for the page's answer. The call fails if no handler is set or the first page has not
  // loaded, and the window then closes, so a page that never came up cannot keep it open.
  const HRESULT hr = s->FireActionEvent(kFE, &result);
  bool ok = false;
  const std::int32_t value = result.ToInt32(&ok);
  // FALSE lets GTK destroy the window; TRUE keeps it open, as with an answer of 0 or one that is
  // no number.
  if (qvcom::Failed(hr) || (ok && value == 1)) return FALSE;
  return TRUE;
}

gboolean cntContIFace::OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                      WebKitPolicyDecisionType type, gpointer) {
  // FALSE leaves the decision to WebKit. This is the normal case, as the rest applies only to
  // navigation while a job is going.
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION || !cntProcessRunner::AnyJobGoing()) return FALSE;
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const auto page = [](const char* uri) {
    const std::string_view text = uri ? uri : "";
    // Cuts the fragment off: "index.htm#log" and "index.htm" both compare as "index.htm". Without
    // a '#', find returns npos and the whole text is kept.
    return text.substr(0, text.find('#'));
  };
  // A link within the page (its fragment alone changes) leaves nothing. The
  // page shown is the history's current item: the view's own address is
  // already the one asked for.
  WebKitBackForwardListItem* shown =
      webkit_back_forward_list_get_current_item(webkit_web_view_get_back_forward_list(view));
  // A reload is excluded because it asks for the same address and would otherwise pass as a link
  // within the page, although it discards the page.
  if (webkit_navigation_action_get_navigation_type(action) != WEBKIT_NAVIGATION_TYPE_RELOAD && shown &&
      page(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action))) ==
          page(webkit_back_forward_list_item_get_uri(shown)))
    return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean cntContIFace::OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Other kinds, such as prompts, are left to WebKit's own dialogs.
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  auto* s = static_cast<Self*>(self);
  // The page's message may ask for particular buttons and an icon. These are taken from the parsed
  // box, and combinations not listed below fall back to a plain OK button and no icon.
  const cntScriptDialogBox box =
      ScriptDialogBoxOf(U16(webkit_script_dialog_get_message(dialog)), type == WEBKIT_SCRIPT_DIALOG_CONFIRM);
  qvgtk::MessageBoxSpec spec;
  spec.caption = u"Quorvel";
  spec.text = box.text;
  spec.owner = s->window_ ? GTK_WINDOW(s->window_) : nullptr;
  using B = cntScriptDialogBox::Buttons;
  using I = cntScriptDialogBox::Icon;
  spec.buttons = box.buttons == B::kOkCancel      ? qvgtk::BoxButtons::kOkCancel
                 : box.buttons == B::kYesNo       ? qvgtk::BoxButtons::kYesNo
                 : box.buttons == B::kYesNoCancel ? qvgtk::BoxButtons::kYesNoCancel
                                                  : qvgtk::BoxButtons::kOk;
  spec.icon = box.icon == I::kWarning       ? qvgtk::BoxIcon::kWarning
              : box.icon == I::kInformation ? qvgtk::BoxIcon::kInformation
              : box.icon == I::kQuestion    ? qvgtk::BoxIcon::kQuestion
              : box.icon == I::kError       ? qvgtk::BoxIcon::kError
                                            : qvgtk::BoxIcon::kNone;
  // Answered later: a loop of its own here would leave a page call made
  // while the box is open stuck beneath it.
  webkit_script_dialog_ref(dialog);
  qvgtk::ShowMessageBox(spec, [dialog, type](qvgtk::DialogButton answer) {
    if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM)
      webkit_script_dialog_confirm_set_confirmed(dialog, ScriptDialogResultOf(answer) == 1);
    webkit_script_dialog_close(dialog);
    webkit_script_dialog_unref(dialog);
  });
  return TRUE;
}

// --- keys

gboolean cntContIFace::OnKeyPress(GtkWidget* window, GdkEventKey* event, gpointer self) {
  // Offers a key to the shortcuts before the focused widget sees it. TRUE consumes the key, and
  // FALSE passes it on to the focused widget.
  auto* s = static_cast<Self*>(self);
  // WebKit hands a key the page left unhandled back through the window:
  // that one goes straight on and is never offered again.
  if (s->lastKeyOffered_ && event->time == s->lastKeyTime_ && event->hardware_keycode == s->lastKeyCode_ &&
      !event->send_event) {
    s->lastKeyOffered_ = false;
    return FALSE;
  }
  s->lastKeyTime_ = event->time;
  s->lastKeyCode_ = event->hardware_keycode;
  s->lastKeyOffered_ = true;
  // The code of the unshifted key.
  guint keyval = event->keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gtk_widget_get_display(window));
  // Translated again without modifiers and in the first layout: on a US keyboard Shift+1 arrives
  // as '!' but is looked up as '1', with Shift passed separately.
  gdk_keymap_translate_keyboard_state(keymap, event->hardware_keycode, GdkModifierType(0), 0, &keyval, nullptr, nullptr,
                                      nullptr);
  const std::uint32_t key = VirtualKeyOfKeyval(keyval);
  if (key == 0) return FALSE;
  const bool ctrl = event->state & GDK_CONTROL_MASK;
  const bool shift = event->state & GDK_SHIFT_MASK;
  const bool alt = event->state & GDK_MOD1_MASK;
  // The focused web view is the browser window; a control's widget, or the
  // main window itself for a posted key, is another window.
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  // A posted key counts as outside the browser even if the view has the focus, so the last test of
  // this method does not swallow it.
  const bool inBrowser = !event->send_event && s->bridge_ && focus == GTK_WIDGET(s->bridge_->View());
  // A control's own editing keys stay its own. Ctrl+Y is not one (GTK's
  // widgets redo with Ctrl+Shift+Z): it reaches the page's Redo, which acts
  // in the control that has it; nor is a shifted Ctrl+C, V, A or X, which
  // are the program's commands.
  const bool editingKey = key == 0x2E || key == 0x08 ||
                          (ctrl && !shift && (key == 'C' || key == 'V' || key == 'A' || key == 'X')) ||
                          (ctrl && key == 'Z');
  // Only a control that edits text has them (the outline and the trees leave Ctrl+Z to the page's Undo).
  const bool editing = focus && (GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus));
  // Any result but S_OK means that no shortcut took the key, and it goes on to the focused widget.
  if ((inBrowser || !(editingKey && editing)) && s->ProcessAccelerator(key, ctrl, shift, alt) == qvcom::S_OK)
    return TRUE;
  // Keys the browser must not see: refresh, new window, print.
  if (inBrowser && (key == 0x74 || (ctrl && (key == 'N' || key == 'P')))) return TRUE;
  return FALSE;
}

// S_OK means that the key was used. An unassigned or disabled shortcut, a failed call, or a
// handler that returns false all give E_FAIL, and OnKeyPress then treats the key as unused. The
// handler runs at once, not through the command queue.
HRESULT cntContIFace::ProcessAccelerator(std::uint32_t key, bool ctrl, bool shift, bool alt) {
  cntShortcutKey shortcut;
  shortcut.Set(ctrl, shift, alt, key);
  if (shortcut.IsEmpty()) return qvcom::E_FAIL;
  const cntActionCode action = shortcuts_.FindAction(shortcut);
  if (action == 0) return qvcom::E_FAIL;
  if (!IsActionEnabled(action)) return qvcom::E_FAIL;
  Variant result;
  if (qvcom::Failed(FireActionEvent(action, &result))) return qvcom::E_FAIL;
  EndIfExitAgreed(action, result);
  // Only a real boolean false means "not handled"; a handler that returns 0 or nothing has used
  // the key.
  if (result.Type() == qvcom::VT_BOOL && result.BoolValue() == qvcom::VARIANT_FALSE) return qvcom::E_FAIL;
  return qvcom::S_OK;
}

HRESULT cntContIFace::FireActionEvent(cntActionCode code, Variant* result) {
  const auto it = handlers_.find(code);
  // An empty name is how the page takes back a handler, so it counts the same as a missing entry.
  if (it == handlers_.end() || it->second.empty()) return qvcom::E_FAIL;
  // Called without arguments, and always waiting, since the callers act on the answer.
  return CallScriptFunction(it->second, {}, result, true);
}

HRESULT cntContIFace::CallScriptFunction(const std::u16string& name, std::vector<Variant> args, Variant* result,
                                         bool wait) {
  // These refusals cover the time before the first load and the time after the window is
  // destroyed, when bridge_ is null.
  if (name.empty() || !bridge_ || !pageReady_) return qvcom::E_FAIL;
  // Without waiting there is no answer, so the caller's result is left untouched.
  if (!wait) return bridge_->PostFunction(name, args);
  Variant scratch;
  // The call is always given a place for the answer, even if the caller does not want one.
  return bridge_->CallFunction(name, args, result ? result : &scratch);
}

HRESULT cntContIFace::FireShortcutKey(std::uint32_t key) {
  if (!window_ || !gtk_widget_get_window(window_)) {
    output_.Error(1, kTestHookError, u"Unavailable to process shortcut keys");
    return output_.GetResultCode();
  }
  // A key press for the main window, with the modifiers really held; it
  // goes through the routing after this call has returned.
  GdkDisplay* display = gtk_widget_get_display(window_);
  GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
  event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(window_)));
  // Marks the key as posted; OnKeyPress tests this to skip its check for returning keys and to
  // treat the key as meant for the main window.
  event->key.send_event = TRUE;
  event->key.time = GDK_CURRENT_TIME;
  event->key.keyval = KeyvalOfVirtualKey(key);
  event->key.state = gdk_keymap_get_modifier_state(gdk_keymap_get_for_display(display));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  if (event->key.keyval &&
      gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), event->key.keyval, &keys, &count) &&
      count > 0)
    event->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  // GDK queues a copy, so the original is freed right after.
  gdk_event_put(event);
  gdk_event_free(event);
  return qvcom::S_OK;
}

// --- test hooks on dialogs

HRESULT cntContIFace::ClickDialogButton(std::u16string_view caption, std::u16string_view button) {
  // Each failure ends up in the report. An unknown word, or a button the dialog does not have,
  // also closes the dialog, so that a test run is not left with it open.
  return Guarded(*this, [&] {
    GtkDialog* dialog = window_ ? qvgtk::FindDialogByTitle(qvtext::Utf16ToUtf8(caption)) : nullptr;
    if (!dialog) {
      Report(u"Dialog '%1' was not found", caption);
      return;
    }
    const qvgtk::DialogButton code = qvgtk::DialogButtonOfWord(button);
    if (code == qvgtk::kButtonNone) {
      qvgtk::CloseDialog(dialog);
      Report(u"Button '%1' is unknown", button);
      return;
    }
    if (!qvgtk::PressDialogButton(dialog, code)) {
      qvgtk::CloseDialog(dialog);
      Report(u"Button '%1' was not found", button);
    }
  });
}

HRESULT cntContIFace::SetDialogFilePath(std::u16string_view caption, std::u16string_view path) {
  return Guarded(*this, [&] {
    GtkDialog* dialog = qvgtk::FindDialogByTitle(qvtext::Utf16ToUtf8(caption));
    if (!dialog) {
      Report(u"Dialog '%1' was not found", caption);
      return;
    }
    // A dialog of another kind is left alone, and no error is reported.
    if (!GTK_IS_FILE_CHOOSER(dialog)) return;
    const std::string file = qvtext::Utf16ToUtf8(path);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    // For a save dialog, a bare name such as "list.txt" goes into the name field and the folder
    // stays; a text with a slash is set as a path below.
    if (gtk_file_chooser_get_action(chooser) == GTK_FILE_CHOOSER_ACTION_SAVE && file.find('/') == std::string::npos) {
      gtk_file_chooser_set_current_name(chooser, file.c_str());
      return;
    }
    gtk_file_chooser_set_filename(chooser, file.c_str());
    // The chooser selects the file once it has read its folder; a button
    // pressed next must find it selected. Bounded, for a path that is not there.
    const gint64 until = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
    for (;;) {
      gchar* chosen = gtk_file_chooser_get_filename(chooser);
      const bool selected = chosen && file == chosen;
      g_free(chosen);
      if (selected || g_get_monotonic_time() >= until) break;
      // Runs pending events without blocking, as the chooser reads its folder through the main
      // loop. The loop looks again about every 2 ms, and running into the limit is not reported as
      // an error.
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(2000);
    }
  });
}

// Converts an event position into client_ coordinates. GDK reports positions relative to the
// window that received the event, which may be a child, so the offsets are added step by step up
// to the main window.
GdkPoint cntContIFace::ClientPointOf(GdkWindow* window, double x, double y) const {
  // Up to the main window's own window, then into the area below the menu bar.
  GdkWindow* top = window_ ? gtk_widget_get_window(window_) : nullptr;
  for (GdkWindow* w = window; w && w != top && gdk_window_get_parent(w); w = gdk_window_get_parent(w))
    gdk_window_coords_to_parent(w, x, y, &x, &y);
  // Rounds down and not towards zero, so that a point just left of or above the window, such as
  // -0.5, becomes -1 and not 0.
  int cx = static_cast<int>(std::floor(x)), cy = static_cast<int>(std::floor(y));
  if (window_ && client_) gtk_widget_translate_coordinates(window_, client_, cx, cy, &cx, &cy);
  return {cx, cy};
}

HRESULT cntContIFace::ActivateResize() {
  // Whatever the argument: 0 starts tracking too.
  tracking_ = true;
  if (window_ && gtk_widget_get_window(window_)) {
    GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(window_));
    // The grab keeps motion and release events coming when the pointer leaves the window during
    // the drag. With owner events off they are reported to the main window and not to the page's
    // view. Releasing button 1 ends it.
    gdk_seat_grab(seat, gtk_widget_get_window(window_), GDK_SEAT_CAPABILITY_POINTER, FALSE, nullptr, nullptr, nullptr,
                  nullptr);
  }
  return qvcom::S_OK;
}
