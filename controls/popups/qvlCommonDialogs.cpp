/*
 * Runs the dialogs a page asks for through the popup views and hands their answers back. The calls
 * that show a dialog share a pattern: check the result pointer, get the views, hold a reference to
 * the object while the dialog runs, then pass the answer out. The folder, open and save choosers
 * share one open flag, while each prompt tracks its own state. File flags, the owner window and
 * the locale link last from one call to the next.
 */
#include "controls/popups/qvlCommonDialogs.h"

#include "controls/popups/qvlHtmlDialogOptions.h"
#include "controls/popups/qvlLocaleLink.h"
#include "controls/popups/qvlMessageDialogText.h"
#include "controls/popups/qvlPopupVersion.h"
#include "controls/popups/qvlViewsLoader.h"

using qvcom::Bstr;
using qvcom::HRESULT;

namespace {

// The choosers accept every name they themselves accept.
class AcceptEverything final : public qvlpopups::FileDialogEvents {
 public:
  void OnFilterChanged(int) override {}
  bool OnFileAccepted(std::u16string&) override { return true; }
};

// A dialog of the object asked for again while it is open (possible only
// from a page's handler running inside it): the call returns at once.
class OpenFlag {
 public:
  explicit OpenFlag(bool& flag) : flag_(flag) { flag_ = true; }
  // Clears the flag on every way out, so a chooser that fails does not block the next one.
  ~OpenFlag() { flag_ = false; }
  OpenFlag(const OpenFlag&) = delete;
  OpenFlag& operator=(const OpenFlag&) = delete;

 private:
  bool& flag_;
};

}  // namespace

HRESULT qvlCommonDialogs::ShowOpenFolder(Bstr title, Bstr folder, Bstr* chosen) {
  // Checked first, since even the busy answer below writes through this pointer.
  if (!chosen) return qvcom::E_POINTER;
  *chosen = Bstr(u"");
  // One flag serves the folder and file choosers, so a page cannot open one inside the other; the
  // nested call answers success with an empty path.
  if (chooserOpen_) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  // A page's handler may drop its last reference while the dialog is up; this one keeps the object
  // alive until the call ends.
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  // Declared after keep and so destroyed before it: the flag is a member and must be cleared while
  // the object still exists.
  const OpenFlag open(chooserOpen_);
  qvlpopups::FileDialogRequest request;
  request.kind = qvlpopups::FileDialogKind::kFolder;
  request.title = title.Str();
  request.folder = folder.Str();
  request.owner = static_cast<qvlpopups::WindowHandle>(parent_);
  AcceptEverything events;
  std::u16string path;
  if (!views->RunFileDialog(request, events, &path)) return qvcom::E_FAIL;
  *chosen = Bstr(std::move(path));
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::get_Version(Bstr* version) { return GetPopupLibraryVersion(version); }

HRESULT qvlCommonDialogs::ShowOpenFile(Bstr mask, std::int32_t index, Bstr startFolder, Bstr title, std::int32_t flags,
                                       Bstr* file) {
  return ShowFileDialog(false, mask, index, startFolder, title, flags, file);
}

HRESULT qvlCommonDialogs::ShowSaveFile(Bstr mask, std::int32_t index, Bstr startFolder, Bstr title, std::int32_t flags,
                                       Bstr* file) {
  return ShowFileDialog(true, mask, index, startFolder, title, flags, file);
}

HRESULT qvlCommonDialogs::ShowFileDialog(bool save, const Bstr& mask, std::int32_t index, const Bstr& startFolder,
                                         const Bstr& title, std::int32_t flags, Bstr* file) {
  if (!file) return qvcom::E_POINTER;
  *file = Bstr(u"");
  if (chooserOpen_) return qvcom::S_OK;
  // Non-zero flags stay in force for later calls of both dialogs.
  if (flags != 0) flags_ = static_cast<std::uint32_t>(flags);
  // The bit is added to the stored flags, so it remains set there until a later call brings
  // non-zero flags of its own.
  if (save) flags_ |= kFileNoReadOnlyReturn;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  // As a dialog that fails.
  if (!views) return qvcom::DISP_E_EXCEPTION;
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  const OpenFlag open(chooserOpen_);

  std::vector<qvlFileMaskPair> pairs = ParseFileMask(mask);
  qvlpopups::FileDialogRequest request;
  request.kind = save ? qvlpopups::FileDialogKind::kSave : qvlpopups::FileDialogKind::kOpen;
  request.title = title.Str();
  request.folder = startFolder.Str();
  request.filters = FileFiltersOf(pairs);
  // The page counts filters from 1, the request from 0: with three pairs, 2 becomes 1, while 0, 4
  // or a negative index falls back on the first filter.
  request.filterIndex = index >= 1 && static_cast<std::size_t>(index) <= pairs.size() ? index - 1 : 0;
  request.owner = static_cast<qvlpopups::WindowHandle>(parent_);
  // Takes over the pairs, so the filters and the index check above must come first. It gets the
  // page's index unchanged, and has to exist before the overwrite question is settled, as that
  // depends on whether the hook is active.
  qvlFileDialogHook hook(*views, std::move(pairs), index, save, flags_);
  // Without the hook the platform's own question answered the overwrite flag.
  request.confirmOverwrite = save && !hook.HookActive() && (flags_ & kFileOverwritePrompt);
  std::u16string path;
  if (!views->RunFileDialog(request, hook, &path)) return qvcom::DISP_E_EXCEPTION;
  *file = Bstr(std::move(path));
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::put_ParentHWND(std::int32_t window) {
  // The first owner stays for the object's life.
  if (parent_ == 0 && window != 0) parent_ = window;
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::GetName(Bstr title, Bstr label, Bstr okCaption, Bstr cancelCaption, Bstr name,
                                  Bstr emptyMessage, Bstr* result) {
  if (!result) return qvcom::E_POINTER;
  *result = Bstr(u"");
  // Asked for again while the prompt is up, the call returns an empty name and success without
  // touching the open prompt.
  if (namePrompt_.IsOpen()) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  *result = Bstr(namePrompt_.Run(
      *views, {title.Str(), label.Str(), okCaption.Str(), cancelCaption.Str(), name.Str(), emptyMessage.Str()}));
  return qvcom::S_OK;
}

// Without the browser host the dialog cannot be had: E_FAIL, the result untouched.
HRESULT qvlCommonDialogs::ShowQVLDialog(std::int32_t window, Bstr url, qvcom::Variant* arguments, Bstr options,
                                        qvcom::Variant* result) {
  if (!result) return qvcom::E_POINTER;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  qvlpopups::HtmlDialogRequest request;
  // The owner is the window passed in, not the stored parent that the choosers and the message box
  // use.
  request.owner = static_cast<qvlpopups::WindowHandle>(window);
  request.url = url.Str();
  qvlpopups::ApplyHtmlDialogOptions(options.Str(), &request);
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  // A separate variable, so that a failed run cannot leave a partial answer in the result.
  qvcom::Variant answer;
  if (!views->RunHtmlDialog(request, arguments ? arguments->Dereferenced() : qvcom::Variant(), &answer))
    return qvcom::E_FAIL;
  *result = std::move(answer);
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::ShowAddAsDialog(Bstr texts, Bstr formats, Bstr* result) {
  if (!result) return qvcom::E_POINTER;
  *result = Bstr(u"");
  if (addAsPrompt_.IsOpen()) return qvcom::S_OK;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  *result = Bstr(addAsPrompt_.Run(*views, texts, formats));
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::ShowMessageDialog(Bstr text, std::int32_t* answer) {
  if (!answer) return qvcom::E_POINTER;
  qvlpopups::PopupViews* views = qvlpopups::Views();
  if (!views) return qvcom::E_FAIL;
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  qvlMessageDialogText message = ParseMessageDialogText(text);
  // The parsed text only marks the exit question; its caption is looked up here so that it can
  // follow the language.
  if (message.exitQuestion) message.box.caption = FormatLocalized(u"Quorvel Exit");
  message.box.owner = static_cast<qvlpopups::WindowHandle>(parent_);
  *answer = views->RunMessageBox(message.box);
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::SetName(Bstr name) {
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  // Meant for the prompt that GetName runs: a test can enter a name there without a user.
  namePrompt_.EnterName(name);
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::LinkLocale(const qvcom::Variant* locale, std::int32_t cookie, std::int32_t* result) {
  // The old link goes before the argument is looked at, so a failed conversion cannot leave the
  // former locale in place.
  Clear();
  // Anything but a locale manager unlinks; this never fails.
  SetLocale(LocaleManagerOf(locale).Get(), cookie);
  if (result) *result = 0;
  return qvcom::S_OK;
}

HRESULT qvlCommonDialogs::DbgSetFormatAsName(Bstr name, Bstr format) {
  const qvcom::ComPtr<qvlCommonDialogs> keep(this);
  // The counterpart of SetName for the add-as prompt, giving it both a name and a format.
  addAsPrompt_.EnterNameAndFormat(name, format);
  return qvcom::S_OK;
}
