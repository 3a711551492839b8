// libFuzzer target of the CSV import's reading: each input is the body of a CSV file (after a
// header line the target writes from the captions of the golden corpus's Clients object), its
// first byte choosing the separator, the duplicate mode and the order of the header's columns.
// Besides crashes, sanitizer reports and hangs it stops on a broken promise of the import text
// that request 13 carries: valid UTF-8, the mode and the captions first, then one line per record
// read, each line cut at its separators as the engine cuts it giving the record's values in
// stored form, one per mapped column.

#include "fuzzStart.h"
#include "germClients.h"

#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "data/CsvImport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

struct World
{
    const omObject *clients = nullptr;
    QStringList captions;
};

World world;

[[noreturn]] void die(const char *what)
{
    std::fprintf(stderr, "csvFuzz: %s\n", what);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.clients = germClients();
    for (const omField *field : world.clients->fields) {
        if (omField::isImportable(field->kind))
            world.captions.append(field->fullName());
    }
    if (world.captions.size() < 5)
        die("too few importable fields");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const int control = data[0];
    static const char *const separators[] = {";", ",", "\t", "::", " "};
    const QString separator = QString::fromLatin1(separators[control % 5]);
    const int mode = (control / 5) % 3 - 1;
    QStringList header = world.captions;
    if (control & 0x80)
        std::reverse(header.begin(), header.end());
    const QString body = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1));

    CsvImport reader(world.clients, separator, QStringLiteral("dd.MM.yyyy"));
    reader.setText(header.join(separator) + QLatin1Char('\n') + body);
    const CsvImport::Text text = reader.importText(mode);
    if (text.text.toUtf8() != text.utf8)
        die("the import text is no valid UTF-8");
    if (!text.utf8.endsWith('\n'))
        die("the import text does not end its last line");
    const QList<QByteArray> lines = text.utf8.left(text.utf8.size() - 1).split('\n');
    if (lines.size() != 2 + text.records || lines.at(0) != QByteArray::number(mode))
        die("the import text has not one line per record after the mode and the captions");
    if ((text.errorLine >= 0) == text.error.isEmpty())
        die("a malformed record without its message, or a message without one");

    const QByteArray separatorUtf8 = separator.toUtf8();
    reader.rewind();
    QStringList values;
    int line = 0;
    for (int record = 0;; ++record) {
        const CsvImport::Read read = reader.next(&values, &line);
        if (read == CsvImport::End)
            break;
        if (read == CsvImport::Malformed) {
            reader.lineError(line, values);
            break;
        }
        if (record >= text.records)
            die("the preview reads more records than the import text holds");
        QList<QByteArray> pieces;
        const QByteArray &stored = lines.at(2 + record);
        for (int from = 0;;) {
            const int cut = stored.indexOf(separatorUtf8, from);
            pieces.append(stored.mid(from, cut < 0 ? -1 : cut - from));
            if (cut < 0)
                break;
            from = cut + separatorUtf8.size();
        }
        if (pieces.size() != reader.mappedColumns().size())
            die("a line of the import text does not hold one value per mapped column");
        for (int m = 0; m < pieces.size(); ++m) {
            const int c = reader.mappedColumns().at(m);
            CsvImport::Problem problem = CsvImport::NoProblem;
            if (pieces.at(m) != reader.prepare(reader.columnField(c), values.value(c), &problem).toUtf8())
                die("a value of the import text is not the value read");
            reader.previewText(reader.columnField(c), values.value(c), &problem);
        }
    }
    return 0;
}
