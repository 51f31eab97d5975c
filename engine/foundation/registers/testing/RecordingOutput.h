#pragma once
// Test double of the message output: records every error and message with
// its number, flag or kind, format and arguments, and files errors as the
// output it derives from does.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlReportedError.h"

namespace qvtest {

template <class Base>
class RecordingOutputOf : public Base {
 public:
  struct Report {
    int flagOrKind = 0;  // the error flag of an error, the kind word of a message
    int number = 0;
    std::u16string format;
    std::vector<std::u16string> args;
  };
  std::vector<Report> errors, messages;

  void Error(int isError, int number, const char16_t* format, const char16_t* a1 = nullptr,
             const char16_t* a2 = nullptr, const char16_t* a3 = nullptr, const char16_t* a4 = nullptr,
             const char16_t* a5 = nullptr, const char16_t* a6 = nullptr, const char16_t* a7 = nullptr) override {
    errors.push_back(Record(isError, number, format, {a1, a2, a3, a4, a5, a6, a7}));
    Base::Error(isError, number, format, a1, a2, a3, a4, a5, a6, a7);
  }
  void Message(int kind, int number, const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
               const char16_t* a3 = nullptr, const char16_t* a4 = nullptr, const char16_t* a5 = nullptr,
               const char16_t* a6 = nullptr, const char16_t* a7 = nullptr) override {
    messages.push_back(Record(kind, number, format, {a1, a2, a3, a4, a5, a6, a7}));
  }

  // Numbers of the messages sent so far.
  std::vector<int> MessageNumbers() const {
    std::vector<int> numbers;
    for (const auto& m : messages) numbers.push_back(m.number);
    return numbers;
  }

 private:
  static Report Record(int flagOrKind, int number, const char16_t* format,
                       std::initializer_list<const char16_t*> args) {
    Report report{flagOrKind, number, format ? format : u"", {}};
    for (const char16_t* a : args) {
      if (!a) break;
      report.args.emplace_back(a);
    }
    return report;
  }
};

using RecordingOutput = RecordingOutputOf<utlInfoOutput>;

// Runs `action`, which must raise utlReportedError after filing error `number`;
// returns that report (an empty one when the expectation failed).
template <class Base>
typename RecordingOutputOf<Base>::Report ExpectRaised(RecordingOutputOf<Base>& output, int number,
                                                      const std::function<void()>& action) {
  const std::size_t before = output.errors.size();
  try {
    action();
    ADD_FAILURE() << "nothing was raised; expected error " << number;
    return {};
  } catch (const utlReportedError& code) {
    EXPECT_EQ(code.FiledBy(), utlReportedError::kByThrower);
  }
  if (output.errors.size() != before + 1) {
    ADD_FAILURE() << "expected one error " << number << ", got " << output.errors.size() - before;
    return {};
  }
  EXPECT_EQ(output.errors.back().number, number);
  return output.errors.back();
}

}  // namespace qvtest
