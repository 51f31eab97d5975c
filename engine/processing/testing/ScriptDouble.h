#pragma once
// Test double of the option file's script: functions by name, each answering
// with a fixed result, and a count of the look-ups and calls.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/processing/scripting/corScriptCalls.h"

namespace qvtest {

class ScriptDouble : public corScriptCalls {
 public:
  // A function that returns that string.
  void Returns(const std::u16string& name, const std::u16string& text) { Add(name, {qvcom::S_OK, true, text}); }
  // A function that returns something other than a string.
  void ReturnsNumber(const std::u16string& name) { Add(name, {qvcom::S_OK, false, {}}); }
  // A function that raises an error with that description.
  void Raises(const std::u16string& name, const std::u16string& description) {
    Add(name, {qvcom::DISP_E_EXCEPTION, false, description});
  }
  // The function's body runs before it answers (a function that calls the engine back).
  void OnCall(const std::u16string& name, std::function<void()> body) { bodies_[ids_.at(name)] = std::move(body); }

  std::int32_t FindFunction(const utlBstring& name) override {
    ++lookups;
    const auto found = ids_.find(name);
    return found == ids_.end() ? kNoFunction : found->second;
  }
  corScriptCallResult CallFunction(std::int32_t id, std::span<const qvcom::Variant>) override {
    calls.push_back(id);
    if (const auto body = bodies_.find(id); body != bodies_.end()) body->second();
    return results_.at(static_cast<std::size_t>(id));
  }

  int lookups = 0;
  std::vector<std::int32_t> calls;

 private:
  void Add(const std::u16string& name, corScriptCallResult result) {
    ids_[name] = static_cast<std::int32_t>(results_.size());
    results_.push_back(std::move(result));
  }
  std::map<std::u16string, std::int32_t> ids_;
  std::vector<corScriptCallResult> results_;
  std::map<std::int32_t, std::function<void()>> bodies_;
};

}  // namespace qvtest
