#include "engine/foundation/geometry/mtkPosition.h"

void mtkInternalCoordSet::Merge(const mtkInternalCoordSet& source) {
  for (int i = 0; i < kSize; ++i)
    if (source[i].type != mtkJointNone) (*this)[i] = source[i];
}

void mtkInternalCoordSet::SelectType(const mtkInternalCoordSet& source, std::int32_t axisType, int includeLocked) {
  if (this == &source) {
    Reset();  // the reset clears the source as well
    return;
  }
  // A record left out is cleared, without being cleared first and copied
  // over then.
  for (int i = 0; i < kSize; ++i) {
    if (source[i].type == axisType && ((includeLocked != 0) || (source[i].locked == 0))) (*this)[i] = source[i];
    else
      (*this)[i].Clear();
  }
}

int mtkInternalCoordSet::CountRotary() const {
  int count = 0;
  for (const auto& record : records)
    if (record.type == mtkJointRotary) ++count;
  return count;
}

double mtkInternalCoordSet::MaxLimitFactor(int* index) const {
  double best = 1.0;
  int bestIndex = -1;
  for (int i = 0; i < kSize; ++i) {
    if ((*this)[i].limitState == mtkUnlimited) continue;
    const double factor = (*this)[i].LimitFactor();
    if (factor > best) {
      best = factor;
      bestIndex = i;
    }
  }
  if (index) *index = bestIndex;
  return best;
}

void mtkInternalCoordSet::Add(const mtkInternalCoordSet& other) {
  for (int i = 0; i < kSize; ++i) (*this)[i].SetValue((*this)[i].value + other[i].value);
}

void mtkInternalCoordSet::Subtract(const mtkInternalCoordSet& other) {
  for (int i = 0; i < kSize; ++i) (*this)[i].SetValue((*this)[i].value - other[i].value);
}

void mtkInternalCoordSet::Scale(double factor) {
  for (auto& record : records) record.SetValue(record.value * factor);
}

mtkInternalCoordSet mtkInternalCoordSet::Sum(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b) {
  mtkInternalCoordSet sum(a);
  sum.Add(b);
  return sum;
}

void mtkInternalCoordSet::Midpoint(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b,
                                   mtkInternalCoordSet& out) {
  // Record by record, in place: out may be a or b, and record i reads only
  // the records i of a and b.
  for (int i = 0; i < kSize; ++i) {
    const mtkJointCoord& from = a[i];
    const double sum = from.value + b[i].value;
    out[i].CopyRecordWithValue(from, from.type == mtkJointNone ? sum : sum / 2.0);
  }
}

template <class Selected>
void mtkInternalCoordSet::SelectMidpointWhere(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b,
                                              Selected selected) {
  // A midpoint record has a's type and lock, so a's record decides; the copy
  // a selection would make of it equals it field by field.
  for (int i = 0; i < kSize; ++i) {
    const mtkJointCoord& from = a[i];
    if (selected(from)) {
      const double sum = from.value + b[i].value;
      (*this)[i].CopyRecordWithValue(from, from.type == mtkJointNone ? sum : sum / 2.0);
    } else {
      (*this)[i].Clear();
    }
  }
}

void mtkInternalCoordSet::SelectMidpoint(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b,
                                         std::int32_t axisType) {
  SelectMidpointWhere(a, b, [axisType](const mtkJointCoord& r) { return r.type == axisType && (r.locked == 0); });
}

void mtkInternalCoordSet::SetPosedMidpoint(const mtkInternalCoordSet& a, const mtkInternalCoordSet& b) {
  // The value a midpoint record gets (Midpoint): a locked one keeps a's.
  for (int i = 0; i < kSize; ++i) {
    const mtkJointCoord& from = a[i];
    mtkJointCoord& to = (*this)[i];
    if (from.type == mtkJointLinear || from.type == mtkJointRotary) {
      to.value = from.locked != 0 ? from.value : (from.value + b[i].value) / 2.0;
      to.type = from.type;
    } else {
      to.type = mtkJointNone;
    }
  }
}

double mtkInternalCoordSet::Distance(const mtkInternalCoordSet& other) const {
  double sum = 0.0;
  for (int i = 0; i < kSize; ++i) {
    const double difference = (*this)[i].value - other[i].value;
    sum += difference * difference;
  }
  return sum;
}
