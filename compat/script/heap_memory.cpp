#include "compat/script/heap_memory.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace qvscript::detail {
namespace {

// Each block carries its size in front: Duktape frees without one.
constexpr std::size_t kHeader = alignof(std::max_align_t);
// The largest block, header included, that a pool serves. Duktape's objects,
// strings and property tables are mostly far smaller.
constexpr std::size_t kLargestPooled = 1024;

// The pools serve a block from the pool of the smallest block size that
// holds it, and align it only as that size allows: a 24-byte block is
// 8-aligned whatever alignment was asked. Asked only for multiples of the
// header's alignment, they serve blocks aligned as malloc's are.
std::size_t PooledTotal(std::size_t size) { return (kHeader + size + kHeader - 1) / kHeader * kHeader; }

std::size_t& SizeOf(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader); }
char* RawOf(void* block) { return static_cast<char*>(block) - kHeader; }
bool IsPooled(std::size_t size) { return size <= kLargestPooled - kHeader; }

void* BlockAt(void* raw, std::size_t size) {
  void* block = static_cast<char*>(raw) + kHeader;
  SizeOf(block) = size;
  return block;
}

std::pmr::pool_options PoolOptions() {
  std::pmr::pool_options options;
  options.largest_required_pool_block = kLargestPooled;
  return options;
}

}  // namespace

HeapMemory::HeapMemory(std::size_t limit) : limit_(limit), pools_(PoolOptions(), &chunks_) {}

HeapMemory::~HeapMemory() { Release(); }

void HeapMemory::Release() { pools_.release(); }

bool HeapMemory::Fits(std::size_t more) {
  if (!bounded_ || more <= limit_ - std::min(live_, limit_)) return true;
  exhausted_ = true;
  return false;
}

bool HeapMemory::HoldingFits(std::size_t more) {
  // Free blocks of one size serve no other: the heap may hold as much again
  // as the bound, never more.
  const std::size_t cap = limit_ > SIZE_MAX / 2 ? SIZE_MAX : limit_ * 2;
  if (!bounded_ || more <= cap - std::min(held_, cap)) return true;
  exhausted_ = true;
  return false;
}

void* HeapMemory::Chunks::do_allocate(std::size_t bytes, std::size_t alignment) {
  if (!owner_.HoldingFits(bytes)) throw std::bad_alloc();
  void* chunk = std::pmr::new_delete_resource()->allocate(bytes, alignment);
  owner_.held_ += bytes;
  return chunk;
}

void HeapMemory::Chunks::do_deallocate(void* chunk, std::size_t bytes, std::size_t alignment) {
  owner_.held_ -= bytes;
  std::pmr::new_delete_resource()->deallocate(chunk, bytes, alignment);
}

void* HeapMemory::AllocateSmall(std::size_t total) {
  void* raw;
  try {
    raw = pools_.allocate(total, kHeader);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  ASAN_UNPOISON_MEMORY_REGION(raw, total);
  return raw;
}

void* HeapMemory::AllocateLarge(std::size_t total) {
  if (!HoldingFits(total)) return nullptr;
  void* raw = std::malloc(total);
  if (raw) held_ += total;
  return raw;
}

void* HeapMemory::Allocate(std::size_t size, bool bounded) {
  bounded_ = bounded;
  if (size > SIZE_MAX - kHeader || !Fits(size)) return nullptr;
  void* raw = IsPooled(size) ? AllocateSmall(PooledTotal(size)) : AllocateLarge(kHeader + size);
  if (!raw) return nullptr;
  live_ += size;
  return BlockAt(raw, size);
}

void* HeapMemory::Reallocate(void* block, std::size_t size, bool bounded) {
  if (!block) return Allocate(size, bounded);
  if (size == 0) {
    Free(block);
    return nullptr;
  }
  const std::size_t before = SizeOf(block);
  if (IsPooled(before) || IsPooled(size)) {
    // Into another pool or out of the pools: moved. Shrinking frees first
    // what it gives up, so that it is never refused at the bound.
    if (size < before) live_ -= before - size;
    void* moved = Allocate(size, bounded);
    if (size < before) live_ += before - size;
    if (!moved) return nullptr;
    std::memcpy(moved, block, std::min(before, size));
    Free(block);
    return moved;
  }
  bounded_ = bounded;
  if (size > SIZE_MAX - kHeader) return nullptr;
  if (size > before && !(Fits(size - before) && HoldingFits(size - before))) return nullptr;
  void* raw = std::realloc(RawOf(block), kHeader + size);
  if (!raw) return nullptr;
  live_ = live_ - before + size;
  held_ = held_ - before + size;
  return BlockAt(raw, size);
}

void HeapMemory::Free(void* block) {
  if (!block) return;
  const std::size_t size = SizeOf(block);
  live_ -= size;
  if (!IsPooled(size)) {
    held_ -= kHeader + size;
    std::free(RawOf(block));
    return;
  }
  const std::size_t total = PooledTotal(size);
  pools_.deallocate(RawOf(block), total, kHeader);
  ASAN_POISON_MEMORY_REGION(RawOf(block), total);
}

}  // namespace qvscript::detail
