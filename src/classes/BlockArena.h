#pragma once

#include <cstddef>
#include <vector>

// Memory for many small pieces that live and die together: handed out from blocks that never
// move, so nothing is copied as the pieces grow in number, and freed all at once.
//
// Blocks start small and double up to 2 MiB, so a handful of pieces costs little. Blocks of
// 2 MiB are aligned to their size and, on Linux, advised for transparent huge pages: fresh memory
// costs a fault per 4 KB page at first write, and for the rows of a large answer those faults
// weigh more than the work on the values; a huge page takes one fault for 512 of them.
class BlockArena
{
public:
    BlockArena() = default;
    ~BlockArena();
    BlockArena(const BlockArena &) = delete;
    BlockArena &operator=(const BlockArena &) = delete;
    BlockArena(BlockArena &&other) noexcept;
    BlockArena &operator=(BlockArena &&other) noexcept;

    // Room for size bytes aligned to align (a power of two, at most that of std::max_align_t),
    // uninitialised; it stays where it is until clear() or the arena's end.
    void *take(std::size_t size, std::size_t align);
    template<typename T>
    T *take(std::size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t), "over-aligned type");
        return static_cast<T *>(take(count * sizeof(T), alignof(T)));
    }
    // A copy of size bytes of data, kept as take() keeps room.
    const char *keep(const char *data, std::size_t size);
    // Frees every piece.
    void clear();

    // Asks the system for huge pages under the whole 2 MiB ranges of [data, data + size); only a
    // hint: where it is declined the memory works as before.
    static void adviseHugePages(void *data, std::size_t size);

    static constexpr std::size_t FirstBlockSize = std::size_t(16) << 10;
    static constexpr std::size_t HugeBlockSize = std::size_t(2) << 20;

private:
    // Memory of size bytes: aligned and advised for huge pages from HugeBlockSize on.
    static void *allocate(std::size_t size);
    // Adds memory to list, freeing it when the list cannot grow; the memory.
    static void *keepAllocated(std::vector<void *> *list, void *memory);

    std::vector<void *> m_blocks; // the last one is the one pieces are taken from
    std::vector<void *> m_large;  // pieces too large to share a block, one allocation each
    std::size_t m_blockSize = 0;  // of the last block
    std::size_t m_used = 0;       // bytes used of the last block
};
