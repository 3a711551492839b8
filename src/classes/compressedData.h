#pragma once

#include <QByteArray>

// The toolkit's compressed form of data kept in settings (a 4-byte big-endian length, then a zlib
// stream), read without trusting the stored length: inflating stops with an empty result as soon
// as the data grows past maxUncompressedSize, so a small value cannot make the program allocate
// without bound. Empty on any failure.
QByteArray uncompressBounded(const QByteArray &compressed);

// No storage list, key or password kept in settings comes anywhere near this; a larger one is
// not ours.
constexpr int maxUncompressedSize = 16 * 1024 * 1024;
