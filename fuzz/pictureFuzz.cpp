// libFuzzer target of the readers of pictures: each input is a picture file, its first byte choosing
// the suffix its name gets (png, jpg, gif, bmp, svg, ico, xpm, tif, webp), read as the program
// shows it (usefulFunctions::readPicture, at its own size and into a box) and made into a thumbnail
// (makeThumbnail). Besides crashes, sanitizer reports, hangs and pictures that take more memory
// than libFuzzer allows, it stops when a picture read does not fit its box or is not of the size
// the reader told, when a thumbnail said to be made is not there, is no picture or is larger than
// a thumbnail (a small picture is copied as it is), or when a thumbnail not made left a file.
//
// With PICTURE_FUZZ_SEEDS=<folder> it writes a small and a large picture of every format the
// toolkit writes there (and a picture in words for svg) and ends.

#include "fuzzStart.h"

#include "classes/usefulFunctions.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

namespace {

struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
};

World world;

const char *const Suffixes[] = {"png", "jpg", "gif", "bmp", "svg", "ico", "xpm", "tif", "webp"};
const QSize Box(120, 80);

void checkRead(const QString &path)
{
    QImage own;
    QSize told;
    const usefulFunctions::Picture atOwnSize = usefulFunctions::readPicture(path, QSize(), &own, &told);
    if (atOwnSize == usefulFunctions::Picture::Read && (own.isNull() || own.size() != told))
        fuzzFinding("a picture read at its own size is not of the size its reader told");
    QImage boxed;
    const usefulFunctions::Picture inBox = usefulFunctions::readPicture(path, Box, &boxed);
    if (inBox == usefulFunctions::Picture::Read
        && (boxed.isNull() || boxed.width() > Box.width() || boxed.height() > Box.height()))
        fuzzFinding("a picture read into a box does not fit it");
    if (atOwnSize == usefulFunctions::Picture::TooLarge && inBox != usefulFunctions::Picture::TooLarge)
        fuzzFinding("a picture too large at its own size is read into a box");
}

void checkThumbnail(const QString &path, const QByteArray &bytes)
{
    const QString thumbnail = world.folder->filePath(QStringLiteral("thumbnail.png"));
    QFile::remove(thumbnail);
    const usefulFunctions::Picture made = usefulFunctions::makeThumbnail(path, thumbnail, "PNG");
    if (made != usefulFunctions::Picture::Read) {
        if (QFileInfo::exists(thumbnail))
            fuzzFinding("a thumbnail not made left a file");
        return;
    }
    QFile file(thumbnail);
    if (!file.open(QIODevice::ReadOnly))
        fuzzFinding("a thumbnail said to be made is not there");
    if (file.readAll() == bytes)
        return; // a small picture, copied as it is
    QImage image;
    if (usefulFunctions::readPicture(thumbnail, QSize(), &image) != usefulFunctions::Picture::Read)
        fuzzFinding("a thumbnail made is no picture");
    if (image.width() > usefulFunctions::ThumbnailSide || image.height() > usefulFunctions::ThumbnailSide)
        fuzzFinding("a thumbnail made is larger than a thumbnail");
}

void writeSeeds(const QString &folder)
{
    QDir().mkpath(folder);
    const int count = int(sizeof(Suffixes) / sizeof(Suffixes[0]));
    for (int i = 0; i < count; ++i) {
        const QByteArray suffix(Suffixes[i]);
        for (const QSize &size : {QSize(3, 2), QSize(200, 150)}) {
            QImage image(size, QImage::Format_ARGB32);
            image.fill(QColor(20 * i, 120, 200, 180));
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            if (suffix == "svg")
                bytes = QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\">"
                                       "<rect width=\"%1\" height=\"%2\" fill=\"red\"/></svg>")
                            .arg(size.width())
                            .arg(size.height())
                            .toUtf8();
            else if (!image.save(&buffer, suffix.constData()))
                continue;
            writeFuzzFile(QDir(folder).filePath(QStringLiteral("%1%2").arg(QString::fromLatin1(suffix)).arg(size.width())),
                          QByteArray(1, char(i)) + bytes);
        }
    }
    std::exit(0);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    // Pictures need the GUI part of the toolkit (its image formats), not a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication *app = new QGuiApplication(*argc, *argv);
    Q_UNUSED(app);
    startFuzzTarget(argc, argv);
    const QByteArray seeds = qgetenv("PICTURE_FUZZ_SEEDS");
    if (!seeds.isEmpty())
        writeSeeds(QFile::decodeName(seeds));
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("pictureFuzz-XXXXXX")));
    if (!world.folder->isValid())
        fuzzFinding("no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString suffix = QString::fromLatin1(Suffixes[data[0] % (sizeof(Suffixes) / sizeof(Suffixes[0]))]);
    const QString path = world.folder->filePath(QStringLiteral("picture.") + suffix);
    writeFuzzFile(path, bytes);
    checkRead(path);
    checkThumbnail(path, bytes);
    return 0;
}
