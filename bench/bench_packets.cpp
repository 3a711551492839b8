// Packets of the remote connection: writing and reading an answer of 1 and 10 MB against bare
// zlib at level 9 on the same bytes (the packet adds framing and one copy), and a 64 MB answer
// that arrives in 16 KB pieces against a 1 MB one (the frame reader must not rescan what it has).
// Every figure counts the bytes of the answer, so bytes_per_second compares across sizes.
//
// The framing alone and bare inflate of the same bytes show which part of the read grows with
// the size. Bare inflate runs twice: into a new buffer, as any reader of a new message must, and
// into one written before. Between them lies what the system charges for first touching fresh
// memory: glibc maps blocks over 32 MB from the kernel anew on every allocation, so each page
// of a 64 MB answer is faulted in, while blocks of 1 MB come back from the heap already mapped.
#include "network/packet32.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QIODevice>
#include <QRandomGenerator>

#include <zlib.h>

namespace {

// A list answer as the engine sends it (tag, total, filtered, page, then the rows): record rows
// of an id, a name, a city, a company, an amount and a date, with the values varying as they do in a real base, so that deflate works
// as hard as on real answers (about 4:1) and not on one repeated row.
QByteArray answerBytes(int size)
{
    static const char *const firstNames[] = {"Anna", "Ivan", "Olga", "Petr", "Dana", "Boris", "Elena", "Marta",
                                             "Pavel", "Sofia", "Yuri", "Nina", "Oleg", "Vera", "Artem", "Lidia"};
    static const char *const lastNames[] = {"Sokolova", "Petrov", "Ivanova", "Smirnov", "Kuznetsova", "Popov",
                                            "Vasilieva", "Morozov", "Novikova", "Fedorov", "Volkova", "Lebedev"};
    QRandomGenerator generator(7);
    QByteArray bytes;
    bytes.reserve(size + 256);
    const QByteArray total = QByteArray::number(size / 80);
    bytes += "L||;" + total + "||;" + total + "||;1||;";
    for (int id = 1; bytes.size() < size; ++id) {
        const quint32 r = generator.generate();
        bytes += QByteArray::number(id) + "||," + firstNames[r % 16] + ' ' + lastNames[(r >> 4) % 12] + "||,City "
                 + QByteArray::number((r >> 8) % 1000 + 1) + "||,Company " + QByteArray::number(generator.bounded(5000))
                 + "||," + QByteArray::number(generator.bounded(10000000) / 100.0, 'f', 2) + "||,20"
                 + QByteArray::number(10 + (r >> 20) % 15) + '-' + QByteArray::number(1 + (r >> 24) % 12) + '-'
                 + QByteArray::number(1 + (r >> 28) % 28) + "||:";
    }
    bytes.resize(size);
    return bytes;
}

void BM_PacketWriteRead(benchmark::State &state)
{
    const QByteArray payload = answerBytes(int(state.range(0)) << 20);
    for (auto _ : state) {
        QByteArray wire = packet32(4, payload).message();
        QBuffer device(&wire);
        device.open(QIODevice::ReadOnly);
        quint32 pending = 0;
        QByteArray body;
        packet32::takeFrame(&device, &pending, &body);
        packet32 packet;
        packet.readBody(body);
        benchmark::DoNotOptimize(packet.payload.size());
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}
BENCHMARK(BM_PacketWriteRead)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_BareZlib(benchmark::State &state)
{
    const QByteArray payload = answerBytes(int(state.range(0)) << 20);
    QByteArray packed(int(compressBound(uLong(payload.size()))), Qt::Uninitialized);
    QByteArray unpacked(payload.size(), Qt::Uninitialized);
    for (auto _ : state) {
        uLongf packedSize = uLongf(packed.size());
        compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef *>(payload.constData()), uLong(payload.size()), 9);
        uLongf unpackedSize = uLongf(unpacked.size());
        uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &unpackedSize,
                   reinterpret_cast<const Bytef *>(packed.constData()), packedSize);
        benchmark::DoNotOptimize(unpackedSize);
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}
BENCHMARK(BM_BareZlib)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// A socket's side of a message that arrives in pieces: the bytes that have arrived are
// available and read straight from the message, as a socket reads them from its own buffer, so
// the only copy is the one the reader makes.
class ArrivingDevice : public QIODevice
{
public:
    explicit ArrivingDevice(const QByteArray &wire)
        : m_wire(wire)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return m_arrived - m_read + QIODevice::bytesAvailable(); }
    void arrive(int count) { m_arrived = qMin(m_arrived + count, m_wire.size()); }
    bool allArrived() const { return m_arrived == m_wire.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const int count = int(qMin<qint64>(maxSize, m_arrived - m_read));
        memcpy(data, m_wire.constData() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray m_wire;
    int m_arrived = 0;
    int m_read = 0;
};

// Feeds the message in 16 KB pieces, asking the frame reader after each of them; its body.
QByteArray bodyInPieces(const QByteArray &wire)
{
    ArrivingDevice device(wire);
    quint32 pending = 0;
    QByteArray body;
    packet32::Frame frame = packet32::Frame::NeedMore;
    while (!device.allArrived() && frame == packet32::Frame::NeedMore) {
        device.arrive(16 * 1024);
        frame = packet32::takeFrame(&device, &pending, &body);
    }
    return body;
}

// The message arrives in pieces and is read.
void BM_PacketReadInPieces(benchmark::State &state)
{
    const QByteArray wire = packet32(4, answerBytes(int(state.range(0)) << 20)).message();
    for (auto _ : state) {
        packet32 packet;
        packet.readBody(bodyInPieces(wire));
        benchmark::DoNotOptimize(packet.payload.size());
    }
    state.SetBytesProcessed(state.iterations() * (qint64(state.range(0)) << 20));
}
BENCHMARK(BM_PacketReadInPieces)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

// The same pieces cut into messages without reading them: the framing alone, the same per MB
// of the answer at any size when nothing is read twice.
void BM_FramingInPieces(benchmark::State &state)
{
    const QByteArray wire = packet32(4, answerBytes(int(state.range(0)) << 20)).message();
    for (auto _ : state)
        benchmark::DoNotOptimize(bodyInPieces(wire).size());
    state.SetBytesProcessed(state.iterations() * (qint64(state.range(0)) << 20));
}
BENCHMARK(BM_FramingInPieces)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

// What any reader of such a message must do at least: inflate its payload into a new buffer
// (second argument 1), and the inflating alone, into a buffer written before (0).
void BM_BareInflate(benchmark::State &state)
{
    const QByteArray payload = answerBytes(int(state.range(0)) << 20);
    const bool freshBuffer = state.range(1) != 0;
    QByteArray packed(int(compressBound(uLong(payload.size()))), Qt::Uninitialized);
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef *>(payload.constData()), uLong(payload.size()), 9);
    QByteArray written(payload.size(), '\0');
    for (auto _ : state) {
        QByteArray fresh;
        if (freshBuffer)
            fresh = QByteArray(payload.size(), Qt::Uninitialized);
        char *target = freshBuffer ? fresh.data() : written.data();
        uLongf unpackedSize = uLongf(payload.size());
        uncompress(reinterpret_cast<Bytef *>(target), &unpackedSize,
                   reinterpret_cast<const Bytef *>(packed.constData()), packedSize);
        benchmark::DoNotOptimize(unpackedSize);
    }
    state.SetBytesProcessed(state.iterations() * payload.size());
}
BENCHMARK(BM_BareInflate)->ArgNames({"MB", "fresh"})->ArgsProduct({{1, 64}, {1, 0}})->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
