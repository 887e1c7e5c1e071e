#pragma once

namespace zavora {

/// Hands the free pages of the heap back to the system. A large load or layout frees most of
/// what it allocated (the reader's buffers, the layout's scratch), but the allocator keeps those
/// pages resident in its arenas, so the viewer would go on holding about twice what the graph
/// needs. Called where such work ends (a graph read, a layout); a no-op where the C library has
/// no such call. Cost: a walk of the heap's free lists, milliseconds for gigabytes.
void releaseFreedMemory();

} // namespace zavora
