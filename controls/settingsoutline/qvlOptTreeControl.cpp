/*
 * Makes the settings outline callable by name from a page's script and offers its events to
 * listeners. A call finds its entry in the table from DispatchMembers, whose lambda converts the
 * arguments first and then, for nearly all members, runs the work through Framed. Most of that
 * work goes straight to model_, which holds the outline's state; the Dbg members call the
 * control's own methods instead. An argument that can't be converted ends the call before the
 * model is touched.
 */
#include "controls/settingsoutline/qvlOptTreeControl.h"

#include "compat/module/module_path.h"
#include "compat/module/module_version.h"
#include "controls/common/dispatch_args.h"
#include "controls/settingsoutline/OutlineEvents.h"
#include "engine/foundation/util/ILocaleManager.h"
#include "engine/foundation/util/utlReportingMethod.h"

using qvcom::HRESULT;
using qvcom::Variant;
using qvctl::PutInt;
using qvctl::PutText;
using qvctl::TextArg;
using Args = std::span<Variant>;
using Self = qvlOptTreeControl;

// The bodies passed in return nothing, so the HRESULT a caller sees is the one utlReportingMethod
// gives, working with output_.
template <class Body>
HRESULT qvlOptTreeControl::Framed(Body&& body) {
  return utlReportingMethod(output_, std::forward<Body>(body));
}

HRESULT qvlOptTreeControl::GetEventInfo(qvcom::IID* eventInterface, const qvcom::TypeInfo** members) {
  // Both pointers are checked before either is written, so on E_POINTER the caller's variables are
  // unchanged.
  if (!eventInterface || !members) return qvcom::E_POINTER;
  *eventInterface = kOptTreeControlEventsIid;
  *members = &OutlineEventInfo();
  return qvcom::S_OK;
}

HRESULT qvlOptTreeControl::FindConnectionPoint(const qvcom::IID& iid, qvcom::IConnectionPoint** out) {
  // The control has a single event interface, hence a list of one. A sink list for another
  // interface would have to be added here to be found.
  qvcom::SinkList* lists[] = {&events_};
  return qvcom::FindConnectionPointIn(static_cast<IoptTreeControl*>(this), lists, iid, out);
}

const qvcom::DispatchTable<qvlOptTreeControl>& qvlOptTreeControl::DispatchMembers() {
  // Built once, on the first call, and shared by all instances of the control. The lambdas
  // therefore capture no object and reach the current one through self; the returned reference
  // stays valid because the table is static.
  static const qvcom::DispatchTable<qvlOptTreeControl> table = [] {
    qvcom::DispatchTable<qvlOptTreeControl> t;
    // The number is the member's dispatch id, which the Get and Put of one property share, as
    // EnableRedraw does with 14. CurrentName, rename and Collapse have no Get here, so a script
    // can set them but not read them back.
    t.Put(u"CurrentName", 1, [](Self& self, Args args, Variant*) {
      utlBstring name;
      // A put's value is read without an index, by PutText or PutInt; methods read theirs by
      // position with TextArg and ArgInt.
      QV_TRY(PutText(args, &name));
      return self.Framed([&] { self.model_.SetCurrentName(name); });
    });
    // Takes the kind before the code, whereas SetNodeState and DeleteNode take the code first.
    // Scripts pass arguments by position, so these orders must stay as they are.
    t.Method(u"SetCurrentNode", 2, [](Self& self, Args args, Variant*) {
      std::int32_t kind = 0;
      utlBstring code;
      QV_TRY(qvcom::ArgInt(args, 0, &kind));
      QV_TRY(TextArg(args, 1, &code));
      return self.Framed([&] { self.model_.SetCurrentNode(kind, code); });
    });
    // The result stays unwritten: the caller learns nothing from it.
    t.Method(u"LinkLocale", 3, [](Self& self, Args args, Variant*) {
      // The call may come without arguments, which counts as an empty locale. Dereferencing first
      // lets a variable passed by reference be recognised as an object below.
      const Variant locale = args.empty() ? Variant() : args[0].Dereferenced();
      std::int32_t cookie = 0;
      QV_TRY(qvcom::ArgInt(args, 1, &cookie, 0));
      return self.Framed([&] {
        qvcom::ComPtr<ILocaleManager> manager;
        qvcom::IDispatch* dispatch = locale.Type() == qvcom::VT_DISPATCH ? locale.DispatchValue() : nullptr;
        // A value that isn't an object, a null object and an object without ILocaleManager all end
        // the same way: the model is still called, with a null manager and the cookie. The failed
        // query's output is reset so that it can't be passed on.
        if (dispatch && qvcom::Failed(dispatch->QueryInterface(ILocaleManager::iid, manager.PutVoid())))
          manager = nullptr;
        // The reference held by manager ends with this body, so a model that keeps the pointer
        // needs its own.
        self.model_.LinkLocale(manager.Get(), cookie);
      });
    });
    t.Method(u"SetNodeState", 4, [](Self& self, Args args, Variant*) {
      utlBstring code;
      std::int32_t kind = 0, state = 0;
      QV_TRY(TextArg(args, 0, &code));
      QV_TRY(qvcom::ArgInt(args, 1, &kind));
      QV_TRY(qvcom::ArgInt(args, 2, &state));
      return self.Framed([&] { self.model_.SetNodeState(code, kind, state); });
    });
    t.Method(u"ResetNodesStates", 6,
             [](Self& self, Args, Variant*) { return self.Framed([&] { self.model_.ResetNodesStates(); }); });
    // The order is name, code, kind; RenameNode below takes code, name, kind. Both texts have the
    // same type, so swapping them would still compile.
    t.Method(u"AddNode", 7, [](Self& self, Args args, Variant*) {
      utlBstring name, code;
      std::int32_t kind = 0;
      QV_TRY(TextArg(args, 0, &name));
      QV_TRY(TextArg(args, 1, &code));
      QV_TRY(qvcom::ArgInt(args, 2, &kind));
      return self.Framed([&] { self.model_.AddNode(name, code, kind); });
    });
    t.Method(u"DeleteNode", 8, [](Self& self, Args args, Variant*) {
      utlBstring code;
      std::int32_t kind = 0;
      QV_TRY(TextArg(args, 0, &code));
      QV_TRY(qvcom::ArgInt(args, 1, &kind));
      return self.Framed([&] { self.model_.DeleteNode(code, kind); });
    });
    t.Method(u"LinkBlockList", 9, [](Self& self, Args args, Variant*) {
      utlBstring list;
      QV_TRY(TextArg(args, 0, &list));
      return self.Framed([&] { self.model_.LinkBlockList(list); });
    });
    t.Get(u"Version", 10, [](Self& self, Args, Variant* r) {
      return self.Framed([&] {
        // Either step can come back empty: no module path, or a module without version data. Both
        // give an empty text rather than an error, and the version is looked up again on each
        // call.
        const auto path = qvmodule::ThisModulePath();
        const auto version = path ? qvmodule::ReadModuleVersion(*path) : std::nullopt;
        *r = Variant(qvcom::Bstr(utlBstring::FromUtf8(version ? version->fileVersionText : "")));
      });
    });
    t.Method(u"LinkParamList", 11, [](Self& self, Args args, Variant*) {
      utlBstring list;
      QV_TRY(TextArg(args, 0, &list));
      return self.Framed([&] { self.model_.LinkParamList(list); });
    });
    t.Put(u"rename", 12, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetRename(value); });
    });
    // Outside the frame: it always answers S_OK.
    t.Method(u"RenameNode", 13, [](Self& self, Args args, Variant*) {
      utlBstring code, name;
      std::int32_t kind = 0;
      QV_TRY(TextArg(args, 0, &code));
      QV_TRY(TextArg(args, 1, &name));
      QV_TRY(qvcom::ArgInt(args, 2, &kind));
      // The fixed S_OK covers the rename itself; arguments that can't be read have already
      // returned their error above.
      self.model_.RenameNode(code, name, kind);
      return qvcom::S_OK;
    });
    t.Get(u"EnableRedraw", 14,
          [](Self& self, Args, Variant* r) { return self.Framed([&] { *r = Variant(self.model_.EnableRedraw()); }); });
    // The integer reaches the model unchanged, not reduced to 0 or 1; enable_dragging, rename and
    // Collapse do the same.
    t.Put(u"EnableRedraw", 14, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetEnableRedraw(value); });
    });
    t.Get(u"enable_dragging", 15, [](Self& self, Args, Variant* r) {
      return self.Framed([&] { *r = Variant(self.model_.EnableDragging()); });
    });
    t.Put(u"enable_dragging", 15, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetEnableDragging(value); });
    });
    t.Method(u"GetModulePath", 16, [](Self& self, Args, Variant* r) {
      // A module path that can't be found is answered with an empty text.
      return self.Framed(
          [&] { *r = Variant(qvcom::Bstr(utlBstring::FromUtf8(qvmodule::ThisModulePath().value_or("")))); });
    });
    t.Method(u"ShowSelectedItem", 17,
             [](Self& self, Args, Variant*) { return self.Framed([&] { self.model_.ShowSelectedItem(); }); });
    t.Put(u"Collapse", 18, [](Self& self, Args args, Variant*) {
      std::int32_t value = 0;
      QV_TRY(PutInt(args, &value));
      return self.Framed([&] { self.model_.SetCollapse(value); });
    });
    t.Method(u"ChangeIconParam", 19, [](Self& self, Args args, Variant*) {
      utlBstring type;
      QV_TRY(TextArg(args, 0, &type));
      return self.Framed([&] { self.model_.ChangeIconParam(type); });
    });
    // An addition to the outline's members: how a page greys a command of
    // the popups that it does not do, with the reason as the item's tooltip
    // (the command's id, 0 or 1, the reason).
    t.Method(u"EnableCommand", 0x200, [](Self& self, Args args, Variant*) {
      std::int32_t id = 0, enabled = 1;
      utlBstring why;
      QV_TRY(qvcom::ArgInt(args, 0, &id));
      QV_TRY(qvcom::ArgInt(args, 1, &enabled));
      // The reason is optional: with two arguments, why stays empty and the command is still
      // switched.
      if (args.size() > 2) {
        QV_TRY(TextArg(args, 2, &why));
      }
      // Any value but 0 enables the command, so the -1 that stands for true in a COM boolean works
      // as well as 1.
      return self.Framed([&] { self.model_.EnableCommand(id, enabled != 0, std::u16string(why)); });
    });
    t.Method(u"DbgCallMenuCommand", 20, [](Self& self, Args args, Variant*) {
      utlBstring text;
      QV_TRY(TextArg(args, 0, &text));
      // Goes to the control rather than the model, as do DbgTypeText and DbgSelectItem.
      return self.Framed([&] { self.DbgCallMenuCommand(text); });
    });
    t.Method(u"DbgTypeText", 21, [](Self& self, Args args, Variant*) {
      utlBstring text;
      QV_TRY(TextArg(args, 0, &text));
      return self.Framed([&] { self.DbgTypeText(text); });
    });
    t.Method(u"set_script_nodes_list", 22, [](Self& self, Args args, Variant*) {
      utlBstring list;
      QV_TRY(TextArg(args, 0, &list));
      return self.Framed([&] { self.model_.SetScriptNodesList(list); });
    });
    // Outside the frame, and nothing written without a selected node.
    t.Get(u"SelectedNodeType", 23, [](Self& self, Args, Variant* r) {
      // The test is for a kind being present, not for its value, so a kind of 0 is still written.
      // The answer is S_OK either way, and only the result shows whether a node was selected.
      if (const auto kind = self.model_.SelectedNodeType(); kind && r) *r = Variant(*kind);
      return qvcom::S_OK;
    });
    t.Get(u"SelectedNodeId", 24, [](Self& self, Args, Variant* r) {
      // The id may be absent too, so the optional is handed over whole, and S_OK is returned with
      // or without a selection.
      qvctl::SetOptionalText(r, self.model_.SelectedNodeId());
      return qvcom::S_OK;
    });
    t.Method(u"DbgSelectItem", 25, [](Self& self, Args args, Variant*) {
      utlBstring label;
      QV_TRY(TextArg(args, 0, &label));
      return self.Framed([&] { self.DbgSelectItem(label); });
    });
    return t;
  }();
  return table;
}
