// Packets of the remote connection: writing and reading an answer of 1 and 10 MB against bare
// zlib at level 9 on the same bytes (the packet adds framing and one copy), and a 64 MB answer
// that arrives in 16 KB pieces against a 1 MB one (the frame reader must not rescan what it has).
// The framing alone and bare inflate of the same bytes, at both sizes, show which part of the
// read grows with the size: a reader cannot be cheaper than inflating the payload into new memory.
#include "network/packet32.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QRandomGenerator>

#include <zlib.h>

namespace {

// Text with some noise, so that deflate has real work of the kind answers give it.
QByteArray answerBytes(int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    const QByteArray row("L.12||;300||;2||;71||,A-17||,150||:72||,A-18||,99.9||:");
    QRandomGenerator generator(7);
    while (bytes.size() < size) {
        bytes += row;
        bytes += QByteArray::number(generator.generate());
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

// Feeds the message in 16 KB pieces, asking the frame reader after each of them; its body.
QByteArray bodyInPieces(const QByteArray &wire)
{
    constexpr int piece = 16 * 1024;
    QByteArray arrived;
    QBuffer device(&arrived);
    device.open(QIODevice::ReadOnly);
    quint32 pending = 0;
    QByteArray body;
    packet32::Frame frame = packet32::Frame::NeedMore;
    for (int at = 0; at < wire.size() && frame == packet32::Frame::NeedMore; at += piece) {
        arrived.append(wire.constData() + at, qMin(piece, wire.size() - at));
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
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_PacketReadInPieces)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

// The same pieces cut into messages without reading them: the framing alone, per byte of the
// wire the same for any size when nothing is read twice.
void BM_FramingInPieces(benchmark::State &state)
{
    const QByteArray wire = packet32(4, answerBytes(int(state.range(0)) << 20)).message();
    for (auto _ : state)
        benchmark::DoNotOptimize(bodyInPieces(wire).size());
    state.SetBytesProcessed(state.iterations() * wire.size());
}
BENCHMARK(BM_FramingInPieces)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

// What any reader of such a message must do at least: inflate its payload into a new buffer.
void BM_BareInflate(benchmark::State &state)
{
    const QByteArray payload = answerBytes(int(state.range(0)) << 20);
    QByteArray packed(int(compressBound(uLong(payload.size()))), Qt::Uninitialized);
    uLongf packedSize = uLongf(packed.size());
    compress2(reinterpret_cast<Bytef *>(packed.data()), &packedSize,
              reinterpret_cast<const Bytef *>(payload.constData()), uLong(payload.size()), 9);
    for (auto _ : state) {
        QByteArray unpacked(payload.size(), Qt::Uninitialized);
        uLongf unpackedSize = uLongf(unpacked.size());
        uncompress(reinterpret_cast<Bytef *>(unpacked.data()), &unpackedSize,
                   reinterpret_cast<const Bytef *>(packed.constData()), packedSize);
        benchmark::DoNotOptimize(unpackedSize);
    }
    state.SetBytesProcessed(state.iterations() * qint64(packedSize));
}
BENCHMARK(BM_BareInflate)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
