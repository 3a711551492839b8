// The import of Torel.Doc documents: the objects the import dialog built from their
// configurations, the stored forms of every document as records, and its Word templates.
#include "DBImporter.h"

#include "DataHost.h"
#include "OM/field/omField.h"
#include "OM/omObject.h"
#include "ProjectStore.h"
#include "ScopedTransaction.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/projectIni.h"
#include "classes/usefulFunctions.h"
#include "data/dbHelper.h"
#include "data/requestText.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariantList>
#include <QXmlStreamReader>

#include <algorithm>

using namespace Enums;

namespace {

// One record to insert: the index of its statement and the values bound to it.
struct PreparedInsert
{
    int statement;
    QVariantList values;
};

// A date typed into a Torel.Doc form, read as the user's configured format reads it; invalid
// when it cannot be read (also for an empty text). Forms repeat their dates, so each text is read
// once per import.
QDate typedDate(const QString &text, QHash<QString, QDate> *read)
{
    const auto known = read->constFind(text);
    if (known != read->constEnd())
        return *known;
    const usefulFunctions *useful = usefulFunctions::instance;
    const QString normalized = useful ? useful->normalizeDate(text) : QString();
    const QDate date = normalized.isEmpty() || normalized == QLatin1String("?")
        ? QDate()
        : QDate::fromString(normalized, useful->dateFormat());
    read->insert(text, date);
    return date;
}

// The day of a moment stored as ISO 8601 date and time: the date as written, never shifted
// through a time zone.
QDate storedDay(const QString &moment)
{
    return QDate::fromString(moment.trimmed().left(10), Qt::ISODate);
}


// One stored form of a document: its values in field order and the moment it was stored.
struct StoredForm
{
    QStringList values;
    QString created;
};

// The text of the element the reader stands on: its first child when that is text (blanks alone
// count as none), empty when it is an element or missing. The reader ends on the element's end.
QString firstChildText(QXmlStreamReader *xml)
{
    QString text;
    bool first = true;
    for (int depth = 1; depth > 0 && !xml->atEnd();) {
        xml->readNext();
        if (xml->isStartElement()) {
            ++depth;
            first = false;
        } else if (xml->isEndElement()) {
            --depth;
        } else if (depth == 1 && first && xml->isCharacters()) {
            if (text.isEmpty())
                text = xml->text().toString();
            else
                text += xml->text();
        } else if (depth == 1 && !text.isEmpty()) {
            first = false;
        }
    }
    for (const QChar c : qAsConst(text)) {
        if (!c.isSpace())
            return text;
    }
    return QString();
}

// The values of "Values": one per node from its first "string" element on. The reader ends on
// the end of "Values".
QStringList readValues(QXmlStreamReader *xml)
{
    QStringList values;
    bool started = false;
    while (!xml->atEnd()) {
        xml->readNext();
        if (xml->isEndElement())
            break;
        if (xml->isStartElement()) {
            if (!started && xml->name() != QLatin1String("string")) {
                xml->skipCurrentElement();
                continue;
            }
            started = true;
            values << firstChildText(xml);
        } else if (started && (xml->isComment() || (xml->isCharacters() && !xml->isWhitespace()))) {
            values << QString();
        }
    }
    return values;
}

// The stored forms of a "config.xml": every child element of the root's first "FormValues", read
// as a stream (a document keeps many thousands of them). What follows a fault of the file is lost.
QList<StoredForm> readStoredForms(const QString &text)
{
    QList<StoredForm> forms;
    QXmlStreamReader xml(text);
    if (!xml.readNextStartElement())
        return forms;
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("FormValues")) {
            xml.skipCurrentElement();
            continue;
        }
        while (xml.readNextStartElement()) {
            StoredForm form;
            bool valuesRead = false;
            bool createdRead = false;
            while (xml.readNextStartElement()) {
                if (!valuesRead && xml.name() == QLatin1String("Values")) {
                    valuesRead = true;
                    form.values = readValues(&xml);
                } else if (!createdRead && xml.name() == QLatin1String("Created")) {
                    createdRead = true;
                    form.created = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                } else {
                    xml.skipCurrentElement();
                }
            }
            forms << form;
        }
        break;
    }
    return forms;
}

// A value as a record may hold it: without "||", a trailing "|" and NUL characters.
QString storableText(const QString &value)
{
    if (!value.contains(QLatin1Char('|')) && !value.contains(QChar(0)))
        return value;
    QString text = Req::cleanTyped(value);
    return text.remove(QChar(0));
}

// The insert of one record of the object: every field's column, the n-th Date field's three
// columns only when letter n of datesPresent is "1".
QString insertStatement(const omObject *object, const QByteArray &datesPresent)
{
    QStringList columns;
    int date = 0;
    for (const omField *field : object->fields) {
        const QString column = Req::column(field->id);
        if (field->kind != FFT_Date)
            columns << column;
        else if (datesPresent.at(date++) == '1')
            columns << column << column + QStringLiteral("_d") << column + QStringLiteral("_m");
    }
    if (columns.isEmpty())
        return QStringLiteral("INSERT INTO t%1 DEFAULT VALUES").arg(object->id);
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("INSERT INTO t%1 (%2) VALUES (%3)")
        .arg(QString::number(object->id), columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

} // namespace

bool DBImporter::importTorelDoc(const QString &torelExePath, const QString &projectName,
                                const QHash<QString, QString> &documentConfigs,
                                const QHash<QString, int> &folderObjects, int nextId,
                                const QList<omObject *> &objects, const QHash<QString, QString> &constants,
                                QString &message)
{
    lastError.clear();
    resetStructure();
    this->nextId = nextId;
    this->objects = objects;
    for (const omObject *object : objects)
        objectNames << object->name;
    this->constants = constants;

    // The folder each document was read from decides which object its records and templates
    // belong to, whatever name the document gave the object.
    QHash<QString, omObject *> byFolder;
    for (auto it = folderObjects.constBegin(); it != folderObjects.constEnd(); ++it) {
        for (omObject *object : objects) {
            if (object->id == it.value())
                byFolder.insert(it.key(), object);
        }
    }

    m_host->showProgress(false, false);
    m_host->setProgressText(trc(QStringLiteral("Import from Torel.Doc")));
    const QString sourceFolder = QFileInfo(torelExePath).absolutePath();
    const ProjectStore::Result result = ProjectStore(projectsRoot()).makeProject(projectName, [&](const QString &work) {
        if (!saveStructureXml(work) || !torelDocImportInto(work, documentConfigs, byFolder, message))
            return false;
        writeProjectIni(work);
        const QStringList failed = toreldoc_copyTemplates(sourceFolder, work, byFolder);
        if (!failed.isEmpty()) {
            const QString templates = trc(QStringLiteral("Fail to import templates: %1")).arg(failed.join(QLatin1Char('\n')));
            message = message.isEmpty() ? templates : message + QStringLiteral("\n\n") + templates;
        }
        return true;
    });
    closeImportBase();
    m_host->hideProgress();
    if (result != ProjectStore::Result::Done) {
        message.clear();
        if (lastError.isEmpty())
            lastError = QStringLiteral("the project folder %1 cannot be made").arg(projectName);
    }
    return result == ProjectStore::Result::Done;
}

bool DBImporter::torelDocImportInto(const QString &work, const QHash<QString, QString> &documentConfigs,
                                    const QHash<QString, omObject *> &folderObjects, QString &message)
{
    if (!openImportBase(QDir(m_host->projectFolder(work)).filePath(projectIni::baseFileName()), false))
        return false;
    const bool stored = storeTorelDocRecords(documentConfigs, folderObjects, message);
    closeImportBase();
    if (!stored)
        lastError = trc(QStringLiteral("Cannot execute statement"));
    return stored;
}

bool DBImporter::storeTorelDocRecords(const QHash<QString, QString> &documentConfigs,
                                      const QHash<QString, omObject *> &folderObjects, QString &message)
{
    QSqlDatabase base = QSqlDatabase::database(ConnectionName, false);
    for (const omObject *object : qAsConst(objects)) {
        if (!DB::CreateTableWithPK(&base, object->id))
            return false;
        DB::AddColumns(&base, object);
    }
    keepPainted();

    QStringList statements;
    QList<PreparedInsert> inserts;
    QStringList wrongCounts;
    QHash<QString, QDate> dates;
    QStringList folders = documentConfigs.keys();
    std::sort(folders.begin(), folders.end());
    for (const QString &folder : qAsConst(folders)) {
        const omObject *object = folderObjects.value(folder);
        QFile file(documentConfigs.value(folder));
        if (!object || object->fields.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        const QList<StoredForm> forms = readStoredForms(DB::TextUpToZero(file.readAll()));
        file.close();
        // A statement per set of dates present, made once.
        QHash<QByteArray, int> statementOfDates;
        int wrong = 0;
        for (const StoredForm &form : forms) {
            const QStringList &values = form.values;
            if (values.size() + 1 != object->fields.size()) {
                ++wrong;
                continue;
            }
            PreparedInsert insert;
            // One letter per Date field: whether its value is a date.
            QByteArray datesPresent;
            for (int i = 0; i < object->fields.size(); ++i) {
                if (object->fields.at(i)->kind != FFT_Date) {
                    insert.values << storableText(values.at(i));
                    continue;
                }
                // The moment a form was stored is an ISO 8601 text, read as such.
                const QDate date = i < values.size() ? typedDate(values.at(i), &dates) : storedDay(form.created);
                datesPresent += date.isValid() ? '1' : '0';
                if (!date.isValid())
                    continue;
                insert.values << date.toJulianDay() << date.day() << date.month();
            }
            insert.statement = statementOfDates.value(datesPresent, -1);
            if (insert.statement < 0) {
                insert.statement = statements.size();
                statementOfDates.insert(datesPresent, insert.statement);
                statements << insertStatement(object, datesPresent);
            }
            inserts << insert;
        }
        if (wrong > 0)
            wrongCounts << QStringLiteral("%1 - %2").arg(folder).arg(wrong);
    }

    keepPainted();
    bool stored = true;
    {
        ScopedTransaction transaction(base);
        QList<QSqlQuery> queries;
        for (const QString &sql : qAsConst(statements)) {
            QSqlQuery query(base);
            stored = stored && query.prepare(sql);
            queries << query;
        }
        for (const PreparedInsert &insert : qAsConst(inserts)) {
            if (!stored)
                break;
            QSqlQuery &query = queries[insert.statement];
            for (int i = 0; i < insert.values.size(); ++i)
                query.bindValue(i, insert.values.at(i));
            if (!query.exec()) {
                qWarning().noquote() << "Cannot execute statement" << query.lastQuery() << DB::ErrorText(query.lastError());
                stored = false;
            }
        }
        queries.clear();
        stored = stored && transaction.commit();
    }
    keepPainted();
    if (!stored)
        return false;
    if (!wrongCounts.isEmpty())
        message = trc(QStringLiteral("Records not imported because their number of values does not match: %1"))
                      .arg(wrongCounts.join(QLatin1Char('\n')));
    return true;
}

QStringList DBImporter::toreldoc_copyTemplates(const QString &sourceFolder, const QString &project,
                                               const QHash<QString, omObject *> &folderObjects)
{
    QStringList failures;
    const QDir projectFolder(m_host->projectFolder(project));
    for (const QFileInfo &folder :
         QDir(sourceFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase)) {
        const omObject *object = folderObjects.value(folder.fileName());
        if (!object || folder.isSymLink())
            continue;
        for (const QFileInfo &file :
             QDir(folder.absoluteFilePath()).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase)) {
            if (!file.suffix().toLower().startsWith(QLatin1String("dot")))
                continue;
            m_host->setProgressText(trc(QStringLiteral("Importing template: %1")).arg(file.fileName()));
            // The template folder of an object is named like it, so only a name that is one plain
            // path component can hold templates.
            const bool copied = Req::isPlainName(object->name) && projectFolder.mkpath(object->name)
                                && QFile::copy(file.absoluteFilePath(),
                                               QDir(projectFolder.filePath(object->name)).filePath(file.fileName()));
            if (!copied)
                failures << folder.fileName() + QStringLiteral(" - ") + file.fileName();
        }
        keepPainted();
    }
    return failures;
}
