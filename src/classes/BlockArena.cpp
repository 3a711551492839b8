/*
 * Hands out memory by advancing an offset through the last of a growing list of blocks, and frees
 * it all in clear(). take() decides between the current block, a new one and a separate
 * allocation; keep() builds on it. m_blockSize and m_used describe the last block alone, so they
 * must change together with m_blocks.
 */
#include "BlockArena.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#include <unistd.h>
#endif

BlockArena::~BlockArena()
{
    clear();
}

// Just the lists change hands, not the memory, so pieces already given out stay valid and now live
// as long as this arena.
BlockArena::BlockArena(BlockArena &&other) noexcept
    : m_blocks(std::move(other.m_blocks))
    , m_large(std::move(other.m_large))
    , m_blockSize(std::exchange(other.m_blockSize, 0))
    , m_used(std::exchange(other.m_used, 0))
{
    other.m_blocks.clear();
    other.m_large.clear();
}

BlockArena &BlockArena::operator=(BlockArena &&other) noexcept
{
    if (this != &other) {
        // Freeing the own pieces first means that the swaps leave other empty.
        clear();
        std::swap(m_blocks, other.m_blocks);
        std::swap(m_large, other.m_large);
        std::swap(m_blockSize, other.m_blockSize);
        std::swap(m_used, other.m_used);
    }
    return *this;
}

void *BlockArena::allocate(std::size_t size)
{
    void *memory = nullptr;
    if (size >= HugeBlockSize) {
        // aligned_alloc wants a multiple of the alignment: 3 MiB is rounded up to 4 MiB.
        const std::size_t rounded = (size + HugeBlockSize - 1) / HugeBlockSize * HugeBlockSize;
        memory = std::aligned_alloc(HugeBlockSize, rounded);
        if (memory)
            adviseHugePages(memory, rounded);
    } else {
        // malloc(0) may return null, which would be mistaken for a failure below.
        memory = std::malloc(std::max<std::size_t>(size, 1));
    }
    if (!memory)
        throw std::bad_alloc();
    return memory;
}

void *BlockArena::keepAllocated(std::vector<void *> *list, void *memory)
{
    try {
        list->push_back(memory);
    } catch (...) {
        std::free(memory);
        throw;
    }
    return memory;
}

void *BlockArena::take(std::size_t size, std::size_t align)
{
    // Rounds up to the alignment: 13 bytes used and align 8 give (13 + 7) & ~7 = 16.
    std::size_t start = (m_used + align - 1) & ~(align - 1);
    if (m_blocks.empty() || start + size > m_blockSize) {
        const std::size_t next = m_blocks.empty() ? FirstBlockSize : std::min(2 * m_blockSize, HugeBlockSize);
        // A piece of more than a quarter of a block would waste much of one: it gets its own
        // memory, and the last block stays the one to take from.
        if (size > next / 4)
            return keepAllocated(&m_large, allocate(size));
        keepAllocated(&m_blocks, allocate(next));
        // Set after the block is listed, so a failed allocation leaves the arena as it was.
        m_blockSize = next;
        start = 0;
    }
    m_used = start + size;
    return static_cast<char *>(m_blocks.back()) + start;
}

const char *BlockArena::keep(const char *data, std::size_t size)
{
    char *copy = static_cast<char *>(take(size, 1));
    // With size 0, data may be null, which memcpy does not allow.
    if (size > 0)
        std::memcpy(copy, data, size);
    return copy;
}

void BlockArena::clear()
{
    for (void *block : m_blocks)
        std::free(block);
    for (void *piece : m_large)
        std::free(piece);
    m_blocks.clear();
    m_large.clear();
    m_blockSize = 0;
    m_used = 0;
}

void BlockArena::adviseHugePages(void *data, std::size_t size)
{
#ifdef __linux__
    const auto page = std::size_t(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so the range shrinks inwards to whole pages and may
    // vanish.
    const auto start = (reinterpret_cast<std::size_t>(data) + page - 1) & ~(page - 1);
    const auto end = (reinterpret_cast<std::size_t>(data) + size) & ~(page - 1);
    if (end > start)
        madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#else
    (void)data;
    (void)size;
#endif
}
