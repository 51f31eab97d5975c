#pragma once
// The results of a pure computation for its last few keys, recalled when a
// key comes again bit for bit (Key::IsIdenticalTo), so that a recalled
// result is exactly the one the computation gives. A move's checks measure
// the same directions again and again: on a machine without rotary axes the
// tool vector never changes, and a straight cut keeps its direction from
// move to move.
#include <array>
#include <cstddef>

#include "engine/foundation/geometry/matIdentical.h"
#include "engine/foundation/geometry/matVector3D.h"

template <class Key, class Value, std::size_t kEntries>
class mxsRecentResults {
 public:
  template <class Compute>
  Value Get(const Key& key, Compute&& compute) {
    for (std::size_t i = 0; i < count_; ++i)
      if (entries_[i].key.IsIdenticalTo(key)) return entries_[i].value;
    const Value value = compute();
    entries_[next_] = Entry{key, value};
    next_ = (next_ + 1) % kEntries;
    if (count_ < kEntries) ++count_;
    return value;
  }
  void Clear() { count_ = next_ = 0; }

 private:
  struct Entry {
    Key key;
    Value value;
  };
  std::array<Entry, kEntries> entries_{};
  std::size_t count_ = 0;
  std::size_t next_ = 0;
};

// A number as a key.
struct mxsExactNumber {
  double value = 0.0;
  bool IsIdenticalTo(const mxsExactNumber& other) const { return matIsIdentical(value, other.value); }
};

// Two directions, as the key of the angle from one to the other.
struct mxsDirectionPair {
  matVector3D from, to;
  bool IsIdenticalTo(const mxsDirectionPair& other) const {
    return matIsIdentical(from, other.from) && matIsIdentical(to, other.to);
  }
};

// matVector3D::AngleTo for the last few pairs.
class mxsRecentAngles {
 public:
  double AngleTo(const matVector3D& from, const matVector3D& to) {
    return results_.Get(mxsDirectionPair{from, to}, [&] { return from.AngleTo(to); });
  }

 private:
  mxsRecentResults<mxsDirectionPair, double, 4> results_;
};
