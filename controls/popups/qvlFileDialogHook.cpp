/*
 * Decides whether a path accepted in a file dialog may stand. Opening takes each path as it is;
 * saving may add the default extension, refuses to replace an existing qvt file and asks before
 * replacing another. The hook flags switch the checks and the tracking of the chosen filter, but
 * not the added extension.
 */
#include "controls/popups/qvlFileDialogHook.h"

#include <filesystem>
#include <system_error>

#include "compat/text/unicode.h"

namespace {

// The base name's extension: the text after its last "."; none without one.
std::u16string_view ExtensionOf(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  const std::u16string_view base = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = base.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : base.substr(dot + 1);
}

// Only the last path part counts: /a.b/part has no dot, whereas "part." has one and gets no
// extension.
bool BaseNameHasDot(std::u16string_view path) {
  const std::size_t slash = path.rfind(u'/');
  return path.find(u'.', slash == std::u16string_view::npos ? 0 : slash + 1) != std::u16string_view::npos;
}

bool Exists(const std::u16string& path) {
  std::error_code ec;
  // With the error code given, a failed lookup answers false instead of throwing.
  return std::filesystem::exists(std::filesystem::path(qvtext::Utf16ToUtf8(path)), ec);
}

qvlpopups::MessageBoxRequest Box(std::u16string text, qvlpopups::BoxButtons buttons, qvlpopups::BoxIcon icon) {
  return {u"Quorvel", std::move(text), buttons, icon, 0};
}

}  // namespace

qvlFileDialogHook::qvlFileDialogHook(qvlpopups::PopupViews& views, std::vector<qvlFileMaskPair> pairs, int index,
                                     bool save, std::uint32_t flags)
    : views_(views),
      pairs_(std::move(pairs)),
      save_(save),
      hookActive_((flags & kFileEnableHook) && (flags & kFileExplorer)),
      defaultExtension_(DefaultExtensionOf(pairs_, index)) {}

void qvlFileDialogHook::OnFilterChanged(int index) {
  // This index is one lower than the constructor's, so 0 asks for pair 1.
  if (hookActive_) defaultExtension_ = DefaultExtensionOf(pairs_, index + 1);
}

bool qvlFileDialogHook::OnFileAccepted(std::u16string& path) {
  if (!save_) return true;
  // Done before the existence test, so that the final name is the one checked.
  if (!defaultExtension_.empty() && !BaseNameHasDot(path)) path += u"." + defaultExtension_;
  if (!hookActive_ || !Exists(path)) return true;
  if (qvtext::EqualsIgnoreAsciiCase(ExtensionOf(path), u"qvt")) {
    views_.RunMessageBox(Box(u"You cannot overwrite template", qvlpopups::BoxButtons::kOk, qvlpopups::BoxIcon::kError));
    return false;
  }
  return views_.RunMessageBox(Box(u"File already exists!\nWould you like to overwrite it?",
                                  qvlpopups::BoxButtons::kYesNo, qvlpopups::BoxIcon::kQuestion)) ==
         qvlpopups::kAnswerYes;
}
