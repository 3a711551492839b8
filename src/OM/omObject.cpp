/*
 * Holds one object of the structure with its fields, reads it from either of two XML forms and
 * writes it back as text. Both loaders share the reading of id, name and fields, then lift the
 * next field id above the ids in use. Problems found on the way are collected in loadProblems
 * while loading goes on as far as it can. The object owns its fields: copies clone them, and the
 * queries hand out pointers that stay valid only while the object keeps those fields. The static
 * overloads at the end answer the same queries for a possibly null object.
 */
#include "omObject.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDebug>

#include <algorithm>

using namespace Enums;

omObject::omObject(int id, const QString &name, int nextFieldId)
    : id(id == -1 ? 1 : id), name(name), nextFieldId(nextFieldId == -1 ? 1 : nextFieldId)
{
}

omObject::omObject(const omObject &other)
{
    copyFrom(other);
}

omObject &omObject::operator=(const omObject &other)
{
    // Without this test, assigning an object to itself would delete the fields it is about to
    // copy.
    if (this != &other) {
        clearFields();
        copyFrom(other);
    }
    return *this;
}

omObject::~omObject()
{
    clearFields();
}

void omObject::clearFields()
{
    qDeleteAll(fields);
    // Emptied at once, since the list would otherwise keep pointers to deleted fields.
    fields.clear();
}

// Appends to the field list, so that list must be empty: it is new in the constructor and cleared
// in the assignment.
void omObject::copyFrom(const omObject &other)
{
    id = other.id;
    name = other.name;
    type = other.type;
    prefix = other.prefix;
    group = other.group;
    tabTitles = other.tabTitles;
    sortField1 = other.sortField1;
    sortAscending1 = other.sortAscending1;
    sortField2 = other.sortField2;
    sortAscending2 = other.sortAscending2;
    inMenu = other.inMenu;
    nextFieldId = other.nextFieldId;
    // Fields are cloned because each object deletes its own; sharing them would delete them twice.
    // A field whose clone is null is left out.
    for (const omField *field : other.fields) {
        if (omField *copy = omField::clone(field))
            fields << copy;
    }
    initialRecords = other.initialRecords;
    loadProblems = other.loadProblems;
}

void omObject::addProblem(const QString &text)
{
    // One arg call fills the three places together, so a "%1" inside a name is not replaced.
    loadProblems << QStringLiteral("Object %1 \"%2\": %3").arg(QString::number(id), name, text);
}

bool omObject::readIdAndName(const omXmlElement &element)
{
    if (!omXml::has(element, "id")) {
        qDebug() << "object id not found, parsing stopped";
        // Set before the problem is noted, so the message shows -1, and isValid is false
        // afterwards.
        id = -1;
        addProblem(QStringLiteral("an object without id was passed over"));
        return false;
    }
    id = omXml::toInt(omXml::text(element, "id"));
    name = omXml::text(element, "n");
    return true;
}

// Fields and initial records are added to those already present, so this expects a new object.
void omObject::Load(const omXmlElement &element)
{
    if (!readIdAndName(element))
        return;
    type = omXml::intOr(element, "t", OT_List);
    prefix = omXml::text(element, "pr");
    group = omXml::text(element, "g");
    tabTitles = omXml::text(element, "t_d");
    sortField1 = omXml::intOr(element, "sf", -1);
    sortField2 = omXml::intOr(element, "sf2", -1);
    // The sort and menu flags count as set when the attribute is there, whatever its value;
    // LoadMavo compares the number with 0 instead.
    sortAscending1 = omXml::has(element, "s");
    sortAscending2 = omXml::has(element, "s2");
    inMenu = omXml::has(element, "lp");

    const omXmlElement &fieldList = element.firstChildElement(QLatin1String("FF"));
    if (fieldList.isNull()) {
        qDebug() << "No fields in object";
        addProblem(QStringLiteral("the field list is missing"));
    } else {
        // A missing next id is only noted, because raiseNextFieldId can derive a usable one from
        // the fields.
        if (!omXml::readInt(fieldList, "nid", &nextFieldId)) {
            qDebug() << "Nid not found";
            addProblem(QStringLiteral("the next field id is missing"));
        }
        loadFields(fieldList, false, {});
    }
    raiseNextFieldId();
    loadInitialRecords(element.firstChildElement(QLatin1String("IR")));
}

// Stricter and narrower than Load: without "nid" no fields are read, and type, prefix, group, sort
// fields and initial records keep their values.
void omObject::LoadMavo(const omXmlElement &element)
{
    if (!readIdAndName(element))
        return;
    sortAscending1 = omXml::intOr(element, "s", 0) != 0;
    inMenu = omXml::intOr(element, "lp", 0) != 0;
    QList<int> tabIds;
    const QStringList entries = omXml::text(element, "t_d").split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Only the number before the ":" is kept, in order: "4:Main;7:More" gives 4 and 7.
    for (const QString &entry : entries)
        tabIds << omXml::toInt(entry.section(QLatin1Char(':'), 0, 0));

    const omXmlElement &fieldList = element.firstChildElement(QLatin1String("FF"));
    if (fieldList.isNull()) {
        qDebug() << "No fields in object, parsing stopped";
        addProblem(QStringLiteral("the field list is missing"));
    } else if (!omXml::readInt(fieldList, "nid", &nextFieldId)) {
        qDebug() << "Nid not found, parsing stopped";
        addProblem(QStringLiteral("the next field id is missing"));
    } else {
        loadFields(fieldList, true, tabIds);
    }
    raiseNextFieldId();
}

void omObject::loadFields(const omXmlElement &fieldList, bool mavo, const QList<int> &tabIds)
{
    for (const omXmlElement &child : fieldList.children()) {
        // A field without a type is dropped with a debug message only, while one without an id is
        // also noted as a problem.
        if (!omXml::has(child, "t")) {
            qDebug() << "field type not found, skip and continue";
            continue;
        }
        if (!omXml::has(child, "id")) {
            qDebug() << "field id not found, skip and continue";
            addProblem(QStringLiteral("a field without id was passed over"));
            continue;
        }
        const int kind = omXml::toInt(omXml::text(child, "t"));
        QString fieldName = omXml::text(child, "n");
        // Label names pass through Base64 decoding; the names of other kinds are taken as stored.
        if (kind == FFT_Label)
            fieldName = omXml::fromBase64Tested(fieldName);
        omField *field = omField::createField(kind, omXml::toInt(omXml::text(child, "id")), fieldName);
        // A kind for which createField returns null is passed over without a note.
        if (!field)
            continue;
        if (mavo) {
            // Tab ids become positions counted from 1: with the ids 4 and 7, tab 7 gives 2. A
            // missing or unknown tab gives -1 and so lands on tab 1.
            const int position = omXml::has(child, "tab")
                ? tabIds.indexOf(omXml::toInt(omXml::text(child, "tab")))
                : -1;
            field->tab = position + 1 > 0 ? position + 1 : 1;
        } else {
            field->tab = omXml::intOr(child, "tab", 0);
        }
        field->loadCommon(child);
        if (mavo)
            field->LoadMavo(child);
        else
            field->Load(child);
        fields << field;
    }
}

// Keeps new ids from colliding with loaded ones: a stored 5 with fields 3 and 8 becomes 9. Without
// fields the result is at least 1.
void omObject::raiseNextFieldId()
{
    for (const omField *field : qAsConst(fields))
        nextFieldId = qMax(nextFieldId, field->id + 1);
    nextFieldId = qMax(nextFieldId, 1);
}

void omObject::loadInitialRecords(const omXmlElement &element)
{
    for (const omXmlElement &record : element.children()) {
        QHash<int, QString> values;
        for (const omXmlElement &value : record.children()) {
            bool ok = false;
            const int fieldId = omXml::text(value, "f").toInt(&ok, 10);
            // Values whose field id is not a number are dropped; for a repeated id the last value
            // wins. The record is added even if it ends up empty.
            if (ok)
                values.insert(fieldId, omXml::fromBase64Tested(omXml::text(value, "v")));
        }
        initialRecords << values;
    }
}

QString omObject::serialize()
{
    // Writing also changes the object: a displayable key field is switched to list and tab before
    // its text is made, so the stored form shows it in both.
    omField *key = keyField();
    if (key && omField::isDisplayable(key->kind))
        key->display = DM_ListAndTab;

    QString text = QLatin1String("<O ") + omXml::attrAfter("id", id) + omXml::attrAfter("t", type)
        + omXml::attrAfter("n", name) + omXml::textPiece("pr", prefix)
        + omXml::textPiece("g", group) + omXml::textPiece("t_d", tabTitles)
        + omXml::attrAfter("sf", sortField1);
    // Written only when true, because Load goes by presence and would read even a "0" as set.
    if (sortAscending1)
        text += QLatin1String("s=\"1\" ");
    text += omXml::attrAfter("sf2", sortField2);
    if (sortAscending2)
        text += QLatin1String("s2=\"1\" ");
    if (inMenu)
        text += QLatin1String("lp=\"1\" ");
    text += QLatin1String("><FF");
    omXml::appendAttr(&text, "nid", nextFieldId);
    // Reserving space once saves repeated reallocation while the fields are appended; a wrong
    // estimate costs only time or memory.
    text += QLatin1Char('>');
    // Fields take some 80 characters each.
    text.reserve(text.size() + 96 * fields.size() + 32);
    for (omField *field : qAsConst(fields))
        text += field->serialize();
    text += QLatin1String("</FF>");
    if (!initialRecords.isEmpty()) {
        text += QLatin1String("<IR>");
        for (const QHash<int, QString> &record : qAsConst(initialRecords)) {
            QList<int> fieldIds = record.keys();
            // Hash keys come in no fixed order; sorting makes equal records give equal text.
            std::sort(fieldIds.begin(), fieldIds.end());
            text += QLatin1String("<R>");
            for (int fieldId : qAsConst(fieldIds)) {
                // Base64 keeps quotes and angle brackets in a value from breaking the markup;
                // loadInitialRecords decodes it.
                text += QLatin1String("<V ") + omXml::attrAfter("f", fieldId)
                    + omXml::attrAfter("v", omXml::toBase64(record.value(fieldId)))
                    + QLatin1String("/>");
            }
            text += QLatin1String("</R>");
        }
        text += QLatin1String("</IR>");
    }
    text += QLatin1String("</O>");
    return text;
}

bool omObject::isValid() const
{
    return id != -1;
}

QString omObject::fullName() const
{
    // Joined without a separator, so any space between the two must be part of the prefix or name.
    return prefix + name;
}

QStringList omObject::tabNames() const
{
    QStringList names;
    // Splitting an empty text would give one empty name instead of none.
    if (tabTitles.isEmpty())
        return names;
    const QStringList parts = tabTitles.split(QLatin1Char(','));
    // Names are trimmed but empty ones kept, so positions hold: "A, ,B" gives three names.
    for (const QString &part : parts)
        names << part.trimmed();
    return names;
}

omField *omObject::fieldById(int fieldId) const
{
    for (omField *field : fields) {
        if (field->id == fieldId)
            return field;
    }
    return nullptr;
}

omField *omObject::fieldByFullName(const QString &fullName) const
{
    for (omField *field : fields) {
        // The comparison is exact and case-sensitive; of several equal names the first field wins.
        if (field->fullName() == fullName)
            return field;
    }
    return nullptr;
}

// The key is the first field that is not a Label, so reordering the fields can change it.
omField *omObject::keyField() const
{
    for (omField *field : fields) {
        if (field->kind != FFT_Label)
            return field;
    }
    return nullptr;
}

int omObject::keyFieldId() const
{
    const omField *key = keyField();
    return key ? key->id : -1;
}

QList<omField *> omObject::fieldsOfType(int kind) const
{
    return fieldsOfTypes({kind});
}

QList<omField *> omObject::fieldsOfTypes(const QList<int> &kinds) const
{
    QList<omField *> found;
    // The result follows the order of the fields, not that of the kinds asked for.
    for (omField *field : fields) {
        if (kinds.contains(field->kind))
            found << field;
    }
    return found;
}

QList<omField *> omObject::fieldsExceptType(int kind) const
{
    QList<omField *> found;
    for (omField *field : fields) {
        if (field->kind != kind)
            found << field;
    }
    return found;
}

bool omObject::hasFieldOfType(int kind) const
{
    return std::any_of(fields.cbegin(), fields.cend(),
                       [kind](const omField *field) { return field->kind == kind; });
}

QList<omField *> omObject::inLinkFields() const
{
    QList<omField *> found;
    for (omField *field : fields) {
        if (omField::isInLink(field))
            found << field;
    }
    return found;
}

omField *omObject::inLinkFieldTo(int objectId) const
{
    for (omField *field : inLinkFields()) {
        // The cast is unchecked, so it depends on isInLink accepting only fields that are
        // omObjField.
        if (static_cast<omObjField *>(field)->linkedObjectId == objectId)
            return field;
    }
    return nullptr;
}

QList<omField *> omObject::linkFieldsTo(int objectId) const
{
    QList<omField *> found;
    for (omField *field : fields) {
        const auto link = dynamic_cast<omObjField *>(field);
        // Unlike inLinkFieldTo, this takes Object fields whether or not isInLink accepts them.
        if (link && link->kind == FFT_Object && link->linkedObjectId == objectId)
            found << field;
    }
    return found;
}

// True for exactly one File field with nothing but in-link fields beside it. A second File field
// or any other field makes it false, as does having no File field.
bool omObject::isPureFileObject() const
{
    int files = 0;
    for (const omField *field : fields) {
        if (field->kind == FFT_File)
            ++files;
        else if (!omField::isInLink(field))
            return false;
    }
    return files == 1;
}

bool omObject::hasFilesBesidesPure() const
{
    // An object without files gives false here as well as in isPureFileObject, so the two are not
    // opposites.
    return hasFieldOfType(FFT_File) && !isPureFileObject();
}

omField *omObject::fieldById(const omObject *object, int fieldId)
{
    // Null gives null, so a lookup's result can be passed in untested; the overloads below follow
    // the same pattern.
    return object ? object->fieldById(fieldId) : nullptr;
}

omField *omObject::fieldByFullName(const omObject *object, const QString &fullName)
{
    return object ? object->fieldByFullName(fullName) : nullptr;
}

omField *omObject::keyField(const omObject *object)
{
    return object ? object->keyField() : nullptr;
}

int omObject::keyFieldId(const omObject *object)
{
    // -1 means either no object or no key field; callers cannot tell which.
    return object ? object->keyFieldId() : -1;
}

QList<omField *> omObject::fieldsOfType(const omObject *object, int kind)
{
    return object ? object->fieldsOfType(kind) : QList<omField *>();
}

QList<omField *> omObject::fieldsOfTypes(const omObject *object, const QList<int> &kinds)
{
    return object ? object->fieldsOfTypes(kinds) : QList<omField *>();
}

QList<omField *> omObject::fieldsExceptType(const omObject *object, int kind)
{
    return object ? object->fieldsExceptType(kind) : QList<omField *>();
}

bool omObject::hasFieldOfType(const omObject *object, int kind)
{
    // A null object has no fields, so the answer is false.
    return object && object->hasFieldOfType(kind);
}

QList<omField *> omObject::inLinkFields(const omObject *object)
{
    return object ? object->inLinkFields() : QList<omField *>();
}

omField *omObject::inLinkFieldTo(const omObject *object, int objectId)
{
    return object ? object->inLinkFieldTo(objectId) : nullptr;
}

QList<omField *> omObject::linkFieldsTo(const omObject *object, int objectId)
{
    return object ? object->linkFieldsTo(objectId) : QList<omField *>();
}

bool omObject::isPureFileObject(const omObject *object)
{
    return object && object->isPureFileObject();
}

bool omObject::hasFilesBesidesPure(const omObject *object)
{
    // For null this and isPureFileObject are both false.
    return object && object->hasFilesBesidesPure();
}
