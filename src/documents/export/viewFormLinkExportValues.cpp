// The documents of a link form: what replaces each placeholder. The forms of the placeholders
// are the template vocabulary's; here the values are chosen: the card's, or record by record the
// listed and child records' (each row uses the first value of every list it reads, and those
// lists lose it when the row is done), and the filter pane's.
#include "view/viewFormLink.h"

#include "OM/field/omObjField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/TextFunc.h"
#include "data/requestText.h"
#include "documents/CardDocument.h"
#include "documents/export/RecordDocumentExport.h"
#include "documents/templateVocabulary.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QDebug>
#include <QDir>
#include <QVector>

using namespace Enums;

namespace {

// One record of a list: the first value of each list, with the tables' kinds, constants and
// pictures. The lists a row read lose their first value at advance().
class RowSource : public templateVocabulary::Source
{
public:
    RowSource(const CardDocument &tables, QHash<QString, QStringList> &lists) : m_tables(tables), m_lists(lists) {}

    bool fieldValue(const QString &key, QString *value) const override
    {
        const auto found = m_lists.find(key);
        if (found == m_lists.end() || found->isEmpty())
            return false;
        *value = found->first();
        QStringList *list = &found.value();
        if (!m_read.contains(list))
            m_read << list;
        return true;
    }
    FieldKind fieldKind(const QString &path) const override { return m_tables.fieldKind(path); }
    bool constant(const QString &name, QString *value) const override { return m_tables.constant(name, value); }
    QString imagePath(const QString &name) const override { return m_tables.imagePath(name); }

    void advance()
    {
        for (QStringList *list : qAsConst(m_read))
            list->removeFirst();
    }

private:
    const CardDocument &m_tables;
    QHash<QString, QStringList> &m_lists;
    // The lists read, each once (a row names a few); the hash does not change meanwhile.
    mutable QVector<QStringList *> m_read;
};

} // namespace

void viewFormLink::sortValues(QHash<QString, QString> *texts, QHash<QString, QString> *pictures) const
{
    // Project images and attached files that are pictures go in as pictures; an attached text
    // file gives its text.
    const QString project = m_host.project->projectFolder(m_host.project->projectName);
    *texts = replaceHash;
    pictures->clear();
    const QDir resource(QDir(project).filePath(QStringLiteral("_resource")));
    for (auto it = replaceHashImages.constBegin(); it != replaceHashImages.constEnd(); ++it)
        pictures->insert(it.key(), resource.filePath(it.value()));
    RecordDocumentExport::sortAttachedFiles(replaceHashFiles, QDir(project).filePath(QStringLiteral("_files")), texts,
                                            pictures);
}

void viewFormLink::resolvePlaceholders(const templateVocabulary::Source &source, const QStringList &placeholders,
                                       bool forExcel)
{
    templateVocabulary vocabulary(source, *textFunc, barcodeFolder());
    vocabulary.collectRefusals(&refusedPictures);
    vocabulary.setQuoteDigits(forExcel);
    templateVocabulary::ReplaceHashes hashes;
    vocabulary.prepareReplaceHashes(placeholders, &hashes);
    replaceHash = hashes.texts;
    replaceHashImages = hashes.images;
    replaceHashFiles = hashes.files;
}

void viewFormLink::prepareReplaceHashes(const QStringList &placeholders, bool listRow, bool forExcel)
{
    if (!listRow) {
        resolvePlaceholders(*exportTables, placeholders, forExcel);
        return;
    }
    RowSource row(*exportTables, exportValuesList);
    resolvePlaceholders(row, placeholders, forExcel);
    row.advance();
}

void viewFormLink::prepareChildReplaceHashes(const QStringList &placeholders)
{
    RowSource row(*childTables, child_exportValuesList);
    resolvePlaceholders(row, placeholders, false);
    row.advance();
    replaceHashFiles.clear();
}

QList<int> viewFormLink::prepareFiltersReplaceHash(const QHash<int, QString> &texts)
{
    replaceHash.clear();
    collectExportNames();
    const omLinkTree &tree = exportTables->tree();
    QList<int> pending;
    for (auto it = texts.constBegin(); it != texts.constEnd(); ++it) {
        const omField *field = m_object ? m_object->fieldById(it.key()) : nullptr;
        if (!field)
            continue;
        if (field->kind == FFT_Object) {
            pending << it.key();
            continue;
        }
        // A field of the object, or a Link to field under its own name.
        const int sn = tree.indexOfPath(field->fullName());
        const omField *shown = tree.fields.value(sn);
        if (sn < 0 || !shown) {
            qDebug() << "sn == -1 !!!" << field->id << field->fullName();
            continue;
        }
        const QString name = tree.displayPaths.value(sn);
        QStringList parts = it.value().split(QLatin1Char(';'));
        if (shown->kind == FFT_Number) {
            if (parts.size() == 1)
                parts << QString();
            if (parts.size() != 2)
                continue;
            replaceHash.insert(templateVocabulary::filterPlaceholder(name, QStringLiteral("1")), parts.at(0));
            replaceHash.insert(templateVocabulary::filterPlaceholder(name, QStringLiteral("2")), parts.at(1));
        } else if (shown->kind == FFT_Date) {
            if (parts.size() != 4)
                continue;
            const QStringList suffixes{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("D"), QStringLiteral("M")};
            for (int i = 0; i < 4; ++i)
                replaceHash.insert(templateVocabulary::filterPlaceholder(name, suffixes.at(i)), parts.at(i));
        } else {
            replaceHash.insert(QLatin1Char('[') + name + QLatin1Char(']'), it.value());
        }
    }
    // An object-link filter without a chosen record empties every placeholder through its link.
    for (auto it = pending.begin(); it != pending.end();) {
        const auto link = dynamic_cast<const omObjField *>(m_object->fieldById(*it));
        omObject *linked = link ? m_host.structure->getObject(link->linkedObjectId) : nullptr;
        if (!texts.value(*it).isEmpty() || !linked) {
            ++it;
            continue;
        }
        omLinkTree names(m_host.structure);
        for (omField *field : linked->fields)
            names.build(linked->id, field, link->fullName(), QString(), -1, true);
        for (const QString &name : qAsConst(names.displayPaths))
            replaceHash.insert(QLatin1Char('[') + name + QLatin1Char(']'), QString());
        it = pending.erase(it);
    }
    return pending;
}
