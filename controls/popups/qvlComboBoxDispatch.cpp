// qvlComboBox's members by name, with the dispatch ids pages know.
#include "controls/popups/qvlComboBox.h"
#include "controls/popups/qvlPopupArgs.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::Variant;
using qvlpopups::Args;
using Self = qvlComboBox;
using Table = qvcom::DispatchTable<qvlComboBox>;

// Registers an integer property under one id for reading and writing. A null getter or setter
// leaves that half out, which is how ComboHWND and ComboLength become read-only. The lambdas
// capture the member pointers by value, because they are called long after this function has
// returned.
void IntProperty(Table& t, const char16_t* name, qvcom::DISPID id, HRESULT (Self::*get)(std::int32_t*),
                 HRESULT (Self::*put)(std::int32_t)) {
  if (get)
    t.Get(name, id, [get](Self& self, Args, Variant* result) {
      std::int32_t value = 0;
      // The getter's status is returned as it is, but the result is written either way; a getter
      // that fails before setting the value yields 0.
      const HRESULT hr = (self.*get)(&value);
      *result = Variant(value);
      return hr;
    });
  if (put)
    t.Put(name, id, [put](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      // A value that can't be converted returns its error here, before the setter runs, so the
      // property keeps its old value.
      if (HRESULT hr = qvcom::ArgInt(args, qvlpopups::PutIndex(args), &value); qvcom::Failed(hr)) return hr;
      return (self.*put)(value);
    });
}

// Unlike IntProperty, this has no null checks, so both a getter and a setter must be given.
void StringProperty(Table& t, const char16_t* name, qvcom::DISPID id, HRESULT (Self::*get)(Bstr*),
                    HRESULT (Self::*put)(Bstr)) {
  t.Get(name, id, [get](Self& self, Args, Variant* result) {
    Bstr value;
    const HRESULT hr = (self.*get)(&value);
    *result = Variant(std::move(value));
    return hr;
  });
  // The converted string is a local of the call and is moved into the setter, which takes it by
  // value.
  t.Put(name, id, [put](Self& self, Args args, Variant*) {
    Bstr value;
    if (HRESULT hr = qvcom::ArgString(args, qvlpopups::PutIndex(args), &value); qvcom::Failed(hr)) return hr;
    return (self.*put)(std::move(value));
  });
}

// A method of one string argument.
void StringMethod(Table& t, const char16_t* name, qvcom::DISPID id, HRESULT (Self::*method)(Bstr)) {
  t.Method(name, id, [method](Self& self, Args args, Variant*) {
    Bstr value;
    if (HRESULT hr = qvcom::ArgString(args, 0, &value); qvcom::Failed(hr)) return hr;
    return (self.*method)(std::move(value));
  });
}

}  // namespace

// Builds the table once, on the first call, and returns the same one to every later caller. The
// ids used run from 1 to 18 without 8; a new member needs an id of its own, and the existing ones
// must keep theirs, since pages may call by number.
const Table& qvlComboBox::DispatchMembers() {
  static const Table table = [] {
    Table t;
    StringMethod(t, u"AddComboBoxItems", 1, &Self::AddComboBoxItems);
    StringMethod(t, u"AddSingle", 2, &Self::AddSingle);
    StringProperty(t, u"ComboBoxItemID", 3, &Self::get_ComboBoxItemID, &Self::put_ComboBoxItemID);
    IntProperty(t, u"ComboBoxItemPos", 4, &Self::get_ComboBoxItemPos, &Self::put_ComboBoxItemPos);
    StringProperty(t, u"ComboBoxItemName", 5, &Self::get_ComboBoxItemName, &Self::put_ComboBoxItemName);
    IntProperty(t, u"ComboStyle", 6, &Self::get_ComboStyle, &Self::put_ComboStyle);
    IntProperty(t, u"ComboWidth", 7, &Self::get_ComboWidth, &Self::put_ComboWidth);
    StringProperty(t, u"ComboForbiddenChars", 9, &Self::get_ComboForbiddenChars, &Self::put_ComboForbiddenChars);
    t.Method(u"DelComboCurSelItem", 10, [](Self& self, Args, Variant*) { return self.DelComboCurSelItem(); });
    t.Method(u"CleanComboBox", 11, [](Self& self, Args, Variant*) { return self.CleanComboBox(); });
    IntProperty(t, u"ComboHWND", 12, &Self::get_ComboHWND, nullptr);
    IntProperty(t, u"Disabled", 13, &Self::get_Disabled, &Self::put_Disabled);
    t.Method(u"SetComboBoxItemName", 14, [](Self& self, Args args, Variant*) {
      Bstr name;
      std::int32_t fire = 0;
      // The name is argument 0 and the fire flag argument 1; the control is called only when both
      // convert.
      if (HRESULT hr = qvcom::ArgString(args, 0, &name); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgInt(args, 1, &fire); qvcom::Failed(hr)) return hr;
      return self.SetComboBoxItemName(std::move(name), fire);
    });
    IntProperty(t, u"ComboLength", 15, &Self::get_ComboLength, nullptr);
    StringMethod(t, u"Remove", 16, &Self::Remove);
    t.Method(u"Rename", 17, [](Self& self, Args args, Variant*) {
      Bstr id, name;
      // Both strings are converted before the call, so a bad second argument can't leave an item
      // half renamed.
      if (HRESULT hr = qvcom::ArgString(args, 0, &id); qvcom::Failed(hr)) return hr;
      if (HRESULT hr = qvcom::ArgString(args, 1, &name); qvcom::Failed(hr)) return hr;
      return self.Rename(std::move(id), std::move(name));
    });
    t.Method(u"FindItemPos", 18, [](Self& self, Args args, Variant* result) {
      Bstr id;
      if (HRESULT hr = qvcom::ArgString(args, 0, &id); qvcom::Failed(hr)) return hr;
      // Starts at -1 so that a failed lookup can't be read as position 0, the first item.
      std::int32_t position = -1;
      const HRESULT hr = self.FindItemPos(std::move(id), &position);
      *result = Variant(position);
      return hr;
    });
    return t;
  }();
  return table;
}
