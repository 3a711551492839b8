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
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QVariantList>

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
// when it cannot be read (also for an empty text).
QDate typedDate(const QString &text)
{
    const usefulFunctions *useful = usefulFunctions::instance;
    if (!useful)
        return QDate();
    const QString normalized = useful->normalizeDate(text);
    if (normalized.isEmpty() || normalized == QLatin1String("?"))
        return QDate();
    return QDate::fromString(normalized, useful->dateFormat());
}


// The values of one stored form: the text of every node from the first "string" of "Values" on.
QStringList formValues(const QDomElement &form)
{
    QStringList values;
    for (QDomNode node = form.firstChildElement(QStringLiteral("Values")).firstChildElement(QStringLiteral("string"));
         !node.isNull(); node = node.nextSibling())
        values << node.firstChild().nodeValue();
    return values;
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
    QStringList folders = documentConfigs.keys();
    std::sort(folders.begin(), folders.end());
    for (const QString &folder : qAsConst(folders)) {
        const omObject *object = folderObjects.value(folder);
        QFile file(documentConfigs.value(folder));
        if (!object || object->fields.isEmpty() || !file.open(QIODevice::ReadOnly))
            continue;
        QDomDocument document;
        document.setContent(DB::TextUpToZero(file.readAll()));
        file.close();
        int wrong = 0;
        const QDomElement forms = document.documentElement().firstChildElement(QStringLiteral("FormValues"));
        for (QDomElement form = forms.firstChildElement(); !form.isNull(); form = form.nextSiblingElement()) {
            const QStringList values = formValues(form);
            if (values.size() + 1 != object->fields.size()) {
                ++wrong;
                continue;
            }
            QStringList columns;
            PreparedInsert insert;
            for (int i = 0; i < object->fields.size(); ++i) {
                const omField *field = object->fields.at(i);
                const QString column = Req::column(field->id);
                if (field->kind != FFT_Date) {
                    QString text = Req::cleanTyped(i < values.size() ? values.at(i) : QString());
                    columns << column;
                    insert.values << text.remove(QChar(0));
                    continue;
                }
                // The moment a form was stored is an ISO 8601 text, read as such.
                const QDate date = i < values.size()
                    ? typedDate(values.at(i))
                    : QDateTime::fromString(form.firstChildElement(QStringLiteral("Created")).text().trimmed(),
                                            Qt::ISODate)
                          .date();
                if (!date.isValid())
                    continue;
                columns << column << column + QStringLiteral("_d") << column + QStringLiteral("_m");
                insert.values << date.toJulianDay() << date.day() << date.month();
            }
            const QString sql = columns.isEmpty()
                ? QStringLiteral("INSERT INTO t%1 DEFAULT VALUES").arg(object->id)
                : QStringLiteral("INSERT INTO t%1 (%2) VALUES (%3)")
                      .arg(QString::number(object->id), columns.join(QLatin1Char(',')),
                           QStringList(QVector<QString>(columns.size(), QStringLiteral("?")).toList()).join(QLatin1Char(',')));
            insert.statement = statements.indexOf(sql);
            if (insert.statement < 0) {
                insert.statement = statements.size();
                statements << sql;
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
