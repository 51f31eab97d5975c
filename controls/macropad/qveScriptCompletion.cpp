// Name completion: the keys and characters the editor hands over, the
// trigger patterns that open the name list, and the insertion of a name.
#include <chrono>

#include "controls/macropad/qveScriptControl.h"

namespace qvemacropad {
namespace {

constexpr std::int64_t kChangeInterval = 1000;  // ms between change events on key releases

MillisecondClock g_clock;
bool g_changeRaised = false;
std::int64_t g_lastChange = 0;

std::int64_t Now() {
  if (g_clock) return g_clock();
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Popup kinds.
constexpr int kBlocks = 0, kParams = 1, kStates = 2, kWritableParams = 3;

// A pattern has to match the text that ends at the caret. TryTriggers goes through a table in
// order, so the order decides the kind: for SetParam("%p(ab the writable-parameter entry stands
// before the general "%p( entry and wins.
struct Trigger {
  std::u16string_view pattern;
  int kind;
};

// Ctrl+Shift+Space: the name being typed, wherever the caret stands in it.
constexpr Trigger kExplicitTriggers[] = {
    {u"SetParam\\s*(\\s*\"\\w*", kWritableParams},
    {u"PromptParam\\s*(\\s*\"\\w*", kWritableParams},
    {u"SetParam\\s*(\\s*\"%p(\\w*", kWritableParams},
    {u"PromptParam\\s*(\\s*\"%p(\\w*", kWritableParams},
    {u"\"%p(\\w*", kParams},
    {u"%b(\\w*", kBlocks},
    {u"AdvancedResponse\\s*(\\s*\"\\w*", kBlocks},
    {u"StandardResponse\\s*(\\s*\"\\w*", kBlocks},
    {u"SetParam\\s*(\\s*\"%p(\\w*)%\"\\s*,\\s*\"\\w*", kStates},
    {u"PromptParam\\s*(\\s*\"%p(\\w*)%\"\\s*,\\s*\"\\w*", kStates},
};
// The parenthesis is tested before the editor inserts it, so these patterns stop just short of it;
// the quote table leaves out its quote in the same way.
constexpr Trigger kParenthesisTriggers[] = {
    {u"SetParam\\s*(\\s*\"%p", kWritableParams},
    {u"PromptParam\\s*(\\s*\"%p", kWritableParams},
    {u"%p", kParams},
    {u"%b", kBlocks},
};
constexpr Trigger kQuoteTriggers[] = {
    {u"SetParam\\s*(\\s*", kWritableParams},
    {u"PromptParam\\s*(\\s*", kWritableParams},
    {u"GetParam\\s*(\\s*", kParams},
    {u"AdvancedResponse\\s*(\\s*", kBlocks},
    {u"StandardResponse\\s*(\\s*", kBlocks},
    {u"SetParam\\s*(\\s*\"%p(\\w*)%\"\\s*,\\s*", kStates},
    {u"PromptParam\\s*(\\s*\"%p(\\w*)%\"\\s*,\\s*", kStates},
};

bool IsNavigationKey(EditorKey key) {
  switch (key) {
    case EditorKey::kPageUp:
    case EditorKey::kPageDown:
    case EditorKey::kEnd:
    case EditorKey::kHome:
    case EditorKey::kLeft:
    case EditorKey::kUp:
    case EditorKey::kRight:
    case EditorKey::kDown: return true;
    default: return false;
  }
}

bool IsArrowKey(EditorKey key) {
  return key == EditorKey::kLeft || key == EditorKey::kUp || key == EditorKey::kRight || key == EditorKey::kDown;
}

}  // namespace

void SetScriptControlClock(MillisecondClock clock) {
  g_clock = std::move(clock);
  // The stored time belongs to the former clock, so it is disregarded and the next key release
  // raises a change at once.
  g_changeRaised = false;
}

// --- keys and characters ---

bool qveScriptControl::OnKeyDown(EditorKey key, KeyModifiers modifiers) {
  UpdateCaret();
  const bool shown = nameList_.Visible();
  if (key == EditorKey::kSpace && modifiers.ctrl && modifiers.shift) {
    TryTriggers(0);
    return false;
  }
  if (key == EditorKey::kF && modifiers.ctrl) {
    FindString();
    return true;
  }
  if (key == EditorKey::kEscape) {
    if (shown) CloseNameList();
    popupState_ = 0;
    return true;
  }
  if (!shown) return true;
  if (IsNavigationKey(key)) {
    switch (key) {
      // With the list open, Left and Right step through the names like Up and Down; returning
      // false keeps the caret where the insertion expects it.
      case EditorKey::kLeft:
      case EditorKey::kUp: nameList_.MoveSelection(-1); break;
      case EditorKey::kRight:
      case EditorKey::kDown: nameList_.MoveSelection(1); break;
      case EditorKey::kPageUp: nameList_.MoveSelection(-qveNameList::kPageSize); break;
      case EditorKey::kPageDown: nameList_.MoveSelection(qveNameList::kPageSize); break;
      case EditorKey::kHome: nameList_.SelectFirst(); break;
      default: nameList_.SelectLast(); break;
    }
    ShowSelection();
    return false;
  }
  switch (key) {
    case EditorKey::kDelete: return false;
    case EditorKey::kReturn:
      // Letters typed since the list opened may be in the editor only, so buffer_ is fetched again
      // first. The insertion also reads popupState_, so the reset has to follow it.
      RefreshBuffer();
      InsertSelectedName();
      CloseNameList();
      popupState_ = 0;
      RaiseChange();  // the key gives no character, whose change event this was
      return false;
    case EditorKey::kBackspace:
      if (nameList_.Backspace()) ShowSelection();
      else if (editor_)
        editor_->HideNames();
      return true;
    default: return true;
  }
}

bool qveScriptControl::OnKeyUp(EditorKey key) {
  const std::int64_t now = Now();
  // The first release raises a change; after that more than 1000 ms must have passed since the
  // last one raised here. Of releases at 0, 400, 1000 and 1001 ms, those at 0 and 1001 raise one.
  if (!g_changeRaised || now - g_lastChange > kChangeInterval) {
    g_changeRaised = true;
    g_lastChange = now;
    RaiseChange();
  }
  UpdateCaret();
  return !(IsArrowKey(key) && nameList_.Visible());
}

bool qveScriptControl::OnCharacter(char16_t c) {
  UpdateCaret();
  if (nameList_.Visible()) {
    if (c == u'\r') {
      RefreshBuffer();
      InsertSelectedName();
      CloseNameList();
      popupState_ = 0;
      RaiseChange();
      return false;
    }
    if (nameList_.TypeCharacter(c)) ShowSelection();
    else if (editor_)
      editor_->HideNames();
    return true;
  }
  if (c == u'(' || c == u'"') TryTriggers(c);
  return true;
}

void qveScriptControl::CharacterHandled() { RaiseChange(); }

// --- the name list ---

bool qveScriptControl::TryTriggers(char16_t trigger) {
  RefreshBuffer();
  std::span<const Trigger> table = trigger == u'('   ? std::span<const Trigger>(kParenthesisTriggers)
                                   : trigger == u'"' ? std::span<const Trigger>(kQuoteTriggers)
                                                     : std::span<const Trigger>(kExplicitTriggers);
  // State 2 means the list was asked for inside a name, so the insertion replaces the whole word
  // around the caret. State 1 means it opened at a typed parenthesis or quote, and letters after
  // the caret are kept.
  const int state = trigger == 0 ? 2 : 1;
  const auto caret = static_cast<std::size_t>(caretOffset_);
  for (const Trigger& t : table) {
    if (!MatchBackward(t.pattern, buffer_, caret, &captures_)) continue;
    std::u16string parameter;
    if (t.kind == kStates) {
      if (captures_.empty()) continue;
      parameter = buffer_.substr(captures_[0].start, captures_[0].length);
      // A parameter without states of its own opens no list; the loop goes on to the next pattern.
      if (!store_.HasType(u"STATE:" + parameter)) continue;
    }
    popupKind_ = t.kind;
    popupState_ = state;
    OpenNameList(t.kind, parameter);
    // For states, capture 0 is the parameter and capture 1 the value being typed:
    // SetParam("%p(Speed)%", "Fa gives Speed and Fa. The prefix is taken after the list is opened,
    // because opening shows row 0 and the row found by the prefix has to replace it.
    if (state == 2 && !captures_.empty()) TakePrefixFrom(captures_[t.kind == kStates ? 1 : 0]);
    return true;
  }
  return false;
}

void qveScriptControl::OpenNameList(int kind, std::u16string_view parameter) {
  std::u16string type;
  switch (kind) {
    case kBlocks: type = u"BLOCK"; break;
    // NamesOf matches by prefix, so PARAM lists the PARAM:WRITE names as well, while PARAM:WRITE
    // leaves out the plain ones.
    case kParams: type = u"PARAM"; break;
    case kWritableParams: type = u"PARAM:WRITE"; break;
    default:
      if (parameter.empty()) return;
      type = u"STATE:" + std::u16string(parameter);
      break;
  }
  nameList_.Open(store_.NamesOf(type));
  if (!editor_) return;
  editor_->ShowNames(nameList_.Names(), 0);
  editor_->Focus();
}

void qveScriptControl::CloseNameList() {
  nameList_.Hide();
  if (editor_) editor_->HideNames();
}

void qveScriptControl::ShowSelection() {
  if (editor_ && nameList_.Selection()) editor_->SelectName(*nameList_.Selection());
}

void qveScriptControl::TakePrefixFrom(const Capture& capture) {
  // The capture ends at the caret and the loop adds the rest of the word, so a caret between Spe
  // and ed gives the prefix Speed, cut at kMaxTakenPrefix characters.
  std::u16string prefix = buffer_.substr(capture.start, std::min(capture.length, qveNameList::kMaxTakenPrefix));
  for (std::size_t at = capture.start + capture.length;
       at < buffer_.size() && prefix.size() < qveNameList::kMaxTakenPrefix && IsScriptWordChar(buffer_[at]); ++at)
    prefix += buffer_[at];
  nameList_.SetPrefix(prefix);
  ShowSelection();
}

void qveScriptControl::OnNameListClosed() {
  nameList_.Hide();
  popupState_ = 0;
}

void qveScriptControl::OnNameActivated(std::size_t index) {
  if (!nameList_.Visible()) return;
  nameList_.Select(index);
  RefreshBuffer();
  InsertSelectedName();
  CloseNameList();
  popupState_ = 0;
  RaiseChange();
}

void qveScriptControl::InsertSelectedName() {
  const auto selection = nameList_.Selection();
  if (!selection || !editor_) return;
  const std::u16string& name = nameList_.Names()[*selection];
  const char16_t marker = popupKind_ == kBlocks ? u'b' : u'p';
  const bool marked = popupKind_ != kStates;
  // The closing quote is part of the inserted text: a parameter Speed becomes %p(Speed)%" and a
  // state Fast becomes Fast".
  const std::u16string text = marked ? u"%" + std::u16string(1, marker) + u"(" + name + u")%\"" : name + u"\"";

  const std::size_t c = std::min<std::size_t>(static_cast<std::size_t>(caretOffset_), buffer_.size());
  const auto before = [&](std::size_t at, char16_t ch) { return at > 0 && buffer_[at - 1] == ch; };
  const auto next = [&](std::size_t at, char16_t ch) { return at < buffer_.size() && buffer_[at] == ch; };
  std::size_t start = c;
  while (start > 0 && IsScriptWordChar(buffer_[start - 1])) --start;
  // Steps back over an opening marker already there, last character first, each only if present.
  // With popupState_ 2, the text "%p(Speed)%" and the caret at 6, start goes from 6 to 4 over the
  // letters and to 1 over the marker, while end goes from 6 to 9 and then to 12 past the closing
  // quote. The opening quote at 0 stays.
  if (marked)
    for (char16_t ch : {u'(', marker, u'%'})
      if (before(start, ch)) --start;
  std::size_t end = c;
  if (popupState_ == 2)
    while (end < buffer_.size() && IsScriptWordChar(buffer_[end])) ++end;
  if (marked)
    for (char16_t ch : {u')', u'%'})
      if (next(end, ch)) ++end;
  if (next(end, u'"')) ++end;
  editor_->Select(static_cast<std::int32_t>(start) - caretLine_, static_cast<std::int32_t>(end) - caretLine_);
  editor_->ReplaceSelection(text);
}

}  // namespace qvemacropad
