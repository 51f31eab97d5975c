// The members of IqveScriptControl by name and id.
#include <array>
#include <string>

#include "compat/module/module_path.h"
#include "controls/macropad/qveScriptControl.h"

namespace qvemacropad {
namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Table = qvcom::DispatchTable<qveScriptControl>;

// A string argument; null (or missing) gives S_FALSE for the members that answer it.
HRESULT StringArg(Args args, std::size_t index, qvcom::Bstr* out) {
  // A missing argument answers like a null one, before anything is converted. The test runs first
  // because the next line indexes into args.
  if (index >= args.size()) return qvcom::S_FALSE;
  // The type is judged on the dereferenced value, so a null that arrives through a reference
  // counts as null too.
  const Variant value = args[index].Dereferenced();
  if (value.Type() == qvcom::VT_BSTR && value.StringValue().IsNull()) return qvcom::S_FALSE;
  if (value.Type() == qvcom::VT_NULL || value.IsEmpty()) return qvcom::S_FALSE;
  // Whatever is neither null nor empty goes to ArgString, whose own result, failures included,
  // becomes the answer.
  return qvcom::ArgString(args, index, out);
}

// Runs `body` with the string arguments when none is null; S_FALSE otherwise.
template <std::size_t N, class Body>
HRESULT WithStrings(Args args, Body&& body) {
  // The texts are collected in argument order before `body` runs, so a call that is refused has
  // not changed the store. With N = 2, a good first string and a null second one end in S_FALSE,
  // and nothing is added.
  std::array<qvcom::Bstr, N> texts;
  for (std::size_t i = 0; i < N; ++i) {
    const HRESULT hr = StringArg(args, i, &texts[i]);
    // The test is against S_OK and not Failed(), because S_FALSE is a success code in COM and
    // would otherwise let a null argument through to `body`.
    if (hr != qvcom::S_OK) return hr;
  }
  body(texts);
  return qvcom::S_OK;
}

}  // namespace

// The table is built once, on the first call, and is shared by all controls. Its handlers
// therefore keep no control of their own: the one being called reaches them as `self`. Ids are
// given explicitly and do not follow the order of registration, so adding a member means picking
// an unused id and leaving the existing ones alone, since callers may hold on to an id.
const Table& qveScriptControl::DispatchMembers() {
  static const Table table = [] {
    Table t;
    // The getter and the putter of a property share one id; the kind of call decides which of them
    // runs.
    t.Get(u"script", 1, [](qveScriptControl& self, Args, Variant* r) {
      *r = Variant(self.GetScript());
      return qvcom::S_OK;
    });
    t.Put(u"script", 1, [](qveScriptControl& self, Args args, Variant*) {
      qvcom::Bstr text;
      if (args.empty()) return qvcom::DISP_E_PARAMNOTFOUND;
      // A put carries the new value as its last argument, hence size() - 1. The empty check above
      // keeps that subtraction from wrapping around at zero.
      if (qvcom::Failed(qvcom::ArgString(args, args.size() - 1, &text, qvcom::Bstr(u""))))
        return qvcom::DISP_E_TYPEMISMATCH;
      self.PutScript(text.View());
      return qvcom::S_OK;
    });
    t.Get(u"scriptlang", 2, [](qveScriptControl& self, Args, Variant* r) {
      *r = Variant(self.ScriptLanguage());
      return qvcom::S_OK;
    });
    t.Put(u"scriptlang", 2, [](qveScriptControl& self, Args args, Variant*) {
      if (args.empty()) return qvcom::DISP_E_PARAMNOTFOUND;
      qvcom::Bstr text;
      // Null is answered with S_FALSE here and the language stays as it was, unlike the script
      // putter, which does not go through StringArg.
      const HRESULT hr = StringArg(args, args.size() - 1, &text);
      if (hr == qvcom::S_OK) self.PutScriptLanguage(text.View());
      return hr;
    });
    t.Get(u"line", 3, [](qveScriptControl& self, Args, Variant* r) {
      *r = Variant(self.Line());
      return qvcom::S_OK;
    });
    t.Get(u"pos", 4, [](qveScriptControl& self, Args, Variant* r) {
      *r = Variant(self.Column());
      return qvcom::S_OK;
    });
    t.Method(u"SetList", 5, [](qveScriptControl& self, Args args, Variant*) {
      // A call without arguments passes an empty Variant, which SetList refuses with
      // DISP_E_TYPEMISMATCH.
      return self.SetList(args.empty() ? Variant() : args[0]);
    });
    t.Method(u"AddListItem", 6, [](qveScriptControl& self, Args args, Variant*) {
      // Capturing by reference is enough here: WithStrings runs the lambda before it returns and
      // does not keep it.
      return WithStrings<2>(args, [&](auto& s) { self.Store().Add(s[0].View(), s[1].View()); });
    });
    t.Method(u"DelListItem", 7, [](qveScriptControl& self, Args args, Variant*) {
      return WithStrings<2>(args, [&](auto& s) { self.Store().Delete(s[0].View(), s[1].View()); });
    });
    t.Method(u"RenListItem", 8, [](qveScriptControl& self, Args args, Variant*) {
      return WithStrings<3>(args, [&](auto& s) { self.Store().Rename(s[0].View(), s[1].View(), s[2].View()); });
    });
    t.Method(u"GetModulePath", 9, [](qveScriptControl&, Args, Variant* r) {
      *r = Variant(qvcom::Bstr::FromUtf8(qvmodule::ThisModulePath().value_or("")));
      return qvcom::S_OK;
    });
    // Asking for the list rescans the script, so the answer also covers what was typed since the
    // last timer tick.
    t.Method(u"GetFuncList", 10, [](qveScriptControl& self, Args, Variant* r) {
      *r = Variant(self.GetFuncList());
      return qvcom::S_OK;
    });
    t.Method(u"HidePopup", 11, [](qveScriptControl& self, Args, Variant*) {
      self.HidePopup();
      return qvcom::S_OK;
    });
    t.Method(u"FindScriptFunction", 12, [](qveScriptControl& self, Args args, Variant*) {
      qvcom::Bstr name;
      qvcom::ArgString(args, 0, &name, qvcom::Bstr(u""));
      // A name that is not found is reported to the user by a notice, not to the caller: the call
      // still answers S_OK.
      self.FindScriptFunction(name.View());
      return qvcom::S_OK;
    });
    t.Method(u"InsertFunctionTemplate", 13, [](qveScriptControl& self, Args args, Variant*) {
      qvcom::Bstr text;
      std::int32_t toCaret = 0;
      if (HRESULT hr = qvcom::ArgString(args, 0, &text, qvcom::Bstr(u"")); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &toCaret, 0); qvcom::Failed(hr)) return hr;
      // Any nonzero number selects insertion at the caret; zero appends the text as a new function
      // at the end of the script.
      self.InsertFunctionTemplate(text.View(), toCaret != 0);
      return qvcom::S_OK;
    });
    // Registers members that take no arguments and give no result. The handler copies `member`,
    // because it lives on in the table after this helper is gone; `t` is taken by reference,
    // because it is used just while the table is being built.
    const auto plain = [&t](const char16_t* name, qvcom::DISPID id, void (qveScriptControl::*member)()) {
      t.Method(name, id, [member](qveScriptControl& self, Args, Variant*) {
        (self.*member)();
        return qvcom::S_OK;
      });
    };
    plain(u"CutSelected", 14, &qveScriptControl::CutSelected);
    plain(u"CopySelected", 15, &qveScriptControl::CopySelected);
    plain(u"PasteFromClipboard", 16, &qveScriptControl::PasteFromClipboard);
    plain(u"DeleteSelected", 17, &qveScriptControl::DeleteSelected);
    plain(u"SelectAll", 18, &qveScriptControl::SelectAll);
    plain(u"FindString", 19, &qveScriptControl::FindString);
    // The menu's Undo and Redo reach the editor as its own keys do.
    plain(u"Undo", 23, &qveScriptControl::UndoEdit);
    plain(u"Redo", 24, &qveScriptControl::RedoEdit);
    // The page greys its Undo and Redo while they would do nothing.
    t.Get(u"CanUndo", 25, [](qveScriptControl& self, Args, Variant* result) {
      *result = Variant(self.CanUndo());
      return qvcom::S_OK;
    });
    t.Get(u"CanRedo", 26, [](qveScriptControl& self, Args, Variant* result) {
      *result = Variant(self.CanRedo());
      return qvcom::S_OK;
    });
    t.Method(u"LinkLocale", 20, [](qveScriptControl& self, Args args, Variant* r) {
      std::int32_t cookie = 0;
      // The cookie is the second argument but is read first, so a cookie that cannot be converted
      // ends the call before the control's texts are touched.
      if (HRESULT hr = qvcom::ArgInt(args, 1, &cookie, 0); qvcom::Failed(hr)) return hr;
      // The result argument stays unwritten; the call's own result tells.
      return self.LinkLocale(args.empty() ? Variant() : args[0], cookie);
    });
    t.Method(u"Clean", 21, [](qveScriptControl& self, Args, Variant*) {
      // This empties the store of names for the pop-up lists; the script text is not affected.
      self.Store().Clear();
      return qvcom::S_OK;
    });
    t.Method(u"SelectString", 22, [](qveScriptControl& self, Args args, Variant*) {
      std::int32_t start = 0, length = 0;
      // Both numbers are converted before the selection is touched, so a bad length leaves the old
      // selection in place.
      if (HRESULT hr = qvcom::ArgInt(args, 0, &start); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &length); qvcom::Failed(hr)) return hr;
      return self.SelectString(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(length));
    });
    return t;
  }();
  return table;
}

// Takes a list of lines as a native array or as a script object. The elements are gathered first
// and stored afterwards, so a list refused on the way leaves the store unchanged. Nothing is
// cleared here: the lines are added to those already stored, and a caller who wants a fresh list
// calls Clean first.
qvcom::HRESULT qveScriptControl::SetList(const qvcom::Variant& list) {
  const Variant value = list.Dereferenced();
  std::vector<Variant> elements;
  // Just arrays of Variants are taken. An array of another element type, or one without array
  // data, ends in the type mismatch below.
  if (value.Type() == (qvcom::VT_ARRAY | qvcom::VT_VARIANT) && value.ArrayValue()) {
    const qvcom::SafeArray& array = *value.ArrayValue();
    if (array.Dims() != 1) return qvcom::DISP_E_TYPEMISMATCH;
    // These starting values describe an empty range, so the loop does nothing if the bounds are
    // not filled in. The lower bound need not be 0: bounds of 1 and 3 read three elements.
    std::int32_t lower = 0, upper = -1;
    array.LBound(1, &lower);
    array.UBound(1, &upper);
    for (std::int32_t i = lower; i <= upper; ++i) {
      Variant element;
      // An element that cannot be read is left out and the others are still taken.
      if (qvcom::Succeeded(array.Get(i, &element))) elements.push_back(std::move(element));
    }
  } else if (value.Type() == qvcom::VT_DISPATCH && value.DispatchValue()) {
    // A script's array reaches native code as an object: its length and its
    // elements by the names "0" to length - 1.
    Variant length;
    if (qvcom::Failed(qvcom::GetProperty(value.DispatchValue(), u"length", &length))) return qvcom::DISP_E_TYPEMISMATCH;
    if (length.Type() == qvcom::VT_BSTR) return qvcom::DISP_E_TYPEMISMATCH;
    bool ok = false;
    const double count = length.ToDouble(&ok);
    // The length must be a whole number from 0 to INT32_MAX. 3 passes; 2.5 is refused because its
    // truncated value, 2, differs from it. 0 passes and gives an empty list with S_OK.
    if (!ok || count < 0 || count != static_cast<double>(static_cast<std::int64_t>(count)) || count > INT32_MAX)
      return qvcom::DISP_E_TYPEMISMATCH;
    for (std::int64_t i = 0; i < static_cast<std::int64_t>(count); ++i) {
      Variant element;
      // Decimal digits are ASCII, so widening char by char gives the right UTF-16 property name.
      const std::string index = std::to_string(i);
      if (qvcom::Succeeded(
              qvcom::GetProperty(value.DispatchValue(), std::u16string(index.begin(), index.end()), &element)))
        elements.push_back(std::move(element));
    }
  } else {
    return qvcom::DISP_E_TYPEMISMATCH;
  }
  for (const Variant& element : elements) {
    const Variant item = element.Dereferenced();
    // Elements may themselves be references, hence the second dereferencing. Those that are not
    // strings are skipped without an error.
    if (item.Type() == qvcom::VT_BSTR) store_.AddLine(item.StringValue().View());
  }
  return qvcom::S_OK;
}

}  // namespace qvemacropad
