#pragma once
// A downhill simplex search (Nelder–Mead) over vertices that do their own
// arithmetic: the multi-axis processor's general numeric solver, for chains
// that neither the 4-axis nor the 5-axis engine can solve.
#include <cstdint>
#include <vector>

#include "compat/object/hresult.h"
#include "engine/foundation/util/utlSafePointer.h"

// A vertex of the search. Its creator marks it valid; the search caches its
// objective value in it.
class matSimplexElementBase {
 public:
  std::int32_t isValid = 0;
  double value = 0.0;         // the cached objective value
  const char16_t* className;  // the concrete class's name

  explicit matSimplexElementBase(const char16_t* concreteClassName) : className(concreteClassName) {}
  matSimplexElementBase(const matSimplexElementBase&) = default;
  matSimplexElementBase& operator=(const matSimplexElementBase&) = default;
  virtual ~matSimplexElementBase() = default;

  // The neutral state.
  virtual void Reset() = 0;
  // The objective at this vertex.
  virtual double Evaluate() = 0;
  // Becomes a copy of `other` (a vertex of the same class); value and
  // isValid stay.
  virtual void Assign(const matSimplexElementBase& other) = 0;
  virtual void Add(const matSimplexElementBase& other) = 0;
  virtual void Subtract(const matSimplexElementBase& other) = 0;
  virtual void Scale(double factor) = 0;
  // A non-negative distance to `other`, compared with half the tolerance.
  virtual double Distance(const matSimplexElementBase& other) const = 0;
};

// The search's settings, vertices and outcome.
class matSimplex {
 public:
  // Modes.
  static constexpr std::int32_t kReachGoal = 1;  // search until the best value is below the tolerance
  static constexpr std::int32_t kMinimise = 2;   // search until the simplex has collapsed

  // Outcomes in `status`.
  static constexpr std::int32_t kValidated = 1;  // stays after a search that converged
  static constexpr std::int32_t kBadTolerance = 2;
  static constexpr std::int32_t kBadVertexCount = 3;
  static constexpr std::int32_t kTooManyIterations = 5;
  static constexpr std::int32_t kMissingVertex = 6;
  static constexpr std::int32_t kInvalidVertex = 7;
  static constexpr std::int32_t kBadMode = 8;
  static constexpr std::int32_t kGoalMissed = 9;  // the best vertex is still delivered
  static constexpr std::int32_t kCollapsedApart = 10;

  std::vector<utlSafePointer<matSimplexElementBase>> vertices;  // lastIndex + 1 of them
  double tolerance = 0.0;
  std::int32_t iterations = 0;
  std::int32_t lastIndex = -1;  // the search's dimension
  std::int32_t mode = 0;
  std::int32_t status = 0;

  // Empties the vertices (keeping their room) and resets the fields.
  void Reset();
};

// Runs the search. `result` (the centroid during the search, the best vertex
// at the end) and `trial` are two further vertices of the vertices' class.
// S_OK when the search converged; otherwise E_FAIL with the reason in
// `status` (kGoalMissed still delivers the best vertex into `result`).
qvcom::HRESULT matSimplexMinimize(matSimplex& simplex, matSimplexElementBase& result, matSimplexElementBase& trial);
