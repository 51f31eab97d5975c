/*
 * Lets tests drive a script control without a real editor: ControlFixture joins the control, a
 * string-backed editor and an event recorder. Typed keys go to the control first, and Type inserts
 * into the editor what the control lets through. FakeEditor holds no reference to the control, so
 * a test that moves the caret directly has to report it, as SetMarked does. What the control asks
 * to show is stored in public fields, and answers such as the menu choice are set there
 * beforehand.
 */
#pragma once
// An editor over a string for the control's tests: it holds the text with
// one LF per line break (as the editor counts positions), answers the
// control's requests and records what the control showed.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "compat/object/connection.h"
#include "controls/macropad/qveFindDialog.h"
#include "controls/macropad/qveScriptControl.h"

namespace qvemacropad::testing {

struct ShownNotice {
  NoticeOwner owner;
  NoticeIcon icon;
  std::u16string caption, text;
};

class FakeEditor final : public qveEditorView {
 public:
  // One LF per break, as the editor keeps it.
  static std::u16string Normalised(std::u16string_view text) {
    // "a\r\nb\rc" becomes "a\nb\nc": the LF after a CR is skipped, and a lone CR still gives a
    // break.
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == u'\r') {
        out += u'\n';
        if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        out += text[i];
      }
    }
    return out;
  }

  std::u16string Text() const override {
    // Editor positions do not index this result: "a\nb" has Length() 3 but comes back as four
    // units.
    std::u16string out;
    for (char16_t c : text) out += c == u'\n' ? std::u16string(u"\r\n") : std::u16string(1, c);
    return out;
  }
  std::int32_t Length() const override { return static_cast<std::int32_t>(text.size()); }
  void SetText(std::u16string_view t) override {
    text = Normalised(t);
    // Both ends go back to 0, since the old ones could lie beyond the end of a shorter new text.
    anchor = caret = 0;
  }
  // The anchor lies after the caret when the selection was made backwards; callers get the ends in
  // ascending order.
  void GetSelection(std::int32_t* start, std::int32_t* end) const override {
    *start = std::min(anchor, caret);
    *end = std::max(anchor, caret);
  }
  std::u16string SelectedText() const override {
    std::int32_t s = 0, e = 0;
    GetSelection(&s, &e);
    return text.substr(s, e - s);
  }
  void Select(std::int32_t start, std::int32_t end) override {
    // The ends are clamped separately and not sorted, so in a text of six units Select(5, 2)
    // leaves the anchor at 5 and the caret at 2.
    anchor = std::clamp(start, 0, Length());
    caret = std::clamp(end, 0, Length());
  }
  std::int32_t Caret() const override { return caret; }
  std::int32_t LineOf(std::int32_t position) const override {
    return static_cast<std::int32_t>(std::count(text.begin(), text.begin() + position, u'\n'));
  }
  std::int32_t LineStart(std::int32_t line) const override {
    std::int32_t at = 0;
    for (; line > 0 && at < Length(); ++at)
      if (text[at] == u'\n') --line;
    return at;
  }
  void ReplaceSelection(std::u16string_view t) override {
    std::int32_t s = 0, e = 0;
    GetSelection(&s, &e);
    const std::u16string in = Normalised(t);
    text.replace(s, e - s, in);
    // The caret moves by the normalised length: replacing 1 to 3 of "abcd" with "x\r\n" gives
    // "ax\nd" and caret 3.
    anchor = caret = s + static_cast<std::int32_t>(in.size());
  }
  void Cut() override {
    Copy();
    DeleteSelection();
  }
  // With nothing selected this empties the clipboard, and so does Cut.
  void Copy() override { clipboard = SelectedText(); }
  void Paste() override { ReplaceSelection(clipboard); }
  void DeleteSelection() override { ReplaceSelection(u""); }
  // Undo and redo are only counted; the text stays as it is.
  void Undo() override { ++undoCount; }
  void Redo() override { ++redoCount; }
  bool CanUndo() const override { return canUndo; }
  bool CanRedo() const override { return canRedo; }
  void Focus() override { ++focusCount; }

  // Searches forwards for matches that lie wholly within from and to; backwards, from is the upper
  // end and to the lower one. On failure start and end are left untouched. Both bounds must lie
  // within the text, because the comparison indexes it directly.
  bool Search(std::u16string_view what, std::int32_t from, std::int32_t to, bool backwards,
              const SearchOptions& options, std::int32_t* start, std::int32_t* end) override {
    const auto n = static_cast<std::int32_t>(what.size());
    // Only A to Z are folded, 'A' (65) to 'a' (97); other letters have to match exactly even when
    // case is ignored.
    const auto fold = [&](char16_t c) {
      return options.matchCase || c < u'A' || c > u'Z' ? c : static_cast<char16_t>(c + 32);
    };
    const auto isWord = [](char16_t c) { return std::iswalnum(c) || c == u'_'; };
    const auto matchesAt = [&](std::int32_t at) {
      for (std::int32_t i = 0; i < n; ++i)
        if (fold(text[at + i]) != fold(what[i])) return false;
      if (!options.wholeWord) return true;
      // The ends of the text count as word boundaries, and an underscore counts as part of a word.
      return (at == 0 || !isWord(text[at - 1])) && (at + n == Length() || !isWord(text[at + n]));
    };
    if (!backwards) {
      for (std::int32_t at = from; at + n <= to; ++at)
        if (matchesAt(at)) return *start = at, *end = at + n, true;
    } else {
      // The first candidate ends exactly at from: looking for "ab" in "abab" from 4 down to 0
      // tries 2 first and finds 2 to 4.
      for (std::int32_t at = from - n; at >= to; --at)
        if (matchesAt(at)) return *start = at, *end = at + n, true;
    }
    return false;
  }

  void ShowNames(const std::vector<std::u16string>& list, std::size_t selection) override {
    names = list;
    namesShown = true;
    selectedName = selection;
  }
  void SelectName(std::size_t index) override { selectedName = index; }
  void HideNames() override { namesShown = false; }

  std::int32_t RunMenu(std::span<const qvctl::MenuItemSpec> items, int, int) override {
    menu.assign(items.begin(), items.end());
    return menuChoice;
  }
  void RunFindDialog(qveFindDialog& dialog) override {
    ++dialogOpenings;
    // The script plays the user while the control waits in this call; without one the dialog
    // returns at once.
    if (dialogScript) dialogScript(dialog);
  }
  void EndFindDialog(int result) override { endedWith = result; }
  void Notice(NoticeOwner owner, NoticeIcon icon, std::u16string_view caption, std::u16string_view t) override {
    // The views are copied into strings, so a test can read the notice after the call has ended.
    notices.push_back({owner, icon, std::u16string(caption), std::u16string(t)});
  }

  // The text with the caret marked by "|", for comparisons.
  std::u16string Marked() const {
    std::u16string out = text;
    out.insert(static_cast<std::size_t>(caret), u"|");
    return out;
  }

  std::u16string text;
  // Both stay within 0 to Length(); Marked and SelectedText rely on this, so a test that sets them
  // directly must keep to it.
  std::int32_t anchor = 0, caret = 0;
  std::u16string clipboard;
  int focusCount = 0;
  int undoCount = 0, redoCount = 0;
  bool canUndo = false, canRedo = false;
  std::vector<std::u16string> names;
  bool namesShown = false;
  std::size_t selectedName = 0;
  std::vector<qvctl::MenuItemSpec> menu;
  std::int32_t menuChoice = 0;
  int dialogOpenings = 0;
  std::function<void(qveFindDialog&)> dialogScript;
  int endedWith = 0;
  std::vector<ShownNotice> notices;
};

// Keys and characters as a user types them: each key goes to the control
// first, and to the editor only when the control lets it through.
inline EditorKey KeyOf(char16_t c) {
  // Return is expected as CR; an LF in the typed keys would reach the control as kOther.
  switch (c) {
    case u'\r': return EditorKey::kReturn;
    case u' ': return EditorKey::kSpace;
    case u'\t': return EditorKey::kOther;
    default: return EditorKey::kOther;
  }
}

inline void Press(qveScriptControl& control, FakeEditor& editor, EditorKey key, KeyModifiers modifiers = {}) {
  control.OnKeyDown(key, modifiers);
  control.OnKeyUp(key);
}

inline void Type(qveScriptControl& control, FakeEditor& editor, std::u16string_view keys) {
  for (char16_t c : keys) {
    const EditorKey key = KeyOf(c);
    if (control.OnKeyDown(key, {})) {
      // The control sees the character only if it let the key down pass, and the editor only if it
      // let the character pass too.
      if (control.OnCharacter(c)) {
        editor.ReplaceSelection(c == u'\r' ? std::u16string_view(u"\n") : std::u16string_view(&c, 1));
        // Comes after the insertion, so the control finds the new character already in the text.
        control.CharacterHandled();
      }
    }
    // The key is released even when the control kept the key down for itself, as with a real
    // keyboard.
    control.OnKeyUp(key);
  }
}

// Records the control's events as text ("change", "move 1 4", "focus", "list ...").
class EventLog final : public qvcom::ComObject<qvcom::IDispatch> {
 public:
  // No names are resolved, because the control's events arrive by number through Invoke.
  qvcom::HRESULT GetIDOfName(std::u16string_view, qvcom::DISPID*) override { return qvcom::DISP_E_UNKNOWNNAME; }
  qvcom::HRESULT Invoke(qvcom::DISPID id, std::uint16_t, std::span<qvcom::Variant> args, qvcom::Variant*,
                        qvcom::ExcepInfo*) override {
    switch (id) {
      case kOnChange: events.push_back(u"change"); break;
      case kOnMoveCursor: events.push_back(u"move " + args[0].ToBstr().Str() + u" " + args[1].ToBstr().Str()); break;
      case kOnFocusOut: events.push_back(u"focus"); break;
      case kOnFuncListChanged: events.push_back(u"list " + args[0].ToBstr().Str()); break;
      default: events.push_back(u"?"); break;
    }
    // Runs after the event is recorded, so a handler already finds it at the end of events.
    if (onEvent) onEvent(id);
    return qvcom::S_OK;
  }
  std::size_t Count(std::u16string_view prefix) const {
    return static_cast<std::size_t>(std::count_if(
        events.begin(), events.end(), [&](const std::u16string& e) { return e.substr(0, prefix.size()) == prefix; }));
  }
  std::vector<std::u16string> events;
  std::function<void(qvcom::DISPID)> onEvent;
};

// A control with a stand-in editor attached and its events recorded.
struct ControlFixture {
  ControlFixture() {
    control = qvcom::MakeObject<qveScriptControl>();
    log = qvcom::MakeObject<EventLog>();
    std::uint32_t cookie = 0;
    qvcom::ConnectSink(static_cast<qvcom::IDispatch*>(control.Get()), kScriptControlEvents,
                       static_cast<qvcom::IDispatch*>(log.Get()), &cookie);
  }
  // Members are destroyed in reverse order, the editor before the control, so the control has to
  // let go of the editor here first.
  ~ControlFixture() { control->AttachEditor(nullptr); }
  // Not done by the constructor, so a test can also use the control before it has an editor.
  void Attach() { control->AttachEditor(&editor); }
  // The qualified name is needed because this member hides the free function Type.
  void Type(std::u16string_view keys) { testing::Type(*control, editor, keys); }
  void SetScript(std::u16string_view text) { control->PutScript(text); }
  // Puts the caret at the "|" of the marked text and tells the control, as a click does.
  void SetMarked(std::u16string_view marked) {
    const std::size_t bar = marked.find(u'|');
    std::u16string plain(marked);
    plain.erase(bar, 1);
    control->PutScript(plain);
    // The prefix is normalised before it is measured: for "a\r\n|b" the caret goes to 2, not 3.
    const auto position = static_cast<std::int32_t>(FakeEditor::Normalised(marked.substr(0, bar)).size());
    editor.Select(position, position);
    control->OnLeftButton(false);
    control->OnLeftButton(true);
  }

  qvcom::ComPtr<qveScriptControl> control;
  qvcom::ComPtr<EventLog> log;
  FakeEditor editor;
};

}  // namespace qvemacropad::testing
