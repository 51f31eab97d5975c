#pragma once
// Turns a machine-tool definition into the joints of the processor's
// kinematic chain:
//   BASE_FRAME, TABLE, the table axes from the table outwards, STATIC_BITS,
//   the head axes from the outermost inwards (PIVOT right after the
//   outermost rotary one, or after the last when none is rotary), GAUGE_FACE.
// The definition comes from a file (.mtd or .xml), from a listing text, or
// from the installed template that the configuration record chooses and
// fills. Every document is validated against the installed definition
// schema. Errors are reported through `messages` (under the category the
// caller set) and make the load fail; the caller then updates nothing.
#include <cstdint>
#include <optional>
#include <string>

#include "engine/foundation/geometry/mtkKinematicChain.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "kinematics/mtkTemplateKinematicsData.h"

class utlInfoOutput;
namespace qvxml {
class Node;
}

class mtkKinematicsReader {
 public:
  // Load modes.
  static constexpr int kFromFile = 1;      // text: the file path
  static constexpr int kFromListing = 2;   // text: the definition itself
  static constexpr int kFromTemplate = 3;  // text: only named by a failure message

  utlSafePointer<mtkKinematicChain> chain;
  utlSafePointer<utlInfoOutput> messages;   // null until the processor hands it over
  mtkTemplateKinematicsData configuration;  // kept across loads

  explicit mtkKinematicsReader(mtkKinematicChain* target) : chain(target) {}

  // Resets the configuration record, nothing else.
  void Reset() { configuration.Reset(); }

  // Loads a definition into the chain, whose joints are replaced once the
  // document has been parsed and validated. `installationRoot` is the folder
  // that holds file/browser (with its trailing separator); without one the
  // schema and the templates cannot be found. Returns 0 when the chain was
  // built, E_FAIL after a reported error.
  int Load(const utlBstring& text, int mode, const std::optional<std::string>& installationRoot);
  // The same with the root found from this library's own path.
  int Load(const utlBstring& text, int mode);

  // The installed template for the configuration; empty (after reporting
  // 603 when there is no root) when none can be named.
  std::string GetTemplatePath(const std::optional<std::string>& installationRoot);

 private:
  // Reports an error and raises utlReportedError, which Load turns into its result.
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* argument = nullptr);
  void Report(int number, const char16_t* format, const char16_t* argument = nullptr);

  void OpenDocument(utlBstring text, int mode, const std::optional<std::string>& installationRoot,
                    const utlBstring& folder);
  void ReadMachine(const utlBstring& folder, const qvxml::Node& root);
  void ReadTableChain(const utlBstring& folder, const qvxml::Node& root);
  void ReadTableAttachPoint(const qvxml::Node& machine, mtkJoint& joint);
  void ReadHeadChain(const utlBstring& folder, const qvxml::Node& root);
  void ReadHeadAttachPoint(const qvxml::Node& machine, mtkJoint& joint);
  // The joint of an axis part (null for an axis-less base part, whose models
  // go to BASE_FRAME).
  utlSmartPtr<mtkJoint> ReadAxis(const utlBstring& folder, const qvxml::Node& part, std::int32_t location);
  void ReadModelList(const utlBstring& folder, const qvxml::Node& part, mtkJoint& joint);
  // The point X, Y, Z of `node`; error 621 for one farther from the origin
  // than any machine reaches (`where` names the node in the message).
  matVector3D ReadPoint(const qvxml::Node& node, const utlBstring& where);
  matVector3D ReadDirection(const qvxml::Node& node);
  // An attribute's number; `fallback` when it is left out. Anything but a
  // finite number is refused naming the node, the attribute and the line.
  double ReadNumber(const qvxml::Node& node, std::u16string_view attribute, double fallback);
  // Walks from a chain end up to the machine element, reading each enclosing
  // part's axis; `take` receives each joint made, innermost first.
  template <class Take>
  void WalkChain(const utlBstring& folder, const qvxml::Node& end, std::int32_t location, Take take);
};
