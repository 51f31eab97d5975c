// The control with a stand-in editor: script and caret, events, the
// function list, templates, the context menu and the locale link.
#include <gtest/gtest.h>

#include "compat/classes/class_creation.h"
#include "compat/classes/component_library.h"
#include "compat/testing/component_library.h"
#include "compat/text/unicode.h"
#include "controls/macropad/testing/qveFakeEditor.h"
#include "locale/testing/LocaleTestSupport.h"

namespace qvemacropad {
namespace {

using testing::ControlFixture;
using Events = std::vector<std::u16string>;

std::string U8(std::u16string_view s) { return qvtext::Utf16ToUtf8(s); }

// Reads a property by name through the dispatch table, the way a page does. It uses EXPECT and not
// ASSERT because a fatal assertion can't be used in a function that returns a value.
qvcom::Variant Get(qveScriptControl& control, const char16_t* name) {
  qvcom::Variant value;
  EXPECT_EQ(qvcom::GetProperty(&control, name, &value), qvcom::S_OK) << U8(name);
  return value;
}

// A script set before there is an editor waits in the control's buffer and is handed over by
// Attach. Until then it reads back exactly as given; with an editor, the same script reads back
// with CR LF.
TEST(Script, SetBeforeTheWindowIsShownWhenItComes) {
  ControlFixture f;
  f.SetScript(u"a\nb");
  EXPECT_EQ(f.control->GetScript(), u"a\nb");  // no editor: the buffer as given
  f.Attach();
  EXPECT_EQ(f.editor.text, u"a\nb");
  EXPECT_EQ(Get(*f.control, u"script").ToBstr().Str(), u"a\r\nb");
}

TEST(Script, ReadsBackWithCarriageReturnLineFeedPerBreak) {
  ControlFixture f;
  f.Attach();
  // The three ways to write a line break must give one and the same text on reading, so the
  // expected value is fixed outside the table.
  const std::u16string_view inputs[] = {u"a\nb", u"a\r\nb", u"a\rb"};
  for (std::u16string_view in : inputs) {
    ASSERT_EQ(qvcom::PutProperty(f.control.Get(), u"script", qvcom::Variant(in)), qvcom::S_OK);
    EXPECT_EQ(Get(*f.control, u"script").ToBstr().Str(), u"a\r\nb") << U8(in);
  }
}

TEST(Script, SettingItKeepsTheCaretsPosition) {
  ControlFixture f;
  f.Attach();
  // The "|" marks the caret. Editor positions count a line break as one, so the caret stands at 3
  // * 6 + 4 = 22. Lines and columns count from 0.
  f.SetMarked(u"line0\r\nline1\r\nline2\r\nline|3 and more");
  EXPECT_EQ(f.control->Line(), 3);
  EXPECT_EQ(f.control->Column(), 4);
  f.SetScript(u"0123456789\r\n0123456789\r\n0123456789");
  EXPECT_EQ(f.editor.caret, 22);  // the same position of the new text
  EXPECT_EQ(f.control->Line(), 2);
  EXPECT_EQ(f.control->Column(), 0);
  f.SetScript(u"short");
  EXPECT_EQ(f.editor.caret, 5);  // clamped to the end
  f.SetScript(u"");
  EXPECT_EQ(f.editor.caret, 0);
  // The exact count is left open; what matters is that setting the script gives the editor the
  // focus.
  EXPECT_GT(f.editor.focusCount, 0);
}

TEST(Script, LanguageAndNullStrings) {
  ControlFixture f;
  EXPECT_EQ(qvcom::PutProperty(f.control.Get(), u"scriptlang", qvcom::Variant(u"JScript")), qvcom::S_OK);
  // Null is answered with S_FALSE and ignored, which is why the language read next is still the
  // earlier one.
  EXPECT_EQ(qvcom::PutProperty(f.control.Get(), u"scriptlang", qvcom::Variant::NullString()), qvcom::S_FALSE);
  EXPECT_EQ(Get(*f.control, u"scriptlang").ToBstr().Str(), u"JScript");
}

TEST(Events, CaretMovesAreAnnouncedOnceEach) {
  ControlFixture f;
  f.Attach();
  f.Type(u"ab\rc");
  EXPECT_EQ(f.log->Count(u"move"), 4u);
  EXPECT_EQ(f.log->events.back(), u"move 1 1");
  EXPECT_EQ(Get(*f.control, u"line").ToInt32(), 1);
  EXPECT_EQ(Get(*f.control, u"pos").ToInt32(), 1);
  EXPECT_EQ(f.control->GetScript(), u"ab\r\nc");
  f.control->OnFocusOut();
  EXPECT_EQ(f.log->events.back(), u"focus");
}

TEST(Events, AMatchFindSelectsMovesTheCaretAsAKeyWould) {
  ControlFixture f;
  f.Attach();
  f.SetScript(u"alpha\nbeta\ngamma beta");
  f.editor.dialogScript = [](qveFindDialog& dialog) {
    dialog.FindNext(u"beta");
    dialog.FindNext(u"beta");
  };
  f.control->FindString();
  EXPECT_EQ(f.log->events.back(), u"move 2 10");  // the caret at the second match's end
  EXPECT_EQ(f.control->Line(), 2);
  EXPECT_EQ(f.control->Column(), 10);
}

// A release raises the event when more than 1000 ms have passed since the last one raised.
// Releases in between are dropped and do not restart the wait.
TEST(Events, KeyReleasesRaiseAChangeAtMostOncePerSecond) {
  ControlFixture f;
  f.Attach();
  std::int64_t now = 5000;
  // The clock outlives the fixture and refers to the local `now`, so it has to be reset at the end
  // of the test, or later tests would read a variable that is gone.
  SetScriptControlClock([&] { return now; });
  const auto releases = [&](std::initializer_list<std::int64_t> times) {
    // The log is emptied for each batch, but the control still remembers when it last raised the
    // event, so the batches build on one another.
    f.log->events.clear();
    for (std::int64_t t : times) {
      now = t;
      f.control->OnKeyUp(EditorKey::kLeft);
    }
    return f.log->Count(u"change");
  };
  // 5500 is just 500 ms after the event at 5000.
  EXPECT_EQ(releases({5000, 5500}), 1u);  // the first ever raises one
  // 6000 is exactly 1000 ms after 5000, which is not enough; 6001 is.
  EXPECT_EQ(releases({6000, 6001}), 1u);  // more than 1000 ms after the last
  // Counted from 6001: 7001 is too early by one, 7002 raises the event, and 8002 is again exactly
  // 1000 ms later.
  EXPECT_EQ(releases({7001, 7002, 8002}), 1u);
  SetScriptControlClock({});
}

TEST(FunctionList, AnnouncedWhenSetAndOnTicksThatChangeIt) {
  ControlFixture f;
  f.Attach();
  // The language comes first because it decides which scan runs when the script is set.
  f.control->PutScriptLanguage(u"JScript");
  f.SetScript(u"function a() {}");
  EXPECT_EQ(f.log->events.back(), u"list a|a\n");
  f.log->events.clear();
  f.control->OnTimer();
  EXPECT_TRUE(f.log->events.empty());  // unchanged
  // Changing the editor's text directly imitates typing the control has not looked at yet; the
  // next tick picks it up and announces the whole new list, not just the addition.
  f.editor.text += u"\nfunction b() {}";
  f.control->OnTimer();
  EXPECT_EQ(f.log->events, (Events{u"list a|a\nb|b\n"}));

  // The language name is compared with its case, so "jscript" selects no scan and the list comes
  // back empty.
  f.control->PutScriptLanguage(u"jscript");
  qvcom::Variant list;
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"GetFuncList", {}, &list), qvcom::S_OK);
  EXPECT_EQ(list.ToBstr().Str(), u"");
  f.control->PutScriptLanguage(u"VBScript");
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"GetFuncList", {}, &list), qvcom::S_OK);
  // The text is still JScript, but the other scan finds the same two names, since the keyword and
  // a name are enough for it.
  EXPECT_EQ(list.ToBstr().Str(), u"a|a\nb|b\n");
}

TEST(FunctionList, FindScriptFunctionSelectsTheFirstDefinition) {
  ControlFixture f;
  f.Attach();
  f.control->PutScriptLanguage(u"JScript");
  // The lines start at positions 0, 16 and 32, a break counting as one, which puts the first "a"
  // at 9 and "Vb" at 41. The second "a" must not win.
  f.SetScript(u"function a() {}\r\nfunction a() {}\r\nFunction Vb\r\nEnd Function");
  f.control->FindScriptFunction(u"a");
  EXPECT_EQ(f.editor.SelectedText(), u"a");
  EXPECT_EQ(f.editor.anchor, 9);
  // The first scan looks for a lower-case "function" and so misses "Function Vb"; the second one
  // accepts any case. The language set above plays no part in this.
  f.control->FindScriptFunction(u"Vb");  // found by the second scan
  EXPECT_EQ(f.editor.anchor, 41);
  EXPECT_EQ(f.editor.SelectedText(), u"Vb");
  f.control->FindScriptFunction(u"none");
  // One notice in total: the two searches that succeeded, "Vb" with its missed first scan
  // included, gave none.
  ASSERT_EQ(f.editor.notices.size(), 1u);
  EXPECT_EQ(f.editor.notices[0].caption, u"Quorvel");
  EXPECT_EQ(f.editor.notices[0].text, u"Cannot find \"none\"");
  EXPECT_EQ(f.editor.notices[0].icon, NoticeIcon::kInformation);
}

TEST(Templates, InsertTheirTextAndPlaceTheCaret) {
  struct Case {
    std::u16string_view name;
    std::u16string_view result;
    bool list;
  };
  // In `result` the "|" is where the caret must end up; `list` tells whether the template also
  // opens the name list. The last row is no template's name, so its text goes in as it is, with
  // the caret one position before its end.
  const Case cases[] = {
      {u"gp", u"x = GetParam(\"|)", true},
      {u"sp", u"x = SetParam(\"|", true},
      {u"pp", u"x = PromptParam(\"|", true},
      {u"pv", u"x = GetParamPrevValue(\"|)", true},
      {u"sr", u"x = StandardResponse(\"|)", true},
      {u"ar", u"x = AdvancedResponse(\"|)", true},
      {u"ue", u"x = UserError(\"|\")", false},
      {u"uw", u"x = UserWarning(\"|\")", false},
      {u"abc", u"x = ab|c", false},
  };
  for (const auto& c : cases) {
    // A new fixture for each row keeps an open list or a leftover text from one template out of
    // the next check.
    ControlFixture f;
    f.Attach();
    f.control->Store().Add(u"PARAM:WRITE", u"XW");
    f.SetMarked(u"x = |");
    f.log->events.clear();
    f.control->InsertFunctionTemplate(c.name, true);
    EXPECT_EQ(U8(f.editor.Marked()), U8(c.result)) << U8(c.name);
    EXPECT_EQ(f.editor.namesShown, c.list) << U8(c.name);
    EXPECT_EQ(f.control->PopupState(), c.list ? 1 : 0) << U8(c.name);
    // The change event must be the last one, after the caret move that the insertion causes.
    EXPECT_EQ(f.log->events.back(), u"change") << U8(c.name);
  }
}

TEST(Templates, ANewFunctionGoesAtTheEndOnALineOfItsOwn) {
  ControlFixture f;
  f.Attach();
  f.control->PutScriptLanguage(u"JScript");
  f.SetScript(u"function x() {}");
  f.editor.text += u" // typed since";  // newer than the control's copy
  // The typed comment survives because the insertion reads the editor's text first. As that text
  // does not end in a line break, a CR LF is added before the new function.
  f.control->InsertFunctionTemplate(u"function y() {\r\n}", false);
  EXPECT_EQ(f.control->GetScript(), u"function x() {} // typed since\r\nfunction y() {\r\n}");
  // One position before the end is just in front of the closing brace.
  EXPECT_EQ(f.editor.caret, f.editor.Length() - 1);

  // The insertion itself does not scan for functions. The tick does, so the names taken are up to
  // date before "x" is tried again.
  f.control->OnTimer();
  const std::u16string before = f.control->GetScript();
  f.control->InsertFunctionTemplate(u"function x() {}", false);
  // A refused function leaves no trace, not even the line break that would have gone before it.
  EXPECT_EQ(f.control->GetScript(), before);
  ASSERT_EQ(f.editor.notices.size(), 1u);
  EXPECT_EQ(f.editor.notices[0].text, u"You have already used this function name");
  EXPECT_EQ(f.editor.notices[0].icon, NoticeIcon::kError);
}

TEST(Templates, NothingWithoutAnEditor) {
  ControlFixture f;
  f.SetScript(u"x");
  f.control->InsertFunctionTemplate(u"gp", true);
  EXPECT_EQ(f.control->GetScript(), u"x");
}

TEST(ContextMenu, ListsItsItemsAndRunsTheChosenCommand) {
  ControlFixture f;
  f.Attach();
  f.SetMarked(u"a|");
  // The fake editor answers the menu with this command, as if the user had clicked the item.
  f.editor.menuChoice = kCmdGetParam;
  f.control->OnRightButtonUp(10, 10);
  std::vector<std::string> texts;
  for (const auto& item : f.editor.menu) texts.push_back(item.separator ? "-" : U8(item.text));
  EXPECT_EQ(texts, (std::vector<std::string>{"GetParam", "SetParam", "PromptParam", "GetParamPrevValue", "-",
                                             "StandardResponse", "AdvancedResponse", "-", "UserError", "UserWarning",
                                             "-", "Cut\tCtrl+X", "Copy\tCtrl+C", "Paste\tCtrl+V", "Delete\tDel", "-",
                                             "Select All\tCtrl+A", "-", "Find\tCtrl+F"}));
  EXPECT_EQ(U8(f.editor.Marked()), "aGetParam(\"|)");

  f.editor.menuChoice = kCmdSelectAll;
  f.control->OnRightButtonUp(10, 10);
  // The commands share one editor, so each builds on the one before: this selection is what Cut
  // takes, and what Cut puts on the clipboard is what Paste brings back.
  EXPECT_EQ(f.editor.SelectedText(), u"aGetParam(\")");
  f.editor.menuChoice = kCmdCut;
  f.control->OnRightButtonUp(10, 10);
  EXPECT_EQ(f.editor.text, u"");
  f.editor.menuChoice = kCmdPaste;
  f.control->OnRightButtonUp(10, 10);
  EXPECT_EQ(f.editor.text, u"aGetParam(\")");
}

TEST(EditCommands, WorkOnTheSelectionAndFocusTheEditor) {
  ControlFixture f;
  f.control->SelectAll();  // nothing without an editor
  f.Attach();
  f.SetScript(u"one two");
  // Start 4 and length 3 select "two" and leave the caret at its end, column 7.
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"SelectString", {qvcom::Variant(4), qvcom::Variant(3)}), qvcom::S_OK);
  EXPECT_EQ(f.editor.SelectedText(), u"two");
  EXPECT_EQ(f.control->Column(), 7);
  // Copying must come before deleting: the paste below restores "two" from the clipboard at the
  // place where the deletion left the caret.
  f.control->CopySelected();
  f.control->DeleteSelected();
  EXPECT_EQ(f.editor.text, u"one ");
  f.control->PasteFromClipboard();
  EXPECT_EQ(f.control->GetScript(), u"one two");
  f.control->SelectAll();
  f.control->CutSelected();
  EXPECT_EQ(f.editor.clipboard, u"one two");
  EXPECT_EQ(f.editor.text, u"");
}

TEST(Editing, UndoAndRedoFromThePageReachTheEditorAndFocusIt) {
  ControlFixture f;
  // Without an editor the call still succeeds, and CanUndo reads as false, so a page may ask at
  // any time.
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"Undo", {}), qvcom::S_OK);  // nothing without an editor
  EXPECT_FALSE(Get(*f.control, u"CanUndo").BoolValue());
  f.Attach();
  // What the page greys its commands by is the editor's own state.
  f.editor.canUndo = true;
  EXPECT_TRUE(Get(*f.control, u"CanUndo").BoolValue());
  EXPECT_FALSE(Get(*f.control, u"CanRedo").BoolValue());
  // The count is taken here because earlier steps may have set the focus already; the three calls
  // below must add one each.
  const int focused = f.editor.focusCount;
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"Undo", {}), qvcom::S_OK);
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"Undo", {}), qvcom::S_OK);
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"Redo", {}), qvcom::S_OK);
  EXPECT_EQ(f.editor.undoCount, 2);
  EXPECT_EQ(f.editor.redoCount, 1);
  EXPECT_EQ(f.editor.focusCount, focused + 3);
}

TEST(Module, ThePathOfTheCodeThatServesIt) {
  ControlFixture f;
  qvcom::Variant path;
  ASSERT_EQ(qvcom::CallMethod(f.control.Get(), u"GetModulePath", {}, &path), qvcom::S_OK);
  EXPECT_EQ(path.Type(), qvcom::VT_BSTR);
  // The path depends on where the tests were built, so just its type and its not being empty can
  // be checked.
  EXPECT_FALSE(path.ToBstr().IsEmpty());
}

// LinkLocale with the real locale manager and a German translation file.
class LocaleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(qvtest::LoadComponent(QV_LANGHUB));
    // Entries are keyed by the full English menu text, tab and shortcut included. "Copy" and
    // "Close" have no entry, to show the fallback to English, while "GetParam" has one, to show
    // that the menu does not use it. The bytes \xc3\x9f are one UTF-8 letter, which is why the
    // header names the charset.
    qvtest::WriteTextFile(folder_.Path() / "quorveldeu.po",
                          "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=UTF-8\\n\"\n\n"
                          "msgid \"Cut\\tCtrl+X\"\nmsgstr \"Ausschneiden\\tStrg+X\"\n\n"
                          "msgid \"Find\\tCtrl+F\"\nmsgstr \"Suchen\\tStrg+F\"\n\n"
                          "msgid \"Find\"\nmsgstr \"Suchen\"\n\n"
                          "msgid \"Match case\"\nmsgstr \"Gro\xc3\x9f-/Kleinschreibung\"\n\n"
                          "msgid \"GetParam\"\nmsgstr \"HoleParameter\"\n");
    // The manager is created by its class name, which works once its component has been loaded
    // above.
    ASSERT_EQ(qvcom::CreateInstance(u"langhub.LocaleManager", ILocaleManager::iid, manager_.PutVoid()), qvcom::S_OK);
    manager_->AddSearchPath(qvcom::Bstr(qvtext::Utf8ToUtf16(folder_.Path().string())));
    ASSERT_EQ(manager_->GetLangFileCookie(0, qvcom::Bstr(u"Quorvel"), &cookie_), qvcom::S_OK);
  }
  // Passes the locale first and the cookie second, as the handler expects them, and no place for a
  // result, since LinkLocale leaves that argument unwritten.
  qvcom::HRESULT Link(qveScriptControl& control, qvcom::Variant locale) {
    std::vector<qvcom::Variant> args{std::move(locale), qvcom::Variant(cookie_)};
    return qvcom::InvokeByName(&control, u"LinkLocale", qvcom::DISPATCH_METHOD, args, nullptr);
  }
  // Members are destroyed in reverse order, so the manager goes before the folder, the language
  // and the settings it works with.
  qvtest::TempUserSettings settings_;
  qvtest::UserLanguage user_{"de_DE.UTF-8"};
  qvtest::TempFolder folder_;
  qvcom::ComPtr<ILocaleManager> manager_;
  std::int32_t cookie_ = 0;
};

TEST_F(LocaleTest, WithoutAnObjectTheTextsStayEnglish) {
  ControlFixture f;
  // Neither a string nor an empty value is an error: the call answers S_OK and the texts stay as
  // they are.
  EXPECT_EQ(Link(*f.control, qvcom::Variant(u"not an object")), qvcom::S_OK);
  EXPECT_EQ(Link(*f.control, qvcom::Variant()), qvcom::S_OK);
  // Separators count as items, which puts Cut at index 11, Copy at 12 and Find at 18.
  EXPECT_EQ(U8(f.control->ContextMenu()[11].text), "Cut\tCtrl+X");
  EXPECT_EQ(U8(f.control->FindDialog().Texts().caption), "Find");
}

TEST_F(LocaleTest, TheMenuAndTheDialogSpeakTheLinkedLanguage) {
  ControlFixture f;
  EXPECT_EQ(Link(*f.control, qvcom::Variant(static_cast<qvcom::IDispatch*>(manager_.Get()))), qvcom::S_OK);
  const auto& menu = f.control->ContextMenu();
  EXPECT_EQ(U8(menu[0].text), "GetParam");  // the code templates' names stay
  EXPECT_EQ(U8(menu[11].text), "Ausschneiden\tStrg+X");
  EXPECT_EQ(U8(menu[12].text), "Copy\tCtrl+C");  // no translation: the English text
  EXPECT_EQ(U8(menu[18].text), "Suchen\tStrg+F");
  const FindDialogTexts texts = f.control->FindDialog().Texts();
  EXPECT_EQ(U8(texts.caption), "Suchen");
  EXPECT_EQ(U8(texts.matchCase), "Gro\xc3\x9f-/Kleinschreibung");
  EXPECT_EQ(U8(texts.close), "Close");
}

}  // namespace
}  // namespace qvemacropad
