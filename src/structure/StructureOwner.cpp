/*
 * Holds the objects, forms, constants and order of one project in memory and keeps them in step
 * with the structure container on disk and the tables in the base. A load clears the old state,
 * splits the text into parts, takes these over, then completes the order and raises the next free
 * id. Edits pass through commitChange, which applies them in memory, saves the whole structure and
 * undoes them when the save fails. Replaced or removed items are retired and stay alive until
 * releaseRetired deletes them. One recalculator serves both the blocking daily step and the
 * interactive runs cut into timer slices; loads and saves are refused while it runs.
 */
#include "StructureOwner.h"

#include "OM/field/omColorField.h"
#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "OM/omXml.h"
#include "OM/structureLookups.h"
#include "classes/Enums.h"
#include "classes/FileSync.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "classes/usefulFunctions.h"
#include "classes/zizip/zizip.h"
#include "data/ProjectArchive.h"
#include "data/dbHelper.h"
#include "structure/StructureHost.h"

#include <QDebug>
#include <QDir>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

using namespace Enums;

const QString StructureOwner::ContainerName = QStringLiteral("Vexa4_5.vst");
const QString StructureOwner::IniName = QStringLiteral("Vexa4_5.ini");

namespace {

// Compared in two ways by versionAccepted: as a number to find a later version, and as text for
// equality. A structure marked "4.50" is therefore not later, but not accepted either.
const QString CurrentVersion = QStringLiteral("4.5");
// Milliseconds of work between two repaints of the overlay during a recalculation.
const int StepBudget = 40;

QDomElement firstChildNamed(const QDomElement &parent, const QString &name)
{
    return parent.firstChildElement(name);
}

// Text and comment nodes between the elements are passed over, and a null parent gives an empty
// list, so callers need no check for a missing element.
QList<QDomElement> childElements(const QDomElement &parent)
{
    QList<QDomElement> children;
    for (QDomElement child = parent.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
        children << child;
    return children;
}

// Whether a structure text is well-formed XML with a root element, safe to build a document of.
bool wellFormed(const QString &text)
{
    return !text.isEmpty() && DB::StructureTextSafe(text);
}

// The root element "DB" of a structure text, split into its parts; null when the text is
// refused, no XML, or of another kind.
QDomElement rootOf(const QString &text, DB::StructureParts *parts)
{
    if (text.isEmpty() || !DB::SplitStructureText(text, parts))
        return QDomElement();
    const QDomElement root = parts->skeleton.documentElement();
    if (root.tagName() != QLatin1String("DB")) {
        qWarning().noquote() << "structure text refused: its root element is" << root.tagName();
        return QDomElement();
    }
    return root;
}

// Removes the unfinished archives a killed backup of the project left in the backup folder.
void removeUnfinishedBackups(const QDir &backup, const QString &project)
{
    // Matched against what follows the project name, so that only this project's archives go. For
    // a project "Shop", a name made of "Shop" and the time stamp matches, while one of "Shop_old"
    // leaves "_old_" before the stamp and is kept.
    static const QRegularExpression stamp(QStringLiteral("^_\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}\\.vpr\\.part$"));
    // Hidden files are listed too, because a project name that begins with a dot makes its archive
    // a hidden file on Unix systems.
    for (const QString &name : backup.entryList({QStringLiteral("*.vpr.part")}, QDir::Files | QDir::Hidden)) {
        if (!name.startsWith(project) || !stamp.match(name.mid(project.size())).hasMatch())
            continue;
        if (!QFile::remove(backup.filePath(name)))
            qWarning().noquote() << "Cannot remove the unfinished backup" << backup.filePath(name);
    }
}

// Whether the container at path holds a structure text with a root element.
bool containerReadable(const QString &path)
{
    // Judges the file at any path, which the safety copy needs; checkSavedStructure reads through
    // the host and knows only the container of the open project.
    return wellFormed(DB::RewriteStructureText(DB::ReadStructureContainer(path)));
}

} // namespace

StructureOwner::StructureOwner(StructureHost *host, QObject *parent)
    : QObject(parent), m_host(host), m_recalc(this)
{
    m_recalc.processEvents = [this] {
        if (m_host)
            m_host->processUiEvents();
    };
    // Single shot with no delay: each slice of a recalculation runs from the event loop after
    // events that are already waiting, and recalculationStep starts the timer again only while
    // work remains.
    m_stepTimer.setSingleShot(true);
    m_stepTimer.setInterval(0);
    connect(&m_stepTimer, &QTimer::timeout, this, &StructureOwner::recalculationStep);
}

StructureOwner::~StructureOwner()
{
    // The recalculator is cancelled directly and first. cancelRecalculation, which clearStructure
    // calls next, ends a running recalculation through finishRecalculation, and that calls the
    // host and emits a signal.
    m_recalc.cancel();
    clearStructure();
    releaseRetired();
}

// ----- lookups

omObject *StructureOwner::getObject(int id) const
{
    return findById(m_objects, id);
}

omForm *StructureOwner::getForm(int id) const
{
    return findById(m_forms, id);
}

omObject *StructureOwner::getObjectByName(const QString &name) const
{
    // The comparison is exact and minds the case. When names repeat, the first object in list
    // order is the one found.
    for (omObject *object : m_objects) {
        if (object->name == name)
            return object;
    }
    return nullptr;
}

omForm *StructureOwner::getFormByName(const QString &name) const
{
    for (omForm *form : m_forms) {
        if (form->name == name)
            return form;
    }
    return nullptr;
}

QList<omForm *> StructureOwner::getObjectForms(int objectId) const
{
    QList<omForm *> found;
    for (omForm *form : m_forms) {
        if (form->objectId == objectId)
            found << form;
    }
    return found;
}

omObject *StructureOwner::getEqualLinkObject(int a, int b) const
{
    return findEqualLinkObject(m_objects, a, b);
}

QStringList StructureOwner::takenNames() const
{
    QStringList names;
    for (const omObject *object : m_objects)
        names << object->fullName();
    for (const omForm *form : m_forms)
        names << form->fullName();
    return names;
}

// ----- clearing

void StructureOwner::retire(omObject *object)
{
    // Null is accepted, so that storeChanges can pass the empty places that stand for newly added
    // items. The set takes an item retired twice only once, which keeps releaseRetired from
    // deleting it twice.
    if (object)
        m_retiredObjects.insert(object);
}

void StructureOwner::retire(omForm *form)
{
    if (form)
        m_retiredForms.insert(form);
}

void StructureOwner::clearStructure()
{
    // Must come before the lists are emptied, as a running recalculation works on these objects.
    cancelRecalculation();
    description = projectInfo();
    // The objects are only retired here, so pointers still held elsewhere stay valid until
    // releaseRetired.
    for (omObject *object : qAsConst(m_objects))
        retire(object);
    m_objects.clear();
    m_constants.clear();
    // Ids of new items start at 1, because 0 belongs to the objects-and-forms object that
    // ensureSystemObject adds.
    m_nextId = 1;
    for (omForm *form : qAsConst(m_forms))
        retire(form);
    m_forms.clear();
    m_order.clear();
    m_prefixes.clear();
    m_loadProblems.clear();
    m_saveNeedsConsent = false;
    m_provenPieces.clear();
    // With no project name saveStructure refuses to write. A load that fails after the clearing
    // therefore cannot lead to an empty structure being saved over the project's file.
    m_project.clear();
}

void StructureOwner::releaseRetired()
{
    // Deletes for good, so it may be called only when nothing holds a pointer to a removed or
    // replaced object or form any more.
    qDeleteAll(m_retiredObjects);
    m_retiredObjects.clear();
    qDeleteAll(m_retiredForms);
    m_retiredForms.clear();
}

// ----- loading

QList<omObject *> StructureOwner::takeObjects(DB::StructureParts *parts)
{
    // The exchange leaves the list in parts empty, so from here on the objects are reached through
    // the returned list alone.
    QList<omObject *> objects = std::exchange(parts->objects, QList<omObject *>());
    for (const omObject *object : qAsConst(objects)) {
        if (!object) {
            qWarning().noquote() << "object element without id dropped";
            // A dropped element counts as a load problem, so that a project load asks for consent
            // before a save writes the file without it.
            m_loadProblems << QStringLiteral("object without id");
            continue;
        }
        for (const QString &problem : object->loadProblems)
            m_loadProblems << object->fullName() + QLatin1String(": ") + problem;
    }
    // The nulls must go before the list becomes m_objects, since the lookups and loops over it
    // follow each pointer unchecked.
    objects.removeAll(nullptr);
    return objects;
}

void StructureOwner::readConstants(const QDomElement &root)
{
    const QDomElement constants = firstChildNamed(root, QStringLiteral("CC"));
    for (const QDomElement &element : childElements(constants)) {
        if (element.hasAttribute(QStringLiteral("n")))
            m_constants.insert(element.attribute(QStringLiteral("n")), element.attribute(QStringLiteral("v")));
    }
}

void StructureOwner::takeForms(DB::StructureParts *parts)
{
    // The problems are gathered before the exchange below empties the list. The forms are
    // appended, so m_forms must have been cleared by the load that calls this.
    for (const omForm *form : qAsConst(parts->forms)) {
        for (const QString &problem : form->loadProblems)
            m_loadProblems << form->fullName() + QLatin1String(": ") + problem;
    }
    m_forms << std::exchange(parts->forms, QList<omForm *>());
}

// Builds the condition text of a colour field from its stored field id, comparison code and value.
// With a compared field whose full name is Price, code 2 and value 10, the operator at index 1 is
// taken and the condition becomes "[Price]>=10". It needs m_objects filled, as the compared field
// is looked up in the same object.
void StructureOwner::convertColorConditions()
{
    static const char *const operators[] = {">", ">=", "<", "<=", "=", "!="};
    for (omObject *object : qAsConst(m_objects)) {
        for (omField *field : object->fieldsOfType(FFT_Paint)) {
            auto paint = static_cast<omColorField *>(field);
            // -1 marks a field with nothing to convert; its condition stays as it was read. It
            // also stays when the compared field no longer exists.
            if (paint->legacyFieldId == -1)
                continue;
            const omField *compared = object->fieldById(paint->legacyFieldId);
            if (!compared)
                continue;
            const int code = paint->legacyComparison;
            const QString op = code >= 1 && code <= 6 ? QString::fromLatin1(operators[code - 1]) : QString();
            paint->condition = QLatin1Char('[') + compared->fullName() + QLatin1Char(']') + op + paint->legacyValue;
        }
    }
}

// Makes m_order hold each known id once: stored places first, then unlisted ids, objects before
// forms. With objects 3 and 5, form 7 and a stored order 5, 9, 5, 3, the first loop keeps 5 and 3,
// dropping the unknown 9 and the second 5; the second loop appends 7, giving 5, 3, 7.
void StructureOwner::completeOrder()
{
    QList<int> known;
    known.reserve(m_objects.size() + m_forms.size());
    for (const omObject *object : qAsConst(m_objects)) {
        // The objects-and-forms object has no place in the order.
        if (object->id != 0)
            known << object->id;
    }
    for (const omForm *form : qAsConst(m_forms))
        known << form->id;
    QSet<int> unplaced(known.cbegin(), known.cend());

    QList<int> completed;
    completed.reserve(known.size());
    for (int id : qAsConst(m_order)) {
        // remove is true only for an id that is known and not yet placed, so this one test drops
        // both unknown ids and repeats.
        if (unplaced.remove(id))
            completed << id;
    }
    for (int id : qAsConst(known)) {
        if (unplaced.remove(id))
            completed << id;
    }
    m_order = completed;
}

void StructureOwner::passLeftoverTables(QSqlDatabase *base)
{
    QSet<int> known;
    known.reserve(m_objects.size());
    for (const omObject *object : qAsConst(m_objects))
        known.insert(object->id);
    QStringList leftovers;
    for (int id : DB::ObjectTableIds(base)) {
        // A table left in the base also blocks its id. With t12 present and a next id of 10, the
        // next id becomes 13; otherwise a later object could get id 12 and take over the old
        // records as its own.
        m_nextId = std::max(m_nextId, id + 1);
        if (!known.contains(id))
            leftovers << QLatin1Char('t') + QString::number(id);
    }
    if (!leftovers.isEmpty())
        qWarning().noquote() << "tables of no object in the structure, left untouched:" << leftovers.join(QLatin1String(", "));
}

void StructureOwner::recordRepeatedIds()
{
    // Objects and forms share one id space; a repeated id makes lookups find only the first.
    QSet<int> seen;
    seen.reserve(m_objects.size() + m_forms.size());
    // Objects are checked before forms, so when an object and a form share an id, it is the form
    // that is reported.
    const auto check = [&](const char *kind, int id, const QString &name) {
        if (seen.contains(id))
            m_loadProblems << QStringLiteral("%1 %2 \"%3\": the id is taken by an earlier object or form")
                                  .arg(QLatin1String(kind), QString::number(id), name);
        seen.insert(id);
    };
    for (const omObject *object : qAsConst(m_objects))
        check("Object", object->id, object->name);
    for (const omForm *form : qAsConst(m_forms))
        check("Form", form->id, form->name);
}

// Gathers the distinct prefixes in order of first appearance, objects before forms. The comparison
// minds the order, so the signal is also sent when the same prefixes merely appear in another
// order.
void StructureOwner::collectPrefixes()
{
    QStringList collected;
    for (const omObject *object : qAsConst(m_objects)) {
        if (!object->prefix.isEmpty() && !collected.contains(object->prefix))
            collected << object->prefix;
    }
    for (const omForm *form : qAsConst(m_forms)) {
        if (!form->prefix.isEmpty() && !collected.contains(form->prefix))
            collected << form->prefix;
    }
    if (collected == m_prefixes)
        return;
    m_prefixes = collected;
    emit prefixesChanged();
}

// Accepts only the current version. A higher number, such as 4.6, is refused outright; with
// anything else the user is told how to bring the project over by export and import.
bool StructureOwner::versionAccepted(const QDomElement &root, const QString &project)
{
    QString version = root.attribute(QStringLiteral("ver"));
    // A missing version attribute converts to 0, so it passes this test and is named as version 3
    // in the message below.
    if (version.toDouble() > CurrentVersion.toDouble()) {
        m_host->showMessage(trc(QStringLiteral("Project was created in a later version - opening is impossible.")), 0);
        return false;
    }
    if (version == CurrentVersion)
        return true;
    if (version.isEmpty())
        version = QStringLiteral("3");
    const QStringList lines{
        trc(QStringLiteral("Project %1 version %2")).arg(project, version),
        trc(QStringLiteral("To bring the data structure to version %1 follow:")).arg(CurrentVersion),
        trc(QStringLiteral("1. in the program of %1 version - export to .vpr archive")).arg(version),
        trc(QStringLiteral("2. in current program - import from .vpr archive")),
    };
    m_host->showMessage(lines.join(QLatin1Char('\n')), 0);
    return false;
}

// Requires both the next id and the order attribute, but stores only the first; the callers read
// the order themselves, since one of them filters it.
bool StructureOwner::readNextId(const QDomElement &objectList)
{
    if (!objectList.hasAttribute(QStringLiteral("nid"))) {
        qWarning() << "Nid not found, parsing stopped";
        return false;
    }
    m_nextId = omXml::toInt(objectList.attribute(QStringLiteral("nid")));
    if (!objectList.hasAttribute(QStringLiteral("seq"))) {
        qWarning() << "Seq not found, parsing stopped";
        return false;
    }
    return true;
}

// The result and *loaded tell different things: true with *loaded false means a project that has
// no structure yet, true with *loaded true a structure that was read. The daily backup and
// recalculation run inside this call, and their failure does not make the load fail.
bool StructureOwner::LoadStructure(const QString &project, bool *loaded, bool report)
{
    if (isRecalculating()) {
        qWarning() << "no structure is loaded while a recalculation runs";
        return false;
    }
    // From here on every failure leaves an empty structure without a project, never a mix of the
    // old one and the new.
    clearStructure();
    QSqlDatabase *base = m_host->getDB(report);
    if (!base)
        return false;
    *loaded = false;
    QSqlError failure;
    if (!DB::EnsureStructTable(base, &failure)) {
        if (DB::IsDamage(failure))
            m_host->showMessage(Str::msgBaseDamaged(project), 0);
        return false;
    }

    bool invalidBytes = false;
    const QString text = DB::LoadStructureText(m_host, project, &invalidBytes);
    if (text.isEmpty()) {
        // An empty text has two meanings. A successful save removes the safety copy, so one that
        // is still there shows that a structure existed and the load must fail; without it the
        // project counts as new.
        if (QFileInfo::exists(m_host->projectFolder(project) + QLatin1Char('/') + ContainerName + QLatin1String(".bak"))) {
            m_host->showMessage(trc(QStringLiteral("The structure is broken. A copy is in the file Vexa.vst.bak")), 0);
            return false;
        }
        // The project is set even though nothing was read, so that the first save can create its
        // container.
        m_project = project;
        return true;
    }
    DB::StructureParts parts;
    const QDomElement root = rootOf(text, &parts);
    if (root.isNull()) {
        m_host->showMessage(trc(QStringLiteral("Structure contains errors")), 0);
        return false;
    }
    // Must precede everything that takes items from the text, so that no object or form of another
    // version enters the lists.
    if (!versionAccepted(root, project))
        return false;
    description = DB::ReadProjectProperties(root);

    const QDomElement objectList = firstChildNamed(root, QStringLiteral("OO"));
    if (!objectList.isNull()) {
        if (!readNextId(objectList))
            return false;
        m_order = omXml::intList(objectList.attribute(QStringLiteral("seq")), true);
        m_objects = takeObjects(&parts);
    }
    // Kept for the next save, where ComposedStructureSafe gets them along with the newly composed
    // text.
    m_provenPieces = std::move(parts.pieces);
    convertColorConditions();
    readConstants(root);
    takeForms(&parts);
    // Needs both lists filled. Run before takeForms, it would find every form id unknown, drop its
    // stored place and later append it at the end.
    completeOrder();
    // Counters only grow: a new object or form never takes an id that is in use, nor the table
    // of an object whose structure was never saved.
    for (const omObject *object : qAsConst(m_objects))
        m_nextId = std::max(m_nextId, object->id + 1);
    for (const omForm *form : qAsConst(m_forms))
        m_nextId = std::max(m_nextId, form->id + 1);
    // Comes after the ids in use have been counted, as it only ever raises the next id further.
    passLeftoverTables(base);
    if (invalidBytes)
        m_loadProblems << QStringLiteral("the structure file holds bytes that are no UTF-8; each was read as U+FFFD");
    recordRepeatedIds();
    if (!m_loadProblems.isEmpty()) {
        qWarning().noquote() << "structure of" << project << "read with problems:" << m_loadProblems;
        // Shown once; the file is saved over only with the user's consent.
        m_host->showLongMessage(trc(QStringLiteral("Structure contains errors")),
                                trc(QStringLiteral("These parts of the structure could not be read. The structure "
                                                   "file is not saved over them without your consent."))
                                    + QLatin1String("\n\n") + m_loadProblems.join(QLatin1Char('\n')));
        // Kept until the user agrees in saveStructure, or until another load clears the structure.
        m_saveNeedsConsent = true;
    }

    m_project = project;
    // Needs the complete structure, because the recalculation in it walks the objects just loaded.
    autoBackup_RecalcAll_ForToday(project);
    collectPrefixes();
    *loaded = true;
    return true;
}

// Loads from a given text instead of a project. No project is set, so saveStructure refuses
// afterwards, and no daily step runs. The ids limit only the order, while all objects and forms of
// the text are taken: with ids "3,x,7" and a stored order 7, 5, 3 the order becomes 7, 3.
bool StructureOwner::LoadStructure(const QString &xml, const QString &ids)
{
    if (isRecalculating()) {
        qWarning() << "no structure is loaded while a recalculation runs";
        return false;
    }
    clearStructure();
    if (xml.isEmpty())
        return false;
    QSet<int> allowed;
    for (const QString &part : ids.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int id = part.toInt(&ok);
        // A part that is no integer is ignored instead of making the load fail.
        if (ok)
            allowed.insert(id);
    }
    DB::StructureParts parts;
    const QDomElement root = rootOf(xml, &parts);
    if (root.isNull())
        return false;
    description = DB::ReadProjectProperties(root);
    readConstants(root);

    const QDomElement objectList = firstChildNamed(root, QStringLiteral("OO"));
    if (objectList.isNull() || !readNextId(objectList))
        return false;
    for (int id : omXml::intList(objectList.attribute(QStringLiteral("seq")), true)) {
        if (allowed.contains(id))
            m_order << id;
    }
    m_objects = takeObjects(&parts);
    m_provenPieces = std::move(parts.pieces);
    convertColorConditions();
    takeForms(&parts);
    collectPrefixes();
    return true;
}

QList<omObject *> StructureOwner::loadObjectsFromStructure(const QString &project)
{
    // Reads the text of the named project on its own, leaving the lists, the order and the project
    // held here as they are.
    return DB::StructureObjects(DB::LoadStructureText(m_host, project));
}

// ----- saving

void StructureOwner::ensureSystemObject()
{
    // Calling this repeatedly adds nothing more. When it does add the object, it puts it first,
    // which moves the list position of every other object by one.
    if (getObject(0))
        return;
    m_objects.prepend(newSystemObject());
}

omObject *StructureOwner::newSystemObject()
{
    auto object = new omObject(0, trc(QStringLiteral("~Objects and forms")), -1);
    object->tabTitles = trc(QStringLiteral("Detail"));
    object->fields << omField::createField(FFT_String, object->nextFieldId++, trc(QStringLiteral("Name2")));
    return object;
}

// Builds the whole text in one pass and notes where each object and form stands in it. It is not a
// plain read: it may add the objects-and-forms object, tidies the order and can emit
// prefixesChanged.
DB::ComposedStructure StructureOwner::composeStructure()
{
    ensureSystemObject();
    completeOrder();

    DB::ComposedStructure composed;
    QString &text = composed.text;
    text = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + omXml::rootStartTag(CurrentVersion, description);
    text += omXml::constantsElement(m_constants);
    text += QLatin1String("\n<OO") + omXml::attr("nid", m_nextId) + omXml::attr("seq", omXml::joinInts(m_order))
            + QLatin1Char('>');
    for (omObject *object : qAsConst(m_objects)) {
        const QString element = object->serialize();
        // One item without text gives up the whole structure. The empty result makes saveStructure
        // refuse, where leaving the item out would lose it silently.
        if (element.isEmpty())
            return DB::ComposedStructure();
        // Start and length count QString characters, not UTF-8 bytes. An element of 50 characters
        // added to a text of 200 is noted as (200, 50), so the place must be taken before the
        // append.
        composed.objectPieces.emplace_back(text.size(), element.size());
        text += element;
    }
    text += QLatin1String("</OO>\n<VF>");
    for (omForm *form : qAsConst(m_forms)) {
        const QString element = form->Serialize();
        if (element.isEmpty())
            return DB::ComposedStructure();
        composed.formPieces.emplace_back(text.size(), element.size());
        text += element;
    }
    text += QLatin1String("</VF></DB>");
    collectPrefixes();
    // The comparison below is of buffer addresses, not contents. Changing text between the two
    // lines would detach it from a shared buffer and make an unchanged text look rewritten.
    const QString rewritten = DB::RewriteStructureText(text);
    // The rewrite gives the text itself when it changes nothing; otherwise the pieces no longer
    // stand where they were written, and the text counts as a whole.
    composed.rewriteKeepsIt = rewritten.constData() == text.constData();
    if (!composed.rewriteKeepsIt) {
        composed.objectPieces.clear();
        composed.formPieces.clear();
        text = rewritten;
    }
    return composed;
}

QString StructureOwner::structureText()
{
    return composeStructure().text;
}

QString StructureOwner::containerPath() const
{
    return m_host->projectFolder(m_project) + QLatin1Char('/') + ContainerName;
}

// Writes a new container, reads it back, keeps a copy of the old one and then renames the new one
// into place. Up to the rename the old container stands, so a failed write or check costs only the
// new file. m_saveFailure is filled for write and rename failures; other refusals leave it empty.
bool StructureOwner::saveStructure()
{
    m_saveFailure.clear();
    if (m_project.isEmpty()) {
        qWarning() << "no project structure to save";
        return false;
    }
    if (isRecalculating()) {
        qWarning() << "the structure is not saved while a recalculation runs";
        return false;
    }
    // The answer No leaves the flag set, so the question comes again at the next save. After Yes
    // it is not asked again, even if this save fails further on.
    if (m_saveNeedsConsent) {
        if (!m_host->askYesNo(trc(QStringLiteral("Structure contains errors")),
                              trc(QStringLiteral("Parts of the structure could not be read when it was loaded. Saving "
                                                 "replaces the structure file, and those parts are lost. Save the "
                                                 "structure?")),
                              false))
            return false;
        m_saveNeedsConsent = false;
    }
    const DB::ComposedStructure composed = composeStructure();
    const QString &text = composed.text;
    if (text.isEmpty()) {
        qWarning() << "an object or a form gave no text; the structure is not saved";
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    const QString container = containerPath();
    const QString safety = container + QLatin1String(".bak");
    const QString fresh = container + QLatin1String(".new");

    // The new container is written beside the old one and read back before it takes its place.
    QFile::remove(fresh);
    // Cleared first, so that a failure which sets no errno is not explained by the code of some
    // earlier call.
    errno = 0;
    bool written = writeContainer(fresh, bytes);
    // Taken at once, because the checks that follow may call the system and overwrite errno. It
    // stays 0 when the write succeeded and only the reading back fails.
    const int writeError = written ? 0 : errno;
    // What the next load reads must be exactly the text held now.
    written = written && DB::ContainerReadsAs(fresh, bytes, composed) && DB::ComposedStructureSafe(composed, &m_provenPieces);
    // A safety copy present at this point was left by a save that did not finish, so it may be the
    // only good version. Its presence therefore decides below whether the container must prove
    // readable first.
    const bool hadSafetyCopy = QFileInfo::exists(safety);
    if (!written) {
        qWarning().noquote() << "the structure container could not be written and read back:" << fresh
                             << (writeError ? std::strerror(writeError) : "");
        m_saveFailure = usefulFunctions::writeFailureText(QFileInfo(container).absolutePath(), writeError);
        QFile::remove(fresh);
        // A damaged container gets the last good copy back.
        if (hadSafetyCopy && !checkSavedStructure() && containerReadable(safety)) {
            // QFile::copy never overwrites, so the damaged container has to go first. The safety
            // copy is removed only after the copying succeeded and otherwise stays for a later
            // attempt.
            QFile::remove(container);
            if (QFile::copy(safety, container))
                QFile::remove(safety);
        }
        return false;
    }
    // The safety copy is the last good container; a damaged one never replaces it.
    if (QFileInfo::exists(container) && (!hadSafetyCopy || checkSavedStructure())) {
        // The old copy must be removed, since QFile::copy fails on an existing target. A failed
        // copy is only logged and does not stop the save.
        QFile::remove(safety);
        if (!QFile::copy(container, safety))
            qWarning().noquote() << "no safety copy of" << container;
    }
    // The new container was flushed when it was written.
    if (!FileSync::rename(fresh, container)) {
        // errno is read before the calls that follow can change it. The safety copy stays beside
        // the old container in this case.
        m_saveFailure = usefulFunctions::writeFailureText(QFileInfo(container).absolutePath(), errno);
        qWarning().noquote() << "the new structure container could not replace" << container;
        QFile::remove(fresh);
        return false;
    }
    // Removed only after the rename, because LoadStructure takes a leftover copy beside an empty
    // text as the sign of a broken structure.
    QFile::remove(safety);
    emit StructChanged();
    return true;
}

// Gives a cause the user can act on, the full disk before the folder without write permission, and
// an empty text when neither applies.
QString StructureOwner::baseFailure() const
{
    const QString folder = m_host->projectFolder(m_project);
    if (usefulFunctions::diskFull(folder))
        return usefulFunctions::diskFullText(folder);
    if (!QFileInfo(folder).isWritable())
        return usefulFunctions::folderUnwritableText(folder);
    return QString();
}

bool StructureOwner::writeContainer(const QString &path, const QByteArray &bytes)
{
    return zizip::write(QFile::encodeName(path).constData(), bytes);
}

bool StructureOwner::checkSavedStructure()
{
    return wellFormed(DB::LoadStructureText(m_host, m_project));
}

// The frame of every change: undo must restore exactly what apply altered, as the memory would
// otherwise differ from the file. afterSave runs only once the new structure is on disk, which
// makes it the place for steps that cannot be taken back, such as dropping a table.
bool StructureOwner::commitChange(const std::function<void()> &apply, const std::function<void()> &undo,
                                  const std::function<void()> &afterSave)
{
    m_saveFailure.clear();
    if (isRecalculating())
        return false;
    // The save adds the objects-and-forms object; it is there before the change, so that the
    // change and its undo see the same list.
    ensureSystemObject();
    apply();
    if (!saveStructure()) {
        undo();
        // The failed save had already gathered the prefixes with the change in place, so they are
        // gathered again from the restored lists.
        collectPrefixes();
        return false;
    }
    if (afterSave)
        afterSave();
    return true;
}

// Takes the item out of the list and the order, and puts it back at both places when the save
// fails. The item is retired only after a successful save, since after an undo it is in use again.
template <class Item>
bool StructureOwner::removeItem(QList<Item *> &list, Item *item, const std::function<void()> &afterSave)
{
    int position = -1;
    const int orderPosition = m_order.indexOf(item->id);
    const bool saved = commitChange(
        [&] {
            // Looked up inside apply, not before commitChange, because the objects-and-forms
            // object may be put in front there and shift the position by one.
            position = list.indexOf(item);
            list.removeAt(position);
            m_order.removeAll(item->id);
        },
        [&] {
            list.insert(position, item);
            if (orderPosition >= 0)
                m_order.insert(orderPosition, item->id);
        },
        afterSave);
    if (saved)
        retire(item);
    return saved;
}

// Replaces the items that have the ids of the copies, or appends those with new ids to both list
// and order. The result runs parallel to copies: the replaced item, or null for an added one,
// which is what putBack needs to tell the two cases apart.
template <class Item>
QList<Item *> StructureOwner::putInPlace(QList<Item *> &list, const QList<Item *> &copies)
{
    QList<Item *> previous;
    for (Item *copy : copies) {
        // An unknown id makes findById give null, and as the list holds no nulls, indexOf then
        // gives -1.
        const int position = list.indexOf(findById(list, copy->id));
        previous << (position < 0 ? nullptr : list.at(position));
        if (position < 0) {
            list << copy;
            m_order << copy->id;
        } else {
            list.replace(position, copy);
        }
    }
    return previous;
}

// Works backwards through the copies. If two copies carry one id, the first is itself the previous
// item of the second, and only this order brings back the original. For an existing 4 and a new
// 11, it first removes 11 from list and order, then restores the old 4.
template <class Item>
void StructureOwner::putBack(QList<Item *> &list, const QList<Item *> &copies, const QList<Item *> &previous)
{
    for (int i = copies.size() - 1; i >= 0; --i) {
        const int position = list.indexOf(copies.at(i));
        if (previous.at(i)) {
            list.replace(position, previous.at(i));
        } else {
            list.removeAt(position);
            m_order.removeOne(copies.at(i)->id);
        }
    }
}

namespace {

// What a store made in the base before its save, to be dropped again when the save fails.
struct BaseAdditions
{
    QStringList tables;
    QList<QPair<QString, QString>> columns;

    // Columns go before tables. A table made for one copy can have received further columns from a
    // later copy of the same object, and these are noted separately.
    void drop(QSqlDatabase *base) const
    {
        for (int i = columns.size() - 1; i >= 0; --i)
            DB::DeleteColumn(base, columns.at(i).first, columns.at(i).second);
        for (const QString &table : tables)
            DB::DeleteTable(base, table);
    }
};

} // namespace

// Takes ownership of the copies in every case: they end up in the lists or are deleted. What is
// added to the base comes before the save and is dropped again if it fails; columns that are no
// longer needed go only after it, because their values cannot be brought back.
bool StructureOwner::storeChanges(const QList<omObject *> &objects, const QList<omForm *> &forms)
{
    m_saveFailure.clear();
    const auto discard = [&] {
        qDeleteAll(objects);
        qDeleteAll(forms);
        return false;
    };
    // Objects and forms share one id space, so a copy may replace an item of its own kind but not
    // take an id held by the other kind.
    for (const omObject *object : objects) {
        if (getForm(object->id))
            return discard();
    }
    for (const omForm *form : forms) {
        if (getObject(form->id))
            return discard();
    }
    // Forms have no tables, so a store of forms alone never asks for the base and works without
    // it.
    QSqlDatabase *base = objects.isEmpty() ? nullptr : m_host->getDB(true);
    if (isRecalculating() || (!objects.isEmpty() && !base))
        return discard();

    // Tables and columns first: the old structure does not mind them.
    BaseAdditions added;
    QList<QPair<QString, QString>> removedColumns;
    for (const omObject *object : objects) {
        const QString table = DB::TableName(object);
        if (table.isEmpty())
            continue;
        // The columns are listed before and after, so that even a half-finished AddColumns can be
        // undone. With f1 before and f1, f2 after, only f2 is noted; with nothing before, the
        // table itself is noted and dropping it takes its columns along.
        const QStringList before = DB::TableColumns(base, table);
        const bool complete = DB::AddColumns(base, object);
        const QStringList after = DB::TableColumns(base, table);
        if (before.isEmpty() && !after.isEmpty() && !added.tables.contains(table))
            added.tables << table;
        else
            for (const QString &column : after) {
                if (!before.contains(column))
                    added.columns << qMakePair(table, column);
            }
        if (!complete) {
            // An object whose table or columns cannot be made is not taken over.
            m_saveFailure = baseFailure();
            added.drop(base);
            return discard();
        }
        // The list is still unchanged here, so this is the stored version the copy will replace.
        const omObject *previous = getObject(object->id);
        if (!previous)
            continue;
        // Finds the fields that the new version lacks and that have a column: a removed field 7
        // yields column f7. A field whose id remains is not noted here, even if its kind differs.
        for (const omField *field : previous->fields) {
            if (!object->fieldById(field->id) && omField::hasColumn(field->kind))
                removedColumns << qMakePair(table, QLatin1Char('f') + QString::number(field->id));
        }
    }

    QList<omObject *> previousObjects;
    QList<omForm *> previousForms;
    const bool saved = commitChange(
        [&] {
            previousObjects = putInPlace(m_objects, objects);
            previousForms = putInPlace(m_forms, forms);
        },
        [&] {
            // Forms first, the reverse of apply, as both lists add to and remove from the same
            // order.
            putBack(m_forms, forms, previousForms);
            putBack(m_objects, objects, previousObjects);
        },
        [&] {
            for (const auto &column : qAsConst(removedColumns))
                DB::DeleteColumn(base, column.first, column.second);
        });
    if (!saved) {
        if (base)
            added.drop(base);
        // The undo has already taken the copies out of the lists, so deleting them leaves no
        // dangling pointer there.
        return discard();
    }
    for (omObject *previous : qAsConst(previousObjects))
        retire(previous);
    for (omForm *previous : qAsConst(previousForms))
        retire(previous);
    return true;
}

bool StructureOwner::storeNewObject(const omObject &object)
{
    // storeChanges replaces an item whose id exists, so a new object must be refused here if any
    // object or form has its id. The caller keeps its object, as only a copy is stored.
    if (getObject(object.id) || getForm(object.id))
        return false;
    return storeChanges({new omObject(object)}, {});
}

bool StructureOwner::storeEditedObject(const omObject &object)
{
    if (!getObject(object.id))
        return false;
    return storeChanges({new omObject(object)}, {});
}

// Three kinds of answer: a count, 0 also for a missing field or one without a column, and -1 when
// the base cannot be opened. A caller must not read -1 as "no records". The host is asked to open
// the base without a message.
int StructureOwner::recordsWithValue(int objectId, int fieldId) const
{
    const omObject *object = getObject(objectId);
    const omField *field = object ? object->fieldById(fieldId) : nullptr;
    const QString table = DB::TableName(object);
    if (!field || table.isEmpty() || !omField::hasColumn(field->kind) || DB::ColumnSqlType(field->kind).isEmpty())
        return 0;
    QSqlDatabase *base = m_host->getDB(false);
    return base ? DB::RowsWithValue(base, table, fieldId, field->kind) : -1;
}

bool StructureOwner::removeObject(int id)
{
    omObject *object = getObject(id);
    // The objects-and-forms object cannot be removed; the next save would create it again.
    if (!object || id == 0)
        return false;
    const QString table = DB::TableName(object);
    // The table goes only after the save, so a failed save leaves the records in place. If the
    // base cannot be opened then, the table remains, and passLeftoverTables keeps its id from
    // being given out at a later load.
    return removeItem(m_objects, object, [&] {
        QSqlDatabase *base = m_host->getDB(true);
        if (base && !table.isEmpty())
            DB::DeleteTable(base, table);
    });
}

bool StructureOwner::storeNewForm(const omForm &form)
{
    if (getObject(form.id) || getForm(form.id))
        return false;
    return storeChanges({}, {form.clone()});
}

bool StructureOwner::storeEditedForm(const omForm &form)
{
    if (!getForm(form.id))
        return false;
    return storeChanges({}, {form.clone()});
}

bool StructureOwner::removeForm(int id)
{
    omForm *form = getForm(id);
    // The empty function is allowed, because commitChange tests afterSave before calling it.
    return form && removeItem(m_forms, form, std::function<void()>());
}

// The position is the index the item has after the move, from 0 to the last one. Moving id 4 in 4,
// 7, 9 to position 2 gives 7, 9, 4, and the undo moves index 2 back to 0. An item already in place
// counts as success without a save.
bool StructureOwner::moveInOrder(int id, int position)
{
    const int from = m_order.indexOf(id);
    if (from < 0 || position < 0 || position >= m_order.size())
        return false;
    if (from == position)
        return true;
    return commitChange([&] { m_order.move(from, position); }, [&] { m_order.move(position, from); });
}

// ----- daily step and backup

void StructureOwner::autoBackup_RecalcAll_ForToday(const QString &project)
{
    const QDate today = QDate::currentDate();
    // Set before the early return below, so the recalculator gets the current date even when the
    // step was already done today.
    m_recalc.recalcDate = today;
    QElapsedTimer stopwatch;
    stopwatch.start();
    const auto ini = openIniFile(m_host->projectFolder(project) + QLatin1Char('/') + IniName);
    ini->beginGroup(QStringLiteral("Properties"));
    // A missing or unreadable entry gives an invalid date, which never equals today, so the step
    // runs.
    if (QDate::fromString(ini->value(QStringLiteral("td")).toString(), QStringLiteral("yyyyMMdd")) == today)
        return;

    qDebug().noquote() << "daily step of" << project;
    m_host->showProgress(true, false);
    m_host->setProgressText(trc(QStringLiteral("Creating daily backup")));
    QString backupFailure;
    // The backup comes before the recalculation and so holds the values as they were before it.
    autoArchive(project, QDateTime::currentDateTime(), &backupFailure);
    m_host->setProgressText(trc(QStringLiteral("Database recalc")));
    m_errorList.clear();
    const bool succeeded = doRecalcObjects();
    if (stopwatch.elapsed() > 1000)
        qDebug() << "elapsed:" << stopwatch.elapsed();
    // A backup that could not be made is told, and the day is not recorded: the next start
    // makes it again.
    if (!backupFailure.isEmpty())
        m_host->showMessage(backupFailure, 0);
    if (succeeded && backupFailure.isEmpty()) {
        ini->setValue(QStringLiteral("td"), today.toString(QStringLiteral("yyyyMMdd")));
        ini->endGroup();
        ini->sync();
        return;
    }
    // Reached when only the backup failed; the user has already been told.
    if (succeeded)
        return;
    qWarning().noquote() << "totalErrList:" << m_errorList;
    m_host->showLongMessage(trc(QStringLiteral("Error")), trc(QStringLiteral("Database update failed.")) + QLatin1String("\n\n")
                                                             + m_errorList.join(QLatin1String("\n\n")));
}

// Returns the path of the new archive or an empty text. An empty text alone is no failure: it also
// stands for a missing folder, a backup switched off, or an archive already made in this minute.
// Only a filled *failure means that a wanted backup could not be made.
QString StructureOwner::autoArchive(const QString &project, const QDateTime &now, QString *failure)
{
    const QString folder = m_host->projectFolder(project);
    if (project.isEmpty() || !QFileInfo(folder).isDir())
        return QString();
    {
        const auto ini = openIniFile(folder + QLatin1Char('/') + IniName);
        if (!ini->value(QStringLiteral("Properties/AutoArchive"), false).toBool())
            return QString();
    }
    // Ends up two levels above the project folder: for /data/Projects/Shop the directory starts at
    // /data/Projects, cdUp leads to /data, and the archives go to /data/Backup.
    QDir backup(QFileInfo(folder).absolutePath());
    const auto failed = [&](const QString &where, const QString &reason) {
        if (!failure)
            return;
        *failure = trc(QStringLiteral("The daily backup of the project %1 could not be made in the folder %2. It is "
                                      "made again at the next start."))
                       .arg(project, QDir::toNativeSeparators(where));
        // A full disk takes precedence over the given reason, since it is the likelier root of
        // whatever error was reported.
        const QString why = usefulFunctions::diskFull(where) ? usefulFunctions::diskFullText(where) : reason;
        if (!why.isEmpty())
            *failure += QLatin1Char('\n') + why;
    };
    if (!backup.cdUp() || !backup.mkpath(QStringLiteral("Backup")) || !backup.cd(QStringLiteral("Backup"))) {
        qWarning().noquote() << "no backup folder beside" << QFileInfo(folder).absolutePath();
        failed(backup.filePath(QStringLiteral("Backup")), QString());
        return QString();
    }
    removeUnfinishedBackups(backup, project);
    // The stamp and both endings add 26 bytes to the project name: 17 for the stamp with its
    // underscores, 4 for .vpr and 5 for .part. Where NAME_MAX is 255, that leaves 229 bytes for
    // the name, and a letter outside ASCII takes two or more of them in UTF-8.
    const QString archive = backup.absoluteFilePath(
        QStringLiteral("%1_%2.vpr").arg(project, now.toString(QStringLiteral("yyyy-MM-dd_HH-mm"))));
    if (QFileInfo::exists(archive))
        return QString();
    // The name of the archive under way, and so the project's, must fit a file name of the disk.
    if (QFile::encodeName(QFileInfo(archive).fileName() + QLatin1String(".part")).size() > NAME_MAX) {
        qWarning().noquote() << "the daily backup of" << project << "cannot take the name" << archive;
        failed(backup.absolutePath(), usefulFunctions::writeFailureText(backup.absolutePath(), ENAMETOOLONG));
        return QString();
    }
    MyZip::ArchiveSkips skipped;
    QString error;
    // The open base is copied through its own connection, which keeps its lock.
    if (!ProjectArchive::pack(m_host->getDB(false), folder, archive, &skipped, &error)) {
        qWarning().noquote() << "the daily backup of" << project << "could not be written to" << archive << error;
        failed(backup.absolutePath(), error);
        return QString();
    }
    // Entries left out are only logged; the archive still counts as made and the day can be
    // recorded.
    if (!skipped.isEmpty()) {
        qWarning().noquote() << "the daily backup of" << project << "left out" << skipped.size() << "entries";
        for (const MyZip::ArchiveSkip &skip : qAsConst(skipped))
            qWarning().noquote() << "  " << skip.name << "-" << skip.reasonText();
    }
    return archive;
}

// ----- recalculation

bool StructureOwner::preparationFailed(int objectId, const QString &message, const QString &linkError)
{
    // The result is always false, so a caller can return it directly. A link error goes to the
    // list that the daily step shows at its end, while a message is shown at once.
    qWarning() << "prepareRecalc failed for" << objectId;
    if (!linkError.isEmpty())
        m_errorList << linkError;
    if (!message.isEmpty())
        m_host->showMessage(message, 0);
    return false;
}

// Recalculates, one after another and within this call, the objects that have fields depending on
// the current day. The host's events are delivered between steps so that the overlay stays
// painted. A failed preparation ends the whole pass, while errors during the steps are collected
// and the next object is still taken.
bool StructureOwner::doRecalcObjects()
{
    QSqlDatabase *base = m_host->getDB(true);
    if (!base)
        return false;
    bool succeeded = true;
    // The loop goes over a copy of the list, because processUiEvents can run other code while it
    // is under way.
    for (const omObject *object : QList<omObject *>(m_objects)) {
        if (!Recalculator::hasTodayFields(object))
            continue;
        QString message;
        QString linkError;
        if (!m_recalc.prepare(base, object->id, &message, &linkError))
            return preparationFailed(object->id, message, linkError);
        if (m_recalc.records.isEmpty())
            continue;
        m_recalc.start(base);
        while (m_recalc.step(StepBudget))
            m_host->processUiEvents();
        m_errorList << m_recalc.errors;
        succeeded = succeeded && m_recalc.succeeded();
    }
    return succeeded;
}

// True only if there is something to recalculate and the user agrees. An object without records
// gives false with no question asked.
bool StructureOwner::askToRecalculate(int objectId, const QString &dateLine)
{
    QSqlDatabase *base = m_host->getDB(true);
    if (!base || isRecalculating() || !getObject(objectId))
        return false;
    const int count = DB::RowCount(base, QLatin1Char('t') + QString::number(objectId));
    if (count == 0)
        return false;
    const QString question = trc(QStringLiteral("%1 records will be updated.")).arg(count) + QLatin1Char(' ')
                             + dateLine + QLatin1Char(' ') + trc(QStringLiteral("Continue?"));
    return m_host->askYesNo(trc(QStringLiteral("Recalc")), question, true);
}

void StructureOwner::recalcObjFull(int objectId)
{
    if (askToRecalculate(objectId, trc(QStringLiteral("Fields with ~today will be recalculated on current date."))))
        recalcObjectForDate(objectId, QDate::currentDate());
}

void StructureOwner::doRecalcForToday(int objectId, const QDate &day)
{
    const QString date = day.toString(usefulFunctions::instance->dateFormat());
    if (askToRecalculate(objectId, trc(QStringLiteral("Fields with ~today will be recalculated on %1.")).arg(date)))
        recalcObjectForDate(objectId, day);
}

bool StructureOwner::recalcObjectForDate(int objectId, const QDate &day)
{
    // No question is asked here, so the conditions are checked again; this also covers changes
    // made while the question stood open.
    if (isRecalculating() || !getObject(objectId))
        return false;
    m_recalc.recalcDate = day;
    return startRecalculation(objectId);
}

// True means that the run was started, not that it succeeded. The outcome comes with
// recalculationFinished, which a short run can emit before this call returns.
bool StructureOwner::startRecalculation(int objectId)
{
    QSqlDatabase *base = m_host->getDB(true);
    if (!base)
        return false;
    m_host->showProgress(false, true);
    m_errorList.clear();
    QString message;
    QString linkError;
    if (!m_recalc.prepare(base, objectId, &message, &linkError)) {
        m_host->hideProgress();
        // A circle of links is told here too: an interactive run has no later report.
        preparationFailed(objectId, message.isEmpty() ? linkError : message, QString());
        return false;
    }
    // Nothing to do is reported as false, and no recalculationFinished follows. The overlay shown
    // above has to be hidden on each such exit.
    if (m_recalc.records.isEmpty() || m_recalc.fieldTotal() == 0) {
        m_host->hideProgress();
        return false;
    }
    // Reset so that a number left by an earlier run does not hold back the progress text of this
    // one.
    m_shownField = 0;
    m_recalc.start(base);
    recalculationStep();
    return true;
}

// Does one slice of about 40 ms and hands control back to the event loop, so work of 200 ms takes
// roughly five slices. The text is set only when the field number changes, not at every slice.
void StructureOwner::recalculationStep()
{
    if (m_shownField != m_recalc.fieldNumber()) {
        m_shownField = m_recalc.fieldNumber();
        m_host->setProgressText(
            trc(QStringLiteral("Processing field %1 of %2")).arg(m_shownField).arg(m_recalc.fieldTotal()));
    }
    if (m_recalc.step(StepBudget))
        m_stepTimer.start();
    else
        finishRecalculation();
}

void StructureOwner::cancelRecalculation()
{
    // With no run under way nothing happens, so clearStructure can call this each time without
    // sending a stray recalculationFinished.
    if (!m_recalc.isRunning())
        return;
    m_stepTimer.stop();
    m_recalc.cancel();
    finishRecalculation();
}

// The common end of completed and cancelled runs. A cancelled one counts as not succeeded in the
// signal if the recalculator says so, but its errors are never shown in a box.
void StructureOwner::finishRecalculation()
{
    m_stepTimer.stop();
    m_errorList << m_recalc.errors;
    m_host->hideProgress();
    const bool succeeded = m_recalc.succeeded();
    if (!succeeded && !m_recalc.wasCancelled())
        m_host->showLongMessage(trc(QStringLiteral("Error")), trc(QStringLiteral("Database update failed."))
                                                                  + QLatin1String("\n\n")
                                                                  + m_recalc.errors.join(QLatin1String("\n\n")));
    // Emitted last, when the overlay is hidden and the errors are stored, so a receiver finds the
    // run fully closed.
    emit recalculationFinished(succeeded);
}
