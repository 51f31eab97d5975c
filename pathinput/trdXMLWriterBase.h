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
#include <cstdint>
#include <string_view>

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
  // Starts a command; it becomes the current command.
  virtual HRESULT StartCommand(std::u16string_view code) = 0;
  virtual HRESULT AddIntegerText(std::u16string_view name, std::u16string_view value, std::u16string_view target);
  // The value as "%i".
  virtual HRESULT AddInteger(std::u16string_view name, std::int32_t value, std::u16string_view target);
  virtual HRESULT AddString(std::u16string_view name, std::u16string_view value, std::u16string_view target);
  virtual HRESULT AddRealText(std::u16string_view name, std::u16string_view value, std::u16string_view target);
  // The value as "%.20g".
  virtual HRESULT AddReal(std::u16string_view name, double value, std::u16string_view target);
  // Withdraws the current command; 0 when it was withdrawn.
  virtual HRESULT CancelCommand() = 0;
  // The common form of the five Add operations (type: trdValueType).
  virtual HRESULT AddTypedParameter(std::u16string_view name, std::u16string_view value, int type,
                                    std::u16string_view target) = 0;
  // An estimate of the model's size, given before the first command.
  virtual HRESULT SizeHint(std::int64_t size) { return qvcom::S_OK; }
  // The program is complete.
  virtual HRESULT EndProgram() = 0;
  // Prepares for a new run: here, forgets the root attributes.
  virtual HRESULT Reset();
};
