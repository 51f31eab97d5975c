/*
 * Binds the names a page can call to the project tree's model. A call finds its entry in the
 * dispatch table, which converts the arguments first and then runs the model's method inside
 * Framed, so that errors from the model are reported through output_. Argument errors arise before
 * the frame is entered. Events go the other way, from the model to the sinks in events_, and
 * ProjectTreeEventInfo tells the host their names and ids.
 */
#include "controls/projectview/qvlProjectTree.h"

#include "compat/module/module_path.h"
#include "compat/module/module_version.h"
#include "controls/common/dispatch_args.h"
#include "controls/projectview/ProjectTreeEvents.h"
#include "engine/foundation/util/utlReportingMethod.h"

using qvcom::HRESULT;
using qvcom::Variant;
using Args = std::span<Variant>;
using Self = qvlProjectTree;

// Defined here and not in the header, so only code in this file can use it; each lambda passed in
// makes its own instance.
template <class Body>
HRESULT qvlProjectTree::Framed(Body&& body) {
  return utlReportingMethod(output_, std::forward<Body>(body));
}

HRESULT qvlProjectTree::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  // Both outputs are required, and neither is written when one of them is null.
  if (!eventInterface || !members) return qvcom::E_POINTER;
  *eventInterface = kProjectTreeEventsIid;
  *members = &ProjectTreeEventInfo();
  return qvcom::S_OK;
}

HRESULT qvlProjectTree::FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) {
  qvcom::SinkList* lists[] = {&events_};
  // The class has several interface bases, so the cast settles through which of them the object is
  // passed on.
  return qvcom::FindConnectionPointIn(static_cast<IqvlProjectTree*>(this), lists, iid, out);
}

const qvcom::TypeInfo& ProjectTreeEventInfo() {
  // Built on first use and kept for the life of the program, so GetEventInfo can hand out its
  // address.
  static const qvcom::TypeInfo info = [] {
    const char16_t* names[] = {u"ViewTap",         u"DeleteTap",
                               u"Process",         u"UnloadCut",
                               u"SelectTap",       u"ClearTree",
                               u"Reprocess",       u"ReprocessAll",
                               u"Compare",         u"AddOpt",
                               u"AddCut",          u"SaveOpt",
                               u"UnloadCutAll",    u"OnExplorerCommand",
                               u"OnSelectNode",    u"OnSessionProperties",
                               u"OnViewOpt",       u"OnNewOpt",
                               u"OnSaveAsOpt",     u"OnNewSession",
                               u"OnOpenSession",   u"OnSaveSession",
                               u"OnSaveAsSession", u"SaveAsCXM"};
    qvcom::TypeInfo t;
    // The id is the position plus one: ViewTap is 1, DeleteTap is 2 and SaveAsCXM, the last, is
    // 24. Sinks are called by these numbers, so a name put in the middle would shift all that
    // follow it. The bound 24 has to change together with the array.
    for (int i = 0; i < 24; ++i) t.members.push_back({names[i], i + 1, qvcom::DISPATCH_METHOD});
    return t;
  }();
  return info;
}

namespace {

using qvctl::PutInt;
using qvctl::PutText;
using qvctl::PutValue;
using qvctl::SetOptionalText;

}  // namespace

const qvcom::DispatchTable<qvlProjectTree>& qvlProjectTree::DispatchMembers() {
  // One table serves all instances, so the lambdas capture nothing and receive the control as
  // `self`. They are written inside a static member function, which is what lets them reach the
  // private model_. A property's get and put share one id and are told apart by the kind of entry.
  static const qvcom::DispatchTable<qvlProjectTree> table = [] {
    qvcom::DispatchTable<qvlProjectTree> t;
    t.Put(u"AutoSize", -500, [](Self& self, Args args, Variant*) {
      Variant value;
      QV_TRY(PutValue(args, &value));
      bool ok = false;
      // Any nonzero number counts as true, so -1 and 1 both store true.
      self.autoSize = value.ToInt32(&ok) != 0;
      return ok ? qvcom::S_OK : qvcom::DISP_E_TYPEMISMATCH;
    });
    // The comma operator stores the result first and then yields S_OK as the value returned.
    t.Get(u"AutoSize", -500, [](Self& self, Args, Variant* r) { return *r = Variant(self.autoSize), qvcom::S_OK; });
    t.Get(u"Window", -515, [](Self& self, Args, Variant* r) { return *r = Variant(self.WindowNumber()), qvcom::S_OK; });
    t.Method(u"GetItemName", 0x100, [](Self& self, Args args, Variant* r) {
      bool isAll = false;
      QV_TRY(qvcom::ArgBool(args, 0, &isAll, false));
      return self.Framed([&] { SetOptionalText(r, self.model_.GetItemName(isAll)); });
    });
    // All four arguments are converted before the model is touched, so one that doesn't convert
    // leaves the tree as it was.
    t.Method(u"AddItem", 0x101, [](Self& self, Args args, Variant*) {
      utlBstring parent, name, option;
      std::int32_t type = 0;
      QV_TRY(qvctl::TextArg(args, 0, &parent));
      QV_TRY(qvctl::TextArg(args, 1, &name));
      QV_TRY(qvcom::ArgInt(args, 2, &type));
      QV_TRY(qvctl::TextArg(args, 3, &option));
      return self.Framed([&] { self.model_.AddItem(parent, name, type, option); });
    });
    // Outside the frame, as it always was: it answers S_FALSE.
    t.Method(u"ChangeFolder", 0x105, [](Self& self, Args args, Variant*) {
      utlBstring folder;
      QV_TRY(qvctl::TextArg(args, 0, &folder));
      self.model_.ChangeFolder(folder);
      // Still a success code, so a caller that only tests for failure sees none.
      return qvcom::S_FALSE;
    });
    t.Method(u"KillItem", 0x102, [](Self& self, Args args, Variant*) {
      utlBstring name;
      QV_TRY(qvctl::TextArg(args, 0, &name));
      return self.Framed([&] { self.model_.KillItem(name); });
    });
    t.Method(u"GetItemChildren", 0x103, [](Self& self, Args args, Variant* r) {
      utlBstring name;
      QV_TRY(qvctl::TextArg(args, 0, &name));
      // Writes a text result in every case, where GetItemName, GetItemOptFile and GetParent leave
      // that to SetOptionalText.
      return self.Framed([&] { *r = Variant(self.model_.GetItemChildren(name).ToBstr()); });
    });
    t.Method(u"GetItemOptFile", 0x104, [](Self& self, Args args, Variant* r) {
      utlBstring name;
      QV_TRY(qvctl::TextArg(args, 0, &name));
      return self.Framed([&] { SetOptionalText(r, self.model_.GetItemOptFile(name)); });
    });
    t.Method(u"UpdateItem", 1, [](Self& self, Args args, Variant*) {
      utlBstring name;
      std::int32_t state = 0;
      QV_TRY(qvctl::TextArg(args, 0, &name));
      QV_TRY(qvcom::ArgInt(args, 1, &state));
      // Only the low 16 bits of the state are kept: 3 arrives as 3, but 65537 arrives as 1.
      return self.Framed([&] { self.model_.UpdateItem(name, static_cast<std::int16_t>(state)); });
    });
    t.Get(u"ReProcessAllEnabled", 2, [](Self& self, Args, Variant* r) {
      return self.Framed([&] { *r = Variant(self.model_.ReProcessAllEnabled()); });
    });
    t.Put(u"ReProcessAllEnabled", 2, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetReProcessAllEnabled(value); });
    });
    t.Get(u"SessionName", 3, [](Self& self, Args, Variant* r) {
      return self.Framed([&] { *r = Variant(self.model_.SessionName().ToBstr()); });
    });
    t.Put(u"SessionName", 3, [](Self& self, Args args, Variant*) {
      utlBstring label;
      QV_TRY(PutText(args, &label));
      // Sets the label through the model, which is also where the getter reads it, so the control
      // holds no copy that could differ.
      return self.Framed([&] { self.model_.SetSessionName(label); });
    });
    t.Method(u"GetParent", 4, [](Self& self, Args args, Variant* r) {
      utlBstring name;
      QV_TRY(qvctl::TextArg(args, 0, &name));
      return self.Framed([&] { SetOptionalText(r, self.model_.GetParent(name)); });
    });
    t.Get(u"CompareEnabled", 5, [](Self& self, Args, Variant* r) {
      return self.Framed([&] { *r = Variant(self.model_.CompareEnabled()); });
    });
    t.Put(u"CompareEnabled", 5, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetCompareEnabled(value); });
    });
    // The result is left as it came: the caller learns nothing from it.
    t.Method(u"LinkLocale", 6, [](Self& self, Args args, Variant*) {
      const Variant locale = args.empty() ? Variant() : args[0].Dereferenced();
      std::int32_t cookie = 0;
      QV_TRY(qvcom::ArgInt(args, 1, &cookie, 0));
      return self.Framed([&] {
        qvcom::IDispatch* dispatch = locale.DispatchValue();
        // A value that is no object ends here and leaves the model's locale alone. An object
        // without ILocaleManager goes on, and the model is then given a null manager together with
        // the cookie.
        if (!dispatch) return;
        qvcom::ComPtr<ILocaleManager> manager;
        if (qvcom::Failed(dispatch->QueryInterface(ILocaleManager::iid, manager.PutVoid()))) manager = nullptr;
        self.model_.LinkLocale(manager.Get(), cookie);
      });
    });
    t.Get(u"Version", 7, [](Self& self, Args, Variant* r) {
      return self.Framed([&] {
        const auto path = qvmodule::ThisModulePath();
        // Either step can come back empty: without a path no version is read, and without a
        // version the result is an empty string and not an error.
        const auto version = path ? qvmodule::ReadModuleVersion(*path) : std::nullopt;
        *r = Variant(qvcom::Bstr(utlBstring::FromUtf8(version ? version->fileVersionText : "")));
      });
    });
    t.Get(u"OptionPath", 8, [](Self& self, Args, Variant* r) {
      return self.Framed([&] { *r = Variant(self.model_.OptionPath().ToBstr()); });
    });
    t.Put(u"OptionPath", 8, [](Self& self, Args args, Variant*) {
      utlBstring path;
      QV_TRY(PutText(args, &path));
      return self.Framed([&] { self.model_.SetOptionPath(path); });
    });
    t.Method(u"GetModulePath", 9, [](Self& self, Args, Variant* r) {
      return self.Framed([&] {
        // An unknown path gives an empty string, as with Version.
        const auto path = qvmodule::ThisModulePath();
        *r = Variant(qvcom::Bstr(utlBstring::FromUtf8(path.value_or(""))));
      });
    });
    t.Get(u"OptModified", 0xA,
          [](Self& self, Args, Variant* r) { return self.Framed([&] { *r = Variant(self.model_.OptModified()); }); });
    t.Put(u"OptModified", 0xA, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetOptModified(value); });
    });
    // Has no put: the answer is the model's to work out, and a page can only ask for it.
    t.Get(u"CanProcessSelected", 0xB, [](Self& self, Args, Variant* r) {
      return self.Framed([&] { *r = Variant(self.model_.CanProcessSelected()); });
    });
    t.Get(u"CanProcessAll", 0xC,
          [](Self& self, Args, Variant* r) { return self.Framed([&] { *r = Variant(self.model_.CanProcessAll()); }); });
    // An addition to the tree's members: how a page greys a command of
    // the popups that it does not do, with the reason as the item's tooltip
    // (the command's id, 0 or 1, the reason).
    t.Method(u"EnableCommand", 0x200, [](Self& self, Args args, Variant*) {
      std::int32_t id = 0, enabled = 1;
      utlBstring why;
      QV_TRY(qvcom::ArgInt(args, 0, &id));
      QV_TRY(qvcom::ArgInt(args, 1, &enabled));
      // The reason may be left out. It is then not converted at all and `why` stays empty.
      if (args.size() > 2) {
        QV_TRY(qvctl::TextArg(args, 2, &why));
      }
      // Any nonzero value enables the command.
      return self.Framed([&] { self.model_.EnableCommand(id, enabled != 0, std::u16string(why)); });
    });
    t.Method(u"DbgSelectItem", 0xD, [](Self& self, Args args, Variant*) {
      utlBstring text;
      QV_TRY(qvctl::TextArg(args, 0, &text));
      // Calls the control's own method and not the model's, because the control decides whether
      // the widget or the model carries out the hook. DbgCallMenuCommand does the same.
      return self.Framed([&] { self.DbgSelectItem(text); });
    });
    t.Method(u"DbgCallMenuCommand", 0xE, [](Self& self, Args args, Variant*) {
      utlBstring text;
      QV_TRY(qvctl::TextArg(args, 0, &text));
      return self.Framed([&] { self.DbgCallMenuCommand(text); });
    });
    return t;
  }();
  return table;
}
