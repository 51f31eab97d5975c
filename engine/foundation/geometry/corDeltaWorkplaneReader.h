#pragma once
// Reads a delta workplane, the coordinate system that moves and turns the
// whole part for one run, from a MAT file (text of rotations and
// translations), an XMAT file or an XMAT document already parsed (XML: a
// matrix or Euler angles, with the origin).
//
// A read delivers axes, origin and mode together, or files a numbered error
// (with the error flag, under the output's current category) and raises the
// integer 0, leaving the caller's values untouched. A reader keeps no state
// between reads.
#include <string_view>

#include "compat/xml/document.h"
#include "engine/foundation/geometry/matMatrix3D.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlInfoOutput.h"
#include "engine/foundation/util/utlSafePointer.h"

class corDeltaWorkplaneReader {
 public:
  // How a delta workplane is given: relative to the program's model
  // workplane, or absolute, in the coordinates the model workplane is given in.
  enum Mode : int { kRelative = 1, kAbsolute = 2 };

  explicit corDeltaWorkplaneReader(utlSafePointer<utlInfoOutput> output) : output_(output) {}

  // The reader that the file's extension names: the text after the last
  // "." of the path (one that is not its first character), "MAT" or "XMAT"
  // in any case; any other is error 80.
  void ReadFile(const utlBstring& path, matMatrix3D& axes, matVector3D& origin, int& mode);
  // A MAT file; the mode is always absolute. A file that cannot be opened or
  // read, or is empty, is error 96.
  void ReadMatFile(const utlBstring& path, matMatrix3D& axes, matVector3D& origin, int& mode);
  // An XMAT file; one that is no well-formed XML is error 81 with the
  // parser's reason.
  void ReadXmatFile(const utlBstring& path, matMatrix3D& axes, matVector3D& origin, int& mode);
  void ReadXmat(const qvxml::Document& document, matMatrix3D& axes, matVector3D& origin, int& mode);
  // The number in the first element that the XPath expression selects;
  // error 76 naming the expression when there is none.
  double ReadNumber(const qvxml::Document& document, std::u16string_view xpath);

 private:
  // Reads the statements of a MAT text into axes and origin.
  void ParseMatText(std::u16string_view text, matMatrix3D& axes, matVector3D& origin);
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* argument = nullptr);

  utlSafePointer<utlInfoOutput> output_;
};
