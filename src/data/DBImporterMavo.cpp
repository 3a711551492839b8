// The import of a Mavo project folder: its base (structure in the table "struct", data tables of
// this program's layout), its pictures in ".img" and its documents in one folder per object.
#include "DBImporter.h"

#include "DataHost.h"
#include "OfficeTemplateConverter.h"
#include "OM/field/omRadioField.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "ProjectStore.h"
#include "ScopedTransaction.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/projectIni.h"
#include "classes/textUtils.h"
#include "data/dbHelper.h"
#include "data/requestText.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>

#include <algorithm>

using namespace Enums;

namespace {

// Named entities of HTML that XML does not know become their characters; the five of XML stay for
// the parser, so a value holding "&quot;" or "&lt;" still parses.
QString decodeNonXmlEntities(const QString &text)
{
    // Numeric references such as "&#160;" do not match, since "#" is not a letter, and they reach
    // the XML parser unchanged.
    static const QRegularExpression entity(QStringLiteral("&([A-Za-z]+);"));
    static const QStringList xmlEntities = {QStringLiteral("amp"), QStringLiteral("lt"), QStringLiteral("gt"),
                                            QStringLiteral("quot"), QStringLiteral("apos")};
    QString result;
    int last = 0;
    QRegularExpressionMatchIterator it = entity.globalMatch(text);
    while (it.hasNext()) {
        const QRegularExpressionMatch match = it.next();
        // Each round appends the plain text since the previous entity, then the entity itself,
        // decoded or kept. For "a&laquo;b&lt;c" that is "a", the result of decodeHtmlEntities for
        // "&laquo;", "b", "&lt;" as it stands, and after the loop "c".
        result += text.midRef(last, match.capturedStart() - last);
        result += xmlEntities.contains(match.captured(1)) ? match.captured(0) : decodeHtmlEntities(match.captured(0));
        last = match.capturedEnd();
    }
    return result + text.midRef(last);
}

// The template suffix of a document suffix (lower case); empty for other files.
QString templateSuffix(const QString &suffix)
{
    // The comparison is case-sensitive, so a caller has to lower the suffix first: "docx" gives
    // "dotx", while "DOCX" gives an empty string.
    if (suffix == QLatin1String("doc"))
        return QStringLiteral("dot");
    if (suffix == QLatin1String("docx"))
        return QStringLiteral("dotx");
    if (suffix == QLatin1String("xls"))
        return QStringLiteral("xlt");
    if (suffix == QLatin1String("xlsx"))
        return QStringLiteral("xltx");
    return QString();
}

} // namespace

// A probe that keeps nothing: it opens the base under the shared ConnectionName, looks for the
// table "struct" and closes it again. A failed query is logged and counts as "not a Mavo base".
bool DBImporter::checkImportDbMavo(const QString &path)
{
    // Only a regular file: opening a pipe would wait for a writer for ever.
    if (!QFileInfo(path).isFile() || !openImportBase(path, true))
        return false;
    bool found = false;
    {
        // The query lives in its own block so that it is destroyed before closeImportBase() runs;
        // a live query would still hold on to the connection. The argument false keeps Qt from
        // opening the connection implicitly.
        QSqlQuery query(QSqlDatabase::database(ConnectionName, false));
        // Indexes carry the name of their table in tbl_name too, hence the test on type. COUNT(*)
        // yields a row even when nothing matches, so a missing table reads as 0.
        const QString sql = QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE tbl_name = 'struct' AND type = 'table'");
        if (query.exec(sql))
            found = query.next() && query.value(0).toInt() > 0;
        else
            qWarning().noquote() << "Cannot execute statement " << sql << DB::ErrorText(query.lastError());
    }
    closeImportBase();
    return found;
}

// The work is done by mavoImportInto, run as the callback of makeProject with the name of the
// working folder to fill. A false result leaves its reason in lastError; message carries only the
// templates that could not be converted, and the import still succeeds then.
bool DBImporter::importMavo(const QString &path, const QString &name, QString &message)
{
    qDebug().noquote() << "import Mavo" << path << "as" << name;
    lastError.clear();
    refusal.clear();
    m_host->showProgress(false, false);
    m_host->setProgressText(trc(QStringLiteral("Import from Mavo")));
    const ProjectStore::Result result = ProjectStore(projectsRoot()).makeProject(
        name, [&](const QString &work) { return mavoImportInto(path, work, message); });
    // Closes the base for whichever step the callback left early, before the result is judged.
    closeImportBase();
    m_host->hideProgress();
    // The general text is used only when no step has left a more precise reason.
    if (result != ProjectStore::Result::Done && lastError.isEmpty())
        lastError = QStringLiteral("the project folder %1 cannot be made").arg(name);
    return result == ProjectStore::Result::Done;
}

// The order of the steps matters. Saving the structure fills objects, objectNames and constants;
// the conversion of the base walks objects, and the templates need objectNames and constants.
// Structure and base are required, whereas pictures and templates may fail without stopping the
// import.
bool DBImporter::mavoImportInto(const QString &path, const QString &work, QString &message)
{
    if (!openImportBase(path, true))
        return false;
    QString xml;
    bool read = false;
    {
        QSqlQuery query(QSqlDatabase::database(ConnectionName, false));
        // A table without rows fails here as well: exec() succeeds but next() returns false.
        read = query.exec(QStringLiteral("SELECT xml from struct LIMIT 1")) && query.next();
        if (read)
            xml = decodeNonXmlEntities(query.value(0).toString());
        else
            qWarning().noquote() << "no Mavo structure in" << path << DB::ErrorText(query.lastError());
    }
    // Closed here because createDatabaseFromMavo opens the same file again under the same
    // connection name.
    closeImportBase();
    if (!read) {
        lastError = trc(QStringLiteral("Cannot execute statement"));
        return false;
    }
    // A NULL in the column also ends here, since toString() turns it into an empty string.
    if (xml.isEmpty()) {
        lastError = QStringLiteral("the Mavo structure is empty");
        return false;
    }
    keepPainted();
    if (!mavo_transformAndSaveStructure(work, xml))
        return false;
    const QString mavoFolder = QFileInfo(path).absolutePath();
    keepPainted();
    mavo_copyImages(mavoFolder, work);
    keepPainted();
    if (!createDatabaseFromMavo(path, work))
        return false;
    writeProjectIni(work);
    const QStringList failed = mavo_transformAndCopyTemplates(mavoFolder, work);
    if (!failed.isEmpty())
        message = trc(QStringLiteral("Fail to import templates: %1")).arg(failed.join(QLatin1Char('\n')));
    return true;
}

// Turns the XML into the importer's own state (m_owned, objects, objectNames, constants, nextId)
// and then writes it out through saveStructureXml. An absent "OO" element is accepted and leaves
// the project without objects; an "OO" without "nid" is refused.
bool DBImporter::mavo_transformAndSaveStructure(const QString &project, const QString &xml)
{
    QDomDocument document;
    // Read as a structure file is, with its checks (the reason is in the diagnostic line).
    if (!DB::ParseStructureText(xml, &document)) {
        lastError = QStringLiteral("Structure contains errors");
        qWarning().noquote() << lastError;
        return false;
    }
    // Cleared only after the text has parsed, and before anything is added, so that nothing of an
    // earlier import mixes with this one.
    resetStructure();
    const QDomElement root = document.documentElement();
    const QDomElement oo = root.firstChildElement(QStringLiteral("OO"));
    if (!oo.isNull()) {
        if (!oo.hasAttribute(QStringLiteral("nid"))) {
            lastError = QStringLiteral("Nid not found, parsing stopped");
            qWarning().noquote() << lastError;
            return false;
        }
        // The stored counter is only a starting value, raised below past every object id. With nid
        // 5 and objects 3 and 9 it goes from 5 to max(5, 4) = 5 and then to max(5, 10) = 10.
        nextId = omXml::toInt(oo.attribute(QStringLiteral("nid")));
        if (!readObjects(oo, true, &m_owned, &refusal)) {
            lastError = refusal;
            return false;
        }
        for (omObject *object : qAsConst(m_owned)) {
            objects << object;
            objectNames << object->name;
            // A new object must never take the id of one that has records already.
            nextId = qMax(nextId, object->id + 1);
        }
    }
    // Keeps the counter at 1 or more, also when there is no "OO" element or its nid is zero or
    // negative.
    nextId = qMax(nextId, 1);
    // Every constant name begins with "_"; a later constant of the same name replaces the earlier.
    for (const auto &constant : readConstants(root.firstChildElement(QStringLiteral("CC")))) {
        const QString &name = constant.first;
        // "rate" and "_rate" both end up under "_rate". mavo_replacementTable cuts off the first
        // character of each key and so depends on this prefix.
        constants.insert(name.startsWith(QLatin1Char('_')) ? name : QLatin1Char('_') + name, constant.second);
    }
    return saveStructureXml(project);
}

// Pictures are optional: a missing ".img" folder, a target folder that cannot be made or a failed
// copy does not fail the import.
void DBImporter::mavo_copyImages(const QString &mavoFolder, const QString &project)
{
    const QDir images(QDir(mavoFolder).filePath(QStringLiteral(".img")));
    if (!QFileInfo(images.path()).isDir())
        return;
    const QDir resources(QDir(m_host->projectFolder(project)).filePath(QStringLiteral("_resource")));
    if (!QDir().mkpath(resources.path()))
        return;
    // Qt matches these name filters without regard to case, so "LOGO.PNG" is taken too.
    for (const QFileInfo &file :
         images.entryInfoList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")}, QDir::Files,
                              QDir::Name)) {
        const QString target = resources.filePath(file.fileName());
        if (!takenFromSource(file, mavoFolder))
            continue;
        // QFile::copy does not overwrite, so a picture already in the target stays; testing first
        // keeps that case out of the log.
        if (!QFileInfo::exists(target) && !QFile::copy(file.absoluteFilePath(), target))
            qDebug().noquote() << "cannot copy the picture" << file.absoluteFilePath();
    }
}

// Copies the whole Mavo base to the project's base file and converts the copy in place. The source
// has to be closed before the target is opened, because both use ConnectionName.
bool DBImporter::createDatabaseFromMavo(const QString &path, const QString &project)
{
    const QString target = QDir(m_host->projectFolder(project)).filePath(projectIni::baseFileName());
    // An existing base is refused and not overwritten, so records already in it cannot be lost.
    if (QFileInfo::exists(target)) {
        lastError = QStringLiteral("the base %1 exists already").arg(target);
        return false;
    }
    // A consistent copy of the Mavo base, which is only read.
    QString error;
    bool copied = openImportBase(path, true);
    if (copied) {
        QSqlDatabase source = QSqlDatabase::database(ConnectionName, false);
        copied = DB::BackupInto(source, target, &error);
    }
    closeImportBase();
    if (!copied || !openImportBase(target, false)) {
        lastError = trc(QStringLiteral("Cannot open database")) + QLatin1Char(' ') + target;
        qWarning().noquote() << lastError << error;
        return false;
    }
    const bool converted = convertMavoBase();
    closeImportBase();
    return converted;
}

// Works on whatever base is open under ConnectionName, which must be the project's copy. The steps
// build on each other: first the missing columns, then the type of the Switch columns, then their
// values.
bool DBImporter::convertMavoBase()
{
    QSqlDatabase base = QSqlDatabase::database(ConnectionName, false);
    if (!DB::TableColumns(&base, QStringLiteral("struct")).contains(QStringLiteral("guid"))) {
        // An empty string means success; any other text is the error.
        const QString added = DB::AddColumn(&base, QStringLiteral("struct"), QStringLiteral("guid"), QStringLiteral("TEXT"));
        if (!added.isEmpty()) {
            qWarning().noquote() << "!q.exec(str)" << added;
            lastError = trc(QStringLiteral("Cannot execute statement"));
            return false;
        }
    }
    // The tables and columns the structure asks for and the Mavo base lacks, in one commit.
    {
        ScopedTransaction tables(base);
        for (omObject *object : qAsConst(objects))
            DB::AddColumns(&base, object);
        if (!tables.commit()) {
            lastError = trc(QStringLiteral("Cannot execute statement"));
            return false;
        }
    }
    for (omObject *object : qAsConst(objects)) {
        for (omField *field : object->fieldsOfType(FFT_Switch)) {
            // Every Switch column gets its new type before any value is converted, because
            // convertSwitchColumn compares the stored numbers as text.
            const QString changed =
                DB::ModifyColumnType(&base, object->id, Req::column(field->id), DB::ColumnSqlType(FFT_Switch));
            if (!changed.isEmpty()) {
                lastError = trc(QStringLiteral("Fail to modify column: %1")).arg(changed);
                return false;
            }
        }
    }
    // All Switch values are converted in one transaction; a failing column returns before commit()
    // is reached.
    ScopedTransaction transaction(base);
    for (omObject *object : qAsConst(objects)) {
        for (omField *field : object->fieldsOfType(FFT_Switch)) {
            // The cast is unchecked: it holds only as long as every field of kind FFT_Switch is an
            // omRadioField.
            if (!convertSwitchColumn(&base, object->id, field->id, static_cast<omRadioField *>(field)->variants)) {
                lastError = trc(QStringLiteral("Cannot execute statement"));
                return false;
            }
        }
    }
    if (!transaction.commit()) {
        lastError = trc(QStringLiteral("Cannot execute statement"));
        return false;
    }
    return true;
}

// Replaces stored variant numbers, counted from 0, by the variant texts. With the variants "Yes"
// and "No" the column is set to CASE column WHEN ? THEN ? WHEN ? THEN ? ELSE column END where it
// is IN (?,?), so a stored 1 becomes "No". NULL and numbers beyond the list, such as 7, do not
// match and stay as they are.
bool DBImporter::convertSwitchColumn(QSqlDatabase *base, int objectId, int fieldId, const QStringList &variants)
{
    // Without variants the CASE would have no WHEN branch, which is not valid SQL.
    if (variants.isEmpty())
        return true;
    const QString column = Req::column(fieldId);
    // Mavo stores the variant's number; the column is TEXT now, so numbers compare as their text.
    QString cases;
    QString numbers;
    for (int i = 0; i < variants.size(); ++i) {
        cases += QStringLiteral(" WHEN ? THEN ?");
        numbers += i == 0 ? QStringLiteral("?") : QStringLiteral(",?");
    }
    QSqlQuery query(*base);
    // One statement for all variants, because a variant may itself look like a number. With the
    // variants "1" and "2", a stored 0 becomes "1" and stays so; separate updates, one per
    // variant, would turn that "1" into "2" in the next step.
    query.prepare(QStringLiteral("UPDATE t%1 SET %2 = CASE %2%3 ELSE %2 END WHERE %2 IN (%4)")
                      .arg(QString::number(objectId), column, cases, numbers));
    // The marks are positional, so values are bound in the order of the text: first the WHEN and
    // THEN pairs, then the numbers of the IN list. Two variants give 0, "Yes", 1, "No", 0, 1.
    for (int i = 0; i < variants.size(); ++i) {
        query.addBindValue(QString::number(i));
        query.addBindValue(variants.at(i));
    }
    for (int i = 0; i < variants.size(); ++i)
        query.addBindValue(QString::number(i));
    if (!query.exec()) {
        qWarning().noquote() << "Cannot execute statement" << query.lastQuery() << DB::ErrorText(query.lastError());
        return false;
    }
    return true;
}

// Converts the documents in each folder named like an object into templates in the project's
// folder of that name. Returns "folder - file" for each failed conversion and carries on with the
// next file.
QStringList DBImporter::mavo_transformAndCopyTemplates(const QString &mavoFolder, const QString &project)
{
    qDebug().noquote() << "DBImporter::transformAndCopyTemplates" << mavoFolder;
    const templateCache::Suites &suites = m_suites;
    QStringList filters;
    // A version above 11 takes both formats, any other except -1 only the older one, and -1 adds
    // no filter. Word 11 with Excel 12 gives "*.doc", "*.xlsx" and "*.xls".
    if (suites.wordVersion > 11)
        filters << QStringLiteral("*.docx") << QStringLiteral("*.doc");
    else if (suites.wordVersion != -1)
        filters << QStringLiteral("*.doc");
    if (suites.excelVersion > 11)
        filters << QStringLiteral("*.xlsx") << QStringLiteral("*.xls");
    else if (suites.excelVersion != -1)
        filters << QStringLiteral("*.xls");

    QStringList failures;
    const QDir projectFolder(m_host->projectFolder(project));
    for (const QFileInfo &folder : QDir(mavoFolder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        keepPainted();
        const QString name = folder.fileName();
        // objectNames comes from mavo_transformAndSaveStructure, which must have run before.
        if (!objectNames.contains(name) || folder.isSymLink())
            continue;
        QFileInfoList files = QDir(folder.absoluteFilePath()).entryInfoList(filters, QDir::Files, QDir::Name);
        files.erase(std::remove_if(files.begin(), files.end(),
                                   [&](const QFileInfo &file) { return !takenFromSource(file, mavoFolder); }),
                    files.end());
        // Tested before mkpath, so an object without documents gets no empty folder.
        if (files.isEmpty() || !projectFolder.mkpath(name))
            continue;
        // Built anew for each folder, since two of its pairs contain the folder's name.
        const Replacements table = mavo_replacementTable(name);
        for (const QFileInfo &file : files) {
            m_host->setProgressText(trc(QStringLiteral("Importing template: %1")).arg(file.fileName()));
            const QString suffix = file.suffix().toLower();
            // completeBaseName() cuts only the last suffix: "act.v2.docx" becomes "act.v2.dotx".
            const QString target =
                QDir(projectFolder.filePath(name)).filePath(file.completeBaseName() + QLatin1Char('.') + templateSuffix(suffix));
            bool converted = true;
            if (suffix.startsWith(QLatin1String("doc")))
                converted = mavo_transformWord(file.absoluteFilePath(), target, table);
            else if (suffix.startsWith(QLatin1String("xls")))
                converted = mavo_transformExcel(file.absoluteFilePath(), target, table);
            if (!converted)
                failures << name + QStringLiteral(" - ") + file.fileName();
        }
    }
    return failures;
}

// Pairs of old and new text that carry Mavo marks over to this program's form. For the folder
// "Clients" and the constant "_city" they turn "[city]" into "[_city]", "[Clients.Name]" into
// "[Name]" and "(Clients.Name" into "(Name".
DBImporter::Replacements DBImporter::mavo_replacementTable(const QString &folder) const
{
    Replacements table;
    QStringList names = constants.keys();
    // The keys are sorted so that the table is built in the same order on every run.
    std::sort(names.begin(), names.end());
    for (const QString &name : qAsConst(names))
        table << qMakePair(QLatin1Char('[') + name.mid(1) + QLatin1Char(']'), QLatin1Char('[') + name + QLatin1Char(']'));
    table << qMakePair(QLatin1Char('[') + folder + QLatin1Char('.'), QStringLiteral("["));
    table << qMakePair(QLatin1Char('(') + folder + QLatin1Char('.'), QStringLiteral("("));
    sortLongestFirst(&table);
    return table;
}

// Each pair runs over the whole result of the pairs before it, so the order of the table affects
// the outcome; the reverse replacements come last.
QString DBImporter::mavo_replaceText(const QString &text, const Replacements &table) const
{
    QString result = text;
    for (const auto &pair : table)
        result.replace(pair.first, pair.second);
    return applyReverseReplacements(result);
}

bool DBImporter::mavo_transformWord(const QString &source, const QString &target, const Replacements &table)
{
    OfficeTemplateConverter *converter = OfficeTemplateConverter::current();
    // Without a converter the file counts as failed and ends up in the list shown to the user,
    // while the import itself goes on.
    if (!converter) {
        qWarning().noquote() << "no Word document engine; not converted:" << source;
        return false;
    }
    // The folder's own pairs stand before reverseReplacements, the same order as in
    // mavo_replaceText.
    return converter->convertWord(source, target, table + reverseReplacements);
}

// The counterpart of mavo_transformWord for workbooks, with the same order of pairs and the same
// result when there is no converter.
bool DBImporter::mavo_transformExcel(const QString &source, const QString &target, const Replacements &table)
{
    OfficeTemplateConverter *converter = OfficeTemplateConverter::current();
    if (!converter) {
        qWarning().noquote() << "no Excel document engine; not converted:" << source;
        return false;
    }
    return converter->convertExcel(source, target, table + reverseReplacements);
}
