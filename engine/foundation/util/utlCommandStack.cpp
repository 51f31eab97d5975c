#include "engine/foundation/util/utlCommandStack.h"

utlCommandParams& utlCommandStack::PushCommand(const utlBstring& name) {
  push_back(utlStoredCommand{name, {}});
  return back().params;
}

void utlCommandStack::AddParam(const utlBstring& name, const utlBstring& value) {
  if (empty()) return;
  back().params.emplace_back(name, value);
}

void utlCommandStack::Replay() {
  // By position, reading the size again before every step: a callback may
  // push further commands (replayed in this pass) or clear the stack.
  for (size_type i = 0; i < size(); ++i) {
    if (OnReplayCommand((*this)[i].name, (*this)[i].params) == 0) continue;
    for (size_type p = 0; i < size() && p < (*this)[i].params.size(); ++p) {
      const auto& [name, value] = (*this)[i].params[p];
      OnReplayParam(name, value);
    }
    if (i < size()) OnReplayCommandEnd((*this)[i].name);
  }
  Clear();
}
