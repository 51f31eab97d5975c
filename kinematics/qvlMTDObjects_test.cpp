// The chain collection and joint objects over a transformer made in this
// process: what they show of the machine, what they change and rebuild,
// their refusals, their members by name, and objects kept longer than the
// joints or the transformer they were made for.
#include <functional>
#include <numbers>

#include <gtest/gtest.h>

#include "compat/object/safearray.h"
#include "engine/foundation/util/testing/RecordingLocale.h"
#include "kinematics/mxsTrsLink.h"
#include "kinematics/qvlMTDChain.h"
#include "kinematics/qvlMTDJoint.h"
#include "kinematics/testing/ThreeAxisMachine.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::HRESULT;
using qvcom::S_OK;
using qvcom::Variant;

constexpr int kMultiaxis = utlInfoOutput::kMultiaxisError;

// Packs an error the way the objects return it: the number takes the low 11 bits and the category
// the bits above, so a number must stay below 2048 or it would spill into the category. Number 212
// in category c gives 0x80040000 + c * 2048 + 212.
HRESULT ErrorCode(int category, int number) {
  return qvcom::MakeResult(0x80040000u | static_cast<std::uint32_t>(category << 11) |
                           static_cast<std::uint32_t>(number));
}

// The last message without its category line.
std::string Text(const utlInfoOutput& messages) {
  const std::string all = messages.LastMsgText().ToUtf8();
  // The cut falls just after "!\n", two characters long. A text without that mark is returned
  // whole, so an empty one stays empty and a test can expect "" from an object that filed nothing.
  const std::size_t heading = all.find("!\n");
  return heading == std::string::npos ? all : all.substr(heading + 2);
}
// static_cast checks nothing, so the pointer must really come from a qvlMTDChain; the overload
// below asks the same for joints.
std::string Text(IqvlMTDChain* chain) { return Text(static_cast<qvlMTDChain*>(chain)->Messages()); }
std::string Text(IqvlMTDJoint* joint) { return Text(static_cast<qvlMTDJoint*>(joint)->Messages()); }

std::vector<double> Numbers(const Variant& array) {
  std::vector<double> numbers;
  // A Variant without an array gives an empty list, so the caller's comparison fails readably
  // instead of the loop following a null pointer.
  if (!array.ArrayValue()) return numbers;
  for (const Variant& element : array.ArrayValue()->Elements()) {
    EXPECT_EQ(element.Type(), qvcom::VT_R8);
    numbers.push_back(element.ToDouble());
  }
  return numbers;
}

// Each test gets its own transformer and locale. Members are destroyed in reverse order, so link
// goes before recording. The helpers go through link on each call, so none may be used once a test
// has set it to null.
class MTDObjectsTest : public ::testing::Test {
 protected:
  MTDObjectsTest() {
    Variant locale(static_cast<qvcom::IDispatch*>(recording.Get()));
    EXPECT_EQ(link->LinkLocale(&locale, 1, nullptr), S_OK);  // puts the arguments in
  }

  // Reaches past the chain and joint objects, so a test can compare what they report with what is
  // stored, or plant a state such as valid = 0.
  mtkKinematicChain& Chain() {
    mtkKinematicChain* chain = nullptr;
    EXPECT_EQ(link->GetKinematicChain(&chain), S_OK);
    return *chain;
  }
  void BuildThreeAxis() { qvtest::BuildThreeAxisMachine(Chain()); }
  // C and A turn the table, X, Y and Z move the head (ten joints).
  void BuildTableTable() {
    mtkKinematicChain& chain = Chain();
    qvtest::BuildTableTableAC(chain);
    chain.Update();
    chain.SetupInitialPosition();
  }
  ComPtr<IqvlMTDChain> Collection() {
    IqvlMTDChain* chain = nullptr;
    EXPECT_EQ(link->GetMTDChain(&chain), S_OK);
    // Adopt takes over the reference that GetMTDChain handed out; adding another would leave one
    // that is never released.
    return ComPtr<IqvlMTDChain>::Adopt(chain);
  }
  ComPtr<IqvlMTDJoint> Joint(const char16_t* name) {
    IqvlMTDJoint* joint = nullptr;
    // The reference to the collection is dropped at the end of the statement, so the joint object
    // has to work without the caller keeping it. An unknown name also returns S_OK, hence the
    // separate check of the pointer.
    EXPECT_EQ(Collection()->get_ItemByName(Bstr(name), &joint), S_OK);
    EXPECT_TRUE(joint) << utlBstring(name).ToUtf8();
    return ComPtr<IqvlMTDJoint>::Adopt(joint);
  }
  mtkJoint& Defined(const char16_t* name) { return *Chain().FindJoint(name); }

  ComPtr<qvtest::RecordingLocale> recording = qvcom::MakeObject<qvtest::RecordingLocale>();
  ComPtr<mxsTrsLink> link = qvcom::MakeObject<mxsTrsLink>();
};

TEST_F(MTDObjectsTest, TheCollectionHandsOutTheJointsInChainOrder) {
  BuildThreeAxis();
  auto chain = Collection();
  std::int32_t count = 0;
  ASSERT_EQ(chain->get_Count(&count), S_OK);
  EXPECT_EQ(count, 8);
  std::vector<std::u16string> names;
  for (std::int32_t i = 0; i < count; ++i) {
    IqvlMTDJoint* joint = nullptr;
    ASSERT_EQ(chain->get_Item(i, &joint), S_OK);
    // Adopting adds no reference, so the count checked below is still what get_Item left, and the
    // early return of a failing ASSERT releases the object.
    auto owned = ComPtr<IqvlMTDJoint>::Adopt(joint);
    auto* object = static_cast<qvlMTDJoint*>(joint);
    EXPECT_EQ(object->RefCount(), 1u);                           // the caller's only
    EXPECT_EQ(object->Messages().GetLocale(), recording.Get());  // the transformer's
    Bstr name;
    ASSERT_EQ(joint->get_Name(&name), S_OK);
    names.emplace_back(name.View());
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"BASE_FRAME", u"TABLE", u"STATIC_BITS", u"X", u"Y", u"Z", u"PIVOT",
                                                u"GAUGE_FACE"}));

  // With eight joints the valid indices are 0 to 7, so 8 is the first one past the end.
  for (std::int32_t index : {8, -1, 1000}) {
    // The pointer starts as a non-null address that is never followed; finding it null afterwards
    // proves that the refused call cleared it.
    IqvlMTDJoint* joint = reinterpret_cast<IqvlMTDJoint*>(this);
    EXPECT_EQ(chain->get_Item(index, &joint), ErrorCode(kMultiaxis, 212)) << index;
    EXPECT_EQ(joint, nullptr);
    EXPECT_EQ(Text(chain.Get()), "Invalid parameter in function Item");
  }
  EXPECT_EQ(chain->get_Item(0, nullptr), ErrorCode(kMultiaxis, 212));
  EXPECT_EQ(chain->get_Count(nullptr), ErrorCode(kMultiaxis, 212));
  EXPECT_EQ(Chain().joints.size(), 8u);  // a refusal of the collection leaves the machine

  // By name: exact and case-sensitive, the last joint of that name.
  IqvlMTDJoint* joint = reinterpret_cast<IqvlMTDJoint*>(this);
  // A name that isn't found is no error: the call returns S_OK with a null pointer, whereas an
  // index out of range is refused.
  EXPECT_EQ(chain->get_ItemByName(Bstr(u"x"), &joint), S_OK);
  EXPECT_EQ(joint, nullptr);
  // Writing the name straight into the definition makes joints 5 and 6 both Z. Their types tell
  // them apart: rigid means the pivot was found, linear would mean the axis.
  Chain().joints[6]->coordinate.name = u"Z";  // the pivot, after the axis Z
  ASSERT_EQ(chain->get_ItemByName(Bstr(u"Z"), &joint), S_OK);
  auto owned = ComPtr<IqvlMTDJoint>::Adopt(joint);
  std::int32_t type = 0;
  ASSERT_EQ(joint->get_Type(&type), S_OK);
  EXPECT_EQ(type, mtkJointRigid);
}

TEST_F(MTDObjectsTest, JointsShowTheDefinitionsValuesWithAnglesInDegrees) {
  BuildTableTable();
  const struct {
    const char16_t* name;
    // Location 1 is the table side, 2 the head side, and 3 marks BASE_FRAME and STATIC_BITS; type
    // 1 is rigid, 2 rotary, 3 linear. typedNumber counts within a type along the chain, so X, Y
    // and Z have 1, 2 and 3 though they stand at indices 5 to 7, and rigid joints have 0.
    std::int32_t location, typedNumber, type;
    std::vector<double> vector, origin;
    double minimum, maximum;
  } expected[] = {
      {u"BASE_FRAME", 3, 0, 1, {0, 0, 1}, {0, 0, 0}, 0, 0},  {u"TABLE", 1, 0, 1, {0, 0, 1}, {0, 0, 0}, 0, 0},
      {u"C", 1, 1, 2, {0, 0, -1}, {0, 0, 0}, -360, 360},     {u"A", 1, 2, 2, {-1, 0, 0}, {0, 0, 50}, -120, 120},
      {u"STATIC_BITS", 3, 0, 1, {0, 0, 1}, {0, 0, 0}, 0, 0}, {u"X", 2, 1, 3, {1, 0, 0}, {0, 0, 0}, -500, 500},
      {u"Y", 2, 2, 3, {0, 1, 0}, {0, 0, 0}, -500, 500},      {u"Z", 2, 3, 3, {0, 0, 1}, {0, 0, 0}, -500, 500},
      {u"PIVOT", 2, 0, 1, {0, 0, 1}, {0, 0, 100}, 0, 0},     {u"GAUGE_FACE", 2, 0, 1, {0, 0, 1}, {0, 0, 100}, 0, 0},
  };
  auto chain = Collection();
  for (std::int32_t i = 0; i < 10; ++i) {
    const auto& e = expected[i];
    SCOPED_TRACE(utlBstring(e.name).ToUtf8());
    IqvlMTDJoint* raw = nullptr;
    ASSERT_EQ(chain->get_Item(i, &raw), S_OK);
    auto joint = ComPtr<IqvlMTDJoint>::Adopt(raw);
    Bstr name;
    // These start values and the doubles below differ from what the table expects, so a getter
    // that returned S_OK without writing would be caught.
    std::int32_t location = -1, typedNumber = -1, type = -1;
    Variant vector, origin;
    double minimum = 1, initial = 1, maximum = 1;
    ASSERT_EQ(joint->get_Name(&name), S_OK);
    ASSERT_EQ(joint->get_Location(&location), S_OK);
    ASSERT_EQ(joint->get_TypedNumber(&typedNumber), S_OK);
    ASSERT_EQ(joint->get_Type(&type), S_OK);
    ASSERT_EQ(joint->GetVector(&vector), S_OK);
    ASSERT_EQ(joint->GetOrigin(&origin), S_OK);
    ASSERT_EQ(joint->get_MinimumValue(&minimum), S_OK);
    ASSERT_EQ(joint->get_InitialValue(&initial), S_OK);
    ASSERT_EQ(joint->get_MaximumValue(&maximum), S_OK);
    EXPECT_EQ(name, e.name);
    EXPECT_EQ((std::array{location, typedNumber, type}), (std::array{e.location, e.typedNumber, e.type}));
    ASSERT_TRUE(vector.ArrayValue());
    // The elements are declared as VT_VARIANT, and Numbers then checks that each holds a VT_R8; an
    // array of bare doubles would fail here.
    EXPECT_EQ(vector.ArrayValue()->ElementType(), qvcom::VT_VARIANT);
    EXPECT_EQ(Numbers(vector), e.vector);
    EXPECT_EQ(Numbers(origin), e.origin);
    // Rotary limits are kept in radians and converted on the way out, so they may be off by a
    // rounding error; an initial value of zero converts exactly.
    EXPECT_NEAR(minimum, e.minimum, 1e-12);
    EXPECT_EQ(initial, 0.0);
    EXPECT_NEAR(maximum, e.maximum, 1e-12);
  }
}

TEST_F(MTDObjectsTest, LimitsAreStoredInTheJointsUnitAndMarkWhereTheValueStands) {
  // C stands at 0 between −360° and 360°, X at 0 between −500 and 500.
  const struct {
    const char* what;
    const char16_t* joint;
    // put picks the setter and stored the field it must change, so one loop serves minimum,
    // maximum and initial value.
    HRESULT (IqvlMTDJoint::*put)(double);
    double value;
    double mtkJointCoord::*stored;
    double expectedStored;
    // For the limits the value 0 is judged: a minimum of 90 leaves it below, a maximum of -10
    // leaves it above, and a minimum of 400 over the maximum of 360 counts as no limits at all.
    // For put_InitialValue the new initial value is judged instead: 400 exceeds 360, though the
    // value itself remains 0.
    std::int32_t limitState;  // −1: as it was
  } cases[] = {
      {"a rotary minimum, in degrees", u"C", &IqvlMTDJoint::put_MinimumValue, 90, &mtkJointCoord::minimum,
       1.5707963267948966, mtkBelowMinimum},
      {"a rotary minimum below the value", u"C", &IqvlMTDJoint::put_MinimumValue, -10, &mtkJointCoord::minimum,
       -10 / 57.29577951308232, mtkWithinLimits},
      {"a minimum above the maximum", u"C", &IqvlMTDJoint::put_MinimumValue, 400, &mtkJointCoord::minimum,
       400 / 57.29577951308232, mtkUnlimited},
      {"a maximum below the value", u"C", &IqvlMTDJoint::put_MaximumValue, -10, &mtkJointCoord::maximum,
       -10 / 57.29577951308232, mtkAboveMaximum},
      {"a maximum below the minimum", u"C", &IqvlMTDJoint::put_MaximumValue, -400, &mtkJointCoord::maximum,
       -400 / 57.29577951308232, mtkUnlimited},
      {"an initial value above the maximum", u"C", &IqvlMTDJoint::put_InitialValue, 400, &mtkJointCoord::initial,
       400 / 57.29577951308232, mtkAboveMaximum},
      {"an initial value below the minimum", u"C", &IqvlMTDJoint::put_InitialValue, -400, &mtkJointCoord::initial,
       -400 / 57.29577951308232, mtkBelowMinimum},
      {"an initial value inside", u"C", &IqvlMTDJoint::put_InitialValue, 30, &mtkJointCoord::initial,
       30 / 57.29577951308232, mtkWithinLimits},
      {"a linear limit, as given", u"X", &IqvlMTDJoint::put_MaximumValue, 90, &mtkJointCoord::maximum, 90,
       mtkWithinLimits},
      {"a rigid joint takes none", u"TABLE", &IqvlMTDJoint::put_MaximumValue, 90, &mtkJointCoord::maximum, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Changes made by one case would carry over to the next, so each starts with an emptied and
    // rebuilt chain. The joint object is fetched afterwards, since objects of discarded joints are
    // refused.
    link->Clean(nullptr);
    BuildTableTable();
    auto joint = Joint(c.joint);
    const mtkJoint& defined = Defined(c.joint);
    const double valueBefore = defined.coordinate.value;
    const std::int32_t stateBefore = defined.coordinate.limitState;
    ASSERT_EQ(((*joint).*c.put)(c.value), S_OK);
    // Compared exactly: the stored angle has to be the degrees divided by 57.29577951308232
    // (180/π), as multiplying by a rounded reciprocal could differ in the last bit.
    EXPECT_EQ(defined.coordinate.*c.stored, c.expectedStored);
    EXPECT_EQ(defined.coordinate.limitState, c.limitState < 0 ? stateBefore : c.limitState);
    EXPECT_EQ(defined.coordinate.value, valueBefore);
    EXPECT_EQ(defined.initialValue, 0.0);  // the links keep theirs
    double readBack = 0;
    if (c.put == &IqvlMTDJoint::put_MinimumValue) joint->get_MinimumValue(&readBack);
    if (c.put == &IqvlMTDJoint::put_MaximumValue) joint->get_MaximumValue(&readBack);
    if (c.put == &IqvlMTDJoint::put_InitialValue) joint->get_InitialValue(&readBack);
    // The rigid joint answered S_OK but stored nothing, so the 90 given to it can't be read back.
    if (defined.coordinate.type != mtkJointRigid) {
      EXPECT_DOUBLE_EQ(readBack, c.value);
    }
  }
}

TEST_F(MTDObjectsTest, DirectionAndOriginAreTakenOnlyByTheJointsThatHaveThem) {
  const struct {
    const char* what;
    const char16_t* joint;
    bool vector;  // else the origin
    matVector3D given;
    // A direction is stored at unit length: (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8). One
    // as short as 1e-13 is stored as given, and a joint that doesn't take the value still answers
    // S_OK and keeps its own.
    matVector3D expected;  // the definition afterwards
    bool rebuilt;
  } cases[] = {
      {"a rigid part keeps its direction", u"BASE_FRAME", true, {1, 0, 0}, {0, 0, 1}, false},
      {"the table takes one", u"TABLE", true, {0, 3, 4}, {0, 0.6, 0.8}, true},
      {"the gauge face takes one", u"GAUGE_FACE", true, {-2, 0, 0}, {-1, 0, 0}, true},
      {"a rotary direction is normalised", u"C", true, {0, 0, 2}, {0, 0, 1}, true},
      {"a linear direction is normalised", u"X", true, {0, -5, 0}, {0, -1, 0}, true},
      {"a zero direction is kept without a rebuild", u"Y", true, {0, 0, 1e-13}, {0, 0, 1e-13}, false},
      {"a rotary origin", u"A", false, {1, 2, 3}, {1, 2, 3}, true},
      {"the gauge face's origin", u"GAUGE_FACE", false, {0, 0, 120}, {0, 0, 120}, true},
      {"a linear axis keeps its origin", u"X", false, {1, 2, 3}, {0, 0, 0}, false},
      {"the pivot keeps its origin", u"PIVOT", false, {1, 2, 3}, {0, 0, 100}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    link->Clean(nullptr);
    BuildTableTable();
    auto joint = Joint(c.joint);
    Chain().valid = 0;  // set again only by a rebuild
    const HRESULT hr = c.vector ? joint->SetVector(c.given.x, c.given.y, c.given.z)
                                : joint->SetOrigin(c.given.x, c.given.y, c.given.z);
    ASSERT_EQ(hr, S_OK) << Text(joint.Get());
    const mtkSpacePosition& definition = Defined(c.joint).definition;
    EXPECT_EQ(c.vector ? definition.vector : definition.point, c.expected);
    EXPECT_EQ(Chain().valid, c.rebuilt ? 1 : 0);
  }
}

TEST_F(MTDObjectsTest, NameAndTypeRebuildTheChainAndItsFailureIsTheCallers) {
  BuildTableTable();
  auto y = Joint(u"Y"), x = Joint(u"X");
  ASSERT_EQ(y->put_Name(Bstr(u"V")), S_OK);
  Bstr names;
  ASSERT_EQ(link->GetAxesNames(&names), S_OK);
  EXPECT_EQ(names, u"CAXVZ");
  EXPECT_TRUE(Chain().FindJoint(u"V"));

  ASSERT_EQ(x->put_Type(mtkJointRigid), S_OK);
  std::int32_t typed = 0;
  ASSERT_EQ(y->get_TypedNumber(&typed), S_OK);  // joint objects live through a rebuild
  // With X rigid, the former Y is the first linear joint, so its number falls from 2 to 1.
  EXPECT_EQ(typed, 1);
  int axes = 0;
  ASSERT_EQ(link->GetAxesNumber(&axes), S_OK);
  // The ten joints are now six rigid, C and A rotary, and V and Z linear; the two linear ones are
  // not in this count.
  EXPECT_EQ(axes, 8);  // six rigid joints and two rotary axes

  // A zero direction waits for the next rebuild, which fails on it; the
  // object whose change was refused reports it, not the transformer.
  ASSERT_EQ(x->put_Type(mtkJointLinear), S_OK);
  ASSERT_EQ(x->SetVector(0, 0, 0), S_OK);
  EXPECT_EQ(Chain().valid, 1);
  // The call changes only a name, yet its rebuild covers the whole chain and so stops at the
  // direction of X.
  EXPECT_EQ(y->put_Name(Bstr(u"Y")), ErrorCode(kMultiaxis, 619));
  EXPECT_EQ(Text(y.Get()), "Axis vector for axis 'X' has zero normal");
  Bstr transformerText;
  link->get_LastMsgText(&transformerText);
  EXPECT_EQ(transformerText, u"");
  EXPECT_EQ(Chain().valid, 0);
  // The chain reports to the transformer again.
  EXPECT_EQ(mxsTrsMessageNumber(link->GetMTDInfo(&names)), 619);
  link->get_LastMsgText(&transformerText);
  EXPECT_NE(transformerText.ToUtf8().find("Axis vector for axis 'X' has zero normal"), std::string::npos);
  // Unlike the zero direction, a usable one starts a rebuild at once, which makes the chain valid
  // again.
  ASSERT_EQ(x->SetVector(1, 0, 0), S_OK);
  EXPECT_EQ(Chain().valid, 1);
  EXPECT_EQ(Text(x.Get()), "");
}

TEST_F(MTDObjectsTest, LinkLocaleTakesOnlyALocaleManagerObject) {
  BuildThreeAxis();
  auto chain = Collection();
  auto joint = Joint(u"X");
  Variant locale(static_cast<qvcom::IDispatch*>(recording.Get()));
  const struct {
    const char* what;
    Variant value;
    HRESULT code;
    std::int32_t result;
  } cases[] = {
      {"nothing", Variant(), ErrorCode(kMultiaxis, 200), 0},
      {"another object", Variant(static_cast<qvcom::IDispatch*>(link.Get())), ErrorCode(kMultiaxis, 200), 0},
      {"a reference to the manager", Variant::ByRef(qvcom::VT_VARIANT, &locale), ErrorCode(kMultiaxis, 200), 0},
      {"the manager", locale, S_OK, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Variant value = c.value;
    // Seven is neither outcome, so a refusal is seen to write 0 rather than leave the result
    // alone.
    std::int32_t result = 7;
    EXPECT_EQ(chain->LinkLocale(&value, 3, &result), c.code);
    EXPECT_EQ(result, c.result);
    result = 7;
    EXPECT_EQ(joint->LinkLocale(&value, 3, &result), c.code);
    EXPECT_EQ(result, c.result);
    if (c.code != S_OK) {
      EXPECT_EQ(Text(joint.Get()), "Can't load locale for Quorvel Multi-Axis Transformer component");
    }
  }
  // The integer passed to LinkLocale arrives as the cookie of the joint's message output. The
  // fixture linked the transformer with 1, so 3 can't be inherited from there.
  EXPECT_EQ(static_cast<qvlMTDJoint*>(joint.Get())->Messages().GetCookie(), 3);
}

TEST_F(MTDObjectsTest, MembersThatAreNotOfferedAndObjectsBoundToNothing) {
  BuildThreeAxis();
  auto chain = Collection();
  qvcom::IUnknown* enumerator = nullptr;
  EXPECT_EQ(chain->get__NewEnum(&enumerator), qvcom::E_NOTIMPL);
  // Plants a message for the check after ItemByID; the index is out of range and the pointer null,
  // and each alone is refused with 212.
  EXPECT_EQ(chain->get_Item(99, nullptr), ErrorCode(kMultiaxis, 212));
  IqvlMTDJoint* joint = nullptr;
  EXPECT_EQ(chain->get_ItemByID(1, &joint), qvcom::E_NOTIMPL);
  EXPECT_EQ(joint, nullptr);
  EXPECT_EQ(Text(chain.Get()), "Invalid parameter in function Item");  // ItemByID leaves the message

  // Made directly by a client: bound to nothing.
  auto loose = qvcom::MakeObject<qvlMTDChain>();
  auto looseJoint = qvcom::MakeObject<qvlMTDJoint>();
  // An object bound to nothing files an assertion error, a different category from the multi-axis
  // error 226 of an object whose machine has gone, so a caller can tell the two apart.
  const HRESULT unexpected = ErrorCode(utlInfoOutput::kAssertion, 2);
  std::int32_t count = 0;
  Bstr name;
  double value = 0;
  Variant vector;
  EXPECT_EQ(loose->get_Count(&count), unexpected);
  EXPECT_EQ(Text(loose->Messages()), "Unexpected error");
  EXPECT_EQ(loose->get_Item(0, &joint), unexpected);
  EXPECT_EQ(loose->get_ItemByName(Bstr(u"X"), &joint), unexpected);
  // A member that isn't offered gives the same code whether or not the collection is bound.
  EXPECT_EQ(loose->get__NewEnum(&enumerator), qvcom::E_NOTIMPL);
  EXPECT_EQ(looseJoint->get_Name(&name), unexpected);
  EXPECT_EQ(looseJoint->put_Name(Bstr(u"X")), unexpected);
  EXPECT_EQ(looseJoint->GetVector(&vector), unexpected);
  EXPECT_EQ(looseJoint->SetOrigin(1, 2, 3), unexpected);
  EXPECT_EQ(looseJoint->put_MinimumValue(1), unexpected);
  EXPECT_EQ(looseJoint->get_MaximumValue(&value), unexpected);
  Variant locale(static_cast<qvcom::IDispatch*>(recording.Get()));
  std::int32_t linked = 0;
  EXPECT_EQ(looseJoint->LinkLocale(&locale, 1, &linked), S_OK);
  EXPECT_EQ(linked, 1);
}

TEST_F(MTDObjectsTest, ObjectsKeptLongerThanTheirMachineFailCleanly) {
  const std::string gone = "Incorrect function call - no kinematics data available";
  const HRESULT goneCode = ErrorCode(kMultiaxis, 226);
  BuildThreeAxis();
  auto chain = Collection();
  auto x = Joint(u"X");
  Bstr name;

  // Cleaned: the joints are gone, the chain is still there.
  link->Clean(nullptr);
  // A joint object is tied to one joint and fails once Clean removes it, while the collection is
  // tied to the chain and simply counts none.
  EXPECT_EQ(x->get_Name(&name), goneCode);
  EXPECT_EQ(Text(x.Get()), gone);
  EXPECT_EQ(x->put_Name(Bstr(u"W")), goneCode);
  EXPECT_EQ(x->put_MaximumValue(1), goneCode);
  std::int32_t count = -1;
  ASSERT_EQ(chain->get_Count(&count), S_OK);
  EXPECT_EQ(count, 0);

  // Another machine in its place: the old object stays refused, new ones work.
  BuildThreeAxis();
  // The new machine has an X too, but the old object doesn't look its joint up again by name; the
  // direction read below shows that the new X was not touched.
  EXPECT_EQ(x->SetVector(0, 1, 0), goneCode);
  auto newX = Joint(u"X");
  ASSERT_EQ(newX->get_Name(&name), S_OK);
  EXPECT_EQ(Defined(u"X").definition.vector, matVector3D(1, 0, 0));

  // A load that fails discards the machine too.
  EXPECT_NE(link->LoadMTDListing(Bstr(u"<machine"), nullptr), S_OK);
  EXPECT_EQ(newX->get_Name(&name), goneCode);

  // The transformer released: the collection has nothing to show either.
  BuildThreeAxis();
  auto z = Joint(u"Z");
  // Neither chain nor z keeps the transformer usable, so whatever the test needs from it has to be
  // fetched before this line, as z was.
  link = nullptr;
  EXPECT_EQ(chain->get_Count(&count), goneCode);
  EXPECT_EQ(Text(chain.Get()), gone);
  IqvlMTDJoint* joint = nullptr;
  EXPECT_EQ(chain->get_Item(0, &joint), goneCode);
  EXPECT_EQ(joint, nullptr);
  EXPECT_EQ(z->SetOrigin(1, 2, 3), goneCode);
  EXPECT_EQ(z->put_Type(mtkJointRotary), goneCode);
}

TEST_F(MTDObjectsTest, MembersByName) {
  BuildTableTable();
  // From here members are reached as a scripting client reaches them, by name through IDispatch,
  // with arguments and results carried in Variants.
  auto dispatch = link.As<qvcom::IDispatch>();
  Variant result;
  ASSERT_EQ(qvcom::CallMethod(dispatch.Get(), u"GetMTDChain", {}, &result), S_OK);
  ASSERT_EQ(result.Type(), qvcom::VT_DISPATCH);
  // This is a bare pointer whose reference is held by result, so result must stay unchanged while
  // chain is in use; later outputs go to other Variants.
  qvcom::IDispatch* chain = result.DispatchValue();
  ASSERT_TRUE(qvcom::QueryAs<IqvlMTDChain>(chain));

  Variant value;
  ASSERT_EQ(qvcom::GetProperty(chain, u"Count", &value), S_OK);
  EXPECT_EQ(value.ToInt32(), 10);
  Variant index[] = {Variant(std::int32_t{2})};
  Variant c;
  // DISPID_VALUE stands for the default member, here the indexed Item, so index 2 yields C, the
  // third joint.
  ASSERT_EQ(chain->Invoke(qvcom::DISPID_VALUE, qvcom::DISPATCH_PROPERTYGET, index, &c, nullptr), S_OK);  // chain(2)
  ASSERT_EQ(c.Type(), qvcom::VT_DISPATCH);
  ASSERT_EQ(qvcom::GetProperty(c.DispatchValue(), u"name", &value), S_OK);  // any case
  EXPECT_EQ(value.ToBstr(), u"C");
  Variant missing;
  // Member names ignore case but joint names do not. The miss comes back as a VT_DISPATCH holding
  // null, not as an empty Variant, so a caller must test the pointer.
  ASSERT_EQ(qvcom::CallMethod(chain, u"ItemByName", {Variant(u"c")}, &missing), S_OK);
  EXPECT_EQ(missing.Type(), qvcom::VT_DISPATCH);
  EXPECT_EQ(missing.DispatchValue(), nullptr);
  EXPECT_EQ(qvcom::CallMethod(chain, u"Item", {Variant(std::int32_t{10})}), ErrorCode(kMultiaxis, 212));
  EXPECT_EQ(qvcom::GetProperty(chain, u"_NewEnum", &value), qvcom::E_NOTIMPL);
  EXPECT_EQ(qvcom::CallMethod(chain, u"ItemByID", {Variant(std::int32_t{1})}), qvcom::E_NOTIMPL);

  Variant a;
  ASSERT_EQ(qvcom::CallMethod(chain, u"ItemByName", {Variant(u"A")}, &a), S_OK);
  qvcom::IDispatch* joint = a.DispatchValue();
  ASSERT_EQ(qvcom::PutProperty(joint, u"MaximumValue", Variant(100.0)), S_OK);
  ASSERT_EQ(qvcom::GetProperty(joint, u"MaximumValue", &value), S_OK);
  EXPECT_NEAR(value.ToDouble(), 100.0, 1e-12);
  ASSERT_EQ(qvcom::CallMethod(joint, u"SetOrigin", {1.0, 2.0, 3.0}), S_OK);
  ASSERT_EQ(qvcom::CallMethod(joint, u"GetOrigin", {}, &value), S_OK);
  EXPECT_EQ(Numbers(value), (std::vector<double>{1, 2, 3}));
  // Renaming rebuilds the chain while joint is held. The queries that follow show the same object
  // answering for B, still the second rotary joint after C.
  ASSERT_EQ(qvcom::PutProperty(joint, u"Name", Variant(u"B")), S_OK);
  ASSERT_EQ(qvcom::GetProperty(joint, u"Location", &value), S_OK);
  EXPECT_EQ(value.ToInt32(), mtkLocationTable);
  ASSERT_EQ(qvcom::GetProperty(joint, u"TypedNumber", &value), S_OK);
  EXPECT_EQ(value.ToInt32(), 2);
  ASSERT_EQ(qvcom::PutProperty(joint, u"Type", Variant(std::int32_t{mtkJointRotary})), S_OK);
  EXPECT_TRUE(Chain().FindJoint(u"B"));
  Variant locale(static_cast<qvcom::IDispatch*>(recording.Get()));
  // Called directly, LinkLocale refuses a Variant that refers to the manager's Variant; passed by
  // name through IDispatch, the same reference is accepted.
  ASSERT_EQ(qvcom::CallMethod(joint, u"LinkLocale",
                              {Variant::ByRef(qvcom::VT_VARIANT, &locale), Variant(std::int32_t{1})}, &value),
            S_OK);
  EXPECT_EQ(value.ToInt32(), 1);
  // A refused call still delivers its result, so the 1 left in value by the previous call is
  // replaced with 0.
  EXPECT_EQ(qvcom::CallMethod(chain, u"LinkLocale", {Variant(), Variant(std::int32_t{1})}, &value),
            ErrorCode(kMultiaxis, 200));
  EXPECT_EQ(value.ToInt32(), 0);
}

TEST_F(MTDObjectsTest, TheTransformerRefusesAMissingResult) {
  BuildThreeAxis();
  EXPECT_EQ(link->GetMTDChain(nullptr), ErrorCode(kMultiaxis, 212));
  Bstr text;
  link->get_LastMsgText(&text);
  // The text still has its category line here, hence a search rather than a comparison.
  EXPECT_NE(text.ToUtf8().find("Invalid parameter in function GetMTDChain"), std::string::npos);
}

}  // namespace
