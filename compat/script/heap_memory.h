#pragma once
// Internal to compat/script: the memory of one script heap, under its bound.
//
// Duktape makes and frees thousands of small blocks for every heap (its
// built-in objects and strings alone), and a heap lives for one run. Small
// blocks therefore come from pools that live as long as the heap and go back
// to the system at once when it closes; larger ones, which Duktape grows and
// shrinks, come from the C allocator and keep its in-place growth.
//
// The bound counts the blocks in use, as Duktape asked for them: freed
// objects make room again, for the script and for the error that ends it.
// Free blocks of one size serve no other, so a script that frees and
// allocates blocks of other sizes could leave the pools holding far more;
// what the heap holds is therefore refused beyond twice the bound.
//
// Under AddressSanitizer a freed small block is poisoned until it is handed
// out again, so that a use after free inside a live heap is still reported.
#include <cstddef>
#include <memory_resource>

namespace qvscript::detail {

class HeapMemory {
 public:
  explicit HeapMemory(std::size_t limit);
  ~HeapMemory();
  HeapMemory(const HeapMemory&) = delete;
  HeapMemory& operator=(const HeapMemory&) = delete;

  // Duktape's three functions. `bounded` says whether the bound holds for
  // this allocation; null when it is refused at the bound (Exhausted is then
  // set) or when the system has no memory.
  void* Allocate(std::size_t size, bool bounded);
  void* Reallocate(void* block, std::size_t size, bool bounded);
  void Free(void* block);

  // Every pool's chunks back to the system; only once no block is in use.
  void Release();

  void SetLimit(std::size_t bytes) { limit_ = bytes; }
  std::size_t Limit() const { return limit_; }
  // The bytes of the blocks in use.
  std::size_t Live() const { return live_; }
  // What the heap holds from the system: the pools' chunks and large blocks.
  std::size_t Held() const { return held_; }
  // An allocation was refused at the bound.
  bool Exhausted() const { return exhausted_; }

 private:
  // Where the pools take their chunks: counted, and refused at the bound.
  class Chunks final : public std::pmr::memory_resource {
   public:
    explicit Chunks(HeapMemory& owner) : owner_(owner) {}

   private:
    void* do_allocate(std::size_t bytes, std::size_t alignment) override;
    void do_deallocate(void* chunk, std::size_t bytes, std::size_t alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }
    HeapMemory& owner_;
  };

  // Whether `more` bytes in use, or held from the system, keep the bound.
  bool Fits(std::size_t more);
  bool HoldingFits(std::size_t more);
  void* AllocateSmall(std::size_t total);
  void* AllocateLarge(std::size_t total);

  std::size_t limit_;
  std::size_t live_ = 0;
  std::size_t held_ = 0;
  bool exhausted_ = false;
  bool bounded_ = false;  // for the allocation in hand
  Chunks chunks_{*this};
  std::pmr::unsynchronized_pool_resource pools_;
};

}  // namespace qvscript::detail
