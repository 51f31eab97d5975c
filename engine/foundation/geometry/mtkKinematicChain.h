#pragma once
// The machine's kinematic chain: its joints in one order, from the end of the
// table chain through the base to the head chain and the tool.
//
// The chain belongs to the transformer. The engine reaches the transformer's
// own chain through the raw pointer of ImxsTrsLink::GetKinematicChain, reads
// its joints, finds them by name and brings their world positions up to date
// itself (UpdateJointFrames). Both libraries compile this one definition, and
// the member order of this class and of everything it embeds (mtkJoint,
// mtkJointCoord, mtkPosition, mtkMachineCoordSet, the geometry values) is
// fixed: the transformer's own operations are added to these classes, never
// to copies of them. The same holds for matTolerances.
//
// Names: the joint's double "reference value" is `initialValue`, its frame
// relative to the previous joint is `link`, its origin in that joint's frame
// is `reference`; the chain's running product of the links is `frame`, its
// message output `messages`. A coordinate's kind is `mtkJointCoord::type`. A
// position's machine axis values are `mtkPosition::axes`, its joint
// coordinates `mtkPosition::coords`. The tolerances' linearisation values are
// `interpolationLinear` and `interpolationAngular`.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "engine/foundation/geometry/matFrame3D.h"
#include "engine/foundation/geometry/matVector3D.h"
#include "engine/foundation/geometry/mtkJoint.h"
#include "engine/foundation/geometry/mtkMachineCoordSet.h"
#include "engine/foundation/geometry/mtkMeshFile.h"
#include "engine/foundation/geometry/mtkPosition.h"
#include "engine/foundation/util/utlBstring.h"
#include "engine/foundation/util/utlSafePointer.h"
#include "engine/foundation/util/utlSmartPtr.h"

class utlInfoOutput;

class mtkKinematicChain {
 public:
  utlSafePointer<utlInfoOutput> messages;    // the transformer's message output
  std::deque<utlSmartPtr<mtkJoint>> joints;  // chain order
  std::int32_t kinematicType = 0;            // 0 undefined, 1 three linear axes, 2/5/9 one/two/three rotary more
  std::int32_t valid = 0;                    // 1 after the transformer's successful update
  // 1 while `frame` and every joint's `world` match the current values. Set
  // by UpdateJointFrames; the transformer clears it when the chain is cleared
  // and whenever a joint's value changes.
  std::int32_t framesValid = 0;
  // The running product of the joints' links, link1·link2·…·linkN after
  // UpdateJointFrames.
  matFrame3D frame;

  // Members of the transformer; the engine reads and writes none of them.
  mtkMachineCoordSet axes;  // first letters of the axis names, one value per letter
  std::deque<utlSafePointer<mtkJoint>> allAxes;
  std::deque<utlSafePointer<mtkJoint>> linearAxes;
  std::deque<utlSafePointer<mtkJoint>> rotaryAxes;
  utlSafePointer<mtkJoint> pivot;
  utlSafePointer<mtkJoint> gaugeFace;
  matVector3D attachPoint;
  mtkPosition initialPosition;
  mtkBoundBox bounds;
  std::int32_t attachCode = 0;  // how attachPoint is chosen (kAttach...)
  matVector3D userPoint;

  // Added after the shared members: the joints named X, Y and Z, found once
  // by Update so that a position's machine XYZ needs no search by name.
  utlSafePointer<mtkJoint> xAxis;
  utlSafePointer<mtkJoint> yAxis;
  utlSafePointer<mtkJoint> zAxis;

  // A coordinate set holds one record per joint, so a chain has at most
  // this many joints.
  static constexpr int kMaxJoints = mtkInternalCoordSet::kSize;

  // Modes of GetCoordinates and SetCoordinates.
  static constexpr int kAllAxes = 0;
  static constexpr int kRotaryAxesOnly = 2;
  static constexpr int kLinearAxesOnly = 3;

  // Values of attachCode.
  static constexpr std::int32_t kAttachNone = 0;
  static constexpr std::int32_t kAttachToolTip = 1;    // the tool tip of the initial position
  static constexpr std::int32_t kAttachGaugeFace = 2;  // the gauge face's world point
  static constexpr std::int32_t kAttachPivot = 3;      // the pivot's world point
  static constexpr std::int32_t kAttachUserPoint = 4;  // the point the caller set

  mtkKinematicChain() { Clear(); }
  mtkKinematicChain(const mtkKinematicChain&) = delete;
  mtkKinematicChain& operator=(const mtkKinematicChain&) = delete;

  // Empties the chain (releasing every joint) and its lists; attachCode,
  // userPoint and `frame` stay.
  void Clear();

  // The first joint, in chain order, whose coordinate name equals `name`
  // exactly (case-sensitive, the whole text); empty when none does.
  utlSafePointer<mtkJoint> FindJoint(const utlBstring& name) const;
  // Inserts the joint after the one at `position` (zero-based, chain
  // order); appends it when that is the last joint or past the end.
  void InsertJointAfter(std::size_t position, utlSmartPtr<mtkJoint> joint);
  // Inserts the joint after the first one named `name` (exact comparison);
  // appends it when none is.
  void InsertJointAfterName(const utlBstring& name, utlSmartPtr<mtkJoint> joint);

  // Brings every joint's world position up to date: each joint's world point
  // is its reference point carried through the links of all joints before
  // it, its world vector the Z axis of that product. Does nothing while
  // framesValid is set.
  void UpdateJointFrames();
  // UpdateJointFrames for a caller that, since the frames were last brought
  // up to date, has moved linear joints by SetValue and nothing else: bit i
  // of `moved` set for each joint i (chain order) whose SetValue changed it.
  // The joints in front of the first of them keep their world positions,
  // every rotation, direction and reference stays, and only the moved
  // joints' translations are turned again, so only the points from the
  // first one on are summed again. The same bits as a full update; a full
  // update where the frames were never brought up to date.
  void UpdateJointFramesAfterLinearMoves(std::uint32_t moved);

  // The transformer's operations. Errors are reported through `messages`
  // (under the category its caller selected) and then raise utlReportedError.

  // Recomputes every joint's link, the axis lists and letters, the
  // kinematic type and the initial position; leaves every axis at its
  // initial value. Refuses a chain of more than kMaxJoints joints, a zero
  // axis direction and a "PIVOT" with no joint in front of it (valid stays
  // 0). Returns 1.
  int Update();
  // Checks every joint's limits, initial value and direction; reports and
  // raises the first failure. 0 when a joint's link was never computed,
  // else 1.
  int CheckLimits();
  // The initial position with every axis at 0 (the axes stay there), and
  // the attach point that attachCode asks for.
  void SetupInitialPosition();

  // Fills `set` with the coordinates of the axes that `mode` selects
  // (kAllAxes, kRotaryAxesOnly, kLinearAxesOnly), record i for joint i;
  // locked axes only when `all` is non-zero.
  void GetCoordinates(mtkInternalCoordSet& set, int mode, int all) const;
  // Sets the joints from the linear and rotary records that `mode` selects.
  void SetCoordinates(const mtkInternalCoordSet& set, int mode);
  // Sets the joint of that name (degrees for a rotary joint); 0 when no
  // joint has the name.
  int SetAxisValue(const utlBstring& name, double value);
  // The axis letters with each letter's axis value (degrees for a rotary
  // axis). Where two axes share a letter, the first one's value stands.
  const mtkMachineCoordSet& GetAxisValues();
  // Every linear, then every rotary axis to 0.
  void ZeroAxes();

  // The joint at a zero-based position in chain order (the first one for
  // an index of 0 or less); empty at or past the end.
  utlSafePointer<mtkJoint> JointAt(int index) const;
  int CountRotaryAndRigidJoints() const;
  int CountHeadRotaryAxes() const;

  // Forward kinematics: points and directions of the tool frame (the frame
  // after the last joint) in machine coordinates.
  void ToolPointToBase(matVector3D& point) const;
  void ToolVectorToBase(matVector3D& vector) const;
  matVector3D GetToolTip() const;
  matVector3D GetToolVector() const;
  // The tool tip and vector into `position`; its other members stay.
  void GetToolPosition(mtkSpacePosition& position) const;
  // Turns a vector about each rotary axis's defined direction by its value,
  // from the last rotary axis to the first.
  void RotateByRotaryAxes(matVector3D& vector) const;
  // The values of the axes X, Y and Z plus the attach point.
  matVector3D GetMachineXYZ();
  // The gauge face's world point.
  matVector3D GetGaugeFacePoint();

  // Appends the chain report: kinematic type, rotary axes by table and
  // head, and an entry per axis, pivot and gauge face.
  void GetInfoText(utlBstring& text) const;
  // The machine written as a machine-tool definition (XML text), a
  // normalised form that reads back into the same joints
  // (mtkDefinitionListing.h). Returns 0.
  int GetListing(utlBstring& text) const;

  // Draws every joint's meshes, in chain order, into the caller's current
  // OpenGL context. Defined by the transformer library, which links OpenGL
  // (kinematics/mtkMeshDrawing.cpp); the engine never draws.
  void Draw();
  // Each joint's box becomes the union of its meshes' boxes and the chain's
  // `bounds` the union of the joints'; meshes not read yet add nothing.
  void ComputeBounds();

  // Tokens for objects that refer to this chain or to its joints without
  // owning them (the scriptable chain and joint objects): the first expires
  // with the chain, the second also whenever Clear releases the joints.
  std::weak_ptr<const void> Lifetime() const { return lifetime_; }
  std::weak_ptr<const void> JointsLifetime() const { return jointsLifetime_; }

  // Changes whenever the joints, their kinds or their links may have changed
  // otherwise than by an axis value (Clear, Update, an insertion), so that
  // what a caller worked out once for the machine is worked out again.
  std::uint64_t StructureSerial() const { return structureSerial_; }
  // Counts the updates of the frames: `frame` stays as it is while the
  // count does, so that what a caller worked out from it holds till then.
  std::uint64_t FrameUpdates() const { return frameUpdates_; }
  // Counts the updates of the frames that may have turned them: the
  // rotation of `frame` stays as it is while the count does (moving slides
  // leaves it).
  std::uint64_t TurningUpdates() const { return turningUpdates_; }

 private:
  std::shared_ptr<const void> lifetime_ = std::make_shared<char>();
  std::shared_ptr<const void> jointsLifetime_;
  std::uint64_t structureSerial_ = 1;
  // The joints of a coordinate set's records (the first kMaxJoints in chain
  // order), found again after a change of structure or of the joint count.
  std::array<mtkJoint*, kMaxJoints> recordJoints_{};
  std::size_t recordJointCount_ = 0;
  std::uint64_t recordJointsSerial_ = 0;
  std::size_t recordJointsFor_ = 0;  // joints.size() when they were found

  void FindRecordJoints();

  // What UpdateJointFrames composed, joint by joint, for the last few poses
  // of the rotary axes: the link rotation it took, the rotation of the
  // product after the joint and the joint's world direction. A linear axis
  // moves only its link's translation, and a move poses the machine at its
  // start, its end and between them again and again; so while the links in
  // front of a joint have the rotations of a remembered pose bit for bit,
  // the rotations are that pose's and only the translations are computed
  // again. A pose's entries [0, count) belong to one run of products; the
  // lists grow with the chain and are never shortened. With the rotation in
  // front of a joint unchanged, its reference point and its link's
  // translation turned by that rotation are taken up too while they are bit
  // for bit the ones turned before: only the sums with the translation in
  // front are computed again.
  struct ComposedRotation {
    matMatrix3D link;
    matMatrix3D product;
    matVector3D worldVector;
    matVector3D reference;
    matVector3D turnedReference;  // reference turned by the rotation in front
    matVector3D translation;
    matVector3D turnedTranslation;  // the link's translation turned likewise
  };
  struct ComposedPose {
    std::vector<ComposedRotation> entries;
    std::size_t count = 0;
    std::uint64_t lastUse = 0;
  };
  static constexpr std::size_t kPosesRemembered = 3;
  std::array<ComposedPose, kPosesRemembered> composed_;
  std::size_t currentPose_ = 0;
  std::uint64_t frameUpdates_ = 0;
  std::uint64_t turningUpdates_ = 0;
  // The translation of the product of the links in front of each joint, as
  // the last update summed it; valid while the frames are.
  std::vector<matVector3D> translationsInFront_;
  // Every entry of the current pose holds the translation of its joint's
  // link as the last update found it: false when that update took up a
  // remembered pose part way, whose entries in front of that joint it did
  // not walk.
  bool entriesMatchLinks_ = false;

  // The pose other than `pose` that has the link rotation `rotation` at
  // joint i and the links of `pose` in front of it; null when none has.
  ComposedPose* RememberedPoseWith(std::size_t i, const matMatrix3D& rotation, const ComposedPose& pose);
  // The pose least recently used but `pose`, given the entries of `pose` in
  // front of joint i, to be composed on from there.
  ComposedPose& PoseBranchingAt(std::size_t i, const ComposedPose& pose);

  // Reports error `number` through `messages` and raises utlReportedError.
  [[noreturn]] void Fail(int number, const char16_t* format, const char16_t* a1 = nullptr, const char16_t* a2 = nullptr,
                         const char16_t* a3 = nullptr, const char16_t* a4 = nullptr) const;
  // The joint, or a reported error naming it when the chain has none.
  mtkJoint& Required(const utlSafePointer<mtkJoint>& joint, const char16_t* name) const;
};
