// The host's objects in the script: named items, global members, members
// by name, identity and lifetime.
#include <atomic>

#include "compat/script/script_test_support.h"

namespace qvscript::testing {
namespace {

using namespace qvcom;

struct ItemFixture : ScriptFixture {
  explicit ItemFixture(std::uint32_t flags = kItemIsVisible | kItemIsSource | kItemGlobalMembers | kItemIsPersistent) {
    probe = MakeObject<Probe>();
    EXPECT_EQ(engine->AddNamedItem(u"core", flags, probe.Get()), S_OK);
  }
  ComPtr<Probe> probe;
};

// The flags the engine's script host gives "core": members as globals too.
TEST(ScriptHostObjects, GlobalMembersAreCalledBareAndThroughTheItem) {
  const struct {
    const char16_t* script;
    const char* expected;
  } cases[] = {
      {u"var result = Echo('bare');", "bare"},
      {u"var result = core.Echo('dotted');", "dotted"},
      {u"var result = Version;", "3, 0"},
      {u"var result = core.Version;", "3, 0"},
      {u"var result = typeof Echo + ' ' + typeof core.Echo;", "function function"},
      {u"var f = core.Echo; var result = f('detached');", "detached"},
      {u"var result = core.echo('any case') + core.VERSION;", "any case3, 0"},
      {u"var result = ('Echo' in core) + ' ' + ('Nope' in core);", "true false"},
      {u"var result = typeof core.Nope;", "undefined"},
      {u"var result = String(core);", "[object Object]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(qvtext::Utf16ToUtf8(c.script));
    ItemFixture f;
    EXPECT_EQ(f.EvalText(c.script), c.expected);
  }
}

TEST(ScriptHostObjects, PropertiesAreReadAndWrittenThroughTheObject) {
  ItemFixture f;
  f.Run(u"Value = 3;");
  EXPECT_EQ(f.probe->value, Variant(std::int32_t(3)));
  f.Run(u"core.Value = 'spindle';");
  EXPECT_EQ(f.probe->value, Variant(u"spindle"));
  f.Run(u"core.value = 2.5;");  // member names of host objects ignore case
  EXPECT_EQ(f.probe->value, Variant(2.5));
  f.probe->value = Variant(u"from host");
  EXPECT_EQ(f.EvalText(u"var result = Value + '|' + core.Value;"), "from host|from host");
}

TEST(ScriptHostObjects, WritingAReadOnlyOrUnknownMemberIsAScriptError) {
  for (const char16_t* script : {u"core.Version = 'x';", u"core.Nope = 1;", u"core.Echo = 1;"}) {
    ItemFixture f;
    EXPECT_EQ(f.engine->ParseScriptText(script), SCRIPT_E_REPORTED);
    ASSERT_EQ(f.site.errors.size(), 1u);
    EXPECT_EQ(f.site.errors[0].description, u"Object doesn't support this property or method");
  }
}

TEST(ScriptHostObjects, FlagsDecideWhatTheScriptSees) {
  const struct {
    std::uint32_t flags;
    const char* expected;
  } cases[] = {
      {kItemIsVisible, "object undefined"},
      {kItemGlobalMembers, "undefined function"},
      {kItemIsVisible | kItemGlobalMembers, "object function"},
  };
  for (const auto& c : cases) {
    ItemFixture f(c.flags);
    EXPECT_EQ(f.EvalText(u"var result = typeof core + ' ' + typeof Echo;"), c.expected) << c.flags;
  }
}

// An object built by hand: knows "GetString" only, with case, and says
// nothing of its members, like the batch program's "console".
class Console final : public ComObject<IDispatch> {
 public:
  HRESULT GetIDOfName(std::u16string_view name, DISPID* id) override {
    if (name != u"GetString") return DISP_E_UNKNOWNNAME;
    *id = 0;
    return S_OK;
  }
  HRESULT Invoke(DISPID id, std::uint16_t, std::span<Variant> args, Variant* result, ExcepInfo*) override {
    if (id != 0) return DISP_E_BADINDEX;
    if (args.empty()) return DISP_E_BADPARAMCOUNT;
    *result = Variant(u"text " + std::u16string(args[0].ToBstr().View()));
    return S_OK;
  }
};

TEST(ScriptHostObjects, AnObjectThatDescribesNothingHasMethodsOnly) {
  ScriptFixture f;
  auto console = MakeObject<Console>();
  ASSERT_EQ(f.engine->AddNamedItem(u"console", kItemIsVisible | kItemIsSource | kItemIsPersistent, console.Get()),
            S_OK);
  EXPECT_EQ(f.EvalText(u"var result = console.GetString(5);"), "text 5");
  EXPECT_EQ(f.engine->ParseScriptText(u"console.getString(5);"), SCRIPT_E_REPORTED);
  // Its members cannot be offered as globals.
  EXPECT_EQ(f.engine->AddNamedItem(u"other", kItemGlobalMembers, console.Get()), E_INVALIDARG);
}

TEST(ScriptHostObjects, BadItemsAreRefused) {
  ScriptFixture f;
  auto probe = MakeObject<Probe>();
  EXPECT_EQ(f.engine->AddNamedItem(u"", kItemIsVisible, probe.Get()), E_INVALIDARG);
  EXPECT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible, nullptr), E_INVALIDARG);
}

// The same object is the same script object, so scripts may compare objects.
TEST(ScriptHostObjects, AnObjectKeepsItsIdentityInTheScript) {
  ItemFixture f;
  EXPECT_EQ(f.EvalText(u"var result = (core.Self === core) + ' ' + (core.Echo(core) === core) + ' ' + (Self == Self);"),
            "true true true");
}

// An object without IDispatch goes through the script and comes back.
TEST(ScriptHostObjects, AnOpaqueObjectComesBackAsItself) {
  struct Opaque final : ComObject<IUnknown> {};
  ItemFixture f;
  auto opaque = MakeObject<Opaque>();
  f.probe->value = Variant(static_cast<IUnknown*>(opaque.Get()));
  f.Run(u"core.Keep(core.Value); var result = typeof core.Value;");
  EXPECT_EQ(f.probe->kept.Type(), VT_UNKNOWN);
  EXPECT_EQ(f.probe->kept.UnknownValue(), static_cast<IUnknown*>(opaque.Get()));
}

// Counts its live objects.
class Tracked final : public DispatchObject<Tracked, IDispatch> {
 public:
  static inline std::atomic<int> alive{0};
  Tracked() { ++alive; }
  ~Tracked() override { --alive; }
  static const DispatchTable<Tracked>& DispatchMembers() {
    static const DispatchTable<Tracked> table = [] {
      DispatchTable<Tracked> t;
      t.Method(u"Next", 1, [](Tracked&, std::span<Variant>, Variant* r) {
        *r = Variant(static_cast<IDispatch*>(MakeObject<Tracked>().Get()));
        return S_OK;
      });
      return t;
    }();
    return table;
  }
};

// The script releases host objects it no longer reaches, and all of them
// when it closes.
TEST(ScriptHostObjects, ObjectsAreReleasedWhenTheScriptDropsThem) {
  {
    ScriptFixture f;
    auto root = MakeObject<Tracked>();
    ASSERT_EQ(f.engine->AddNamedItem(u"root", kItemIsVisible, root.Get()), S_OK);
    f.Run(u"for (var i = 0; i < 20000; ++i) { var n = root.Next(); n.Next; } var kept = root.Next();");
    EXPECT_LT(Tracked::alive.load(), 100);  // root, `kept`, and those the collector has not reached yet
    auto probe = MakeObject<Probe>();
    ASSERT_EQ(f.engine->AddNamedItem(u"core", kItemIsVisible | kItemGlobalMembers, probe.Get()), S_OK);
    f.Run(u"for (var i = 0; i < 20000; ++i) core.Echo(core.Self);");
    EXPECT_EQ(probe->echo_calls, 20000);
    f.engine->Close();
    EXPECT_EQ(probe->RefCount(), 1u);
    EXPECT_EQ(root->RefCount(), 1u);
  }
  EXPECT_EQ(Tracked::alive.load(), 0);
}

}  // namespace
}  // namespace qvscript::testing
