#pragma once

#include <QByteArray>
#include <QString>

// Why compressed data from outside was not inflated.
enum class InflateRefusal {
    None,     // inflated
    TooLarge, // it states, or grows to, more than its bound
    Damaged,  // not the compressed form it should be, cut short, or a stream that does not end
};

// The toolkit's compressed form of data (a 4-byte big-endian length, then a zlib stream), read
// without trusting the stored length: a stated length beyond maxSize is refused at once, and
// inflating stops as soon as the data grows past maxSize, so a small value cannot make the
// program allocate or work without bound. Empty on any failure, with *refusal telling why (None
// for data that inflates, an empty original among them).
QByteArray uncompressBounded(const QByteArray &compressed, int maxSize, InflateRefusal *refusal = nullptr);
// The same, a refusal told in a diagnostic line that names what was refused ("A storage
// description").
QByteArray uncompressBounded(const QByteArray &compressed, int maxSize, const char *what,
                             InflateRefusal *refusal = nullptr);
// The same for a raw deflate stream (no length, no zlib header), as zip entries hold it.
QByteArray inflateRawBounded(const QByteArray &deflated, int maxSize, InflateRefusal *refusal = nullptr);
// The refusal as the end of a diagnostic line ("... is refused: it inflates to more than 2 MB").
QString inflateRefusalText(InflateRefusal refusal, int maxSize);

// What each kind of compressed value from outside may inflate to, by what it holds.
namespace inflateBound {
// A password, a project key, a text built into the program, a host address.
constexpr int secret = 64 * 1024;
// The description of a file storage, or the list of them in the application ini.
constexpr int storageList = 1024 * 1024;
// The HTML of a start page, the server's or the one kept for the day.
constexpr int startPage = 2 * 1024 * 1024;
} // namespace inflateBound

// A large buffer comes fresh from the system each time (the allocator maps it and unmaps it on
// free), so each of its 4 KB pages costs a fault at first write, and for a large message those
// faults outweigh the work on it. Call this on a buffer of its final size, or with its room
// reserved, before writing into it: on Linux it asks for huge pages, 512 times fewer faults. Only
// a hint: where the kernel declines, the buffer works as before.
void adviseHugePages(QByteArray &buffer);
