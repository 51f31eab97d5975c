// qvlCommonDialogs' members by name, ids in the interface's slot order.
#include "controls/popups/qvlCommonDialogs.h"
#include "controls/popups/qvlPopupArgs.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using qvlpopups::Args;

using FileMethod = HRESULT (qvlCommonDialogs::*)(Bstr, std::int32_t, Bstr, Bstr, std::int32_t, Bstr*);

// Shared by ShowOpenFile and ShowSaveFile, whose parameters are the same; the member pointer
// decides which one runs. Arguments come as mask, index, start folder, title, flags.
HRESULT CallFileDialog(qvlCommonDialogs& self, FileMethod method, Args args, Variant* result) {
  Bstr mask, folder, title;
  std::int32_t index = 0, flags = 0;
  // Each conversion that fails ends the call with its own code, before a dialog opens and with the
  // result unwritten.
  if (HRESULT hr = qvcom::ArgString(args, 0, &mask); qvcom::Failed(hr)) return hr;
  if (HRESULT hr = qvcom::ArgInt(args, 1, &index); qvcom::Failed(hr)) return hr;
  if (HRESULT hr = qvcom::ArgString(args, 2, &folder); qvcom::Failed(hr)) return hr;
  if (HRESULT hr = qvcom::ArgString(args, 3, &title); qvcom::Failed(hr)) return hr;
  if (HRESULT hr = qvcom::ArgInt(args, 4, &flags); qvcom::Failed(hr)) return hr;
  Bstr file;
  // The file text goes into the result whatever the code says. The method empties it first, so
  // after a failure or a nested call the script gets an empty string.
  const HRESULT hr = (self.*method)(std::move(mask), index, std::move(folder), std::move(title), flags, &file);
  *result = Variant(std::move(file));
  return hr;
}

}  // namespace

const qvcom::DispatchTable<qvlCommonDialogs>& qvlCommonDialogs::DispatchMembers() {
  // Built once, on the first call, and then shared by all objects. The handlers capture nothing
  // and get their object as self, which is what makes one table enough. The numbers are the
  // members' dispatch ids: scripts may hold on to them, so an id must keep its member.
  static const qvcom::DispatchTable<qvlCommonDialogs> table = [] {
    qvcom::DispatchTable<qvlCommonDialogs> t;
    t.Method(u"ShowOpenFolder", 1, [](qvlCommonDialogs& self, Args args, Variant* result) {
      Bstr texts[2], folder;
      // The texts arrive in the order of the method's parameters: title, then folder.
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      const HRESULT hr = self.ShowOpenFolder(std::move(texts[0]), std::move(texts[1]), &folder);
      *result = Variant(std::move(folder));
      return hr;
    });
    t.Get(u"Version", 2, [](qvlCommonDialogs& self, Args, Variant* result) {
      Bstr version;
      const HRESULT hr = self.get_Version(&version);
      *result = Variant(std::move(version));
      return hr;
    });
    t.Method(u"ShowOpenFile", 3, [](qvlCommonDialogs& self, Args args, Variant* result) {
      return CallFileDialog(self, &qvlCommonDialogs::ShowOpenFile, args, result);
    });
    t.Method(u"ShowSaveFile", 4, [](qvlCommonDialogs& self, Args args, Variant* result) {
      return CallFileDialog(self, &qvlCommonDialogs::ShowSaveFile, args, result);
    });
    t.Put(u"ParentHWND", 5, [](qvlCommonDialogs& self, Args args, Variant*) {
      std::int32_t window = 0;
      // PutIndex gives the place of the value being assigned, which for a property put need not be
      // argument 0.
      if (HRESULT hr = qvcom::ArgInt(args, qvlpopups::PutIndex(args), &window); qvcom::Failed(hr)) return hr;
      return self.put_ParentHWND(window);
    });
    t.Method(u"GetName", 6, [](qvlCommonDialogs& self, Args args, Variant* result) {
      Bstr texts[6], name;
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      // All six captions and texts are required to convert before the prompt opens. Each move
      // takes a different element, so the order in which the compiler evaluates them does not
      // matter.
      const HRESULT hr = self.GetName(std::move(texts[0]), std::move(texts[1]), std::move(texts[2]),
                                      std::move(texts[3]), std::move(texts[4]), std::move(texts[5]), &name);
      *result = Variant(std::move(name));
      return hr;
    });
    t.Method(u"ShowQVLDialog", 7, [](qvlCommonDialogs& self, Args args, Variant* result) {
      std::int32_t window = 0;
      Bstr url, options;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &window); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &url); qvcom::Failed(hr)) return hr;
      // The page's argument for the dialog is optional; left out, an empty variant takes its place
      // and the call goes on.
      Variant arguments = args.size() > 2 ? args[2] : Variant();
      // Options may be left out too: the last parameter is the default, an empty text.
      if (HRESULT hr = qvcom::ArgString(args, 3, &options, Bstr(u"")); qvcom::Failed(hr)) return hr;
      // The result is passed straight on, not through a local as elsewhere, because the dialog's
      // answer is a variant already. When the dialog cannot be had, it stays as the caller set it.
      return self.ShowQVLDialog(window, std::move(url), &arguments, std::move(options), result);
    });
    t.Method(u"ShowAddAsDialog", 8, [](qvlCommonDialogs& self, Args args, Variant* result) {
      Bstr texts[2], chosen;
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      // The first text lists the texts of the prompt, the second its formats; swapping them would
      // still compile, as both are strings.
      const HRESULT hr = self.ShowAddAsDialog(std::move(texts[0]), std::move(texts[1]), &chosen);
      *result = Variant(std::move(chosen));
      return hr;
    });
    t.Method(u"ShowMessageDialog", 9, [](qvlCommonDialogs& self, Args args, Variant* result) {
      Bstr text;
      if (HRESULT hr = qvcom::ArgString(args, 0, &text); qvcom::Failed(hr)) return hr;
      // Starts at 0 because ShowMessageDialog leaves the answer alone when it fails, and the
      // variable is copied into the result even then.
      std::int32_t answer = 0;
      const HRESULT hr = self.ShowMessageDialog(std::move(text), &answer);
      *result = Variant(answer);
      return hr;
    });
    // Takes no result: the name goes to the prompt, and the call reports only its code.
    t.Method(u"SetName", 10, [](qvlCommonDialogs& self, Args args, Variant*) {
      Bstr name;
      if (HRESULT hr = qvcom::ArgString(args, 0, &name); qvcom::Failed(hr)) return hr;
      return self.SetName(std::move(name));
    });
    t.Method(u"LinkLocale", 11, [](qvlCommonDialogs& self, Args args, Variant* result) {
      std::int32_t cookie = 0;
      // The cookie may be missing and then counts as 0; one that is given but does not convert
      // fails the call, and the present link stays.
      if (HRESULT hr = qvcom::ArgInt(args, 1, &cookie, 0); qvcom::Failed(hr)) return hr;
      // Called with no arguments, the method gets an empty variant, which is no locale manager and
      // so unlinks.
      const Variant locale = args.empty() ? Variant() : args[0];
      std::int32_t code = 0;
      const HRESULT hr = self.LinkLocale(&locale, cookie, &code);
      *result = Variant(code);
      return hr;
    });
    t.Method(u"DbgSetFormatAsName", 12, [](qvlCommonDialogs& self, Args args, Variant*) {
      Bstr texts[2];
      // The name comes first and the format second, as the method expects them.
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      return self.DbgSetFormatAsName(std::move(texts[0]), std::move(texts[1]));
    });
    return t;
  }();
  return table;
}
