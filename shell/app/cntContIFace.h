#pragma once
// The shell's automation object: the main window with its web view, the
// object the pages reach as window.external, and the key routing that
// offers the keys to the shortcut table before the page sees them.
#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <string>

#include "compat/object/dispatch.h"
#include "compat/webhost/web_host.h"
#include "shell/catalogue/cntInfoOutput.h"
#include "shell/core/cntAcceleratorList.h"

// What the program hands the object: the kept command-line text, the
// Debug switch, its own path and the installation tree.
struct cntStartInfo {
  std::u16string commandLine;
  bool debug = false;
  std::string programPath;
  std::filesystem::path root;  // the program's path cut at its first /sys/exec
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
  // Calls a page function by name; waits for its result when `wait`.
  qvcom::HRESULT CallScriptFunction(const std::u16string& name, std::vector<qvcom::Variant> args,
                                    qvcom::Variant* result, bool wait);

  GtkWidget* MainWindow() const { return window_; }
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
  void RestorePlacement();
  void SavePlacementSoon();
  void InstallDrops();
  void WatchExitWindows();
  qvcom::HRESULT FireShortcutKey(std::uint32_t key);
  qvcom::HRESULT ClickDialogButton(std::u16string_view caption, std::u16string_view button);
  qvcom::HRESULT SetDialogFilePath(std::u16string_view caption, std::u16string_view path);
  qvcom::HRESULT ActivateResize();
  qvcom::HRESULT Report(const char16_t* format, std::u16string_view argument);

  cntStartInfo start_;
  cntInfoOutput output_;
  cntAcceleratorList shortcuts_;
  std::map<cntActionCode, std::u16string> handlers_;
  std::unique_ptr<qvweb::WebHost> host_;
  qvweb::PageBridge* bridge_ = nullptr;
  GtkWidget* window_ = nullptr;
  bool ran_ = false;
  bool runFailed_ = false;
  bool pageReady_ = false;
  bool tracking_ = false;
  guint saveTimer_ = 0;
  gulong exitHook_ = 0;
  // The last key event offered: WebKit hands a key the page left unhandled
  // back through the window, and that one goes straight on.
  guint32 lastKeyTime_ = 0;
  guint16 lastKeyCode_ = 0;
  bool lastKeyOffered_ = false;
};
