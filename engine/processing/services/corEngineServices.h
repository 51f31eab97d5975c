#pragma once
// The work behind the engine object's methods for its clients and for the
// option file's script: registers read and set by id, block texts, user
// errors and warnings, the word-format preview, table previews, delta
// workplanes, the date text and the transformer's reset.
//
// Each operation works on the engine's processing state and, on a failure,
// files a numbered error with the state's message output and raises the
// integer 0; what a method then does (fire, clean up, its result code) is the
// engine object's boundary.
#include <cstdint>

#include "compat/object/bstr.h"
#include "compat/object/unknown.h"
#include "compat/object/variant.h"
#include "engine/foundation/formats/corWordFormatPreview.h"
#include "engine/foundation/geometry/matWorkplane3D.h"
#include "engine/foundation/registers/corRegBase.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/processing/processors/corProcessorBase.h"
#include "engine/processing/services/corFormatPreviewSettings.h"

class corEngineServices {
 public:
  // Engine states the services check.
  static constexpr int kStateProcessing = 2;
  static constexpr int kStateFormatPreview = 3;

  explicit corEngineServices(corProcessorBase& state) : state_(state) {}

  // --- Registers ------------------------------------------------------------
  // The register of `id` when it exists; error 90 naming `method` otherwise.
  corRegBase& ExistingRegister(const utlBstring& id, const char16_t* method);
  // The longest text SetParam stores: a few hundred registers of them stay
  // far inside the script's own memory bound.
  static constexpr std::size_t kMaxScriptText = 65536;
  // The value converted to the register's type with the decimals of its
  // word format for the output units; mode 1 marks it updated, 2 not. A
  // text longer than kMaxScriptText is error 116.
  void SetParam(const utlBstring& id, const qvcom::Variant& value, int outputMode);
  // What SetParam refuses before converting: no value (error 59, as a null),
  // a number that is not finite for a numeric register (418), a fraction
  // for an integer register (59) or for the tool or block number (117).
  void RefuseUnsettableValue(const corRegBase& reg, const qvcom::Variant& value);
  // What SetParam refuses of a number for a real register: more digits
  // than its word's decimals can write exactly (162), and, for the point
  // X, Y or Z, a value that puts the machine's slide of that letter beyond
  // its travel (163), the slide read from where the last move left the
  // point and the slide.
  void RefuseUnwritableCoordinate(const corRegBase& reg, double number, int decimals);
  static constexpr int kNumberTooLong = 162;
  static constexpr char16_t kNumberTooLongText[] =
      u"Parameter %pr(%1)% cannot take %2: a number that large cannot be written exactly with %3 decimals";
  static constexpr int kBeyondTravel = 163;
  static constexpr char16_t kBeyondTravelText[] =
      u"Parameter %pr(%1)% cannot take %2: it puts machine axis %1 at %3, beyond its travel from %4 to %5";
  static constexpr int kWholeNumbersOnly = 117;
  static constexpr char16_t kWholeNumbersOnlyText[] = u"Parameter %pr(%1)% takes whole numbers only, not %2";
  // What the script makes the engine keep outside its own heap is bounded:
  // a text handed to a member that keeps or reports it holds at most
  // kMaxScriptText characters (error 118 naming `method`), and the label
  // table at most kMaxLabelCharacters in all (error 119).
  static constexpr int kTextTooLong = 118;
  static constexpr char16_t kTextTooLongText[] = u"Function '%1' cannot take a text of more than %2 characters";
  void RefuseLongText(std::size_t length, const char16_t* method);
  static constexpr std::size_t kMaxLabelCharacters = std::size_t{1} << 24;
  static constexpr int kLabelsFull = 119;
  static constexpr char16_t kLabelsFullText[] =
      u"The labels set by the script cannot hold more than %1 characters in all";
  // Error 119 once labels of `total` characters would be kept.
  void RefuseLabelCharacters(std::size_t total);
  static constexpr std::size_t kMaxRegisters = 65536;
  static constexpr int kTooManyRegisters = 142;
  static constexpr char16_t kTooManyRegistersText[] =
      u"Function '%1' cannot make parameter %pr(%2)%: the engine holds %3 parameters, the most it keeps";
  corRegBase& RegisterMadeIfNeeded(const utlBstring& id, const char16_t* method);
  qvcom::Variant GetParam(const utlBstring& id, int rounding);
  qvcom::Variant GetParamPrevValue(const utlBstring& id, int rounding);
  // These create an untyped register for an unknown id, while the engine
  // holds fewer than kMaxRegisters (error 142 then).
  int IsUpdated(const utlBstring& id);
  void SetUpdatedProperty(const utlBstring& id, int flag);
  double GetCoordinate(const utlBstring& id);

  // --- Block texts ----------------------------------------------------------
  // The text of the block of `name` (an empty name: the executing block),
  // from its items only or, with `advanced`, as normal output makes it.
  // Error 49 outside engine state 2, 91 for a name without a block.
  utlBstring BlockResponse(const utlBstring& name, int engineState, bool advanced);

  // --- User messages --------------------------------------------------------
  // The script's own error: filed under "User error" through register EU;
  // always raises.
  [[noreturn]] void UserError(const utlBstring& text);
  // The script's warning through register WU.
  void UserWarning(const utlBstring& text);

  // --- Previews -------------------------------------------------------------
  // Checks the units and value type (error 47), puts the engine in state 3
  // and defines the preview format; returns the packed flag word.
  int FormatPreviewDefine(const corFormatPreviewSettings& settings, corWordFormatPreview& preview, int& engineState);
  // Error 44 outside state 3.
  utlBstring FormatPreviewGet(const utlBstring& value, corWordFormatPreview& preview, int engineState);
  // The whole text of the table that the model's "/TABLE" element names, its
  // rows evaluated with the model's tools and toolpaths. A model that is no
  // document or has no such element is error 112, an id that names no table
  // of the option file error 113.
  utlBstring PreviewTable(qvcom::IUnknown* model);

  // --- Files and the machine ------------------------------------------------
  // A delta workplane from a MAT or XMAT file (by the extension, error 80
  // for any other), or from an XMAT document object (error 82 for anything
  // else), kept for the next run: `pendingMode` becomes the reader's mode.
  void ReadDeltaWorkplaneFile(const utlBstring& path, matWorkplane3D& pending, int& pendingMode);
  void ReadDeltaWorkplaneDocument(const qvcom::Variant& document, matWorkplane3D& pending, int& pendingMode);
  // The current date and time in a display-form format, which stays the
  // date format of the option file.
  utlBstring GetCurDate(const utlBstring& displayFormat);
  // The linked transformer back at its initial position: its result, or 0
  // without a transformer. A refusal files the transformer's message.
  int ResetMachineCoordinates();

  // --- The positioning planner's way --------------------------------------------
  // A part of the way the planner decided for the command under way
  // (corPositioningPlanner.h): "RISE", "TRAVEL", "DOWN" and "LEVEL" give a
  // height, or nothing where the way has none; "TURN" and "FEED" whether it
  // turns the rotary axes and whether it goes on at feed onto the start.
  // Any other name is error 164.
  qvcom::Variant PositioningWay(const utlBstring& part);
  static constexpr int kUnknownWayPart = 164;
  // The option file's clearance height and approach distance over a cut's
  // start, which every way then takes; a number that is not finite is
  // error 165.
  void PositioningHeights(double clearance, double approach);
  static constexpr int kHeightNotFinite = 165;

  // The flag word of a word format, packed as the option file packs it.
  static int PackFormatFlags(const corFormatPreviewSettings& settings);

 private:
  [[noreturn]] void Fail(int isError, int number, const char16_t* format, const char16_t* a1 = nullptr,
                         const char16_t* a2 = nullptr);

  corProcessorBase& state_;
};
