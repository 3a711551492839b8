#include "compressedData.h"

#include "BlockArena.h"

#include <zlib.h>

void adviseHugePages(QByteArray &buffer)
{
    constexpr int largeBuffer = 4 * 1024 * 1024;
    if (buffer.capacity() >= largeBuffer)
        BlockArena::adviseHugePages(buffer.data(), std::size_t(buffer.capacity()));
}

QByteArray uncompressBounded(const QByteArray &compressed, int maxSize)
{
    if (compressed.size() <= 4 || maxSize < 0)
        return QByteArray();
    const auto *head = reinterpret_cast<const uchar *>(compressed.constData());
    const quint64 declared = (quint64(head[0]) << 24) | (quint64(head[1]) << 16) | (quint64(head[2]) << 8) | head[3];
    if (declared > quint64(maxSize))
        return QByteArray();

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    stream.avail_in = uInt(compressed.size() - 4);
    // The stated length is only a first guess of the room needed: the stream decides.
    QByteArray out(int(qMax<quint64>(declared, 64)), Qt::Uninitialized);
    adviseHugePages(out);
    int used = 0;
    int status = Z_OK;
    while (status == Z_OK) {
        if (used == out.size()) {
            // One byte beyond the limit tells a stream that ends at it from one that goes on.
            if (used > maxSize) {
                status = Z_MEM_ERROR;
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
    if (status != Z_STREAM_END || used > maxSize)
        return QByteArray();
    out.truncate(used);
    return out;
}
