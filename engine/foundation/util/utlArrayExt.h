#pragma once
// A growable array whose elements never move once stored: they live in
// blocks of N default-constructed elements, located through a table of block
// pointers and a table of running counts (elements up to and including each
// block). Both tables grow by one entry per new block, which suits the short
// lists it holds (names of selected tree items). Every block but the last is
// full; an empty array has no blocks and no tables.
#include <cstdint>
#include <cstring>
#include <stdexcept>

template <class T, int N>
class utlArrayExt {
  static_assert(N > 0, "a block holds at least one element");

 public:
  utlArrayExt() = default;
  virtual ~utlArrayExt() { RemoveAll(); }
  // The tables are owned raw; a copy would free them twice.
  utlArrayExt(const utlArrayExt&) = delete;
  utlArrayExt& operator=(const utlArrayExt&) = delete;

  // Copies the element in; its index (the last running count minus 1).
  std::int32_t Add(const T& element) {
    if (blockCount_ == 0) {
      blocks_ = new T*[1];
      running_ = new std::int32_t[1];
      try {
        blocks_[0] = new T[N];
      } catch (...) {
        FreeTables();
        throw;
      }
      blockCount_ = 1;
      running_[0] = 1;
      blocks_[0][0] = element;
      return running_[0] - 1;
    }
    const std::int32_t last = blockCount_ - 1;
    const std::int32_t fill = last == 0 ? running_[0] : running_[last] - running_[last - 1];
    if (fill < N) {
      blocks_[last][fill] = element;
      ++running_[last];
      return running_[last] - 1;
    }
    AppendBlock();
    blocks_[blockCount_ - 1][0] = element;
    return running_[blockCount_ - 1] - 1;
  }

  // The index of the last element; -1 when the array is empty.
  std::int32_t GetUpperBound() const { return blockCount_ == 0 ? -1 : running_[blockCount_ - 1] - 1; }

  // The number of the block holding `index`, by binary search over the
  // running counts; -1 when the array is empty or the index lies beyond its
  // end. An index of -1 gives 0: key 0 is below every running count.
  std::int32_t FindBlock(std::int32_t index) const {
    const std::int64_t key = std::int64_t(index) + 1;
    if (blockCount_ == 0 || key < 0 || key > running_[blockCount_ - 1]) return -1;
    std::int32_t lo = 0, hi = blockCount_ - 1;
    while (hi >= lo) {
      const std::int32_t mid = (lo + hi) / 2;
      if (key < running_[mid]) hi = mid - 1;
      else if (key == running_[mid])
        return mid;
      else
        lo = mid + 1;
    }
    return lo;
  }

  // The element at `index`; an index outside 0 .. count - 1 throws
  // std::out_of_range rather than reading outside a block.
  T& At(std::int32_t index) {
    if (index < 0 || index > GetUpperBound()) throw std::out_of_range("utlArrayExt::At");
    const std::int32_t b = FindBlock(index);
    return b == 0 ? blocks_[0][index] : blocks_[b][index - running_[b - 1]];
  }
  const T& At(std::int32_t index) const { return const_cast<utlArrayExt*>(this)->At(index); }

  // Destroys every element and frees both tables.
  void RemoveAll() {
    for (std::int32_t b = 0; b < blockCount_; ++b) delete[] blocks_[b];
    FreeTables();
  }

 private:
  void AppendBlock() {
    T* block = new T[N];
    T** blocks = nullptr;
    std::int32_t* running = nullptr;
    try {
      blocks = new T*[blockCount_ + 1];
      running = new std::int32_t[blockCount_ + 1];
    } catch (...) {
      delete[] blocks;
      delete[] block;
      throw;
    }
    std::memcpy(blocks, blocks_, sizeof(T*) * blockCount_);
    std::memcpy(running, running_, sizeof(std::int32_t) * blockCount_);
    blocks[blockCount_] = block;
    running[blockCount_] = running[blockCount_ - 1] + 1;
    delete[] blocks_;
    delete[] running_;
    blocks_ = blocks;
    running_ = running;
    ++blockCount_;
  }
  void FreeTables() {
    delete[] blocks_;
    delete[] running_;
    blocks_ = nullptr;
    running_ = nullptr;
    blockCount_ = 0;
  }

  T** blocks_ = nullptr;
  std::int32_t blockCount_ = 0;
  std::int32_t* running_ = nullptr;
};
