#include "compressedData.h"

#include <zlib.h>

QByteArray uncompressBounded(const QByteArray &compressed)
{
    if (compressed.size() <= 4)
        return QByteArray();
    const auto *head = reinterpret_cast<const uchar *>(compressed.constData());
    const uLong declared = (uLong(head[0]) << 24) | (uLong(head[1]) << 16) | (uLong(head[2]) << 8) | head[3];
    if (declared > uLong(maxUncompressedSize))
        return QByteArray();

    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return QByteArray();
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    stream.avail_in = uInt(compressed.size() - 4);
    QByteArray out;
    char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef *>(chunk);
        stream.avail_out = sizeof(chunk);
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            break;
        out.append(chunk, int(sizeof(chunk) - stream.avail_out));
        if (out.size() > maxUncompressedSize) {
            status = Z_MEM_ERROR;
            break;
        }
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) {
            status = Z_DATA_ERROR; // the stream ended early
            break;
        }
    }
    inflateEnd(&stream);
    return status == Z_STREAM_END ? out : QByteArray();
}
