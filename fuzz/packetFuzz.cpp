// libFuzzer target of what a project server or a middler sends: each input is a byte stream cut
// into messages as the connection cuts it, each message read, and also one datagram of discovery.
// Besides crashes, sanitizer reports and hangs it stops when a message that was read does not
// read again, field for field, from the message written of it.

#include "fuzzStart.h"

#include "network/packet16.h"
#include "network/packet32.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "packetFuzz: %s\n", what);
    std::abort();
}

bool sameMessage(const packet32 &a, const packet32 &b)
{
    return a.code == b.code && a.subCode == b.subCode && a.text == b.text && a.payload == b.payload;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), int(size));
    packet16 datagram;
    datagram.readDatagram(bytes);

    QBuffer stream;
    stream.setData(bytes);
    stream.open(QIODevice::ReadOnly);
    quint32 pending = 0;
    QByteArray body;
    while (packet32::takeFrame(&stream, &pending, &body) == packet32::Frame::Complete) {
        packet32 read;
        if (!read.readBody(body))
            continue;
        // What was read is written as this program writes it and must read back the same.
        const QByteArray message = read.message();
        packet32 again;
        if (message.size() < 4 || !again.readBody(message.mid(4)) || !sameMessage(read, again))
            die("a message read does not read again from the message written of it");
    }
    return 0;
}
