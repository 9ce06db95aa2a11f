#pragma once

#include <cstddef>

// Memory for the items a reader makes: bump allocation in 64 KiB blocks, with
// no per-item header or rounding beyond 8 bytes. A block goes back to the
// system when the last item in it is released, so documents that drop pages
// (swapping, clearing) give their memory back as a whole.
namespace TfrxXMLItemPool {

// Larger requests must be allocated elsewhere.
inline constexpr size_t MaxPooled = 4096;

void* Allocate(size_t Size);
void Release(void* Pointer) noexcept;

}  // namespace TfrxXMLItemPool
