#pragma once

#include <QByteArray>

// The toolkit's compressed form of data (a 4-byte big-endian length, then a zlib stream), read
// without trusting the stored length: a stated length beyond maxSize is refused at once, and
// inflating stops with an empty result as soon as the data grows past maxSize, so a small value
// cannot make the program allocate without bound. Empty on any failure: damaged or cut data,
// or a stream that does not end.
QByteArray uncompressBounded(const QByteArray &compressed, int maxSize);

// No storage list, key or password kept in settings comes anywhere near this; a larger one is
// not ours.
constexpr int maxUncompressedSize = 16 * 1024 * 1024;

inline QByteArray uncompressBounded(const QByteArray &compressed)
{
    return uncompressBounded(compressed, maxUncompressedSize);
}
