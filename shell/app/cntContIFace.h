#pragma once
// The shell's automation object: the main window with its web view, the
// object the pages reach as window.external, and the key routing that
// offers the keys to the shortcut table before the page sees them.
#include <gtk/gtk.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/catalogue/cntInfoOutput.h"
#include "compat/object/dispatch.h"
#include "compat/webhost/web_host.h"
#include "shell/app/cntAboutDialog.h"
#include "shell/app/cntSplashScreen.h"
#include "shell/core/cntAcceleratorList.h"
#include "shell/core/cntContainerMenu.h"
#include "shell/core/cntContainerToolbar.h"

class cntMenuBarView;
class cntToolbarView;

// What the program hands the object: the kept command-line text, the
// Debug switch, its own path and the installation tree.
struct cntStartInfo {
  std::u16string commandLine;
  bool debug = false;
  std::string programPath;
  std::filesystem::path root;     // the program's path cut at its first /sys/exec
  std::u16string startedAs = {};  // the program's path and arguments as started, joined by blanks
};

struct IcntContIFace : qvcom::IDispatch {
  static constexpr qvcom::IID iid = qvcom::MakeGuid("{6AB389EC-F2D7-42FE-B6C6-2175A5073AB5}");
  using Base = qvcom::IDispatch;
};

inline constexpr qvcom::CLSID kContIFaceClassId = qvcom::MakeGuid("{9CF26E6E-595F-41EF-A2D3-95F0E905CCCC}");

class cntContIFace final : public qvcom::DispatchObject<cntContIFace, IcntContIFace> {
 public:
  explicit cntContIFace(cntStartInfo start);
  ~cntContIFace() override;
  static const qvcom::DispatchTable<cntContIFace>& DispatchMembers();

  // Builds the window and the web view and navigates to the start page.
  // E_FAIL when the web view cannot come up (the window stays, and shows
  // "SetClientSite failed"); E_UNEXPECTED for a second call.
  qvcom::HRESULT Run();
  qvcom::HRESULT Stop();

  // Offers a key to the shortcut table: S_OK when its handler consumed it.
  qvcom::HRESULT ProcessAccelerator(std::uint32_t key, bool ctrl, bool shift, bool alt);
  // Calls the page's handler of an action code.
  qvcom::HRESULT FireActionEvent(cntActionCode code, qvcom::Variant* result);
  // A command of the menu or the toolbar: the action's handler, and for FE
  // the end of the program when it answers 1.
  qvcom::HRESULT OnCommand(cntActionCode code);
  // Whether an action may fire from the keyboard.
  bool IsActionEnabled(cntActionCode code) const;
  // Calls a page function by name; waits for its result when `wait`.
  qvcom::HRESULT CallScriptFunction(const std::u16string& name, std::vector<qvcom::Variant> args,
                                    qvcom::Variant* result, bool wait);

  GtkWidget* MainWindow() const { return window_; }
  const cntContainerMenu& Menu() const { return menu_; }
  const cntContainerToolbar& Toolbar() const { return toolbar_; }
  cntMenuBarView* MenuBar() const { return menuBar_.get(); }
  cntToolbarView* ToolbarView() const { return toolbarView_.get(); }
  GtkWidget* Splash() const { return splash_.Window(); }
  cntAboutDialog& About() { return about_; }
  qvweb::PageBridge* Bridge() const { return bridge_; }
  cntInfoOutput& Output() { return output_; }
  cntAcceleratorList& Shortcuts() { return shortcuts_; }
  // True once the first top-level load finished: page calls go from then on.
  bool PageReady() const { return pageReady_; }
  bool RunFailed() const { return runFailed_; }

 private:
  static gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure*, gpointer self);
  static gboolean OnScriptDialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer self);
  // Refuses a navigation to another page while a job runs.
  static gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer);
  // The web view with the start page loading: false with `error` when the
  // browser host cannot come up.
  bool StartPage(std::string* error);
  // The main window with its menu bar, toolbar and splash, the page's place
  // below them.
  void BuildWindow();
  void CreateToolbarAndMenu();
  void OnFirstPageLoaded();
  // A command posted, as a click or a chosen item posts it: it runs once
  // the event that made it is over, in order, one at a time.
  void PostCommand(cntActionCode code);
  void ScheduleCommands();
  std::optional<std::u16string> Translate(const std::u16string& caption);
  qvcom::HRESULT ClickToolbar(std::u16string_view name);
  qvcom::HRESULT CallMenuCommand(std::u16string_view path);
  qvcom::HRESULT ShowAboutDialog(std::u16string title, std::u16string arguments);
  void EndIfExitAgreed(cntActionCode code, const qvcom::Variant& result);
  void RestorePlacement();
  void SavePlacementSoon();
  void InstallDrops();
  // A command's state told by the page: its tooltip under the pointer
  // follows (next time the main loop is idle).
  void RefreshPageTooltipSoon();
  void WatchExitWindows();
  qvcom::HRESULT FireShortcutKey(std::uint32_t key);
  qvcom::HRESULT ClickDialogButton(std::u16string_view caption, std::u16string_view button);
  qvcom::HRESULT SetDialogFilePath(std::u16string_view caption, std::u16string_view path);
  qvcom::HRESULT ActivateResize();
  // A pointer position in a window of the main window, in the client area's
  // coordinates (below the menu bar, toolbar included).
  GdkPoint ClientPointOf(GdkWindow* window, double x, double y) const;
  qvcom::HRESULT Report(const char16_t* format, std::u16string_view argument);

  cntStartInfo start_;
  cntInfoOutput output_;
  cntAcceleratorList shortcuts_;
  cntContainerMenu menu_{shortcuts_};
  cntContainerToolbar toolbar_{shortcuts_};
  std::unique_ptr<cntMenuBarView> menuBar_;
  std::unique_ptr<cntToolbarView> toolbarView_;
  cntSplashScreen splash_;
  cntAboutDialog about_;
  std::map<cntActionCode, std::u16string> handlers_;
  std::unique_ptr<qvweb::WebHost> host_;
  qvweb::PageBridge* bridge_ = nullptr;
  GtkWidget* window_ = nullptr;
  GtkWidget* client_ = nullptr;  // the area below the menu bar: toolbar and page
  std::deque<cntActionCode> commands_;
  guint commandIdle_ = 0;
  bool runningCommand_ = false;
  guint splashTimer_ = 0;
  bool ran_ = false;
  bool runFailed_ = false;
  bool pageReady_ = false;
  bool tracking_ = false;
  guint saveTimer_ = 0;
  guint tooltipIdle_ = 0;
  gulong exitHook_ = 0;
  // The last key event offered: WebKit hands a key the page left unhandled
  // back through the window, and that one goes straight on.
  guint32 lastKeyTime_ = 0;
  guint16 lastKeyCode_ = 0;
  bool lastKeyOffered_ = false;
};
