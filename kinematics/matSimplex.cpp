/*
 * Minimises an objective by moving a simplex of vertices that do their own arithmetic.
 * matSimplexMinimize validates the settings and evaluates every vertex once; then each pass ranks
 * the vertices, builds the centroid in `result`, tests for an end and lets Step overwrite vertices
 * in place. Ranking and convergence read only the cached values, so whoever moves a vertex must
 * follow up with Evaluate or CopyVertex.
 */
#include "kinematics/matSimplex.h"

#include <cstddef>

namespace {

constexpr double kSmallestTolerance = 1e-12;
constexpr std::int32_t kGoalIterations = 1000;  // before this, a goal search does not stop on a collapse
constexpr std::int32_t kMaxIterations = 5000;

using Vertex = matSimplexElementBase;

// A copy with the cached value and flag.
void CopyVertex(Vertex& to, const Vertex& from) {
  to.Assign(from);
  to.value = from.value;
  to.isValid = from.isValid;
}

void Evaluate(Vertex& vertex) { vertex.value = vertex.Evaluate(); }

std::int32_t Validate(const matSimplex& s) {
  if (s.tolerance < kSmallestTolerance || s.tolerance >= 1.0) return matSimplex::kBadTolerance;
  // An empty vector with lastIndex −1 passes the count comparison, because −1 converted to size_t
  // wraps to 0 when 1 is added; the sign test is what refuses it.
  if (static_cast<std::size_t>(s.lastIndex) + 1 != s.vertices.size() || s.lastIndex < 0)
    return matSimplex::kBadVertexCount;
  // Runs from the back, so with several bad vertices the last one decides the status.
  for (auto vertex = s.vertices.rbegin(); vertex != s.vertices.rend(); ++vertex) {
    if (vertex->IsNull()) return matSimplex::kMissingVertex;
    if ((*vertex)->isValid == 0) return matSimplex::kInvalidVertex;
  }
  if (s.mode != matSimplex::kReachGoal && s.mode != matSimplex::kMinimise) return matSimplex::kBadMode;
  return matSimplex::kValidated;
}

// The indexes of the worst, second-worst and best vertices (the first of equals).
struct Ranking {
  std::size_t worst = 0, secondWorst = 0, best = 0;
};

Ranking Rank(const std::vector<utlSafePointer<Vertex>>& vertices) {
  Ranking r;
  for (std::size_t i = 1; i < vertices.size(); ++i) {
    if (vertices[i]->value > vertices[r.worst]->value) r.worst = i;
    if (vertices[i]->value < vertices[r.best]->value) r.best = i;
  }
  // Any index but the worst will do as a start. Index 1 must exist, which holds because a single
  // vertex never gets this far.
  r.secondWorst = r.worst == 0 ? 1 : 0;
  for (std::size_t i = 0; i < vertices.size(); ++i)
    if (i != r.worst && vertices[i]->value > vertices[r.secondWorst]->value) r.secondWorst = i;
  return r;
}

// The centroid of every vertex but the worst, into `centroid`.
void Centroid(const std::vector<utlSafePointer<Vertex>>& vertices, std::size_t worst, Vertex& centroid) {
  centroid.Reset();
  bool first = true;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (i == worst) continue;
    // Copying the first vertex, rather than adding it to the reset centroid, also hands over
    // isValid and whatever else Assign carries.
    if (first) CopyVertex(centroid, *vertices[i]);
    else
      centroid.Add(*vertices[i]);
    first = false;
  }
  centroid.Scale(1.0 / static_cast<double>(vertices.size() - 1));
}

enum class Verdict { kContinue, kConverged, kStop };

Verdict ConvergenceTest(matSimplex& s, const Ranking& r) {
  const auto& vertices = s.vertices;
  const double best = vertices[r.best]->value, worst = vertices[r.worst]->value;
  if (s.mode == matSimplex::kReachGoal) {
    if (best < s.tolerance) return Verdict::kConverged;
    // A goal search may pass through a collapsed simplex and still improve, so the tests below
    // wait for 1000 iterations.
    if (s.iterations < kGoalIterations) return Verdict::kContinue;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    if (i == r.best || !(vertices[i]->Distance(*vertices[r.best]) > 0.5 * s.tolerance)) continue;
    if (s.iterations <= kMaxIterations) return Verdict::kContinue;
    s.status = matSimplex::kTooManyIterations;
    return Verdict::kStop;
  }
  // The vertices lie together here, yet their values do not, as on both sides of a step in the
  // objective.
  if (worst - best >= s.tolerance) {
    s.status = matSimplex::kCollapsedApart;
    return Verdict::kStop;
  }
  if (s.mode == matSimplex::kMinimise) return Verdict::kConverged;
  s.status = matSimplex::kGoalMissed;
  return Verdict::kStop;
}

// One step of the search: reflect the worst vertex through the centroid,
// then expand, accept, contract or shrink.
void Step(matSimplex& s, const Ranking& r, const Vertex& centroid, Vertex& trial) {
  const auto& vertices = s.vertices;
  Vertex& worst = *vertices[r.worst];
  Vertex& best = *vertices[r.best];
  const double bestValue = best.value, worstValue = worst.value;

  // Reflection is 2c − worst: in one dimension, with c = 1 and worst = 0, the trial lands on 2 and
  // the expansion below on 3.
  trial.Assign(centroid);
  trial.Scale(2.0);
  trial.Subtract(worst);
  Evaluate(trial);

  if (trial.value < bestValue) {
    worst.Assign(trial);  // expansion: c + 2·(reflection − c)
    worst.Subtract(centroid);
    worst.Scale(2.0);
    worst.Add(centroid);
    Evaluate(worst);
    // The expansion was built in the worst vertex itself; if it does not beat the best, the
    // reflection, still held in `trial`, takes its place.
    if (!(worst.value < bestValue)) CopyVertex(worst, trial);
    return;
  }
  if (trial.value < vertices[r.secondWorst]->value) {
    CopyVertex(worst, trial);
    return;
  }
  // Taking over a reflection that beats the old worst decides the side of the contraction: with c
  // = 1, worst = 0 and reflection 2 it lands on 1.5, otherwise on 0.5.
  if (trial.value < worstValue) CopyVertex(worst, trial);
  trial.Assign(worst);  // contraction: c + 0.5·(worst − c)
  trial.Subtract(centroid);
  trial.Scale(0.5);
  trial.Add(centroid);
  Evaluate(trial);
  if (trial.value < bestValue) {
    CopyVertex(worst, trial);
    return;
  }
  for (std::size_t i = 0; i < vertices.size(); ++i) {  // shrink towards the best
    // The best must stay put: the others are halved towards it, and subtracting it from itself
    // would wipe it out.
    if (i == r.best) continue;
    Vertex& vertex = *vertices[i];
    vertex.Subtract(best);
    vertex.Scale(0.5);
    vertex.Add(best);
    Evaluate(vertex);
  }
}

}  // namespace

void matSimplex::Reset() {
  vertices.clear();
  tolerance = 0.0;
  iterations = 0;
  lastIndex = -1;
  mode = 0;
  status = 0;
}

qvcom::HRESULT matSimplexMinimize(matSimplex& s, matSimplexElementBase& result, matSimplexElementBase& trial) {
  s.status = matSimplex::kValidated;
  s.status = Validate(s);
  if (s.status != matSimplex::kValidated) return qvcom::E_FAIL;
  s.iterations = 0;

  if (s.lastIndex == 0) {
    CopyVertex(result, *s.vertices[0]);
    // The fresh value is only compared; result.value stays the one cached in the vertex.
    if (s.mode == matSimplex::kReachGoal && result.Evaluate() > s.tolerance) return qvcom::E_FAIL;
    return qvcom::S_OK;
  }

  for (auto& vertex : s.vertices) Evaluate(*vertex);
  for (;;) {
    const Ranking r = Rank(s.vertices);
    Centroid(s.vertices, r.worst, result);
    const Verdict verdict = ConvergenceTest(s, r);
    if (verdict == Verdict::kConverged) {
      // Until here `result` holds the centroid, so the best vertex has to be copied over it.
      CopyVertex(result, *s.vertices[r.best]);
      return qvcom::S_OK;
    }
    if (verdict == Verdict::kStop) {
      if (s.status == matSimplex::kGoalMissed) CopyVertex(result, *s.vertices[r.best]);
      return qvcom::E_FAIL;
    }
    ++s.iterations;
    Step(s, r, result, trial);
  }
}
