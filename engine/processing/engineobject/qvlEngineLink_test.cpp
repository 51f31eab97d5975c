// The engine object's frame: identity, error information, events, the
// processing mode, stop requests, linking and calls by name.
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/foundation/geometry/matTolerances.h"
#include "engine/foundation/geometry/testing/MockTrsLink.h"
#include "engine/processing/engineobject/qvlEngineLink.h"
#include "engine/processing/engineobject/testing/EngineEventRecorder.h"
#include "locale/LocaleManager.h"

namespace {

using qvcom::Bstr;
using qvcom::ComPtr;
using qvcom::S_OK;
using qvcom::Variant;
using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgPointee;

// Checks the engine object without running a program through it. Each test gets a new engine with
// a recorder connected to its events, then compares the three ways a failure shows: the returned
// HRESULT, the result number and the stored message text, along with the events fired. The
// transformer tests build on the same fixture and put a mock in the transformer's place, so that
// the calls the engine makes on it, and what it keeps after a refusal, can be checked.
class EngineFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { events_->Connect(static_cast<IqvlEngineLink*>(engine_.Get())); }
  std::string LastText() {
    Bstr text;
    engine_->get_LastMsgText(&text);
    return text.ToUtf8();
  }

  ComPtr<qvlEngineLink> engine_ = qvcom::MakeObject<qvlEngineLink>();
  ComPtr<qvtest::EngineEventRecorder> events_ = qvcom::MakeObject<qvtest::EngineEventRecorder>();
};

// Error information is promised for IqvlEngineLink alone; the fed interface has to answer S_FALSE.
TEST_F(EngineFrameTest, AnswersItsInterfacesAndSetsErrorInformationOnlyForItsDualInterface) {
  IqvlEngineLink* link = engine_.Get();
  EXPECT_TRUE(qvcom::QueryAs<IQVLEngineProcessing>(link));
  EXPECT_TRUE(qvcom::QueryAs<qvcom::IDispatch>(link));
  EXPECT_TRUE(qvcom::QueryAs<qvcom::IConnectionPointContainer>(link));
  auto support = qvcom::QueryAs<qvcom::ISupportErrorInfo>(link);
  // An ASSERT, because the next lines call through this pointer.
  ASSERT_TRUE(support);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IqvlEngineLink::iid), S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IQVLEngineProcessing::iid), qvcom::S_FALSE);
  // IUnknown is the dual interface's.
  ComPtr<qvcom::IUnknown> unknown;
  link->QueryInterface(qvcom::IUnknown::iid, unknown.PutVoid());
  // COM tells objects apart by their IUnknown pointer, so this query must give the same address
  // each time. The cast selects the base that provides it.
  EXPECT_EQ(unknown.Get(), static_cast<qvcom::IUnknown*>(link));
}

TEST_F(EngineFrameTest, GivesItsProgIdAndItsShortVersion) {
  Bstr progId, version;
  EXPECT_EQ(engine_->GetCoreProgID(&progId), S_OK);
  EXPECT_EQ(progId, u"qvlEngine.qvlEngineLink.1");
  EXPECT_EQ(engine_->get_Version(&version), S_OK);
  EXPECT_EQ(version, u"3, 0");
  // A new engine already reports kProcessing, before any run has been started.
  EXPECT_EQ(engine_->GetEngineState(), qvlEngineLink::kProcessing);
}

// Names are compared with their case. A refused name answers E_FAIL and leaves the mode as it was.
TEST_F(EngineFrameTest, ProcessingModeTakesOnlyTheThreeExactNames) {
  struct Case {
    const char16_t* put;
    qvcom::HRESULT result;
    const char16_t* after;
  };
  // The rows share one engine, so their order matters: "Preview" and the empty name are expected
  // to leave "preview" from the row before them.
  const Case cases[] = {
      {u"debug", S_OK, u"debug"},       {u"preview", S_OK, u"preview"}, {u"Preview", qvcom::E_FAIL, u"preview"},
      {u"", qvcom::E_FAIL, u"preview"}, {u"normal", S_OK, u"normal"},   {u"NORMAL", qvcom::E_FAIL, u"normal"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine_->put_ProcessingMode(Bstr(c.put)), c.result) << Bstr(c.put).ToUtf8();
    Bstr mode;
    engine_->get_ProcessingMode(&mode);
    EXPECT_EQ(mode, c.after);
  }
  // The refusal is stored, not fired.
  engine_->put_ProcessingMode(Bstr(u"Debug"));
  // Without a locale manager the placeholders stay as they are.
  EXPECT_EQ(LastText(), "Error!\n%1 parameter is invalid in method '%2'");
  EXPECT_TRUE(events_->Summary().empty());
}

TEST_F(EngineFrameTest, AFailedLinkFiresTheErrorThenTheCompletionToEverySinkEvenAfterOneFails) {
  auto second = qvcom::MakeObject<qvtest::EngineEventRecorder>();
  // The first recorder still records each event but answers E_FAIL from then on, which must not
  // keep the second from being called.
  events_->SetFailing(true);
  second->Connect(static_cast<IqvlEngineLink*>(engine_.Get()));
  // An empty Variant holds no locale object, which is what makes the link fail.
  Variant nothing;
  std::int32_t result = 0;
  // Error 67 under "Assertion": code -(0x800 | 67).
  EXPECT_EQ(engine_->LinkLocale(&nothing, 0, &result), qvcom::MakeResult(0x80040843u));
  // 0x800 | 67 is 2048 + 67 = 2115, or 0x843: the HRESULT carries it in its low digits, while the
  // result and the events carry it negated.
  EXPECT_EQ(result, -2115);
  const std::vector<std::string> expected = {"OnError(-2115)", "OnCompleted(0,0,-2115)"};
  EXPECT_EQ(events_->Summary(), expected);
  EXPECT_EQ(second->Summary(), expected);
  EXPECT_EQ(LastText(), "Assertion!\nCan't link Locale to the Quorvel Core");
}

// Same failure as in the test before, so the missing OnCompleted is due to the mode alone. The
// null result pointer also shows that this argument is optional.
TEST_F(EngineFrameTest, InPreviewModeAnErrorFiresNoCompletion) {
  ASSERT_EQ(engine_->put_ProcessingMode(Bstr(u"preview")), S_OK);
  Variant nothing;
  engine_->LinkLocale(&nothing, 0, nullptr);
  EXPECT_EQ(events_->Summary(), std::vector<std::string>{"OnError(-2115)"});
}

TEST_F(EngineFrameTest, LinksALocaleManager) {
  auto manager = qvcom::MakeObject<LocaleManager>();
  // The inner cast picks the ILocaleManager base, the outer one its IDispatch; the engine is
  // expected to find its way back to the same ILocaleManager pointer.
  Variant locale(static_cast<qvcom::IDispatch*>(static_cast<ILocaleManager*>(manager.Get())));
  std::int32_t result = -1;
  EXPECT_EQ(engine_->LinkLocale(&locale, 7, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(engine_->GetLocale(), static_cast<ILocaleManager*>(manager.Get()));
  // The second argument of LinkLocale is kept and given back as the cookie.
  EXPECT_EQ(engine_->GetCookie(), 7);
}

TEST_F(EngineFrameTest, StopRequestsSetTheProcesssStopEventAndNeedNoRun) {
  // The event's name ends in the process id, so it belongs to the process and not to one engine.
  auto stop = qvsync::NamedEvent::Open(u"terminate_processing_" + std::u16string(utlBstring::FromInt(getpid())));
  ASSERT_TRUE(stop);
  // A wait of 0 only looks at the state. The event must start unsignalled, or the check after the
  // request would prove nothing.
  EXPECT_EQ(stop->Wait(0), qvsync::WaitResult::kTimedOut);
  EXPECT_EQ(engine_->TerminateProcessing(1000), S_OK);
  EXPECT_EQ(stop->Wait(0), qvsync::WaitResult::kSignalled);
  EXPECT_TRUE(engine_->GetTerminateIsError());
  EXPECT_EQ(engine_->Break(), S_OK);
  // Both requests succeed without a run, but Break() takes back the mark that makes the stop an
  // error. The event is still signalled from the first request, so it is not tested again here.
  EXPECT_FALSE(engine_->GetTerminateIsError());
  // The event outlives the engine within this process; left signalled, it would be seen by later
  // tests.
  stop->Reset();
}

// Adds a mock transformer to the engine fixture. NiceMock keeps calls without an expectation
// quiet, so each test states just the calls it is about.
class TransformerLinkTest : public EngineFrameTest {
 protected:
  void ExpectVersion(const char16_t* version) {
    // WillRepeatedly accepts any number of calls, none included: this supplies an answer and does
    // not demand the call.
    EXPECT_CALL(*mock_, get_Version(_)).WillRepeatedly(DoAll(SetArgPointee<0>(Bstr(version)), Return(S_OK)));
  }
  Variant Argument() { return Variant(static_cast<qvcom::IDispatch*>(mock_.Get())); }

  ComPtr<::testing::NiceMock<qvtest::MockTrsLink>> mock_ =
      qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  // The mock hands out this object's address, and the engine is expected to keep that very
  // pointer.
  matTolerances tolerances_;
};

TEST_F(TransformerLinkTest, CallsCleanVersionLinkLocaleAndTolerancesInThisOrder) {
  ::testing::InSequence order;
  // Under InSequence the expectations must be met in the order written, so moving one of these
  // lines changes what is tested.
  EXPECT_CALL(*mock_, Clean(_)).WillOnce(Return(S_OK));
  EXPECT_CALL(*mock_, get_Version(_)).WillOnce(DoAll(SetArgPointee<0>(Bstr(u"3, 0")), Return(S_OK)));
  // The call is expected although no locale has been linked to this engine, with 0 as its second
  // argument.
  EXPECT_CALL(*mock_, LinkLocale(_, 0, _)).WillOnce(Return(S_OK));
  EXPECT_CALL(*mock_, GetTolerancesObjectPtr(_)).WillOnce(DoAll(SetArgPointee<0>(&tolerances_), Return(S_OK)));
  Variant argument = Argument();
  std::int32_t result = -1;
  EXPECT_EQ(engine_->SetMultiaxisTransformerPtr(&argument, &result), S_OK);
  EXPECT_EQ(result, 0);
  EXPECT_EQ(engine_->LinkedTransformer(), mock_.Get());
  EXPECT_EQ(engine_->LinkedTolerances(), &tolerances_);
}

TEST_F(TransformerLinkTest, AnotherVersionIsRefusedWith64AndThePreviousLinkStays) {
  ExpectVersion(u"3, 0");
  EXPECT_CALL(*mock_, GetTolerancesObjectPtr(_)).WillRepeatedly(DoAll(SetArgPointee<0>(&tolerances_), Return(S_OK)));
  Variant argument = Argument();
  // A good link comes first, so that there is something the refused one could wrongly replace.
  ASSERT_EQ(engine_->SetMultiaxisTransformerPtr(&argument, nullptr), S_OK);

  auto other = qvcom::MakeObject<::testing::NiceMock<qvtest::MockTrsLink>>();
  // The refused transformer is cleaned before its version is read, but never reaches the locale
  // call.
  EXPECT_CALL(*other, Clean(_)).Times(1);
  EXPECT_CALL(*other, get_Version(_)).WillOnce(DoAll(SetArgPointee<0>(Bstr(u"3, 1")), Return(S_OK)));
  EXPECT_CALL(*other, LinkLocale(_, _, _)).Times(0);
  Variant otherArgument(static_cast<qvcom::IDispatch*>(other.Get()));
  std::int32_t result = 0;
  EXPECT_EQ(engine_->SetMultiaxisTransformerPtr(&otherArgument, &result), qvcom::MakeResult(0x80040840u));
  // 0x800 | 64 is 2112, or 0x840, as in the low digits of the HRESULT above.
  EXPECT_EQ(result, -(0x800 | 64));
  EXPECT_EQ(LastText(),
            "Assertion!\nMulti-Axis Transformer version - '%1' doesn't correspond to the Core version - '%2'");
  EXPECT_EQ(engine_->LinkedTransformer(), mock_.Get());
  EXPECT_EQ(engine_->GetEngineState(), qvlEngineLink::kOpenForModification);
}

TEST_F(TransformerLinkTest, ANonTransformerOrEmptyArgumentIsRefusedWith68) {
  auto manager = qvcom::MakeObject<LocaleManager>();
  // Three ways to hold no transformer: an empty Variant, a null object pointer, and a live object
  // of another kind.
  Variant cases[] = {Variant(), Variant(static_cast<qvcom::IDispatch*>(nullptr)),
                     Variant(static_cast<qvcom::IDispatch*>(static_cast<ILocaleManager*>(manager.Get())))};
  for (auto& argument : cases) {
    // Set anew for each case, so a code left by the previous one cannot pass for this one's.
    std::int32_t result = 0;
    engine_->SetMultiaxisTransformerPtr(&argument, &result);
    EXPECT_EQ(result, -(0x800 | 68));
    EXPECT_EQ(LastText(), "Assertion!\nCan't link Multi-Axis Transformer object to the Core");
  }
  EXPECT_EQ(engine_->LinkedTransformer(), nullptr);
}

TEST_F(TransformerLinkTest, AFailingLocaleLinkIsReportedWithTheTransformersMessage) {
  ExpectVersion(u"3, 0");
  EXPECT_CALL(*mock_, LinkLocale(_, _, _)).WillOnce(Return(qvcom::MakeResult(0x80042005u)));
  EXPECT_CALL(*mock_, get_LastMsgText(_)).WillRepeatedly(DoAll(SetArgPointee<0>(Bstr(u"no locale")), Return(S_OK)));
  Variant argument = Argument();
  std::int32_t result = 0;
  engine_->SetMultiaxisTransformerPtr(&argument, &result);
  // The mask keeps the low ten bits, where the error number sits: 0x80042005 & 0x3FF is 5.
  EXPECT_EQ(result & 0x3FF, 5);
  // Only a part is looked for, as the engine may put its own words around the transformer's
  // message.
  EXPECT_NE(LastText().find("no locale"), std::string::npos);
}

// The lower-case method name shows that names are matched without regard to case. Properties are
// written and read back through the same dispatch pointer, and an unknown name must give its own
// error code.
TEST_F(EngineFrameTest, IsCalledByName) {
  qvcom::IDispatch* dispatch = static_cast<IqvlEngineLink*>(engine_.Get());
  Variant result;
  ASSERT_EQ(qvcom::CallMethod(dispatch, u"getcoreprogid", {}, &result), S_OK);
  EXPECT_EQ(result.ToBstr(), u"qvlEngine.qvlEngineLink.1");
  ASSERT_EQ(qvcom::PutProperty(dispatch, u"ProcessingMode", Variant(u"debug")), S_OK);
  ASSERT_EQ(qvcom::GetProperty(dispatch, u"ProcessingMode", &result), S_OK);
  EXPECT_EQ(result.ToBstr(), u"debug");
  ASSERT_EQ(qvcom::PutProperty(dispatch, u"Threading", Variant(std::int32_t{1})), S_OK);
  ASSERT_EQ(qvcom::GetProperty(dispatch, u"Threading", &result), S_OK);
  EXPECT_EQ(result.ToInt32(), 1);
  ASSERT_EQ(qvcom::GetProperty(dispatch, u"IsBusy", &result), S_OK);
  EXPECT_EQ(result.ToInt32(), 0);
  EXPECT_EQ(qvcom::CallMethod(dispatch, u"NoSuchMethod", {}, &result), qvcom::DISP_E_UNKNOWNNAME);
}

}  // namespace
