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
#include "data/TorelDocFormQueue.h"
#include "data/requestText.h"
#include "sqldriver/SQLiteResult.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>

#include <algorithm>
#include <vector>

using namespace Enums;

namespace {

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

// The days of moments stored as ISO 8601 date and time: each the date as written, never shifted
// through a time zone. Forms are stored one after another, mostly several a day, so the day of
// the last moment is kept.
class StoredDays
{
public:
    QDate dayOf(const QString &moment)
    {
        const QStringRef day = QStringRef(&moment).trimmed().left(10);
        if (day != m_lastText) {
            m_lastText = day.toString();
            m_last = QDate::fromString(m_lastText, Qt::ISODate);
        }
        return m_last;
    }

private:
    QString m_lastText;
    QDate m_last;
};

// A value as a record may hold it: without "||", a trailing "|" and NUL characters.
QString storableText(const QString &value)
{
    const auto touched = std::find_if(value.cbegin(), value.cend(), [](QChar c) { return c == QLatin1Char('|') || c.isNull(); });
    if (touched == value.cend())
        return value;
    QString text = Req::cleanTyped(value);
    return text.remove(QChar(0));
}

// The inserts of one object's records, prepared once per set of Date fields holding a date and
// reused for every record with that set.
class RecordInserts
{
public:
    RecordInserts(const omObject *object, const QSqlDatabase &base)
        : m_object(object)
        , m_base(base)
    {
        for (const omField *field : object->fields) {
            m_isDate << (field->kind == FFT_Date);
            if (m_isDate.last())
                ++m_dateFields;
        }
        m_texts.resize(m_isDate.size() - m_dateFields);
    }

    int fieldCount() const { return m_isDate.size(); }

    // Inserts one record: the values in field order, the last one the moment the form was
    // stored. False, after a diagnostic line, when the statement fails.
    bool insert(const QVector<QString> &values, const QString &created)
    {
        // One letter per Date field: whether its value is a date.
        m_dates.clear();
        m_present.fill('0', m_dateFields);
        for (int i = 0, date = 0; i < m_isDate.size(); ++i) {
            if (!m_isDate.at(i))
                continue;
            // The moment a form was stored is an ISO 8601 text, read as such.
            const QDate day = i < values.size() ? typedDate(values.at(i), &m_typedDates) : m_storedDays.dayOf(created);
            m_dates << day;
            if (day.isValid())
                m_present[date] = '1';
            ++date;
        }
        QSqlQuery &query = statement();
        // Bound as UTF-8 texts and integers, without a QVariant for each.
        m_bound.clear();
        for (int i = 0, date = 0, text = 0; i < m_isDate.size(); ++i) {
            if (!m_isDate.at(i)) {
                QByteArray &utf8 = m_texts[text++];
                utf8 = storableText(values.at(i)).toUtf8();
                m_bound.push_back(SQLiteResult::Bound::ofText(utf8.constData(), utf8.size()));
                continue;
            }
            const QDate day = m_dates.at(date++);
            if (!day.isValid())
                continue;
            int year = 0;
            int month = 0;
            int dayOfMonth = 0;
            day.getDate(&year, &month, &dayOfMonth);
            for (const qint64 number : {day.toJulianDay(), qint64(dayOfMonth), qint64(month)})
                m_bound.push_back(SQLiteResult::Bound::ofNumber(number));
        }
        if (SQLiteResult::execWith(&query, m_bound))
            return true;
        qWarning().noquote() << "Cannot execute statement" << query.lastQuery() << DB::ErrorText(query.lastError());
        return false;
    }

private:
    // The prepared insert naming every field's column, the n-th Date field's three columns only
    // when letter n of m_present is "1".
    QSqlQuery &statement()
    {
        auto made = m_statements.find(m_present);
        if (made != m_statements.end())
            return *made;
        QStringList columns;
        int date = 0;
        for (const omField *field : m_object->fields) {
            const QString column = Req::column(field->id);
            if (field->kind != FFT_Date)
                columns << column;
            else if (m_present.at(date++) == '1')
                columns << column << column + QStringLiteral("_d") << column + QStringLiteral("_m");
        }
        const QString marks = QString(QStringLiteral(",?")).repeated(columns.size()).mid(1);
        QSqlQuery query(m_base);
        query.prepare(columns.isEmpty() ? QStringLiteral("INSERT INTO t%1 DEFAULT VALUES").arg(m_object->id)
                                        : QStringLiteral("INSERT INTO t%1 (%2) VALUES (%3)")
                                              .arg(QString::number(m_object->id), columns.join(QLatin1Char(',')), marks));
        return *m_statements.insert(m_present, query);
    }

    const omObject *m_object;
    QSqlDatabase m_base;
    QVector<bool> m_isDate;
    int m_dateFields = 0;
    QVector<QDate> m_dates;
    QByteArray m_present;
    QHash<QByteArray, QSqlQuery> m_statements;
    // The values of the record being inserted, and the UTF-8 of its texts that they point to.
    std::vector<SQLiteResult::Bound> m_bound;
    QVector<QByteArray> m_texts;
    QHash<QString, QDate> m_typedDates;
    StoredDays m_storedDays;
};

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
    // The tables and every record: one commit for the whole import.
    ScopedTransaction transaction(base);
    for (const omObject *object : qAsConst(objects)) {
        if (!DB::CreateTableWithPK(&base, object->id))
            return false;
        DB::AddColumns(&base, object);
    }
    keepPainted();

    QStringList wrongCounts;
    QStringList folders = documentConfigs.keys();
    std::sort(folders.begin(), folders.end());
    int stored = 0;
    for (const QString &folder : qAsConst(folders)) {
        const omObject *object = folderObjects.value(folder);
        if (!object || object->fields.isEmpty())
            continue;
        TorelDocFormQueue forms(documentConfigs.value(folder));
        RecordInserts inserts(object, base);
        int wrong = 0;
        while (const TorelDocForms::Form *form = forms.next()) {
            if (form->values.size() + 1 != inserts.fieldCount()) {
                ++wrong;
                continue;
            }
            if (!inserts.insert(form->values, form->created))
                return false;
            // The overlay stays painted through a long document.
            if (++stored % 4096 == 0)
                keepPainted();
        }
        if (wrong > 0)
            wrongCounts << QStringLiteral("%1 - %2").arg(folder).arg(wrong);
    }
    if (!transaction.commit())
        return false;
    keepPainted();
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
            if (!file.suffix().toLower().startsWith(QLatin1String("dot")) || !takenFromSource(file, sourceFolder))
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
