// The locale manager object: localising through cookies, language changes,
// errors, events, the font, calls by name and concurrent callers.
#include "locale/LocaleManager.h"

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "compat/object/errorinfo.h"
#include "compat/settings/settings_store.h"
#include "compat/text/unicode.h"
#include "locale/LocaleErrors.h"
#include "locale/testing/LocaleTestSupport.h"

namespace {

using qvcom::Bstr;
using qvcom::HRESULT;
using qvcom::S_FALSE;
using qvcom::S_OK;
using qvcom::Variant;

class LocaleManagerTest : public ::testing::Test {
 protected:
  // Clears any error record left by an earlier test, then adds the folder of test translations
  // before a test asks for a cookie.
  LocaleManagerTest() {
    qvcom::ClearErrorInfo();
    manager_->AddSearchPath(Bstr(u"" QV_TEST_DATA_DIR));
  }
  std::int32_t Cookie(std::u16string_view prefixes) {
    // The odd start value keeps a call that writes nothing from looking like a cookie of 0. The
    // check is an EXPECT because ASSERT cannot be used in a function that returns a value.
    std::int32_t cookie = -100;
    EXPECT_EQ(manager_->GetLangFileCookie(0, Bstr(prefixes), &cookie), S_OK) << qvtext::Utf16ToUtf8(prefixes);
    return cookie;
  }
  // Localises without arguments. Tests pass S_FALSE as `expected` when no translation should be
  // found; the source text must then come back.
  std::u16string Localize(std::int32_t cookie, std::u16string_view text, HRESULT expected = S_OK) {
    Bstr out;
    EXPECT_EQ(manager_->LocalizeString(cookie, Bstr(text), nullptr, &out), expected) << qvtext::Utf16ToUtf8(text);
    return out.Str();
  }

  // The user's language is one without translation files.
  qvtest::UserLanguage user_{"en_US.UTF-8"};
  qvtest::TempUserSettings settings_;
  // Declared last on purpose: members are built in order, so the user's language and the temporary
  // settings are in place before the manager exists, and they outlive it.
  qvcom::ComPtr<LocaleManager> manager_ = qvcom::MakeObject<LocaleManager>();
};

// Sends each row through LocalizeStringEx and, when the variant is 0, through LocalizeString too,
// so the two methods must agree on both text and result.
TEST_F(LocaleManagerTest, LocalizesWithVariantsContextAndArguments) {
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  // The prefix is capitalised here and lower case in other tests; both spellings must reach the
  // same German texts.
  const std::int32_t cookie = Cookie(u"Quorvel");
  struct Case {
    const char16_t* text;  // null: a null text
    std::int32_t variant;
    std::vector<std::u16string> args;
    std::u16string_view expected;
    HRESULT result;
  };
  // "Open" has a text of its own for variant 2, while variant 5 falls back to the text of variant
  // 0. The German commands message swaps its numbers, so 3 and 7 give "7 Befehle, davon 3 fertig".
  // A text without translation still loses its marker and has its arguments and escapes resolved;
  // only S_FALSE tells it apart. Lookup minds the case: "warning" is not "Warning".
  const Case cases[] = {
      {u"Warning", 0, {}, u"Warnung", S_OK},
      {u"Open", 0, {}, u"Öffnen", S_OK},
      {u"Open", 2, {}, u"Öffne", S_OK},
      {u"Open", 5, {}, u"Öffnen", S_OK},
      {u"File", 0, {}, u"Datei", S_OK},
      {u"%1 of %2 commands", 0, {u"3", u"7"}, u"7 Befehle, davon 3 fertig", S_OK},
      {u"Parameter %pr(%1)% isn't initialised", 0, {u"X"}, u"Parameter %pr(X)% ist nicht initialisiert", S_OK},
      {u"Not there: %1\\t%2", 0, {u"a\\tb", u"%1"}, u"Not there: a\\tb\t%1", S_FALSE},
      {u"{menu}Not there", 0, {}, u"Not there", S_FALSE},
      {u"warning", 0, {}, u"warning", S_FALSE},
      {nullptr, 0, {}, u"", S_FALSE},
  };
  for (const Case& c : cases) {
    // A row without arguments passes a null array rather than an array with no elements.
    const auto args = c.args.empty() ? nullptr : qvtest::TextArgs(c.args);
    Bstr out;
    EXPECT_EQ(manager_->LocalizeStringEx(cookie, Bstr(c.text), c.variant, args.get(), &out), c.result)
        << qvtext::Utf16ToUtf8(c.expected);
    EXPECT_EQ(out, c.expected);
    if (c.variant == 0) {
      EXPECT_EQ(manager_->LocalizeString(cookie, Bstr(c.text), args.get(), &out), c.result);
      EXPECT_EQ(out, c.expected);
    }
  }
}

// Both files translate "Warning" differently and only the machine file has "Spindle", so each
// answer shows which file was asked and in what order.
TEST_F(LocaleManagerTest, ACookiesFilesAreAskedInOrderAndAllAsksTheRest) {
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  // This cookie must also find files registered after it was made, so "all" cannot be a list fixed
  // at the time of the call.
  const std::int32_t all = Cookie(u"all");  // made before any file is registered
  const std::int32_t machineFirst = Cookie(u"machine;quorvel");
  const std::int32_t quorvelFirst = Cookie(u"quorvel;machine");
  const std::int32_t quorvel = Cookie(u"quorvel");
  // The named file goes first and the others follow: "Warning" is found in quorvel, while
  // "Spindle" is missing there and comes from the machine file.
  const std::int32_t quorvelThenAll = Cookie(u"quorvel;all");
  EXPECT_EQ(Localize(machineFirst, u"Warning"), u"Maschinenwarnung");
  EXPECT_EQ(Localize(quorvelFirst, u"Warning"), u"Warnung");
  EXPECT_EQ(Localize(quorvelFirst, u"Spindle"), u"Spindel");
  EXPECT_EQ(Localize(quorvel, u"Spindle", S_FALSE), u"Spindle");
  EXPECT_EQ(Localize(quorvelThenAll, u"Spindle"), u"Spindel");
  EXPECT_EQ(Localize(quorvelThenAll, u"Warning"), u"Warnung");
  EXPECT_EQ(Localize(all, u"Spindle"), u"Spindel");
  EXPECT_EQ(Localize(all, u"Warning"), u"Maschinenwarnung");  // registered first
}

// One cookie is used throughout: it must stay valid over every change of language, with only the
// texts behind it replaced.
TEST_F(LocaleManagerTest, AChangeOfLanguageLoadsEveryFileAgain) {
  const std::int32_t cookie = Cookie(u"quorvel");
  EXPECT_EQ(Localize(cookie, u"Warning", S_FALSE), u"Warning");  // no English file
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  EXPECT_EQ(Localize(cookie, u"Warning"), u"Warnung");
  ASSERT_EQ(manager_->SetCurrentLCID(0x0819), S_OK);  // Russian (Moldova) falls back to Russian
  EXPECT_EQ(Localize(cookie, u"Warning"), u"Предупреждение");
  // The Russian file has no entry for "Open". The source text must come back, not the German one
  // loaded a moment ago.
  EXPECT_EQ(Localize(cookie, u"Open", S_FALSE), u"Open");
  // This language has no translation file either, yet setting it succeeds, and it is reported as
  // the current one afterwards.
  ASSERT_EQ(manager_->SetCurrentLCID(0x0809), S_OK);
  EXPECT_EQ(Localize(cookie, u"Warning", S_FALSE), u"Warning");
  std::int32_t lcid = 0;
  ASSERT_EQ(manager_->GetCurrentLCID(&lcid), S_OK);
  EXPECT_EQ(lcid, 0x0809);
}

// Each row makes one failing call and compares the result code with the error record the call
// leaves behind. The low half of the code is the error number: 10004 is 0x2714, hence 0x80042714.
TEST_F(LocaleManagerTest, ErrorsCarryTheirCodeTextAndSource) {
  const std::int32_t cookie = Cookie(u"quorvel");
  struct Case {
    const char* name;
    std::function<HRESULT()> call;
    HRESULT result;
    std::u16string_view text;
  };
  // Filled beforehand so that the check after the loop can tell a text that was cleared by the
  // failing calls from one that was never touched.
  Bstr out(u"stale");
  // The opposite rule holds for a cookie: a refused prefix must leave the caller's number as it
  // was.
  std::int32_t unchanged = 77;
  // The cookie used here is the only one this manager has given out, so one more than it is out of
  // range.
  const Case cases[] = {
      {"an LCID the table lacks", [&] { return manager_->SetCurrentLCID(0x0411); }, qvcom::MakeResult(0x80042710),
       u"Specified LCID cannot be used on this comuter.\nPlese install support for the requested language before."},
      {"a blank prefix without a module", [&] { return manager_->GetLangFileCookie(0, Bstr(u" \t"), &unchanged); },
       qvcom::MakeResult(0x80042713), u"The provided prefix string is empty. Please provide some prefix."},
      {"a null prefix without a module", [&] { return manager_->GetLangFileCookie(0, Bstr(), &unchanged); },
       qvcom::MakeResult(0x80042713), u"The provided prefix string is empty. Please provide some prefix."},
      {"a cookie past the sets", [&] { return manager_->LocalizeString(cookie + 1, Bstr(u"x"), nullptr, &out); },
       qvcom::MakeResult(0x80042712), u"The cookie is invalid"},
      {"a negative cookie", [&] { return manager_->LocalizeStringEx(-1, Bstr(u"x"), 0, nullptr, &out); },
       qvcom::MakeResult(0x80042712), u"The cookie is invalid"},
      {"no file set", [] { return ReportLocaleError(kNoFileForPrefixes); }, qvcom::MakeResult(0x80042711),
       u"Cannot find any file for the specified prefix(es)!\nPlease check that the files exist and you have "
       u"specified the correct prefix(es)"},
      {"a number without a text", [] { return ReportLocaleError(10004); }, qvcom::MakeResult(0x80042714),
       u"Unknown Error"},
  };
  for (const Case& c : cases) {
    // Without this, a call that records nothing could pass on the record of the row before it.
    qvcom::ClearErrorInfo();
    EXPECT_EQ(c.call(), c.result) << c.name;
    const auto info = qvcom::TakeErrorInfo();
    // Must be an ASSERT, since the lines after it read through the pointer.
    ASSERT_TRUE(info) << c.name;
    EXPECT_EQ(info->source, u"langhub.LocaleManager.1") << c.name;
    EXPECT_EQ(info->description, c.text) << c.name;
    EXPECT_TRUE(info->iid.IsNull()) << c.name;
  }
  EXPECT_TRUE(out.IsNull()) << "a bad cookie gives no text";
  EXPECT_EQ(unchanged, 77);
  std::int32_t lcid = 0;
  manager_->GetCurrentLCID(&lcid);
  // The refused 0x0411 in the first row must leave the starting language, taken from the en_US
  // user setting, in force.
  EXPECT_EQ(lcid, 0x0409);

  qvcom::ClearErrorInfo();
  EXPECT_EQ(manager_->FindLangFileName(0, Bstr(u"nothing"), Bstr(u""), &out), qvcom::E_FAIL);
  EXPECT_EQ(manager_->FindResourceDLL(0, Bstr(u"quorvel"), &out), qvcom::E_FAIL);
  EXPECT_FALSE(qvcom::PeekErrorInfo()) << "a file not found is no error to describe";
}

// CheckLCID succeeds for unknown languages as well; the answer is in the output value, 1 or 0.
// Starting from -1 makes an output that was never written fail both ways.
TEST_F(LocaleManagerTest, EveryLcidOfTheTableCanBeUsed) {
  struct Case {
    std::int32_t lcid, usable;
  };
  const Case cases[] = {{0x0409, 1}, {0x0809, 1}, {0x0407, 1}, {0x0807, 1}, {0x0419, 1},
                        {0x0819, 1}, {0x0411, 0}, {0, 0},      {-1, 0}};
  for (const Case& c : cases) {
    std::int32_t usable = -1;
    ASSERT_EQ(manager_->CheckLCID(c.lcid, &usable), S_OK);
    EXPECT_EQ(usable, c.usable) << std::hex << c.lcid;
  }
}

// Adds a connected event sink to the fixture. The base constructor runs first, so the search path
// is already set when the sink starts to listen.
class LocaleManagerEventsTest : public LocaleManagerTest {
 protected:
  LocaleManagerEventsTest() {
    EXPECT_EQ(qvcom::ConnectSink(static_cast<ILocaleManager*>(manager_.Get()), ILocaleManagerEvents::iid, sink_.Get(),
                                 &connection_),
              S_OK);
  }
  qvcom::ComPtr<qvtest::EventCounter> sink_ = qvcom::MakeObject<qvtest::EventCounter>();
  // Filled when the sink is connected and needed again to disconnect it.
  std::uint32_t connection_ = 0;
};

// Setting a language announces a change if the language differs or if there are files to load
// again. The steps take these apart: same language without files, new language, refused language,
// then same language with a file.
TEST_F(LocaleManagerEventsTest, LanguageChangesAreAnnounced) {
  constexpr auto kChanged = ILocaleManagerEvents::kOnLCIDChanged;
  ASSERT_EQ(manager_->SetCurrentLCID(0x0409), S_OK);
  EXPECT_EQ(sink_->Count(kChanged), 0u) << "the same language and no files: nothing changed";
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  EXPECT_EQ(sink_->Count(kChanged), 1u);
  manager_->SetCurrentLCID(0x0411);
  EXPECT_EQ(sink_->Count(kChanged), 1u) << "a refused language changes nothing";
  // Registering a prefix gives the next call something to reload, although the language stays
  // 0x0407.
  Cookie(u"quorvel");
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  EXPECT_EQ(sink_->Count(kChanged), 2u) << "the files were loaded again";
  // Two entries in all, both without arguments, so registering the prefix announced nothing by
  // itself.
  EXPECT_EQ(sink_->argumentCounts, (std::vector<std::size_t>{0, 0}));

  ASSERT_EQ(qvcom::DisconnectSink(static_cast<ILocaleManager*>(manager_.Get()), ILocaleManagerEvents::iid, connection_),
            S_OK);
  // A real change of language, which would raise the count to 3 if the sink were still connected.
  manager_->SetCurrentLCID(0x0419);
  EXPECT_EQ(sink_->Count(kChanged), 2u);
}

// Sets the font just read back, twice. Each call must announce itself, unlike a repeated language
// without files, and must not pass for a change of language.
TEST_F(LocaleManagerEventsTest, FontChangesAreAnnouncedEvenWithoutAChange) {
  std::int16_t charSet = 0;
  Bstr face;
  ASSERT_EQ(manager_->GetCurrentFont(&charSet, &face), S_OK);
  ASSERT_EQ(manager_->SetCurrentFont(charSet, face), S_OK);
  ASSERT_EQ(manager_->SetCurrentFont(charSet, face), S_OK);
  EXPECT_EQ(sink_->Count(ILocaleManagerEvents::kOnFontChanged), 2u);
  EXPECT_EQ(sink_->Count(ILocaleManagerEvents::kOnLCIDChanged), 0u);
}

// The handler calls back into the manager, which would hang if events were fired while holding a
// lock those methods need. The Russian text also shows that the new files are in use before the
// event is sent.
TEST_F(LocaleManagerEventsTest, ASinkMayCallTheManagerWhileItHandlesAnEvent) {
  const std::int32_t cookie = Cookie(u"quorvel");
  std::vector<std::u16string> seen;
  sink_->onEvent = [&] {
    // The font change below raises another event and so enters this handler again. `seen` is
    // filled before that call, so the second entry returns here instead of setting the font
    // without end.
    if (!seen.empty()) return;
    Bstr text;
    manager_->LocalizeString(cookie, Bstr(u"Warning"), nullptr, &text);
    seen.push_back(text.Str());
    manager_->SetCurrentFont(0, Bstr(u"Inside"));  // fires again
  };
  ASSERT_EQ(manager_->SetCurrentLCID(0x0419), S_OK);
  EXPECT_EQ(seen, std::vector<std::u16string>{u"Предупреждение"});
  EXPECT_EQ(sink_->ids,
            (std::vector<qvcom::DISPID>{ILocaleManagerEvents::kOnLCIDChanged, ILocaleManagerEvents::kOnFontChanged}));
}

// Each reading uses a new manager, so the second does not depend on an existing one noticing that
// the setting has changed.
TEST(LocaleManagerFont, ComesFromTheSettingsWithASansSerifDefault) {
  qvtest::TempUserSettings settings;
  std::int16_t charSet = 0;
  Bstr face;
  ASSERT_EQ(qvcom::MakeObject<LocaleManager>()->GetCurrentFont(&charSet, &face), S_OK);
  EXPECT_EQ(charSet, 1);
  EXPECT_EQ(face, u"Sans");
  ASSERT_EQ(qvsettings::SettingsStore::User().WriteString(u"Software\\Orvanta\\Quorvel", u"MenuFont", u"DejaVu Sans"),
            S_OK);
  ASSERT_EQ(qvcom::MakeObject<LocaleManager>()->GetCurrentFont(&charSet, &face), S_OK);
  EXPECT_EQ(face, u"DejaVu Sans");
}

TEST(LocaleManagerFont, KeepsTheLowByteOfTheCharSetAndCutsLongNames) {
  qvtest::TempUserSettings settings;
  auto manager = qvcom::MakeObject<LocaleManager>();
  // The limit is 31 bytes of UTF-8, not 31 characters. Thirty letters and the two-byte Ж make 32,
  // so the whole Ж goes; twenty-nine letters and Ж make 31 and fit.
  const std::u16string thirtyOne(31, u'a');
  struct Case {
    std::int16_t charSet;
    std::u16string face;
    std::int16_t storedCharSet;
    std::u16string storedFace;
  };
  // Only the low byte of the character set survives: 0x1CC becomes 0xCC, and -1, which is 0xFFFF
  // in 16 bits, reads back as 255 rather than -1.
  const Case cases[] = {
      {0xCC, u"Arial", 0xCC, u"Arial"},
      {0x1CC, u"Arial", 0xCC, u"Arial"},
      {-1, u"", 0xFF, u""},
      {0, thirtyOne, 0, thirtyOne},
      {0, thirtyOne + u"bcdef", 0, thirtyOne},
      {0, std::u16string(30, u'a') + u"Ж", 0, std::u16string(30, u'a')},  // never half a character
      {0, std::u16string(29, u'a') + u"Ж", 0, std::u16string(29, u'a') + u"Ж"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(manager->SetCurrentFont(c.charSet, Bstr(c.face)), S_OK);
    std::int16_t charSet = 0;
    Bstr face;
    ASSERT_EQ(manager->GetCurrentFont(&charSet, &face), S_OK);
    EXPECT_EQ(charSet, c.storedCharSet) << qvtext::Utf16ToUtf8(c.face);
    EXPECT_EQ(face.Str(), c.storedFace) << qvtext::Utf16ToUtf8(c.face);
  }
}

// Makes the calls through IDispatch, as a script would, where the output value of a method arrives
// as its result. The steps build on each other: the language stays German from the first call to
// the end.
TEST_F(LocaleManagerTest, ScriptsCallEveryMethodByName) {
  qvcom::IDispatch* script = manager_.Get();
  Variant result;
  ASSERT_EQ(qvcom::CallMethod(script, u"SetCurrentLCID", {Variant(std::int32_t(0x0407))}), S_OK);
  // Written in lower case on purpose: names are matched without regard to case.
  ASSERT_EQ(qvcom::CallMethod(script, u"getcurrentlcid", {}, &result), S_OK);
  EXPECT_EQ(result.ToInt32(), 0x0407);
  ASSERT_EQ(qvcom::CallMethod(script, u"CheckLCID", {Variant(std::int32_t(0x0411))}, &result), S_OK);
  EXPECT_EQ(result.ToInt32(), 0);
  // The manager's own error code must reach the script, not a general failure of the dispatch
  // call.
  EXPECT_EQ(qvcom::CallMethod(script, u"SetCurrentLCID", {Variant(std::int32_t(0x0411))}),
            qvcom::MakeResult(0x80042710));

  ASSERT_EQ(qvcom::CallMethod(script, u"GetLangFileCookie", {Variant(std::int32_t(0)), Variant(u"Quorvel")}, &result),
            S_OK);
  const std::int32_t cookie = result.ToInt32();
  ASSERT_EQ(
      qvcom::CallMethod(
          script, u"LocalizeString",
          {Variant(cookie), Variant(u"%1 of %2 commands"), Variant::Array(qvtest::TextArgs({u"1", u"2"}))}, &result),
      S_OK);
  EXPECT_EQ(result.StringValue(), u"2 Befehle, davon 1 fertig");
  // The argument array may be left out. A direct call returns S_FALSE for a missing translation,
  // but the call by name reports S_OK, so a script sees only the text.
  ASSERT_EQ(qvcom::CallMethod(script, u"LocalizeString", {Variant(cookie), Variant(u"Not there")}, &result), S_OK);
  EXPECT_EQ(result.StringValue(), u"Not there");
  // An explicit null also counts as no arguments, whereas the string passed further down is
  // refused as a type mismatch.
  ASSERT_EQ(qvcom::CallMethod(script, u"LocalizeStringEx",
                              {Variant(cookie), Variant(u"Open"), Variant(std::int32_t(2)), Variant::Null()}, &result),
            S_OK);
  EXPECT_EQ(result.StringValue(), u"Öffne");
  EXPECT_EQ(qvcom::CallMethod(script, u"LocalizeString", {Variant(cookie), Variant(u"x"), Variant(u"not an array")}),
            qvcom::DISP_E_TYPEMISMATCH);
  EXPECT_EQ(qvcom::CallMethod(script, u"LocalizeString", {Variant(std::int32_t(99)), Variant(u"x")}),
            qvcom::MakeResult(0x80042712));

  ASSERT_EQ(qvcom::GetProperty(script, u"LangDir", &result), S_OK);
  EXPECT_EQ(result.StringValue(), u"Lang");
  ASSERT_EQ(qvcom::GetProperty(script, u"Path", &result), S_OK);
  EXPECT_TRUE(result.StringValue().Str().ends_with(u"/"));
  // The last parameter is left out here. The German file is found because the refused 0x0411 above
  // did not change the language.
  ASSERT_EQ(qvcom::CallMethod(script, u"FindLangFileName", {Variant(std::int32_t(0)), Variant(u"quorvel")}, &result),
            S_OK);
  EXPECT_EQ(result.StringValue().ToUtf8(), QV_TEST_DATA_DIR "/quorveldeu.po");
  EXPECT_EQ(qvcom::CallMethod(script, u"FindResourceDLL", {Variant(std::int32_t(0)), Variant(u"quorvel")}),
            qvcom::E_FAIL);

  // Scripts pass a 32-bit number where the method takes 16 bits, so the call has to convert it.
  ASSERT_EQ(qvcom::CallMethod(script, u"SetCurrentFont", {Variant(std::int32_t(204)), Variant(u"PT Sans")}), S_OK);
  Variant charSet, face;
  // Two output values do not fit into one result, so the script hands in variables by reference
  // and reads them afterwards.
  ASSERT_EQ(qvcom::CallMethod(script, u"GetCurrentFont",
                              {Variant::ByRef(qvcom::VT_VARIANT, &charSet), Variant::ByRef(qvcom::VT_VARIANT, &face)}),
            S_OK);
  EXPECT_EQ(charSet.ToInt32(), 204);
  EXPECT_EQ(face.StringValue(), u"PT Sans");

  qvtest::TempFolder folder;
  // The file name is the prefix "extra" followed by "deu", the same ending as the German file
  // found above.
  qvtest::WriteTextFile(folder.Path() / "extradeu.po", "msgid \"Warning\"\nmsgstr \"Achtung\"\n");
  ASSERT_EQ(qvcom::CallMethod(script, u"AddSearchPath", {Variant(Bstr::FromUtf8(folder.Path().string()))}), S_OK);
  EXPECT_EQ(Localize(Cookie(u"extra"), u"Warning"), u"Achtung");
}

// Four readers localise while this thread switches languages and registers prefixes. Each answer
// must belong wholly to one language, and the readers' cookie must stay valid all along.
TEST_F(LocaleManagerTest, SeveralThreadsLocalizeWhileTheLanguageChanges) {
  ASSERT_EQ(manager_->SetCurrentLCID(0x0407), S_OK);
  const std::int32_t cookie = Cookie(u"quorvel");
  std::atomic<bool> done{false};
  // Workers only count wrong answers; the one check on the total is made after they have ended.
  std::atomic<int> wrong{0};
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      const auto args = qvtest::TextArgs({u"3", u"7"});
      while (!done.load()) {
        Bstr warning, commands;
        if (manager_->LocalizeString(cookie, Bstr(u"Warning"), nullptr, &warning) != S_OK ||
            (warning != u"Warnung" && warning != u"Предупреждение"))
          ++wrong;
        const HRESULT hr = manager_->LocalizeString(cookie, Bstr(u"%1 of %2 commands"), args.get(), &commands);
        // The Russian file lacks this message, so under Russian the source text with its numbers
        // and S_FALSE is as right as the German text with S_OK. Any other pairing means that text
        // and result came from different states.
        if (!(hr == S_OK && commands == u"7 Befehle, davon 3 fertig") &&
            !(hr == S_FALSE && commands == u"3 of 7 commands"))
          ++wrong;
      }
    });
  for (int i = 0; i < 100; ++i) {
    // Even passes switch to Russian and odd ones to German, so each pass really changes the
    // language.
    ASSERT_EQ(manager_->SetCurrentLCID(i % 2 ? 0x0407 : 0x0419), S_OK);
    // Every third pass, beginning with the first, asks for two prefixes, so sets are also
    // requested while the readers use theirs.
    Cookie(i % 3 ? u"quorvel" : u"machine;quorvel");
  }
  done = true;
  // The workers use this function's locals by reference, so they must end before it returns.
  for (auto& worker : workers) worker.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
