// The transformer object's positions: aims in, machine positions out.
#include "kinematics/mxsTrsLink.h"

#include <cstdlib>

#include "engine/foundation/util/utlReportedError.h"

namespace {

// The processor's refusals of a position beyond an axis's travel.
constexpr int kLinearAxisLimit = 229;
constexpr int kRotaryAxisLimit = 232;

// Reads three values without a null check, so callers test the pointer first. The same holds for
// Write below.
matVector3D VectorOf(const double values[3]) { return matVector3D(values[0], values[1], values[2]); }

void Write(const matVector3D& v, double out[3]) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
}

}  // namespace

qvcom::HRESULT mxsTrsLink::Possible(const double position[3], const double toolVector[3], int* isPossible) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(isPossible, u"Possible");
    Require(position, u"Possible");
    Require(toolVector, u"Possible");
  });
}

qvcom::HRESULT mxsTrsLink::Connected(const double position[3], const double toolVector[3], std::int32_t,
                                     int* isConnected) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(isConnected, u"Connected");
    Require(position, u"Connected");
    Require(toolVector, u"Connected");
  });
}

// Takes the next aim from where the machine stands; the resulting positions are then fetched one
// by one with GoToNextLinearizedPosition or GetNextLinearizedMove. isSet is written only on
// success, so after a failure it still holds the caller's value.
qvcom::HRESULT mxsTrsLink::SetPosition(const double position[3], const double toolVector[3], std::int32_t isRapid,
                                       int* isSet) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(isSet, u"SetPosition");
    Require(position, u"SetPosition");
    Require(toolVector, u"SetPosition");
    matVector3D vector = VectorOf(toolVector);
    // Must come before Normalize, since a zero vector has no direction. Any other length is
    // accepted: (0, 0, 2) becomes (0, 0, 1).
    if (vector.IsZero(matZeroTolerance)) Fail(213, u"Toolvector can't be zero");
    vector.Normalize();
    processor_.SetRapid(isRapid);
    mtkSpacePosition aim(VectorOf(position), vector, vector, -1.0);
    // A move that cannot be made has reported why, or goes out as unexpected.
    if (processor_.SetAimPosition(aim) == 0) throw utlReportedError();
    configurationFlag_ = 0;
    *isSet = 1;
  });
}

// Starts a run of positions afresh, where SetPosition continues one. It runs with kKeep because it
// decides for itself when to clean up; a null argument fails before the try and leaves the machine
// as it is.
qvcom::HRESULT mxsTrsLink::Reset(const double position[3], const double toolVector[3], int* isReset) {
  return Run(
      utlInfoOutput::kMultiaxisError,
      [&] {
        Require(isReset, u"Reset");
        Require(position, u"Reset");
        Require(toolVector, u"Reset");
        matVector3D vector = VectorOf(toolVector);
        vector.Normalize();
        processor_.SetRapid(0);
        mtkSpacePosition aim(VectorOf(position), vector, vector, -1.0);
        try {
          if (processor_.ResetAndAim(aim) == 0) throw utlReportedError();
        } catch (const utlReportedError&) {
          // A position beyond an axis's travel leaves the machine at its initial
          // position, whole: the caller may go on from there (the machine is
          // placed there, it does not move there). Anything else cleans up.
          const int number = std::abs(messages_.GetStoredCode()) & 0x3FF;
          // The mask keeps the low ten bits, 0 to 1023, after the sign is dropped: a stored -229
          // and a stored 1253 (1024 + 229) both give 229, the linear limit.
          if (number != kLinearAxisLimit && number != kRotaryAxisLimit) {
            CleanUp();
            throw;
          }
          // A copy, so that the call below works on its own aim and not on the chain's stored
          // initial position.
          mtkSpacePosition initial = processor_.chain.initialPosition.space;
          processor_.ResetAndAim(initial);
          // Passes on the original refusal: although the machine now stands at its initial
          // position, the caller still gets a failure and isReset is not set.
          throw;
        }
        configurationFlag_ = 0;
        *isReset = 1;
      },
      OnFailure::kKeep);
}

// Goes to the same place as the fallback in Reset, but on request. Nothing is written through the
// pointer.
qvcom::HRESULT mxsTrsLink::ResetMachineCoordinates(int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    mtkSpacePosition aim = processor_.chain.initialPosition.space;
    processor_.ResetAndAim(aim);
  });
}

// Pairs with RestoreTransformerStateFromBackup; the processor does the saving and restoring, and
// neither call writes through its pointer.
qvcom::HRESULT mxsTrsLink::BackupCurrentTransformerState(int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] { processor_.BackupState(); });
}

qvcom::HRESULT mxsTrsLink::RestoreTransformerStateFromBackup(int*) {
  return Run(utlInfoOutput::kMultiaxisError, [&] { processor_.RestoreState(); });
}

// Gives one position per call; callers repeat it until isSuccessful is 0. GetNextLinearizedMove
// draws on the same sequence, so a position fetched by one is not seen again by the other.
qvcom::HRESULT mxsTrsLink::GoToNextLinearizedPosition(mtkMachineCoordSet* machineCoords, double outputPoint[3],
                                                      double toolVector[3], double* feedrate, int* isSuccessful) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(machineCoords, u"GoToNextLinearizedPosition");
    if (isSuccessful) *isSuccessful = 0;
    const mtkPosition* next = processor_.NextLinearizedPosition();
    // The end of the sequence is no failure: this leaves only the lambda, with isSuccessful at 0
    // and the other outputs untouched.
    if (!next) return;
    mxsCopyAxes(next->axes, *machineCoords);
    if (outputPoint) Write(next->outputPoint, outputPoint);
    if (toolVector) Write(next->space.vector, toolVector);
    if (feedrate) *feedrate = next->feedRate;
    if (isSuccessful) *isSuccessful = 1;
  });
}

// Advances like GoToNextLinearizedPosition, but sorts the axis values by letter and gives the
// model point instead of the output point. Rotary values fill the three angles in axis order: with
// names "CAXYZ", azimuth gets C, elevation gets A and thirdTilted is not written.
qvcom::HRESULT mxsTrsLink::GetNextLinearizedMove(double* azimuth, double* elevation, double* thirdTilted,
                                                 double machineToolXyz[3], double modelPoint[3], double toolVector[3],
                                                 double* feedrate, int* isSuccessful) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    if (isSuccessful) *isSuccessful = 0;
    const mtkPosition* next = processor_.NextLinearizedPosition();
    if (!next) return;
    double* const angles[] = {azimuth, elevation, thirdTilted};
    std::size_t angle = 0;
    const mtkMachineCoordSet& axes = next->axes;
    // Each character of names is one axis and shares its index with values; the shorter of the two
    // ends the loop.
    for (std::size_t i = 0; i < axes.names.size() && i < axes.values.size(); ++i) {
      const char16_t letter = axes.names[i];
      const double value = axes.values[i];
      if (letter == u'X' || letter == u'Y' || letter == u'Z') {
        // The letters are consecutive, so X, Y and Z give the indices 0, 1 and 2.
        if (machineToolXyz) machineToolXyz[letter - u'X'] = value;
        continue;
      }
      const utlSafePointer<mtkJoint> joint = processor_.chain.FindJoint(utlBstring(std::u16string(1, letter)));
      // The last test keeps a fourth rotary axis from running past the three angles; its value is
      // dropped.
      if (!joint || joint->coordinate.type != mtkJointRotary || angle == std::size(angles)) continue;
      // The slot is used up even when its pointer is null, so a caller who passes no azimuth still
      // gets the second rotary axis in elevation.
      if (double* target = angles[angle++]) *target = value;
    }
    if (modelPoint) Write(next->space.point, modelPoint);
    if (toolVector) Write(next->space.vector, toolVector);
    if (feedrate) *feedrate = next->feedRate;
    if (isSuccessful) *isSuccessful = 1;
  });
}

// Copies the last connected position without advancing the sequence, so it can be called between
// fetches.
qvcom::HRESULT mxsTrsLink::GetLastConnectedPos2(mtkPosition* position) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(position, u"GetLastConnectedPos2");
    mxsCopyPosition(processor_.LastConnected(), *position);
  });
}

qvcom::HRESULT mxsTrsLink::GetMachineCoordSet(mtkMachineCoordSet* machineCoords) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    Require(machineCoords, u"GetMachineCoordSet");
    mxsCopyAxes(processor_.LastConnected().axes, *machineCoords);
  });
}

qvcom::HRESULT mxsTrsLink::GetLastConnectedPos(double*, double*, double*, double*) {
  return Run(utlInfoOutput::kMultiaxisError, [] {});
}

// Sets the tool length and the kind of output point together. Only what differs from the current
// setting is applied, so repeating a call does not disturb the machine.
qvcom::HRESULT mxsTrsLink::SetGeometryCompensation(int outputPointCode, double toolLengthCompensation, int* result) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    // Refused before anything changes. The result is written first because Fail does not return.
    if (toolLengthCompensation < 0.0) {
      if (result) *result = 0;
      Fail(219, u"Negative tool length is not allowed");
    }
    int code = outputPointCode;
    if (code < mxsProcessor::kOutputToolTip || code > mxsProcessor::kOutputMachineXYZ) {
      // Reported, but the call goes on without an output point.
      messages_.Error(1, 2, u"Wrong setting of geometry compensation (unknown type of output point)");
      code = mxsProcessor::kNoOutputPoint;
    }
    bool changed = false;
    if (toolLengthCompensation != toolLength_) {
      toolLength_ = toolLengthCompensation;
      // The length enters the chain as a negative GAUGE_FACE value: 80 is set as -80. It has to be
      // in place before the initial position is set up again and the machine is kept for the new
      // tool.
      processor_.chain.SetAxisValue(u"GAUGE_FACE", -toolLengthCompensation);
      processor_.chain.SetupInitialPosition();
      processor_.KeepMachineForNewTool();
      changed = true;
    }
    if (code != processor_.outputPointCode) {
      processor_.SetOutputPointCode(code);
      changed = true;
    }
    // Done once, after both settings are in, so a call that changes length and code never
    // recomputes from a half-changed state.
    if (changed) processor_.RecomputeConnected();
    // Recorded on every accepted call, changed or not. A length of 0 gives mode 1 and any other,
    // such as 80, gives mode 2.
    Configuration().toolLength = toolLengthCompensation;
    Configuration().toolLengthMode = toolLengthCompensation == 0.0 ? 1 : 2;
    if (result) *result = 1;
  });
}

qvcom::HRESULT mxsTrsLink::RotateVectorByMachineAngles(const double inputToolVector[3], double toolVector[3],
                                                       int* result) {
  return Run(utlInfoOutput::kMultiaxisError, [&] {
    if (!toolVector || !inputToolVector) {
      if (result) *result = 0;
      Fail(220, u"Wrong pointer to toolvector");
    }
    matVector3D vector = VectorOf(inputToolVector);
    // A zero input stands for the configured initial tool vector. As the work is done on a local
    // copy, input and output may be the same array.
    if (vector.IsZero(matZeroTolerance)) vector = Configuration().initialToolVector;
    processor_.chain.RotateByRotaryAxes(vector);
    Write(vector, toolVector);
    if (result) *result = 1;
  });
}
