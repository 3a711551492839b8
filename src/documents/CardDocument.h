#pragma once

#include "documents/templateVocabulary.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class omLinkTree;
class omObject;
class omStructureLookup;

// The values of one record's card as an office document sees them. The fields a template can
// name are every field reached from the object through its Object fields (the export link tree;
// a Link to field stands for the field it points to, under its own name). The card export
// request (code 15) asks for their stored values; its answer becomes the document texts of the
// record, keyed "[" + field path + "]". As the source of the template vocabulary it also knows
// the project's constants and images.
class CardDocument : public templateVocabulary::Source
{
public:
    using ImageFinder = std::function<QString(const QString &name)>;

    CardDocument(const omStructureLookup *structure, const omObject *object);
    ~CardDocument() override;

    // Rebuilds the link tree and empties the values; the number of fields a template can name.
    int buildFieldTree();
    const omLinkTree &tree() const { return *m_tree; }
    // A user narrows or refills the tables; its values stay.
    omLinkTree &tree() { return *m_tree; }

    // The card export request of a record: object id, record id, the text the answer gives back
    // (the template's path), and one "<index>||,<key path>" per field joined by "||:".
    QString cardRequest(int recordId, const QString &echo) const;
    // Reads the answer into the values (stored values as document texts: numbers in the locale
    // without group separators, dates in the date format and none for 0, times "HH:mm",
    // combinations joined by ", "). False, with nothing read, for an answer without its echo;
    // entries that are malformed or name no field are passed over.
    bool readAnswer(const QString &answer, QString *echo);
    const QHash<QString, QString> &values() const { return m_values; }
    // The document text of a stored value of the field under index as a form's document shows it:
    // an empty number reads as zero, and with blankZero (list columns) a number that is exactly
    // "0" reads empty.
    QString documentText(int index, const QString &raw, bool blankZero) const;
    // The answer of a list export request, items "<index>||,<v1>||.<v2>..." joined by "||:", as
    // one list of document texts per field by its key "[" + path + "]"; the number of records
    // (the longest list), or -1 when the answer names no field. Malformed items are passed over.
    int readListAnswer(const QString &answer, QHash<QString, QStringList> *values) const;
    // A value read from elsewhere (the records chosen in a form's filters), by key.
    void setValue(const QString &key, const QString &value) { m_values.insert(key, value); }

    void setConstants(const QHash<QString, QString> &constants) { m_constants = constants; }
    // How a project image is found by name: its absolute path, or empty.
    void setImageFinder(const ImageFinder &finder) { m_findImage = finder; }

    bool fieldValue(const QString &key, QString *value) const override;
    FieldKind fieldKind(const QString &path) const override;
    bool constant(const QString &name, QString *value) const override;
    QString imagePath(const QString &name) const override;

private:
    // What the document text of a field's values needs of the field, found once for its column.
    struct Column
    {
        const omField *field = nullptr;
        const omObject *owner = nullptr;
        bool number = false;
    };
    Column column(int index) const;
    QString documentText(const Column &column, const QString &raw, bool blankZero) const;

    const omStructureLookup *m_structure;
    const omObject *m_object;
    std::unique_ptr<omLinkTree> m_tree;
    QHash<QString, QString> m_values;
    QHash<QString, QString> m_constants;
    ImageFinder m_findImage;
};
