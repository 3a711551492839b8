#include "compressedData.h"

#include "BlockArena.h"

#include <QDebug>

#include <zlib.h>

namespace {

// The largest factor by which deflate makes data smaller; a first guess of the room a stream
// needs never goes beyond it.
constexpr qint64 maxDeflateRatio = 1032;

QByteArray refused(InflateRefusal why, InflateRefusal *refusal)
{
    if (refusal)
        *refusal = why;
    return QByteArray();
}

// Inflates the stream of in (zlib or raw, by windowBits) into at most maxSize bytes, starting
// with room for guess bytes.
QByteArray inflateStream(const char *in, int size, int windowBits, qint64 guess, int maxSize, InflateRefusal *refusal)
{
    z_stream stream{};
    if (inflateInit2(&stream, windowBits) != Z_OK)
        return refused(InflateRefusal::Damaged, refusal);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in));
    stream.avail_in = uInt(size);
    // The stated length is only a first guess of the room needed: the stream decides.
    guess = qBound<qint64>(64, qMin(guess, qint64(size) * maxDeflateRatio), qint64(maxSize) + 1);
    QByteArray out(int(guess), Qt::Uninitialized);
    adviseHugePages(out);
    int used = 0;
    int status = Z_OK;
    InflateRefusal why = InflateRefusal::None;
    while (status == Z_OK) {
        if (used == out.size()) {
            // One byte beyond the limit tells a stream that ends at it from one that goes on.
            if (used > maxSize) {
                why = InflateRefusal::TooLarge;
                break;
            }
            out.resize(int(qMin<qint64>(qint64(out.size()) * 2, qint64(maxSize) + 1)));
            adviseHugePages(out);
        }
        stream.next_out = reinterpret_cast<Bytef *>(out.data() + used);
        stream.avail_out = uInt(out.size() - used);
        status = inflate(&stream, Z_NO_FLUSH);
        used = out.size() - int(stream.avail_out);
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0)
            status = Z_DATA_ERROR; // the stream ended early
    }
    inflateEnd(&stream);
    if (why == InflateRefusal::None && used > maxSize)
        why = InflateRefusal::TooLarge;
    else if (why == InflateRefusal::None && status != Z_STREAM_END)
        why = InflateRefusal::Damaged;
    if (why != InflateRefusal::None)
        return refused(why, refusal);
    out.truncate(used);
    if (refusal)
        *refusal = InflateRefusal::None;
    return out;
}

} // namespace

void adviseHugePages(QByteArray &buffer)
{
    constexpr int largeBuffer = 4 * 1024 * 1024;
    if (buffer.capacity() >= largeBuffer)
        BlockArena::adviseHugePages(buffer.data(), std::size_t(buffer.capacity()));
}

QByteArray uncompressBounded(const QByteArray &compressed, int maxSize, InflateRefusal *refusal)
{
    if (compressed.size() < 4 || maxSize < 0)
        return refused(InflateRefusal::Damaged, refusal);
    const auto *head = reinterpret_cast<const uchar *>(compressed.constData());
    const quint64 declared = (quint64(head[0]) << 24) | (quint64(head[1]) << 16) | (quint64(head[2]) << 8) | head[3];
    if (compressed.size() == 4) {
        // The toolkit writes an empty original as its length alone.
        if (declared != 0)
            return refused(InflateRefusal::Damaged, refusal);
        if (refusal)
            *refusal = InflateRefusal::None;
        return QByteArray();
    }
    if (declared > quint64(maxSize))
        return refused(InflateRefusal::TooLarge, refusal);
    return inflateStream(compressed.constData() + 4, compressed.size() - 4, MAX_WBITS, qint64(declared), maxSize,
                         refusal);
}

QByteArray inflateRawBounded(const QByteArray &deflated, int maxSize, InflateRefusal *refusal)
{
    if (maxSize < 0)
        return refused(InflateRefusal::Damaged, refusal);
    return inflateStream(deflated.constData(), deflated.size(), -MAX_WBITS, maxSize, maxSize, refusal);
}

QByteArray uncompressBounded(const QByteArray &compressed, int maxSize, const char *what, InflateRefusal *refusal)
{
    InflateRefusal why = InflateRefusal::None;
    QByteArray plain = uncompressBounded(compressed, maxSize, &why);
    if (why != InflateRefusal::None)
        qWarning().noquote() << what << "is refused:" << inflateRefusalText(why, maxSize);
    if (refusal)
        *refusal = why;
    return plain;
}

QString inflateRefusalText(InflateRefusal refusal, int maxSize)
{
    switch (refusal) {
    case InflateRefusal::None:
        return QString();
    case InflateRefusal::TooLarge:
        if (maxSize >= 1024 * 1024 && maxSize % (1024 * 1024) == 0)
            return QStringLiteral("it inflates to more than %1 MB").arg(maxSize / (1024 * 1024));
        if (maxSize >= 1024 && maxSize % 1024 == 0)
            return QStringLiteral("it inflates to more than %1 KB").arg(maxSize / 1024);
        return QStringLiteral("it inflates to more than %1 bytes").arg(maxSize);
    case InflateRefusal::Damaged:
        break;
    }
    return QStringLiteral("it is damaged or cut short");
}
