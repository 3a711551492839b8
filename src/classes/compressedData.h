#pragma once

#include <QByteArray>

// The toolkit's compressed form of data (a 4-byte big-endian length, then a zlib stream), read
// without trusting the stored length: a stated length beyond maxSize is refused at once, and
// inflating stops with an empty result as soon as the data grows past maxSize, so a small value
// cannot make the program allocate without bound. Empty on any failure: damaged or cut data,
// or a stream that does not end.
QByteArray uncompressBounded(const QByteArray &compressed, int maxSize);

// A large buffer comes fresh from the system each time (the allocator maps it and unmaps it on
// free), so each of its 4 KB pages costs a fault at first write, and for a large message those
// faults outweigh the work on it. Call this on a buffer of its final size, or with its room
// reserved, before writing into it: on Linux it asks for huge pages, 512 times fewer faults. Only
// a hint: where the kernel declines, the buffer works as before.
void adviseHugePages(QByteArray &buffer);

// No storage list, key or password kept in settings comes anywhere near this; a larger one is
// not ours.
constexpr int maxUncompressedSize = 16 * 1024 * 1024;

inline QByteArray uncompressBounded(const QByteArray &compressed)
{
    return uncompressBounded(compressed, maxUncompressedSize);
}
