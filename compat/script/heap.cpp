#include "compat/script/heap.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "compat/script/activex.h"
#include "compat/script/host_objects.h"
#include "compat/script/script_errors.h"
#include "compat/script/script_text.h"

namespace qvscript::detail {
namespace {

constexpr const char* kKeptValues = "qvKept";

// Reached only by an error outside every protected call, which our calls
// leave to a failed allocation.
void Fatal(void*, const char* message) {
  std::fprintf(stderr, "script engine: fatal error: %s\n", message ? message : "");
  std::abort();
}

void PushKeptValues(duk_context* ctx) {
  duk_push_heap_stash(ctx);
  duk_get_prop_string(ctx, -1, kKeptValues);
  duk_remove(ctx, -2);
}

}  // namespace

// Duktape's execution-timeout check (duk_config.h of our build), asked by
// the executor.
extern "C" int qvDuktapeInterruptCheck(void* heap_udata) {
  return heap_udata && static_cast<Heap*>(heap_udata)->ExecutorMustStop() ? 1 : 0;
}

// The same check, asked by the regular-expression matcher.
extern "C" int qvDuktapeRegexpCheck(void* heap_udata) {
  return heap_udata && static_cast<Heap*>(heap_udata)->MustStop() ? 1 : 0;
}

// Asked by Duktape before it collects garbage to retry a refused allocation.
extern "C" int qvDuktapeStopRefuses(void* heap_udata) {
  return heap_udata && static_cast<Heap*>(heap_udata)->RefusesEveryAllocation() ? 1 : 0;
}

// Added to Duktape by our build (compat/script/duktape.cmake).
extern "C" void qvDuktapeInterruptSoon(duk_context* ctx);

namespace {

// How often an allocation asks whether the script must stop: the check is a
// poll, but a clock is read for a time limit. A built-in that builds a long
// text allocates large blocks, one that loops allocates many small ones.
constexpr std::uint32_t kAllocationsBetweenChecks = 256;
constexpr std::size_t kBytesBetweenChecks = std::size_t{64} << 10;

}  // namespace

Heap::Heap(ScriptSite* site, std::size_t memory_limit)
    : memory_(memory_limit), site_(site), owner_(std::this_thread::get_id()) {
  ctx_ = duk_create_heap(Allocate, Reallocate, Free, this, Fatal);
  if (!ctx_) return;
  duk_push_heap_stash(ctx_);
  duk_push_bare_object(ctx_);
  duk_put_prop_string(ctx_, -2, kKeptValues);
  duk_pop(ctx_);
  InstallErrorSupport(ctx_);
  InstallHostObjects(ctx_);
  InstallActiveXObject(ctx_);
}

Heap::~Heap() { Close(); }

Heap& Heap::Of(duk_context* ctx) {
  duk_memory_functions functions;
  duk_get_memory_functions(ctx, &functions);
  return *static_cast<Heap*>(functions.udata);
}

void Heap::Close() {
  if (!ctx_) return;
  assert(OnOwnerThread() && "a script engine is used only on the thread that created it");
  // Freed under the script that runs in it, the heap would be used after
  // its end by that script.
  if (depth_ > 0) {
    close_deferred_ = true;
    closing_ = true;
    return;
  }
  CloseNow();
}

void Heap::CloseNow() {
  closing_ = true;
  close_deferred_ = false;
  // Destroying the heap runs the finalizers that release the host objects.
  duk_destroy_heap(ctx_);
  ctx_ = nullptr;
  memory_.Release();
  for (auto& [identity, host] : hosts_by_identity) delete host;
  hosts_by_identity.clear();
  hosts_by_wrapper.clear();
  factories.clear();
  std::lock_guard lock(forgotten_mutex_);
  forgotten_.clear();
}

Heap::Entry::Entry(Heap& heap) : heap_(heap) {
  if (heap_.depth_++ > 0) return;
  // A bound reached stays reached: the heap is as full as it was.
  heap_.abort_ = heap_.memory_.Exhausted() ? Abort::kOutOfMemory : Abort::kNone;
  if (heap_.time_limit_.count() > 0) heap_.deadline_ = std::chrono::steady_clock::now() + heap_.time_limit_;
}

Heap::Entry::~Entry() {
  if (--heap_.depth_ > 0) return;
  heap_.abort_ = Abort::kNone;
  heap_.executor_stopping_ = false;
  if (heap_.close_deferred_) heap_.CloseNow();
}

bool Heap::StopRequested() {
  return (interrupt_check_ && interrupt_check_()) ||
         (time_limit_.count() > 0 && depth_ > 0 && std::chrono::steady_clock::now() >= deadline_);
}

void Heap::BeginAbort(Abort reason) {
  abort_ = reason;
  // A script that catches the failure of a built-in would otherwise run on
  // to the next check, a quarter million instructions away.
  CheckSoon();
}

void Heap::CheckSoon() {
  if (ctx_) qvDuktapeInterruptSoon(ctx_);
}

bool Heap::MustStop() {
  if (abort_ != Abort::kNone) return true;
  if (memory_.Exhausted()) BeginAbort(Abort::kOutOfMemory);
  else if (StopRequested())
    BeginAbort(Abort::kInterrupted);
  return abort_ != Abort::kNone;
}

bool Heap::ExecutorMustStop() {
  // From here on the executor stops the script before each instruction it
  // would run: no built-in runs any more, and the error that unwinds the
  // script may take memory to say where it stood.
  executor_stopping_ = MustStop();
  return executor_stopping_;
}

bool Heap::RefusesEveryAllocation() const {
  return bounded_ && !reading_error_ && depth_ > 0 && !executor_stopping_ && abort_ == Abort::kInterrupted;
}

bool Heap::RefusedByStop(std::size_t size) {
  if (!bounded_ || reading_error_ || depth_ == 0 || executor_stopping_) return false;
  if (abort_ == Abort::kInterrupted) return true;
  bytes_since_check_ += size;
  if (++allocations_since_check_ < kAllocationsBetweenChecks && bytes_since_check_ < kBytesBetweenChecks) return false;
  allocations_since_check_ = 0;
  bytes_since_check_ = 0;
  // A bound reached is why the script stops, however long the collections
  // that follow it take.
  if (abort_ != Abort::kNone || memory_.Exhausted() || !StopRequested()) return false;
  BeginAbort(Abort::kInterrupted);
  return true;
}

void* Heap::Allocate(void* udata, duk_size_t size) {
  Heap& heap = *static_cast<Heap*>(udata);
  if (heap.RefusedByStop(size)) return nullptr;
  return heap.memory_.Allocate(size, heap.bounded_);
}

void* Heap::Reallocate(void* udata, void* block, duk_size_t size) {
  Heap& heap = *static_cast<Heap*>(udata);
  if (size > 0 && heap.RefusedByStop(size)) return nullptr;
  return heap.memory_.Reallocate(block, size, heap.bounded_);
}

void Heap::Free(void* udata, void* block) { static_cast<Heap*>(udata)->memory_.Free(block); }

std::string Heap::AddSource(std::u16string_view text) {
  std::string file = "script" + std::to_string(sources_.size() + 1);
  sources_.emplace_back(file, std::u16string(text));
  return file;
}

const std::u16string* Heap::SourceNamed(std::string_view file) const {
  for (const auto& [name, text] : sources_)
    if (name == file) return &text;
  return nullptr;
}

qvcom::DISPID Heap::IdOfName(std::u16string_view name) {
  std::u16string key(name);
  if (auto it = ids_.find(key); it != ids_.end()) return it->second;
  names_.push_back(ToCesu8(name));
  const auto id = static_cast<qvcom::DISPID>(names_.size());
  ids_.emplace(std::move(key), id);
  return id;
}

const std::string* Heap::NameOfId(qvcom::DISPID id) const {
  if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return nullptr;
  return &names_[static_cast<std::size_t>(id) - 1];
}

std::uint32_t Heap::Keep(duk_idx_t index) {
  index = duk_normalize_index(ctx_, index);
  const std::uint32_t slot = next_slot_++;
  PushKeptValues(ctx_);
  duk_dup(ctx_, index);
  duk_put_prop_index(ctx_, -2, slot);
  duk_pop(ctx_);
  return slot;
}

void Heap::PushKept(std::uint32_t slot) {
  PushKeptValues(ctx_);
  duk_get_prop_index(ctx_, -1, slot);
  duk_remove(ctx_, -2);
}

void Heap::Forget(std::uint32_t slot) {
  if (closing_) return;
  std::lock_guard lock(forgotten_mutex_);
  forgotten_.push_back(slot);
  has_forgotten_.store(true, std::memory_order_release);
}

void Heap::FreeForgotten() {
  if (!ctx_ || !has_forgotten_.load(std::memory_order_acquire)) return;
  std::vector<std::uint32_t> slots;
  {
    std::lock_guard lock(forgotten_mutex_);
    slots.swap(forgotten_);
    has_forgotten_.store(false, std::memory_order_relaxed);
  }
  PushKeptValues(ctx_);
  for (const std::uint32_t slot : slots) duk_del_prop_index(ctx_, -1, slot);
  duk_pop(ctx_);
}

const TypeIndex* Heap::IndexOf(const qvcom::TypeInfo* info) {
  if (!info) return nullptr;
  auto& index = types_[info];
  if (!index) {
    index = std::make_unique<TypeIndex>();
    for (const auto& member : info->members) {
      index->by_name.emplace(ToCesu8(member.name), &member);
      index->by_id.emplace(member.id, &member);
    }
  }
  return index.get();
}

}  // namespace qvscript::detail
