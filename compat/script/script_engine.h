#pragma once
// The script engine that runs option-file and interface scripts: JScript
// text run by an embedded ECMAScript 5 engine (Duktape) in place of an
// Active Scripting engine.
//
// What a script can reach: the language's own objects, the named items the
// host adds, and the objects that `new ActiveXObject(progId)` creates through
// the factories the host registers. Nothing else: no file, process or network
// access.
//
// Threads: one engine per run, used only on the thread that created it (in a
// debug build a call from another thread asserts). Script objects handed to
// the host (as IDispatch) refuse calls from another thread with
// RPC_E_WRONG_THREAD; releasing them on another thread is safe.
//
// Bounds: a script's heap holds at most its memory limit; an allocation
// beyond it fails in the script (which may catch it), and from then on the
// script is stopped as an interrupted one is. A running script is stopped
// when its interrupt check says so or its time limit has passed: the engine
// raises an error that no catch in the script ends, and the call fails with
// the error reported to the site (ScriptError::abort says why).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "compat/object/bstr.h"
#include "compat/object/dispatch.h"

namespace qvscript {

namespace detail {
class Heap;
}

// The languages. "JScript" (any case) runs; "VBScript" (any case) is a
// language of the original platform that has no engine here; any other name
// names nothing.
enum class Language { kJScript, kVBScript, kUnknown };
Language FindLanguage(std::u16string_view name);

// Results of Create for a language that does not run: an unknown name gives
// CO_E_CLASSSTRING (as a program id that names no class), VBScript gives
// REGDB_E_CLASSNOTREG (a known language whose engine is not there).
// A call that failed because a script error was already reported to the site.
inline constexpr qvcom::HRESULT SCRIPT_E_REPORTED = qvcom::MakeResult(0x80020101u);
// A script object called from another thread than its engine's.
inline constexpr qvcom::HRESULT RPC_E_WRONG_THREAD = qvcom::MakeResult(0x8001010Eu);

// Flags of AddNamedItem, with the values of the original platform.
enum : std::uint32_t {
  kItemIsVisible = 0x02,      // the script sees the item under its name
  kItemIsSource = 0x04,       // the item fires events (accepted, no event binding here)
  kItemGlobalMembers = 0x08,  // the item's members are also global names
  kItemIsPersistent = 0x40,   // accepted; an engine is never reset here
};

// Bounds every engine gets when it is made (SetDefaultLimits), and that each
// engine may change for itself.
struct ScriptLimits {
  static constexpr std::size_t kDefaultMemoryBytes = std::size_t{512} << 20;
  std::size_t memoryBytes = kDefaultMemoryBytes;
  // Zero: none. A bound for each call of the host into the script (its text
  // run, a function called), for harnesses that run scripts they did not
  // write; the programs set none.
  std::chrono::milliseconds timePerCall{0};
};
// The process's defaults for engines made from now on; any thread.
void SetDefaultLimits(const ScriptLimits& limits);
ScriptLimits DefaultLimits();

// Why a script was stopped before its end.
enum class ScriptAbort {
  kNone,
  kInterrupted,  // the interrupt check said so, or the time limit passed
  kOutOfMemory,  // an allocation went beyond the memory limit
};

// A script error as the site receives it.
struct ScriptError {
  // The error's message: what the script threw (an Error's message, or
  // "Exception thrown and not caught" for any other value), or the
  // description of a member that failed. Empty when the error has none.
  qvcom::Bstr description;
  // The member's result code when the error came from a member that failed;
  // E_FAIL otherwise.
  qvcom::HRESULT code = qvcom::E_FAIL;
  // Where in the script text it happened, counted from 1. The column is 1
  // whenever the engine knows none (which is always the case here).
  bool has_position = false;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  // The text of that line, without its line break.
  qvcom::Bstr source_line;
  // Not kNone when the script was stopped; the description is then
  // "Operation aborted" or "Out of memory", whatever the script saw.
  ScriptAbort abort = ScriptAbort::kNone;
};

// The host's side of the engine: where script errors go.
class ScriptSite {
 public:
  // Called on the engine's thread for every error that leaves the script:
  // during ParseScriptText, or during a call of a script function or object
  // by the host. The failing call then returns SCRIPT_E_REPORTED.
  virtual void OnScriptError(const ScriptError& error) = 0;

 protected:
  ~ScriptSite() = default;
};

// The text a script shows for a result code that came without a description
// ("Unspecified error" for E_FAIL, "Type mismatch", ...).
std::u16string DescriptionOfResult(qvcom::HRESULT code);

// Creates the object named by a program id for `new ActiveXObject(progId)`.
using ObjectFactory = std::function<qvcom::HRESULT(qvcom::ComPtr<qvcom::IDispatch>* object)>;

class ScriptEngine {
 public:
  // An engine for `language` that reports errors to `site` (which must
  // outlive it); null, with `result` (optional) saying why, when the
  // language does not run.
  static std::unique_ptr<ScriptEngine> Create(std::u16string_view language, ScriptSite* site,
                                              qvcom::HRESULT* result = nullptr);
  ~ScriptEngine();
  ScriptEngine(const ScriptEngine&) = delete;
  ScriptEngine& operator=(const ScriptEngine&) = delete;

  // Makes `item` reachable from the script as the global `name` (with
  // kItemIsVisible); with kItemGlobalMembers its methods become global
  // functions and its properties global variables. Global members need an
  // item that describes its members (IDispatch::GetTypeInfo): E_INVALIDARG
  // otherwise, as for a null item or an empty name.
  qvcom::HRESULT AddNamedItem(std::u16string_view name, std::uint32_t flags, qvcom::IDispatch* item);

  // Registers the factory that `new ActiveXObject(progId)` calls for
  // `prog_id` (compared without regard to ASCII case); replaces an earlier one.
  void RegisterObjectFactory(std::u16string_view prog_id, ObjectFactory factory);

  // Compiles `text` and runs its global code: its functions and variables
  // become global names. A syntax error or an error of the global code goes
  // to the site, and the result is SCRIPT_E_REPORTED.
  qvcom::HRESULT ParseScriptText(std::u16string_view text);

  // The script's global scope as an object: its functions and variables by
  // name (compared with case), called with DISPATCH_METHOD and read with
  // DISPATCH_PROPERTYGET. GetIDOfName fails with DISP_E_UNKNOWNNAME for a
  // name the script does not define. A call whose script fails reports the
  // error to the site and returns SCRIPT_E_REPORTED, with the description
  // in the ExcepInfo when one is given. After Close every call fails with
  // E_UNEXPECTED.
  qvcom::ComPtr<qvcom::IDispatch> GetScriptDispatch();

  // Ends the script: the engine's objects are freed and the references it
  // held on the host's objects released. Also done by the destructor.
  // Asked while script code runs (the host was called from the script), it
  // ends the script as soon as the outermost call into it returns; calls
  // from then on fail with E_UNEXPECTED.
  void Close();

  // True while script code of this engine runs on the calling thread's
  // stack (the host was called from the script).
  bool IsRunning() const;

  // Asked on the engine's thread while a script runs (every few thousand
  // instructions, every so many allocations, and while a regular expression
  // matches): true stops it. Empty: no check.
  void SetInterruptCheck(std::function<bool()> check);
  // Called by the host while the script has called it: the interrupt check
  // is asked before the script's next instruction.
  void CheckSoon();

  // Where the script stands while it has called the host: the line of its
  // innermost function, counted from 1, and the text of that line. Not
  // known outside such a call.
  struct Place {
    bool known = false;
    std::uint32_t line = 0;
    qvcom::Bstr source_line;
  };
  Place CallerPlace() const;
  void SetMemoryLimit(std::size_t bytes);
  void SetTimeLimit(std::chrono::milliseconds timePerCall);
  std::size_t MemoryInUse() const;

 private:
  explicit ScriptEngine(std::shared_ptr<detail::Heap> heap);
  std::shared_ptr<detail::Heap> heap_;
};

}  // namespace qvscript
