// libFuzzer target of the copies of a text document's list region made in this process: each
// input is the body of the region's content (the XML inside office:text), packed as the office
// copies a region; its first four bytes choose the options and the ranges of the edits. The
// copies are filled, read as Word reads a document, edited (a replacement, a picture, a part of
// them inserted again) and packed; the package is read once more. Besides crashes, sanitizer
// reports and hangs it stops when an edit's change does not turn the text before it into the
// text after it, an edit refused changed the text, a part given does not read, or the package
// of the copies does not read again as the same text.

#include "fuzzStart.h"
#include "regionPackage.h"

#include "office/TextRegionCopies.h"

#include <QImage>
#include <QTemporaryDir>

namespace {

struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
    QString picture;
};

World world;

// The edit's change must turn the text before it into the text after it; an edit not made
// leaves the text as it was.
void checkEdit(TextRegionCopies::Outcome outcome, const QString &before, const TextRegionCopies::Change &change,
               const TextRegionCopies &copies)
{
    const QString after = copies.text();
    if (outcome != TextRegionCopies::Changed) {
        if (after != before)
            fuzzFinding("an edit refused changed the text");
        return;
    }
    if (change.start < 0 || change.removed < 0 || change.start + change.removed > before.size()
        || QString(before).replace(change.start, change.removed, change.inserted) != after)
        fuzzFinding("an edit's change does not turn the text before it into the text after it");
}

// A range of the text chosen by a byte: from the byte's share of the text, the next byte's share
// of what follows long.
void range(const QString &text, uint8_t first, uint8_t length, int *start, int *end)
{
    *start = int(qint64(text.size()) * first / 255);
    *end = *start + int(qint64(text.size() - *start) * length / 255);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("regionFuzz-XXXXXX")));
    world.picture = world.folder->filePath(QStringLiteral("p.png"));
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    if (!world.folder->isValid() || !image.save(world.picture))
        fuzzFinding("cannot write the picture");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    TextRegionCopies::Options options;
    options.laterCopiesWithoutLeadingBreak = data[0] & 1;
    if (data[0] & 2)
        options.endBookmark = QStringLiteral("end");
    options.pictureHundredthsPerPixel = (data[0] & 4) ? 26 : 0;
    const QList<TextCopy> copies{
        TextCopy{{{QStringLiteral("[A]"), QStringLiteral("one")}, {QStringLiteral("[B]"), QStringLiteral("two\rlines\tand  blanks")}},
                 {{QStringLiteral("[P]"), world.picture}}},
        TextCopy{{{QStringLiteral("[A]"), QStringLiteral("[B]")}, {QStringLiteral("[B]"), QString()}},
                 {{QStringLiteral("[P]"), world.folder->filePath(QStringLiteral("none.png"))}}}};
    const QByteArray package = regionPackage(QString::fromUtf8(reinterpret_cast<const char *>(data + 4), int(size - 4)));
    TextRegionCopies region(package, copies, options);
    if (region.isNull())
        return 0;

    TextRegionCopies::Change change;
    QString before = region.text();
    int start = 0;
    int end = 0;
    range(before, data[1], data[2], &start, &end);
    checkEdit(region.replace(start, end, QStringLiteral("new\rtext"), &change), before, change, region);

    before = region.text();
    range(before, data[2], data[3], &start, &end);
    checkEdit(region.picture(start, end, world.picture, &change), before, change, region);

    before = region.text();
    range(before, data[3], data[1], &start, &end);
    const QByteArray part = region.part(start, end);
    if (!part.isEmpty()) {
        const TextRegionCopies again(part, {TextCopy()}, TextRegionCopies::Options());
        if (again.isNull())
            fuzzFinding("a part of the copies does not read");
        checkEdit(region.insert(int(qint64(before.size()) * data[1] / 255), part, {TextCopy(), TextCopy()}, &change),
                  before, change, region);
    }

    const QByteArray packed = region.package();
    const TextRegionCopies read(packed, {TextCopy()}, TextRegionCopies::Options());
    if (packed.isEmpty() || read.isNull() || read.text() != region.text())
        fuzzFinding("the package of the copies does not read again as their text");
    return 0;
}
