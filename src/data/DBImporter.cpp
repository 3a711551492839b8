/*
 * Brings project folders to the current structure version and layout, and holds the structure that
 * an import builds. Conversion of the oldest generation reads the structure text into objects and
 * constants, writes them out again as new XML and then renames the image folder. A structure being
 * built lives in nextId, objects and constants until saveStructureXml() writes it, and
 * resetStructure() empties it. Databases are reached through one named connection that has to be
 * closed before it is opened anew. The reverse dictionary is loaded once on construction and
 * applied as an ordered list of replacements.
 */
#include "DBImporter.h"

#include "DataHost.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "classes/FileSync.h"
#include "classes/TemplateFolder.h"
#include "classes/Translator.h"
#include "classes/WholeFile.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "classes/zizip/zizip.h"
#include "data/dbHelper.h"
#include "sqldriver/SQLiteDriver.h"
#include "structure/StructureOwner.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

#include <algorithm>

const QString DBImporter::ConnectionName = QStringLiteral("db_import");

namespace {

const QString CurrentVersion = QStringLiteral("4.5");
const QString TemplateSubFolder = QStringLiteral(".template");
// The same file name serves two storage forms: writeWhole() puts plain XML there, while
// setValidStructureVersion() stores the text through zizip.
const QString StructureFile = QStringLiteral("Vexa4_5.vst");
const QString XmlDeclaration = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");


// Replaces the file's content as a whole: the old content stays when the new one cannot be
// written completely.
bool writeWhole(const QString &path, const QString &text)
{
    WholeFile file(path);
    // The order of the calls carries the guarantee: commit() is reached only when opening and
    // writing have both succeeded.
    return file.open() && file.write(text.toUtf8()) && file.commit();
}

} // namespace

DBImporter::DBImporter(DataHost *host, QObject *parent)
    : QObject(parent)
    , m_host(host)
{
    loadReverseTranslation();
}

DBImporter::~DBImporter()
{
    resetStructure();
}

void DBImporter::resetStructure()
{
    // Frees what is listed in m_owned and nothing else. The list objects can also hold instances
    // that belong to a caller, so it is emptied without deleting; an object the importer makes
    // itself must be entered in m_owned to be freed here.
    qDeleteAll(m_owned);
    m_owned.clear();
    objects.clear();
    objectNames.clear();
    constants.clear();
    nextId = 1;
}

void DBImporter::keepPainted()
{
    // User input is held back, not lost: Qt delivers it once events are processed without this
    // flag. Timers and other events do run here, so a caller must be in a state that can bear
    // other code running in between.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool DBImporter::takenFromSource(const QFileInfo &file, const QString &sourceFolder)
{
    // isFile() is also true for a link that points to a file, so the second test is what keeps out
    // a link leading to a place outside the source folder.
    if (file.isFile() && TemplateFolder::liesInside(file.absoluteFilePath(), sourceFolder))
        return true;
    qWarning().noquote() << "not imported:" << file.absoluteFilePath() << "is no regular file inside" << sourceFolder;
    return false;
}

QString DBImporter::projectsRoot() const
{
    return QDir::cleanPath(m_host->projectFolder(QString()));
}

// The parsed document is used for reading only, to get the version and the project properties. The
// change is made in the text itself, because writing the document out again could alter spacing
// and attribute order throughout. A text that cannot be parsed gives false and nothing is written.
bool DBImporter::setValidStructureVersion(const QString &project)
{
    const QString text = DB::LoadStructureText(m_host, project);
    QDomDocument document;
    if (!DB::ParseStructureText(text, &document))
        return false;
    const QDomElement root = document.documentElement();
    if (root.attribute(QStringLiteral("ver")) == CurrentVersion)
        return true;
    // The start tag is built anew from the version and the properties read from the old root, so
    // the properties survive the replacement.
    const QString tag = omXml::rootStartTag(CurrentVersion, DB::ReadProjectProperties(root));
    const QString path = QDir(m_host->projectFolder(project)).filePath(StructureFile);
    return zizip::write(QFile::encodeName(path).constData(), omXml::replaceRootStartTag(text, tag).toUtf8());
}

bool DBImporter::processTemplatesFolders(const QString &project)
{
    const QDir folder(m_host->projectFolder(project));
    for (const QFileInfo &sub : folder.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        // A link is no template folder of this project.
        if (sub.isSymLink())
            continue;
        const QDir templates(QDir(sub.absoluteFilePath()).filePath(TemplateSubFolder));
        const QFileInfo templatesInfo(templates.absolutePath());
        if (!templatesInfo.isDir() || templatesInfo.isSymLink())
            continue;
        // The entries are listed completely before the first one is moved, so the renames do not
        // disturb the loop.
        for (const QFileInfo &entry : templates.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name)) {
            // Never in place of an entry that is there already.
            FileSync::rename(entry.absoluteFilePath(), QDir(sub.absoluteFilePath()).filePath(entry.fileName()), true);
        }
        // rmdir() removes nothing but an empty folder, so an entry that could not be moved keeps
        // ".template" in place. This is reported in the log and does not make the function fail.
        if (!QDir(sub.absoluteFilePath()).rmdir(TemplateSubFolder))
            qDebug().noquote() << "kept" << templates.absolutePath() << "with the entries that could not move";
    }
    return true;
}

// Everything is read and converted in memory before the file is touched, so each refusal up to
// that point leaves the project as it was. error is set only when the result is false.
bool DBImporter::importVexa3(const QString &project, QString &error)
{
    const QDir folder(m_host->projectFolder(project));
    const QString path = folder.filePath(StructureFile);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = trc(QStringLiteral("Cannot open file %1")).arg(path);
        return false;
    }
    const QString text = DB::TextUpToZero(file.readAll());
    file.close();
    if (text.isEmpty()) {
        error = trc(QStringLiteral("Structure is empty"));
        return false;
    }
    QDomDocument document;
    // Read as a structure file is: a hostile text costs neither stack nor memory.
    const QDomElement oo = DB::ParseStructureText(text, &document)
                               ? document.documentElement().firstChildElement(QStringLiteral("OO"))
                               : QDomElement();
    // A text that is no XML, or holds no objects element, is no structure to convert.
    if (oo.isNull() || !oo.hasAttribute(QStringLiteral("nid"))) {
        qDebug().noquote() << (oo.isNull() ? QStringLiteral("No objects element")
                                           : QStringLiteral("Nid not found, parsing stopped"));
        error = trc(QStringLiteral("Structure contains errors"));
        return false;
    }

    // From here on the objects belong to this function. When readObjects() refuses, it has already
    // freed them, so the early return leaks nothing.
    QList<omObject *> read;
    if (!readObjects(oo, false, &read, &error))
        return false;
    // The ids are collected before the system object is put in front, so "seq" names the converted
    // objects alone, although the system object is written among the elements.
    QList<int> order;
    for (const omObject *object : qAsConst(read))
        order << object->id;
    // Going through a hash drops the document order, and of two constants with the same name the
    // later one wins.
    QHash<QString, QString> oldConstants;
    for (const auto &constant : readConstants(document.documentElement().firstChildElement(QStringLiteral("CC"))))
        oldConstants.insert(constant.first, constant.second);

    read.prepend(StructureOwner::newSystemObject());
    QString converted = XmlDeclaration + QLatin1String("<DB>") + omXml::constantsElement(oldConstants)
                        + QLatin1String("\n<OO") + omXml::attr("nid", omXml::toInt(oo.attribute(QStringLiteral("nid"))))
                        + omXml::attr("seq", omXml::joinInts(order)) + QLatin1Char('>');
    for (omObject *object : qAsConst(read))
        converted += object->serialize();
    converted += QLatin1String("</OO></DB>");
    // The objects, the added system object among them, are no longer needed once their XML is in
    // converted. Freeing them before the file is written covers both the success and the failure
    // path.
    qDeleteAll(read);

    if (!writeWhole(path, converted)) {
        error = trc(QStringLiteral("Cannot open file %1")).arg(path);
        return false;
    }
    // The images folder of the oldest generation; an existing "_resource" is left as it is.
    if (QFileInfo(folder.filePath(QStringLiteral(".img"))).isDir())
        FileSync::rename(folder.filePath(QStringLiteral(".img")), folder.filePath(QStringLiteral("_resource")), true);
    return true;
}

// The list passed in must not own anything, as it is cleared without deleting. On success the
// caller has to free the objects; invalid ones are left out, so the list can be shorter than the
// number of elements.
bool DBImporter::readObjects(const QDomElement &objectList, bool mavo, QList<omObject *> *read, QString *refusal)
{
    read->clear();
    int elements = 0;
    for (QDomElement element = objectList.firstChildElement(); !element.isNull(); element = element.nextSiblingElement())
        ++elements;
    // Counted before any object is made, so an oversized list costs no more than a walk over its
    // elements. Invalid elements count too: 1000 pass and 1001 are refused, whatever they hold.
    if (elements > MaxObjects) {
        *refusal = trc(QStringLiteral("The project has %1 objects: at most %2 can be imported.")).arg(elements).arg(MaxObjects);
        qWarning().noquote() << "import refused:" << elements << "objects";
        return false;
    }
    int fields = 0;
    for (QDomElement element = objectList.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        // Called once per element, since loading a large structure would otherwise block painting
        // until the loop ends.
        keepPainted();
        auto object = new omObject(-1, QString(), -1);
        const omXmlElement objectElement = omXmlElement::fromDom(element);
        if (mavo)
            object->LoadMavo(objectElement);
        else
            object->Load(objectElement);
        if (object->isValid()) {
            *read << object;
            fields += object->fields.size();
        } else {
            delete object;
        }
    }
    // Only the fields of valid objects are in the sum, which is checked after the loop: 20000
    // pass, 20001 are refused. The objects read so far are freed here, so the caller gets an empty
    // list with the refusal.
    if (fields > MaxFields) {
        *refusal = trc(QStringLiteral("The objects of the project have %1 fields: at most %2 can be imported."))
                       .arg(fields)
                       .arg(MaxFields);
        qWarning().noquote() << "import refused:" << fields << "fields";
        qDeleteAll(*read);
        read->clear();
        return false;
    }
    return true;
}

// Keeps duplicates and leaves it to the caller to decide between them. An element with a name but
// no "v" gives an empty value.
QList<QPair<QString, QString>> DBImporter::readConstants(const QDomElement &constantList)
{
    QList<QPair<QString, QString>> read;
    for (QDomElement element = constantList.firstChildElement(); !element.isNull();
         element = element.nextSiblingElement()) {
        if (element.hasAttribute(QStringLiteral("n")))
            read << qMakePair(element.attribute(QStringLiteral("n")), element.attribute(QStringLiteral("v")));
    }
    return read;
}

bool DBImporter::saveStructureXml(const QString &project)
{
    const QString folder = m_host->projectFolder(project);
    const QString path = QDir(folder).filePath(StructureFile);
    QList<int> order;
    QString text = XmlDeclaration + QLatin1String("<DB") + omXml::attr("ver", CurrentVersion) + QLatin1Char('>');
    QString elements;
    // One pass fills both the id list and the elements, so "seq" and the objects agree in order.
    // No system object is added here: objects must already hold whatever the file is to contain.
    for (omObject *object : qAsConst(objects)) {
        order << object->id;
        elements += object->serialize();
    }
    text += QLatin1String("\n<OO") + omXml::attr("nid", nextId) + omXml::attr("seq", omXml::joinInts(order))
            + QLatin1Char('>') + elements + QLatin1String("</OO>") + omXml::constantsElement(constants)
            + QLatin1String("</DB>");
    if (!QDir().mkpath(folder) || !writeWhole(path, text)) {
        m_host->showMessage(trc(QStringLiteral("Cannot open file %1")).arg(path), 0);
        return false;
    }
    return true;
}

void DBImporter::writeProjectIni(const QString &project)
{
    // The settings object is destroyed at the end of the function, and that is when QSettings
    // writes pending changes to the file.
    const std::unique_ptr<QSettings> ini =
        openIniFile(QDir(m_host->projectFolder(project)).filePath(projectIni::fileName()));
    ini->beginGroup(QStringLiteral("Properties"));
    ini->setValue(QStringLiteral("Type"), 1);
    ini->setValue(QStringLiteral("PageSize"), 1000);
    ini->endGroup();
}

// An earlier connection is dropped first because Qt replaces a connection of the same name with a
// warning. After a failed open the name stays registered; closeImportBase() or the next call
// removes it.
bool DBImporter::openImportBase(const QString &path, bool readOnly)
{
    closeImportBase();
    QSqlDatabase base = QSqlDatabase::addDatabase(SQLiteDriver::DriverName, ConnectionName);
    base.setDatabaseName(path);
    if (readOnly)
        base.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;SQLITEX_NO_CREATE"));
    if (!base.open()) {
        qWarning().noquote() << "Cannot open database " << path << DB::ErrorText(base.lastError());
        return false;
    }
    return true;
}

void DBImporter::closeImportBase()
{
    if (!QSqlDatabase::contains(ConnectionName))
        return;
    // The second argument keeps Qt from opening the base just to close it. The handle is a
    // temporary that is gone at the end of this statement, which removeDatabase() needs: it warns
    // when a handle still uses the connection.
    QSqlDatabase::database(ConnectionName, false).close();
    QSqlDatabase::removeDatabase(ConnectionName);
}

// Both containers are emptied first, so the file can be read again. If it cannot be opened they
// stay empty, and applyReverseReplacements() then returns its text unchanged.
void DBImporter::loadReverseTranslation()
{
    reverseDictionary.clear();
    reverseReplacements.clear();
    QFile file(QStringLiteral(":/lang/lang/reverse.lng"));
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList parts = line.split(QLatin1Char('|'));
        // Blank lines and lines without exactly one "|" are passed over.
        if (parts.size() != 2)
            continue;
        // The parenthesis is part of both texts, so a name is replaced where it is called and not
        // where the same word stands in ordinary text.
        const QString key = parts.at(0) + QLatin1Char('(');
        const QString value = parts.at(1) + QLatin1Char('(');
        if (reverseDictionary.contains(key)) {
            qDebug().noquote() << "duplicating TR key:" << parts.at(0);
            // For a repeated name the later line wins. The pair is changed in place, so the list
            // holds one entry per name and agrees with the dictionary.
            for (auto &pair : reverseReplacements) {
                if (pair.first == key)
                    pair.second = value;
            }
        } else {
            reverseReplacements << qMakePair(key, value);
        }
        reverseDictionary.insert(key, value);
    }
    // A name that is part of a longer one ("Прописью(" in "ДатаПрописью(") comes after it.
    sortLongestFirst(&reverseReplacements);
    // Added after sorting so that it runs last and also catches a "MonthNumber" that an earlier
    // replacement has put into the text. It has no parenthesis and so applies wherever the word
    // occurs.
    reverseReplacements << qMakePair(QStringLiteral("MonthNumber"), QStringLiteral("Month"));
}

void DBImporter::sortLongestFirst(Replacements *replacements)
{
    // The sort has to be stable: names of equal length keep their order in the list, which makes
    // the result of the replacements repeatable.
    std::stable_sort(replacements->begin(), replacements->end(),
                     [](const QPair<QString, QString> &a, const QPair<QString, QString> &b) {
                         return a.first.size() > b.first.size();
                     });
}

QString DBImporter::applyReverseReplacements(const QString &text) const
{
    QString result = text;
    // The pairs work one after the other on the same text, so the output of one can be matched by
    // a later one. The order of the list is therefore part of the result.
    for (const auto &pair : reverseReplacements)
        result.replace(pair.first, pair.second);
    return result;
}
