#include "storage/xml_item_pool.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace TfrxXMLItemPool {
namespace {

constexpr size_t kBlockSize = 64 * 1024;

// Start of every block; items follow it. Live counts the items in the block,
// plus one while the block is some thread's current block.
struct alignas(16) BlockHeader {
  std::atomic<uint32_t> Live{1};
};

BlockHeader* BlockOf(void* pointer) {
  return reinterpret_cast<BlockHeader*>(reinterpret_cast<uintptr_t>(pointer) & ~uintptr_t(kBlockSize - 1));
}

void Unref(BlockHeader* block) noexcept {
  if (block->Live.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    block->~BlockHeader();
    std::free(block);
  }
}

// The block a thread is filling. Each thread has its own, so allocation takes
// no lock; releasing may happen on any thread.
class CurrentBlock {
 public:
  ~CurrentBlock() {
    if (FBlock) Unref(FBlock);
  }
  void* Take(size_t size) {
    size = (size + 7) & ~size_t(7);
    if (!FBlock || FUsed + size > kBlockSize) {
      void* memory = std::aligned_alloc(kBlockSize, kBlockSize);
      if (!memory) throw std::bad_alloc();
      if (FBlock) Unref(FBlock);
      FBlock = ::new (memory) BlockHeader;
      FUsed = sizeof(BlockHeader);
    }
    FBlock->Live.fetch_add(1, std::memory_order_relaxed);
    void* result = reinterpret_cast<char*>(FBlock) + FUsed;
    FUsed += size;
    return result;
  }

 private:
  BlockHeader* FBlock = nullptr;
  size_t FUsed = 0;
};

thread_local CurrentBlock tCurrent;

}  // namespace

void* Allocate(size_t Size) { return tCurrent.Take(Size); }

void Release(void* Pointer) noexcept { Unref(BlockOf(Pointer)); }

}  // namespace TfrxXMLItemPool
