// The script's function list, jumping to a function, and the code templates.
#include "controls/macropad/qveScriptControl.h"
#include "controls/macropad/qveScriptScan.h"

namespace qvemacropad {
namespace {

// One built-in snippet: `name` is what the caller passes to ask for it, `text` is what goes into
// the script.
struct Template {
  std::u16string_view name;
  std::u16string_view text;
  // How many positions the caret steps back from the end of the inserted text; 0 leaves it at the
  // end.
  std::int32_t caretBack;
  int listKind;  // -1: no list
};

constexpr int kNoList = -1;
// For "gp" one step back puts the caret before the ")"; for "ue" two steps put it between the
// quotes.
constexpr Template kTemplates[] = {
    {u"gp", u"GetParam(\")", 1, 1},          {u"sp", u"SetParam(\"", 0, 3},
    {u"pp", u"PromptParam(\"", 0, 3},        {u"pv", u"GetParamPrevValue(\")", 1, 1},
    {u"sr", u"StandardResponse(\")", 1, 0},  {u"ar", u"AdvancedResponse(\")", 1, 0},
    {u"ue", u"UserError(\"\")", 2, kNoList}, {u"uw", u"UserWarning(\"\")", 2, kNoList},
};

}  // namespace

// Fills the list text and the position map together from the editor's current text; the results of
// the previous scan are dropped.
void qveScriptControl::RunScan(bool vbscript) {
  funcList_.clear();
  positions_.clear();
  RefreshBuffer();
  FunctionScan scan = vbscript ? ScanVBScriptFunctions(buffer_) : ScanJScriptFunctions(buffer_);
  funcList_ = std::move(scan.listText);
  positions_ = std::move(scan.positions);
}

// The comparison is exact, case included. For another language no scan runs, and the list and map
// of the last scan stay in place.
std::u16string qveScriptControl::GetFuncList() {
  if (language_ == u"JScript") RunScan(false);
  else if (language_ == u"VBScript")
    RunScan(true);
  else
    return {};
  return funcList_;
}

void qveScriptControl::AnnounceFunctionList() {
  GetFuncList();
  if (funcList_ == announced_) return;
  // Recorded before the event fires, so a handler that leads back here finds nothing new and does
  // not cause a second event.
  announced_ = funcList_;
  events_.Fire(kOnFuncListChanged, {qvcom::Variant(announced_)});
}

void qveScriptControl::FindScriptFunction(std::u16string_view name) {
  const std::u16string key(name);
  // Both scans are tried whatever the script's language is, the JScript one first. The map is left
  // holding the result of the last scan run.
  RunScan(false);
  auto it = positions_.find(key);
  if (it == positions_.end()) {
    RunScan(true);
    it = positions_.find(key);
  }
  if (it == positions_.end()) {
    if (editor_)
      editor_->Notice(NoticeOwner::kEditor, NoticeIcon::kInformation, u"Quorvel", u"Cannot find \"" + key + u"\"");
    return;
  }
  if (!editor_) return;
  editor_->Select(it->second, it->second + static_cast<std::int32_t>(key.size()));
  editor_->Focus();
}

void qveScriptControl::InsertFunctionTemplate(std::u16string_view text, bool toCaret) {
  if (!editor_) return;
  // The buffer may be older than what was typed since: appending to it
  // would drop those keystrokes.
  RefreshBuffer();
  // Text that is no template's name is inserted as it is, with the caret one position before its
  // end.
  Template chosen{text, text, 1, kNoList};
  for (const auto& t : kTemplates)
    if (t.name == text) chosen = t;

  std::int32_t at = 0;
  if (toCaret) {
    if (buffer_.empty()) {
      editor_->Select(0, 0);
      editor_->Focus();
    }
    at = caretOffset_ - caretLine_;
  } else {
    // The name stands after "function " up to its "(". A refused function
    // leaves the script as it was, its last line included.
    const std::size_t paren = text.find(u'(');
    // "function " has 9 characters. In "function y() {" the "(" is at 10, so the name is one
    // character long: "y".
    const std::u16string name(paren == std::u16string_view::npos || paren < 9 ? std::u16string_view()
                                                                              : text.substr(9, paren - 9));
    // The map comes from the last scan; this method does not scan.
    if (positions_.count(name)) {
      editor_->Notice(NoticeOwner::kEditor, NoticeIcon::kError, u"Quorvel",
                      u"You have already used this function name");
      return;
    }
    if (!buffer_.empty() && buffer_.back() != u'\n') PutScript(buffer_ + u"\r\n");
    at = static_cast<std::int32_t>(buffer_.size());  // the editor takes it as its end
  }
  editor_->Select(at, at);
  editor_->ReplaceSelection(chosen.text);
  if (chosen.caretBack > 0) {
    // Replacing the selection leaves the caret behind the new text, so the step back is counted
    // from there.
    const std::int32_t caret = editor_->Caret() - chosen.caretBack;
    editor_->Select(caret, caret);
  }
  UpdateCaret();
  editor_->Focus();
  if (chosen.listKind != kNoList) {
    popupKind_ = chosen.listKind;
    popupState_ = 1;
    OpenNameList(chosen.listKind);
  }
  RaiseChange();
}

}  // namespace qvemacropad
