#pragma once
// Which input each output file of a job of several runs belongs to: p.cut
// and p.xml both give p.tap, and the second run must not replace the NC
// file of the first. The batch program's directory mode and the graphical
// program's runs refuse such an input with the same message.
#include <map>
#include <optional>
#include <string>
#include <string_view>

class qvlOutputClaims {
 public:
  // Takes `output` for `input`. When another input holds it already,
  // nothing changes and that input is answered; the same input may take
  // its output again.
  std::optional<std::u16string> Claim(std::u16string_view input, std::u16string_view output);

 private:
  std::map<std::u16string, std::u16string, std::less<>> inputOfOutput_;
};

// A run's output that is one of its inputs, by any path or link: the
// refusal, %1 the output and %2 the input.
inline constexpr char16_t kOutputIsInputText[] = u"Output file %1 is the input file %2: nothing has been processed";
inline constexpr char16_t kOutputIsOptionFileText[] =
    u"Output file %1 is the option file %2: nothing has been processed";
inline constexpr char16_t kOutputIsDeltaWorkplaneFileText[] =
    u"Output file %1 is the delta-workplane file %2: nothing has been processed";

// The refusal of an output that is the option file `optionFile` (a run of
// an edited copy checks the file the copy stands for); empty when it is not.
std::u16string OutputIsOptionFileRefusal(std::u16string_view output, std::u16string_view optionFile);

// The refusal of `input`, whose output file is that of `earlierInput`, as
// the batch program prints it (without its line end).
std::u16string SameOutputRefusal(std::u16string_view input, std::u16string_view earlierInput);
