// libFuzzer target of the CSV import's header and its column mapping: each input is a whole CSV
// file, header first, for the golden corpus's Clients object; its first byte chooses the separator
// and the duplicate mode. Besides crashes, sanitizer reports and hangs it stops when a column is
// mapped to a field that is not the first of its caption, cannot be imported or was taken by an
// earlier column, when a column that could take its field is left out, when the mapped columns are
// not in file order, or when the import text's captions are not those of the mapped columns.

#include "fuzzStart.h"
#include "germClients.h"

#include "OM/field/omField.h"
#include "data/CsvImport.h"

#include <QSet>

namespace {

// The first field of the object whose caption is the text.
const omField *firstOfCaption(const omObject *object, const QString &caption)
{
    for (const omField *field : object->fields) {
        if (field->fullName() == caption)
            return field;
    }
    return nullptr;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    germClients();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const char *const separators[] = {";", ",", "\t", "::", " "};
    const QString separator = QString::fromLatin1(separators[data[0] % 5]);
    const int mode = (data[0] / 5) % 3 - 1;
    const omObject *clients = germClients();
    CsvImport reader(clients, separator, QStringLiteral("dd.MM.yyyy"));
    reader.setText(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), int(size - 1)));

    QSet<const omField *> taken;
    QList<int> mapped;
    QStringList mappedCaptions;
    for (int c = 0; c < reader.captions().size(); ++c) {
        const QString &caption = reader.captions().at(c);
        const omField *first = firstOfCaption(clients, caption);
        const bool takes = first && omField::isImportable(first->kind) && !taken.contains(first);
        if (reader.columnField(c) != (takes ? first : nullptr))
            fuzzFinding("a column is not mapped to the first importable field of its caption left:", caption);
        if (takes) {
            taken.insert(first);
            mapped.append(c);
            mappedCaptions.append(caption);
        }
    }
    if (reader.columnField(reader.captions().size()))
        fuzzFinding("a column behind the header is mapped");
    if (reader.mappedColumns() != mapped)
        fuzzFinding("the mapped columns are not the columns mapped, in file order");

    const CsvImport::Text text = reader.importText(mode);
    const QList<QByteArray> lines = text.utf8.split('\n');
    if (lines.size() < 2 || lines.at(1) != mappedCaptions.join(separator).toUtf8())
        fuzzFinding("the import text's captions are not those of the mapped columns");
    return 0;
}
