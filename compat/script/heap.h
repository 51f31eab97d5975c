#pragma once
// Internal to compat/script: the state of one script engine, shared by the
// engine object and the script objects it hands to the host (which may
// outlive it and then refuse calls).
//
// Duktape reports errors by longjmp: code that Duktape may leave that way
// (inside its protected calls, or in functions the script calls) keeps no
// object with a destructor alive across such a call. Errors that only a
// failed allocation raises outside a protected call end the process.
//
// The heap's memory bound holds only inside protected calls and outside the
// host's own code (BoundScope), where a refused allocation becomes a script
// error; elsewhere a refusal would end the process, and what the host
// allocates there is small.
#include <duktape.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "compat/object/dispatch.h"
#include "compat/script/heap_memory.h"
#include "compat/script/script_engine.h"

namespace qvscript::detail {

// Hidden property keys: scripts cannot name them.
inline constexpr const char* kHiddenPointer =
    "\xFF"
    "qvPointer";

// A host object's members by the names the script writes.
struct StringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct TypeIndex {
  std::unordered_map<std::string, const qvcom::MemberInfo*, StringHash, std::equal_to<>> by_name;  // CESU-8
  std::unordered_map<qvcom::DISPID, const qvcom::MemberInfo*> by_id;
};

// A host object as the script sees it: one per object (by its identity), so
// that the same object compares equal in the script.
struct HostObject {
  qvcom::ComPtr<qvcom::IUnknown> identity;
  qvcom::ComPtr<qvcom::IDispatch> dispatch;  // null for an object without IDispatch
  const TypeIndex* type = nullptr;           // null when the object does not describe itself
  void* wrapper = nullptr;                   // the script's object (heap pointer)
};

// Where a script was when something was thrown.
struct ScriptPosition {
  bool known = false;
  std::uint32_t line = 0;
  std::string file;
};

class Heap : public std::enable_shared_from_this<Heap> {
 public:
  // Why the running script is being stopped.
  enum class Abort { kNone, kInterrupted, kOutOfMemory };

  explicit Heap(ScriptSite* site, std::size_t memory_limit);
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  static Heap& Of(duk_context* ctx);

  duk_context* Context() const { return ctx_; }
  // False once closing has begun.
  bool IsOpen() const { return ctx_ != nullptr && !closing_; }
  bool OnOwnerThread() const { return std::this_thread::get_id() == owner_; }
  ScriptSite* Site() const { return site_; }
  // Closes the heap, or, asked while script code runs (the host was called
  // from the script), as soon as the outermost call into the script returns.
  void Close();

  // One call of the host into the script (compiling and running a text,
  // calling a script object): counts the calls on the stack, so that Close
  // waits for them, and gives the outermost one a fresh time limit.
  class Entry {
   public:
    explicit Entry(Heap& heap);
    ~Entry();
    Entry(const Entry&) = delete;
    Entry& operator=(const Entry&) = delete;

   private:
    Heap& heap_;
  };
  bool IsRunning() const { return depth_ > 0; }

  // Whether the memory bound holds, for a scope: inside a protected call
  // it does (a refused allocation becomes a script error there); in the
  // host's own code inside a call from the script (a member of a host
  // object, an object factory) it does not, since that code keeps C++
  // objects alive, which a refused allocation's longjmp would skip.
  class BoundScope {
   public:
    enum Kind : bool { kHostCode = false, kProtected = true };
    BoundScope(Heap& heap, Kind kind) : heap_(heap), before_(heap.bounded_) { heap.bounded_ = kind; }
    ~BoundScope() { heap_.bounded_ = before_; }
    BoundScope(const BoundScope&) = delete;
    BoundScope& operator=(const BoundScope&) = delete;

   private:
    Heap& heap_;
    bool before_;
  };

  // Stopping scripts: `check` (may be empty) is asked every few thousand
  // instructions, every slice of a regular expression's matching and every
  // so many allocations whether the running script must stop; `time_limit`
  // (zero: none) bounds each outermost call. Once a script must stop, the
  // heap refuses it every allocation, so that a built-in working on a long
  // text fails at once instead of running to its end.
  void SetInterruptCheck(std::function<bool()> check) { interrupt_check_ = std::move(check); }
  void SetTimeLimit(std::chrono::milliseconds time_limit) { time_limit_ = time_limit; }
  void SetMemoryLimit(std::size_t bytes) { memory_.SetLimit(bytes); }
  std::size_t MemoryLimit() const { return memory_.Limit(); }
  std::size_t MemoryInUse() const { return memory_.Live(); }
  // Asked by the engine's execution-timeout check; once it says yes it keeps
  // saying so until the outermost call has returned, so that no catch in
  // the script can go on.
  bool MustStop();
  // MustStop as the executor asks it, before an instruction.
  bool ExecutorMustStop();
  // Has the engine ask MustStop before the script's next instruction.
  void CheckSoon();
  // True while the stop refuses the running script every allocation: then
  // no garbage collection can make a refused one succeed.
  bool RefusesEveryAllocation() const;
  // Why the script in hand stops: a bound reached counts from the refused
  // allocation on, before any check has run.
  Abort AbortReason() const {
    return abort_ != Abort::kNone ? abort_ : memory_.Exhausted() ? Abort::kOutOfMemory : Abort::kNone;
  }

  // While the host reads the error that ended a script, a stop refuses it
  // nothing: the script has unwound already.
  class ReadingError {
   public:
    explicit ReadingError(Heap& heap) : heap_(heap), before_(heap.reading_error_) { heap.reading_error_ = true; }
    ~ReadingError() { heap_.reading_error_ = before_; }
    ReadingError(const ReadingError&) = delete;
    ReadingError& operator=(const ReadingError&) = delete;

   private:
    Heap& heap_;
    bool before_;
  };

  // Duktape's allocation functions (udata: the heap), keeping the bound.
  static void* Allocate(void* udata, duk_size_t size);
  static void* Reallocate(void* udata, void* block, duk_size_t size);
  static void Free(void* udata, void* block);

  // Script texts by the file names they were compiled under.
  std::string AddSource(std::u16string_view text);
  const std::u16string* SourceNamed(std::string_view file) const;

  // Member ids of script objects: one per name, for every object.
  qvcom::DISPID IdOfName(std::u16string_view name);
  const std::string* NameOfId(qvcom::DISPID id) const;  // CESU-8

  // Script values the host holds: kept in the heap stash under a slot.
  std::uint32_t Keep(duk_idx_t index);
  void PushKept(std::uint32_t slot);
  // May be called on any thread: a slot released elsewhere is freed when
  // the engine's thread next enters the heap.
  void Forget(std::uint32_t slot);
  void FreeForgotten();

  // Host objects by identity and by their script object.
  std::unordered_map<qvcom::IUnknown*, HostObject*> hosts_by_identity;
  std::unordered_map<void*, HostObject*> hosts_by_wrapper;
  const TypeIndex* IndexOf(const qvcom::TypeInfo* info);

  // Factories of `new ActiveXObject(progId)`.
  std::vector<std::pair<std::u16string, ObjectFactory>> factories;

  // Where the script last threw (kept by the engine's throw hook).
  ScriptPosition last_throw;

 private:
  HeapMemory memory_;  // before the heap: it outlives it
  duk_context* ctx_ = nullptr;
  ScriptSite* site_;
  std::thread::id owner_;
  std::vector<std::pair<std::string, std::u16string>> sources_;
  std::unordered_map<std::u16string, qvcom::DISPID> ids_;
  std::deque<std::string> names_;  // names_[id - 1]; a deque keeps references stable
  std::unordered_map<const qvcom::TypeInfo*, std::unique_ptr<TypeIndex>> types_;
  std::uint32_t next_slot_ = 1;
  std::mutex forgotten_mutex_;
  std::vector<std::uint32_t> forgotten_;
  std::atomic<bool> has_forgotten_{false};
  std::atomic<bool> closing_{false};  // read by Forget on any thread

  void CloseNow();
  // Whether the host's check or the time limit says stop.
  bool StopRequested();
  // Sets why the script stops, and has the engine interrupt it before its
  // next instruction.
  void BeginAbort(Abort reason);
  // Whether an allocation, of `size` bytes, is refused because the running
  // script must stop; asks the check only every so many allocations.
  bool RefusedByStop(std::size_t size);

  int depth_ = 0;                   // calls of the host into the script on the stack
  bool close_deferred_ = false;     // Close asked while the script ran
  bool bounded_ = false;            // the memory bound holds for the allocation in hand
  bool reading_error_ = false;      // the host reads the error that ended a script
  bool executor_stopping_ = false;  // the executor stops the script at each instruction
  std::uint32_t allocations_since_check_ = 0;
  std::size_t bytes_since_check_ = 0;
  Abort abort_ = Abort::kNone;
  std::function<bool()> interrupt_check_;
  std::chrono::milliseconds time_limit_{0};
  std::chrono::steady_clock::time_point deadline_{};
};

// Runs `body(ctx)` as a protected call with `nargs` values taken from the
// stack and `nrets` left on it. `body` must keep no object with a destructor
// alive across a Duktape call that may throw.
template <class Body>
duk_int_t ProtectedCall(duk_context* ctx, duk_idx_t nargs, duk_idx_t nrets, Body& body) {
  Heap::BoundScope bounded(Heap::Of(ctx), Heap::BoundScope::kProtected);
  return duk_safe_call(
      ctx, [](duk_context* c, void* udata) -> duk_ret_t { return (*static_cast<Body*>(udata))(c); }, &body, nargs,
      nrets);
}

}  // namespace qvscript::detail
