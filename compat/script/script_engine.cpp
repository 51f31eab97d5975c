/*
 * Creates a script engine by language name and lets the host add objects, run text, set limits and
 * reach the script's globals. The state of a script lives in a shared detail::Heap, which the
 * engine closes when it is destroyed; after that, adding items and parsing text return
 * E_UNEXPECTED. Most methods assert that they run on the thread owning the heap. The default
 * limits are the one state shared by all engines, kept under a mutex and copied into each heap at
 * creation.
 */
#include "compat/script/script_engine.h"

#include <cassert>
#include <mutex>

#include "compat/script/heap.h"
#include "compat/script/host_objects.h"
#include "compat/script/script_errors.h"
#include "compat/script/script_objects.h"
#include "compat/script/script_text.h"
#include "compat/text/unicode.h"

namespace qvscript {

// The text joined with && is always true and only serves to show up in the assertion's message.
// With NDEBUG defined the check vanishes.
#define QV_ASSERT_ENGINE_THREAD() \
  assert(heap_->OnOwnerThread() && "a script engine is used only on the thread that created it")

namespace {

std::mutex defaultsMutex;
ScriptLimits defaults;

}  // namespace

// Reaches engines created afterwards; existing ones keep the limits they were given in Create.
void SetDefaultLimits(const ScriptLimits& limits) {
  std::lock_guard lock(defaultsMutex);
  defaults = limits;
}

ScriptLimits DefaultLimits() {
  std::lock_guard lock(defaultsMutex);
  return defaults;
}

// Case is ignored for ASCII letters, so "jscript" is found too. A language that is known but not
// provided is kept apart from an unknown one, because Create reports different errors for them.
Language FindLanguage(std::u16string_view name) {
  if (qvtext::EqualsIgnoreAsciiCase(name, u"JScript")) return Language::kJScript;
  if (qvtext::EqualsIgnoreAsciiCase(name, u"VBScript")) return Language::kVBScript;
  return Language::kUnknown;
}

// Returns null on failure, with the reason in `result`, which may itself be null. A heap that did
// not open is reported as lack of memory.
std::unique_ptr<ScriptEngine> ScriptEngine::Create(std::u16string_view language, ScriptSite* site,
                                                   qvcom::HRESULT* result) {
  qvcom::HRESULT hr = qvcom::S_OK;
  std::unique_ptr<ScriptEngine> engine;
  switch (FindLanguage(language)) {
    case Language::kJScript: {
      const ScriptLimits limits = DefaultLimits();
      auto heap = std::make_shared<detail::Heap>(site, limits.memoryBytes);
      heap->SetTimeLimit(limits.timePerCall);
      if (heap->IsOpen()) engine.reset(new ScriptEngine(std::move(heap)));
      else
        hr = qvcom::E_OUTOFMEMORY;
      break;
    }
    case Language::kVBScript: hr = qvcom::REGDB_E_CLASSNOTREG; break;
    case Language::kUnknown: hr = qvcom::CO_E_CLASSSTRING; break;
  }
  if (result) *result = hr;
  return engine;
}

ScriptEngine::ScriptEngine(std::shared_ptr<detail::Heap> heap) : heap_(std::move(heap)) {}

ScriptEngine::~ScriptEngine() { Close(); }

// The destructor calls this again after an explicit Close, so Heap::Close has to accept a heap
// that is already closed. It also ties destruction to the owner thread.
void ScriptEngine::Close() {
  QV_ASSERT_ENGINE_THREAD();
  heap_->Close();
}

// May be asked from another thread, where it answers false; the thread test comes first, so the
// running state is read by the owner alone.
bool ScriptEngine::IsRunning() const { return heap_->OnOwnerThread() && heap_->IsRunning(); }

void ScriptEngine::SetInterruptCheck(std::function<bool()> check) {
  QV_ASSERT_ENGINE_THREAD();
  heap_->SetInterruptCheck(std::move(check));
}

void ScriptEngine::CheckSoon() {
  QV_ASSERT_ENGINE_THREAD();
  if (heap_->IsOpen() && heap_->IsRunning()) heap_->CheckSoon();
}

// `known` stays false when no script is running, when the position can't be told, or when the heap
// has no source under that file name. The name is the one ParseScriptText got from AddSource.
ScriptEngine::Place ScriptEngine::CallerPlace() const {
  QV_ASSERT_ENGINE_THREAD();
  Place place;
  if (!heap_->IsOpen() || !heap_->IsRunning()) return place;
  const detail::ScriptPosition position = detail::CurrentPosition(heap_->Context());
  const std::u16string* text = position.known ? heap_->SourceNamed(position.file) : nullptr;
  if (!text) return place;
  place.known = true;
  place.line = position.line;
  place.source_line = qvcom::Bstr(detail::SourceLine(*text, position.line));
  return place;
}

void ScriptEngine::SetMemoryLimit(std::size_t bytes) {
  QV_ASSERT_ENGINE_THREAD();
  heap_->SetMemoryLimit(bytes);
}

void ScriptEngine::SetTimeLimit(std::chrono::milliseconds timePerCall) {
  QV_ASSERT_ENGINE_THREAD();
  heap_->SetTimeLimit(timePerCall);
}

std::size_t ScriptEngine::MemoryInUse() const { return heap_->MemoryInUse(); }

qvcom::HRESULT ScriptEngine::AddNamedItem(std::u16string_view name, std::uint32_t flags, qvcom::IDispatch* item) {
  QV_ASSERT_ENGINE_THREAD();
  if (!heap_->IsOpen()) return qvcom::E_UNEXPECTED;
  if (name.empty() || !item) return qvcom::E_INVALIDARG;
  const qvcom::TypeInfo* info = nullptr;
  // Globals can be defined only for an object that describes its members. Checking this before
  // anything is pushed means a refused item leaves no name behind in the script.
  if ((flags & kItemGlobalMembers) && (qvcom::Failed(item->GetTypeInfo(&info)) || !info)) return qvcom::E_INVALIDARG;
  heap_->FreeForgotten();
  duk_context* ctx = heap_->Context();
  // Without this flag the item's own name stays undefined, even if its members become globals
  // below.
  if (flags & kItemIsVisible) {
    detail::PushHostObject(*heap_, item);
    const std::string key = detail::ToCesu8(name);
    // Pops the object, so the stack is level again. The key's length is passed along, so it need
    // not end at a zero.
    duk_put_global_lstring(ctx, key.data(), key.size());
  }
  if (flags & kItemGlobalMembers) return detail::DefineGlobalMembers(*heap_, item);
  return qvcom::S_OK;
}

void ScriptEngine::RegisterObjectFactory(std::u16string_view prog_id, ObjectFactory factory) {
  QV_ASSERT_ENGINE_THREAD();
  // Ids are matched without regard to ASCII case, so registering "A.B" and then "a.b" leaves one
  // entry, with the first spelling and the second factory.
  for (auto& [name, registered] : heap_->factories)
    if (qvtext::EqualsIgnoreAsciiCase(name, prog_id)) {
      registered = std::move(factory);
      return;
    }
  heap_->factories.emplace_back(std::u16string(prog_id), std::move(factory));
}

// Compiles and then runs the text as two protected steps, so that a syntax error is reported
// before any of it has run. The script's completion value is dropped; the host learns just whether
// it succeeded.
qvcom::HRESULT ScriptEngine::ParseScriptText(std::u16string_view text) {
  QV_ASSERT_ENGINE_THREAD();
  if (!heap_->IsOpen()) return qvcom::E_UNEXPECTED;
  detail::Heap::Entry entry(*heap_);
  heap_->FreeForgotten();
  duk_context* ctx = heap_->Context();
  const duk_idx_t base = duk_get_top(ctx);
  const std::string file = heap_->AddSource(text);
  // duk_pcompile_lstring_filename takes the file name from the top of the stack, so nothing may be
  // pushed between here and the compilation.
  duk_push_lstring(ctx, file.data(), file.size());
  // Cleared so that an error in this text is not described by what an earlier script threw.
  heap_->last_throw = {};
  qvcom::HRESULT hr = qvcom::S_OK;
  {
    const std::string source = detail::ToCesu8(text);
    detail::Heap::BoundScope bounded(*heap_, detail::Heap::BoundScope::kProtected);
    if (duk_pcompile_lstring_filename(ctx, 0, source.data(), source.size()) != 0)
      hr = detail::ReportError(*heap_, nullptr);
  }
  if (qvcom::Succeeded(hr)) {
    detail::Heap::BoundScope bounded(*heap_, detail::Heap::BoundScope::kProtected);
    // Calls the compiled function that the step above left on the stack; after a failed
    // compilation an error value lies there instead, hence the test of `hr`.
    if (duk_pcall(ctx, 0) != DUK_EXEC_SUCCESS) hr = detail::ReportError(*heap_, nullptr);
  }
  // Drops the result or the error value, whichever was left, so repeated calls don't let the stack
  // grow.
  duk_set_top(ctx, base);
  return hr;
}

qvcom::ComPtr<qvcom::IDispatch> ScriptEngine::GetScriptDispatch() {
  QV_ASSERT_ENGINE_THREAD();
  return detail::MakeGlobalScope(*heap_);
}

}  // namespace qvscript
