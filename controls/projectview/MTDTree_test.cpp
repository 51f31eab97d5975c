// The kinematics tree: its three chains from the transformer, the stop
// rules of a failing chain, and its members by name with their errors.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/object/diagnostics.h"
#include "compat/testing/component_library.h"
#include "compat/testing/temp_folder.h"
#include "controls/projectview/qvlMTDTree.h"
#include "engine/foundation/geometry/IqvlMTDChain.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"

namespace {

using qvcom::HRESULT;
using qvcom::Variant;
using Lines = std::vector<std::string>;
using ::testing::_;
using ::testing::Invoke;
using ::testing::Return;

// The top bit is set, which marks an HRESULT as a failure. The cast is needed because the literal
// doesn't fit a signed 32-bit number.
constexpr HRESULT kFailed = static_cast<HRESULT>(0x80004005);

// A joint of the fake chain: its location, or a failing call.
struct FakeJointSpec {
  // The model looks for 3 (base parts), 1 (table chain) and 2 (head chain); a joint with another
  // value is in none of its passes.
  std::int32_t location;
  // Leaves the joint out and puts the next one of its chain at the top level, while the build goes
  // on.
  bool nameFails = false;
  // Ends the running pass and keeps the later ones from starting.
  bool locationFails = false;
};

// Answers only what the model reads, Name and Location; the other members refuse, so a build that
// began to depend on one of them would show up here.
class FakeJoint final : public qvcom::ComObject<IqvlMTDJoint> {
 public:
  FakeJoint(std::int32_t index, FakeJointSpec spec) : index_(index), spec_(spec) {}
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<Variant>, Variant*, qvcom::ExcepInfo*) override {
    return qvcom::DISP_E_MEMBERNOTFOUND;
  }
  // The index becomes a single digit, so index 6 is "joint 6". Names are readable for indexes 0 to
  // 9, which is enough for the cases below.
  HRESULT get_Name(qvcom::Bstr* name) override {
    if (spec_.nameFails) return kFailed;
    *name = qvcom::Bstr(u"joint " + std::u16string(1, char16_t(u'0' + index_)));
    return qvcom::S_OK;
  }
  HRESULT put_Name(const qvcom::Bstr&) override { return qvcom::E_NOTIMPL; }
  HRESULT get_Location(std::int32_t* location) override {
    if (spec_.locationFails) return kFailed;
    *location = spec_.location;
    return qvcom::S_OK;
  }
  HRESULT get_TypedNumber(std::int32_t*) override { return qvcom::E_NOTIMPL; }
  HRESULT get_Type(std::int32_t*) override { return qvcom::E_NOTIMPL; }
  HRESULT put_Type(std::int32_t) override { return qvcom::E_NOTIMPL; }
  HRESULT GetVector(Variant*) override { return qvcom::E_NOTIMPL; }
  HRESULT SetVector(double, double, double) override { return qvcom::E_NOTIMPL; }
  HRESULT GetOrigin(Variant*) override { return qvcom::E_NOTIMPL; }
  HRESULT SetOrigin(double, double, double) override { return qvcom::E_NOTIMPL; }
  HRESULT get_MinimumValue(double*) override { return qvcom::E_NOTIMPL; }
  HRESULT put_MinimumValue(double) override { return qvcom::E_NOTIMPL; }
  HRESULT get_InitialValue(double*) override { return qvcom::E_NOTIMPL; }
  HRESULT put_InitialValue(double) override { return qvcom::E_NOTIMPL; }
  HRESULT get_MaximumValue(double*) override { return qvcom::E_NOTIMPL; }
  HRESULT put_MaximumValue(double) override { return qvcom::E_NOTIMPL; }
  HRESULT LinkLocale(Variant*, std::int32_t, std::int32_t*) override { return qvcom::E_NOTIMPL; }

 private:
  std::int32_t index_;
  FakeJointSpec spec_;
};

// A chain of joints; `failingItem` makes Item of that index fail.
class FakeChain final : public qvcom::ComObject<IqvlMTDChain> {
 public:
  // The default of -1 singles out no joint, since the model asks from index 1 upwards.
  FakeChain(std::vector<FakeJointSpec> joints, std::int32_t failingItem = -1)
      : joints_(std::move(joints)), failingItem_(failingItem) {}
  HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  HRESULT Invoke(qvcom::DISPID, std::uint16_t, std::span<Variant>, Variant*, qvcom::ExcepInfo*) override {
    return qvcom::DISP_E_MEMBERNOTFOUND;
  }
  HRESULT get__NewEnum(qvcom::IUnknown**) override { return qvcom::E_NOTIMPL; }
  HRESULT get_Item(std::int32_t index, IqvlMTDJoint** joint) override {
    // Noted before the check, so a request that fails is in the list too.
    asked.push_back(index);
    // A failing call leaves *joint untouched. On success the new joint's reference is handed to
    // the caller, who has to release it.
    if (index == failingItem_ || index < 0 || index >= std::int32_t(joints_.size())) return kFailed;
    *joint = qvcom::MakeObject<FakeJoint>(index, joints_[index]).Detach();
    return qvcom::S_OK;
  }
  HRESULT get_ItemByName(const qvcom::Bstr&, IqvlMTDJoint**) override { return qvcom::E_NOTIMPL; }
  HRESULT get_ItemByID(std::int32_t, IqvlMTDJoint**) override { return qvcom::E_NOTIMPL; }
  // Counts joint 0 and a failing item as well; the model takes its last index from this.
  HRESULT get_Count(std::int32_t* count) override {
    *count = std::int32_t(joints_.size());
    return qvcom::S_OK;
  }
  HRESULT LinkLocale(Variant*, std::int32_t, std::int32_t*) override { return qvcom::E_NOTIMPL; }
  // The indexes asked for, in order, across all passes. It shows where a build stopped, which the
  // finished tree alone can't.
  std::vector<std::int32_t> asked;

 private:
  std::vector<FakeJointSpec> joints_;
  std::int32_t failingItem_;
};

// The tree as "parent > label" lines in insertion order ("-" for the top level).
Lines Shown(const MTDTreeModel& model) {
  Lines lines;
  // Parents are written as labels, not indexes, so two items with the same label would read alike;
  // the numbered joint names keep them apart.
  for (const MTDTreeNode& n : model.Items())
    lines.push_back((n.parent < 0 ? std::string("-") : model.Items()[n.parent].label.ToUtf8()) + " > " +
                    n.label.ToUtf8());
  return lines;
}

// A mock transformer whose only prepared answer is the chain. The lambda holds a reference, so the
// chain lives as long as the mock, and each call gives the caller a reference of its own. NiceMock
// keeps other calls from printing warnings.
qvcom::ComPtr<qvtest::MockTrsLink> TransformerOver(qvcom::ComPtr<FakeChain> chain) {
  auto link = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  ON_CALL(*link, GetMTDChain(_)).WillByDefault(Invoke([chain](IqvlMTDChain** out) {
    *out = qvcom::ComPtr<IqvlMTDChain>(chain.Get()).Detach();
    return qvcom::S_OK;
  }));
  return link;
}

// Compares whole trees, so order and parents count as much as the labels. The model already holds
// a root from its constructor; a single root in each result shows that Build clears first.
TEST(MTDTreeModel, BuildsTheThreeChainsWithTheirStopRules) {
  struct Case {
    const char* what;
    std::vector<FakeJointSpec> joints;
    // Index whose Item call fails, or -1 for none.
    std::int32_t failingItem;
    Lines shown;
  };
  // With seven joints the passes read 1 to 6 for location 3 (joints 1, 6), 6 down to 1 for
  // location 1 (joints 3, 2), and 1 to 6 for location 2 (joints 4, 5). Joint 0 has location 3 but
  // is never read. An unknown location doesn't break a chain: joint 3 still goes below the root. A
  // nameless joint does: after joint 2, joint 3 starts at the top level and joint 4 goes below it.
  const Case cases[] = {
      {"seven joints",
       {{3}, {3}, {1}, {1}, {2}, {2}, {3}},
       -1,
       {"- > MTD Root", "MTD Root > joint 1", "joint 1 > joint 6", "MTD Root > joint 3", "joint 3 > joint 2",
        "MTD Root > joint 4", "joint 4 > joint 5"}},
      {"no joints", {}, -1, {"- > MTD Root"}},
      {"joint 0 alone", {{3}}, -1, {"- > MTD Root"}},
      {"unknown location", {{3}, {0}, {7}, {3}}, -1, {"- > MTD Root", "MTD Root > joint 3"}},
      {"a nameless joint",
       {{3}, {3}, {3, true}, {3}, {3}},
       -1,
       {"- > MTD Root", "MTD Root > joint 1", "- > joint 3", "joint 3 > joint 4"}},
      {"Item fails in the first pass", {{3}, {3}, {1}, {3}, {2}}, 3, {"- > MTD Root", "MTD Root > joint 1"}},
      {"Location fails in the second pass",
       {{3}, {3}, {1, false, true}, {1}, {2}},
       -1,
       {"- > MTD Root", "MTD Root > joint 1"}},
  };
  for (const Case& c : cases) {
    auto chain = qvcom::MakeObject<FakeChain>(c.joints, c.failingItem);
    auto link = TransformerOver(chain);
    MTDTreeModel model;
    model.Build(link.Get());
    EXPECT_EQ(Shown(model), c.shown) << c.what;
  }
  // The chain of the failing Item case again, this time for the calls it receives: joint 3 fails,
  // so joint 4 is never asked for.
  auto chain = qvcom::MakeObject<FakeChain>(std::vector<FakeJointSpec>{{3}, {3}, {1}, {3}, {2}}, 3);
  MTDTreeModel model;
  // The transformer is a temporary that ends with this statement; the model copies labels and
  // keeps no pointer to it.
  model.Build(TransformerOver(chain).Get());
  EXPECT_EQ(chain->asked, (std::vector<std::int32_t>{1, 2, 3}));  // the later passes never ran
}

// Creates the control through its registered name, as a page would, and calls it by member name.
// Notices are collected as "caption: text" lines instead of being shown.
class MTDTreeControl : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here keeps the test body from running with a null tree_.
    ASSERT_TRUE(qvtest::LoadComponent(QV_PROJECTVIEW_LIBRARY));
    ASSERT_EQ(qvcom::CreateInstance(u"qvlProjectView.qvlMTDTree", IqvlMTDTree::iid, tree_.PutVoid()), qvcom::S_OK);
    previous_ = qvcom::SetNoticeSink([this](std::u16string_view caption, std::u16string_view text) {
      notices_.push_back(utlBstring(caption).ToUtf8() + ": " + utlBstring(text).ToUtf8());
    });
  }
  // The sink captures this fixture, so it must not stay installed after the test.
  void TearDown() override { qvcom::SetNoticeSink(previous_); }
  // The control's model, read in place.
  const MTDTreeModel& Model() { return static_cast<qvlMTDTree*>(tree_.Get())->Model(); }
  // Returns the HRESULT of the call itself; the method's own return value arrives in result.
  HRESULT Link(Variant transformer, Variant* result) {
    return qvcom::CallMethod(tree_.Get(), u"LinkMultiaxisTransformer", {std::move(transformer)}, result);
  }

  // Declared before tree_, so it is destroyed after it and the temporary settings cover the
  // control's whole life.
  qvtest::TempUserSettings settings_;
  qvcom::ComPtr<IqvlMTDTree> tree_;
  Lines notices_;
  qvcom::NoticeSink previous_;
};

// The steps build on each other: no transformer, a good one, an empty value, then an object of the
// wrong kind. The two refusals give the same error but differ in what a later Update shows.
TEST_F(MTDTreeControl, LinksATransformerAndRefusesAnythingElseWithError68) {
  EXPECT_EQ(Shown(Model()), (Lines{"- > MTD Root"}));
  // Update without a transformer succeeds and leaves just the root.
  EXPECT_EQ(qvcom::CallMethod(tree_.Get(), u"Update", {}), qvcom::S_OK);
  EXPECT_EQ(Shown(Model()), (Lines{"- > MTD Root"}));

  auto chain = qvcom::MakeObject<FakeChain>(std::vector<FakeJointSpec>{{3}, {3}, {1}, {2}});
  auto link = TransformerOver(chain);
  Variant result;
  EXPECT_EQ(Link(Variant(static_cast<qvcom::IDispatch*>(link.Get())), &result), qvcom::S_OK);
  // Success is reported twice, as S_OK and as a returned 32-bit integer 0.
  EXPECT_EQ(result.Type(), qvcom::VT_I4);
  EXPECT_EQ(result.IntegerValue(), 0);
  const Lines full = Shown(Model());
  // The root and joints 1, 2 and 3, one for each chain; joint 0 is left out.
  EXPECT_EQ(full.size(), 4u);

  // An empty value: the notice, 68, nothing set, the transformer kept.
  result = Variant();
  // The error number is in the low word: 0x44 is 4 * 16 + 4 = 68. The result was emptied before,
  // so finding it empty shows that the refused call wrote no value.
  EXPECT_EQ(Link(Variant(), &result), static_cast<HRESULT>(0x80040044));
  EXPECT_TRUE(result.IsEmpty());
  EXPECT_EQ(notices_, (Lines{"fire_on_error: Error!\nCan't link Multi-Axis Transformer object to the Core"}));
  // Update reads the transformer again, so an unchanged tree proves that the first one is still
  // linked.
  EXPECT_EQ(qvcom::CallMethod(tree_.Get(), u"Update", {}), qvcom::S_OK);
  EXPECT_EQ(Shown(Model()), full);

  // An object that is no transformer: 68 again, and no transformer is linked.
  auto other = qvcom::MakeObject<FakeChain>(std::vector<FakeJointSpec>{});
  // A FakeChain can be passed as an IDispatch but isn't a transformer, so it gets past the test
  // for an empty value and fails later.
  EXPECT_EQ(Link(Variant(static_cast<qvcom::IDispatch*>(other.Get())), &result), static_cast<HRESULT>(0x80040044));
  EXPECT_EQ(notices_.size(), 2u);
  EXPECT_EQ(Shown(Model()), full);  // unchanged until Update
  // Only now does the lost link show: the rebuild has no chain to read, and the root alone
  // remains.
  EXPECT_EQ(qvcom::CallMethod(tree_.Get(), u"Update", {}), qvcom::S_OK);
  EXPECT_EQ(Shown(Model()), (Lines{"- > MTD Root"}));
}

// The call succeeds in all three cases, so callers must look at the returned boolean: false for an
// empty value, false for an object of another kind, true for a real manager.
TEST_F(MTDTreeControl, LinkLocaleSaysWhetherALocaleManagerWasLinked) {
  Variant result;
  EXPECT_EQ(qvcom::CallMethod(tree_.Get(), u"LinkLocale", {Variant(), Variant(std::int32_t{1})}, &result), qvcom::S_OK);
  EXPECT_EQ(result.BoolValue(), qvcom::VARIANT_FALSE);
  auto notALocale = qvcom::MakeObject<FakeChain>(std::vector<FakeJointSpec>{});
  EXPECT_EQ(
      qvcom::CallMethod(tree_.Get(), u"LinkLocale",
                        {Variant(static_cast<qvcom::IDispatch*>(notALocale.Get())), Variant(std::int32_t{1})}, &result),
      qvcom::S_OK);
  EXPECT_EQ(result.BoolValue(), qvcom::VARIANT_FALSE);
  qvcom::ComPtr<qvcom::IDispatch> manager;
  // Loaded only for the last case, as the first two need no real manager.
  ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB));
  ASSERT_EQ(qvcom::CreateInstance(u"langhub.LocaleManager", qvcom::IDispatch::iid, manager.PutVoid()), qvcom::S_OK);
  EXPECT_EQ(qvcom::CallMethod(tree_.Get(), u"LinkLocale", {Variant(manager.Get()), Variant(std::int32_t{1})}, &result),
            qvcom::S_OK);
  EXPECT_EQ(result.BoolValue(), qvcom::VARIANT_TRUE);
  // Unlike a refused transformer, a refused locale raises no notice.
  EXPECT_TRUE(notices_.empty());
}

// Runs the same path with the real kinematics library and a machine file, which checks that its
// joints report the locations and order the fakes assume.
TEST_F(MTDTreeControl, ShowsTheChainsOfARealTransformer) {
  ASSERT_TRUE(qvtest::LoadComponent(QV_KINEMATICS_LIBRARY));
  qvcom::ComPtr<ImxsTrsLink> transformer;
  ASSERT_EQ(qvcom::CreateInstance(u"qvlMultiaxis.mxsTrsLink2", ImxsTrsLink::iid, transformer.PutVoid()), qvcom::S_OK);
  qvcom::Bstr info;
  // An ASSERT, because without a loaded file the comparison below would say nothing about the
  // tree.
  ASSERT_EQ(transformer->LoadMTDFile(
                qvcom::Bstr(utlBstring::FromUtf8(QV_SOURCE_DIR "/kinematics/testdata/mtd/table_table_ac.mtd")), &info),
            qvcom::S_OK);
  Variant result;
  // Linking alone fills the tree; no Update is needed. The table chain is read backwards, so A > C
  // > TABLE means that the file's chain holds TABLE before C and C before A, while X to GAUGE_FACE
  // appear in the chain's own order.
  ASSERT_EQ(Link(Variant(static_cast<qvcom::IDispatch*>(transformer.Get())), &result), qvcom::S_OK);
  // Base parts, the table chain from the table's end, the head chain.
  EXPECT_EQ(Shown(Model()), (Lines{"- > MTD Root", "MTD Root > STATIC_BITS", "MTD Root > A", "A > C", "C > TABLE",
                                   "MTD Root > X", "X > Y", "Y > Z", "Z > PIVOT", "PIVOT > GAUGE_FACE"}));
}

}  // namespace
