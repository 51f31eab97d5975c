// qvlDialog's members by name, ids in the interface's slot order.
#include "controls/popups/qvlDialog.h"
#include "controls/popups/qvlPopupArgs.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using qvlpopups::Args;

// Calls a getter and packs its value for the page. The caller names T, which decides the type the
// Variant gets. The result is written even when the getter fails, with the zero or empty value
// that T starts from, and it must not be null.
template <class T, class Getter>
HRESULT GetInto(qvlDialog& self, Variant* result, Getter get) {
  T value{};
  const HRESULT hr = (self.*get)(&value);
  *result = Variant(value);
  return hr;
}

}  // namespace

// The table is built once, on the first call, and shared by all objects of the class. Each entry
// that takes arguments converts them and then calls the typed method, so a failed conversion
// returns before the object is touched. The get and put of one property share an id; a new member
// belongs at the end with the next number, because callers may have bound to the existing ones.
const qvcom::DispatchTable<qvlDialog>& qvlDialog::DispatchMembers() {
  static const qvcom::DispatchTable<qvlDialog> table = [] {
    qvcom::DispatchTable<qvlDialog> t;
    t.Method(u"ShowProgressDialog", 1, [](qvlDialog& self, Args args, Variant*) {
      std::int32_t x = 0, y = 0;
      Bstr caption;
      // Arguments are converted from left to right, so when several are bad the error of the first
      // one is returned.
      if (HRESULT hr = qvcom::ArgInt(args, 0, &x); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &y); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 2, &caption); qvcom::Failed(hr)) return hr;
      return self.ShowProgressDialog(x, y, std::move(caption));
    });
    // Not done through GetInto, because the 16-bit position is widened to 32 bits for the page.
    t.Get(u"Value", 2, [](qvlDialog& self, Args, Variant* result) {
      std::int16_t position = 0;
      const HRESULT hr = self.get_Value(&position);
      *result = Variant(static_cast<std::int32_t>(position));
      return hr;
    });
    t.Put(u"Value", 2, [](qvlDialog& self, Args args, Variant*) {
      std::int16_t position = 0;
      // The assigned value is found through PutIndex, not at a fixed place. The limits of 0 and
      // 100 are not applied here: 150 reaches put_Value as it is and is clamped behind it.
      if (HRESULT hr = qvlpopups::ArgShort(args, qvlpopups::PutIndex(args), &position); qvcom::Failed(hr)) return hr;
      return self.put_Value(position);
    });
    t.Method(u"HideProgressDialog", 3, [](qvlDialog& self, Args, Variant*) { return self.HideProgressDialog(); });
    t.Get(u"Shown", 4, [](qvlDialog& self, Args, Variant* result) {
      return GetInto<std::int32_t>(self, result, &qvlDialog::get_Shown);
    });
    t.Get(u"DialogText", 5, [](qvlDialog& self, Args, Variant* result) {
      return GetInto<Bstr>(self, result, &qvlDialog::get_DialogText);
    });
    t.Put(u"DialogText", 5, [](qvlDialog& self, Args args, Variant*) {
      Bstr text;
      if (HRESULT hr = qvcom::ArgString(args, qvlpopups::PutIndex(args), &text); qvcom::Failed(hr)) return hr;
      return self.put_DialogText(std::move(text));
    });
    t.Get(u"Version", 6,
          [](qvlDialog& self, Args, Variant* result) { return GetInto<Bstr>(self, result, &qvlDialog::get_Version); });
    // Packed as unsigned by hand: as a signed 32-bit number, a window value from 0x80000000 up
    // would turn negative.
    t.Get(u"ParentHWND", 7, [](qvlDialog& self, Args, Variant* result) {
      std::uint32_t window = 0;
      const HRESULT hr = self.get_ParentHWND(&window);
      *result = Variant::UI4(window);
      return hr;
    });
    t.Put(u"ParentHWND", 7, [](qvlDialog& self, Args args, Variant*) {
      double window = 0;  // unsigned 32 bits: beyond what a signed argument holds
      if (HRESULT hr = qvcom::ArgDouble(args, qvlpopups::PutIndex(args), &window); qvcom::Failed(hr)) return hr;
      // Tested before the cast, since converting a double outside the target's range is undefined
      // in C++. 4294967295 still passes, while 4294967296 and -1 answer an overflow.
      if (window < 0 || window > 4294967295.0) return qvcom::DISP_E_OVERFLOW;
      return self.put_ParentHWND(static_cast<std::uint32_t>(window));
    });
    t.Method(u"ShowTextEditDialog", 8, [](qvlDialog& self, Args args, Variant* result) {
      Bstr texts[3];
      std::int32_t readOnly = 0;
      // Takes title, target and description from arguments 0 to 2, which leaves readOnly at 3.
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 3, &readOnly); qvcom::Failed(hr)) return hr;
      // The method fills the page's result itself: empty, or the confirmed text.
      return self.ShowTextEditDialog(std::move(texts[0]), std::move(texts[1]), std::move(texts[2]), readOnly, result);
    });
    t.Method(u"ShowBlockNotesDialog", 9, [](qvlDialog& self, Args args, Variant*) {
      // All four values are converted before the call, so a bad open flag at the end leaves the
      // stored note as it was.
      std::int32_t frame = 0, autosave = 0, open = 0;
      Bstr text;
      if (HRESULT hr = qvcom::ArgInt(args, 0, &frame); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &text); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 2, &autosave); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 3, &open); qvcom::Failed(hr)) return hr;
      return self.ShowBlockNotesDialog(frame, std::move(text), autosave, open);
    });
    // Registered as a method under its full name, prefix included, and not as a property; the same
    // holds for get_block_notes_text and get_autosave below.
    t.Method(u"get_block_notes_n_frame", 10, [](qvlDialog& self, Args, Variant* result) {
      return GetInto<std::int32_t>(self, result, &qvlDialog::get_block_notes_n_frame);
    });
    t.Method(u"get_block_notes_text", 11, [](qvlDialog& self, Args, Variant* result) {
      return GetInto<Bstr>(self, result, &qvlDialog::get_block_notes_text);
    });
    t.Method(u"CloseBlockNotesDialog", 12,
             [](qvlDialog& self, Args, Variant*) { return self.CloseBlockNotesDialog(); });
    t.Method(u"get_autosave", 13, [](qvlDialog& self, Args, Variant* result) {
      return GetInto<std::int32_t>(self, result, &qvlDialog::get_autosave);
    });
    t.Method(u"LinkLocale", 14, [](qvlDialog& self, Args args, Variant* result) {
      std::int32_t table = 0;
      // The table number has 0 as its fallback, unlike the arguments of the other methods.
      if (HRESULT hr = qvcom::ArgInt(args, 1, &table, 0); qvcom::Failed(hr)) return hr;
      // A call without arguments passes an empty Variant on, so that LinkLocale refuses it with
      // its own reported error.
      const Variant locale = args.empty() ? Variant() : args[0];
      std::int32_t code = 0;
      // The code goes into the result on failure too, where it is -400 next to the failed HRESULT.
      const HRESULT hr = self.LinkLocale(&locale, table, &code);
      *result = Variant(code);
      return hr;
    });
    t.Method(u"SetText", 15, [](qvlDialog& self, Args args, Variant*) {
      Bstr texts[2];
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      return self.SetText(std::move(texts[0]), std::move(texts[1]));
    });
    t.Method(u"getEditorText", 16, [](qvlDialog& self, Args, Variant* result) {
      return GetInto<Bstr>(self, result, &qvlDialog::getEditorText);
    });
    t.Method(u"SetBlockNotesText", 17, [](qvlDialog& self, Args args, Variant*) {
      Bstr texts[2];
      if (HRESULT hr = qvlpopups::ArgStrings(args, 0, texts); qvcom::Failed(hr)) return hr;
      return self.SetBlockNotesText(std::move(texts[0]), std::move(texts[1]));
    });
    return t;
  }();
  return table;
}
