#pragma once
// The one interface through which the readers produce the program model.
// Which writer stands behind it (a document in memory, a stream into the
// engine, or the reduced document of the simplified road) is the caller's
// choice per run; the readers never know.
//
// Every operation answers a result code (0 when it went on). A parameter
// goes to the current command, the one started last, unless a target code
// names the kind of command that takes it: `PS`, `LF`/`LT` (whichever tool
// command came last), any drilling-cycle code (the last cycle command) or
// `TP`. Names, values and targets are views: a writer that keeps them copies.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "compat/object/hresult.h"
#include "pathinput/trdXMLWriterData.h"

// Value types of AddTypedParameter.
enum trdValueType : int { kValueInteger = 0, kValueString = 1, kValueReal = 2 };

class trdXMLWriterBase : public trdXMLWriterData {
 public:
  using HRESULT = qvcom::HRESULT;

  trdXMLWriterBase() = default;
  ~trdXMLWriterBase() override = default;
  trdXMLWriterBase(const trdXMLWriterBase&) = delete;
  trdXMLWriterBase& operator=(const trdXMLWriterBase&) = delete;

  // Sets or replaces a root attribute of PROGRAM (here: in the attribute map).
  virtual HRESULT SetRootAttribute(std::u16string_view name, std::u16string_view value);
  // The CLDATA record (its sequence number) being read: the commands started
  // from now on came from it, and the messages about them name it.
  void SetRecord(std::int32_t record) { record_ = record; }
  // Starts a command; it becomes the current command.
  virtual HRESULT StartCommand(std::u16string_view code) = 0;
  virtual HRESULT AddIntegerText(std::u16string_view name, std::u16string_view value, std::u16string_view target);
  // The value as "%i".
  virtual HRESULT AddInteger(std::u16string_view name, std::int32_t value, std::u16string_view target);
  virtual HRESULT AddString(std::u16string_view name, std::u16string_view value, std::u16string_view target);
  virtual HRESULT AddRealText(std::u16string_view name, std::u16string_view value, std::u16string_view target);
  // The value as "%.20g".
  virtual HRESULT AddReal(std::u16string_view name, double value, std::u16string_view target);

  // A parameter name bound once, for the bound operations below, which give
  // values to the current command without a name to look at per value: the
  // same name gives the same binding for the writer's lifetime.
  std::int32_t BindName(std::u16string_view name);
  // AddReal of each bound name with its value, in order, without a target
  // (a point's coordinates at once); the first answer that is not 0.
  virtual HRESULT AddBoundReals(const std::int32_t* names, const double* values, std::size_t count);
  // AddString of a bound name without a target.
  virtual HRESULT AddBoundString(std::int32_t name, std::u16string_view value);
  // StartCommand of the code, then AddBoundString or AddBoundReals: the
  // commands of a move, each in one call; the first answer that is not 0.
  virtual HRESULT StartCommandWithString(std::u16string_view code, std::int32_t name, std::u16string_view value);
  virtual HRESULT StartCommandWithReals(std::u16string_view code, const std::int32_t* names, const double* values,
                                        std::size_t count);
  // Withdraws the current command; 0 when it was withdrawn.
  virtual HRESULT CancelCommand() = 0;
  // The common form of the five Add operations (type: trdValueType).
  virtual HRESULT AddTypedParameter(std::u16string_view name, std::u16string_view value, int type,
                                    std::u16string_view target) = 0;
  // An estimate of the model's size, given before the first command.
  virtual HRESULT SizeHint(std::int64_t size) { return qvcom::S_OK; }
  // The program is complete.
  virtual HRESULT EndProgram() = 0;
  // Prepares for a new run: here, forgets the root attributes (the
  // bindings of names stay).
  virtual HRESULT Reset();

 protected:
  std::int32_t Record() const { return record_; }
  const utlBstring& BoundName(std::int32_t name) const { return boundNames_[static_cast<std::size_t>(name)].name; }

 private:
  std::int32_t record_ = 0;
  struct Bound {
    std::uint64_t key;  // ShortNameKey of the name, 0 for a longer one
    utlBstring name;
  };
  std::vector<Bound> boundNames_;
  // Short names' bindings by a hash of their key, -1 where none: a binding
  // asked for again is found without passing every name bound before it.
  std::array<std::int32_t, 512> shortBindings_ = MakeNoBindings();
  static constexpr std::array<std::int32_t, 512> MakeNoBindings() {
    std::array<std::int32_t, 512> none{};
    for (std::int32_t& binding : none) binding = -1;
    return none;
  }
};
