#pragma once

#include <QHash>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class omXmlElement;
class omField;

// An object (record type) of the structure: a value class that owns its fields. Copies are deep.
// Its records live in the table "t<id>", the record id in "f0" and one column "f<field id>" per
// field whose kind has a column.
class omObject
{
public:
    // An id of -1 becomes 1, a next field id of -1 becomes 1 (0 stays 0).
    omObject(int id = -1, const QString &name = QString(), int nextFieldId = -1);
    omObject(const omObject &other);
    omObject &operator=(const omObject &other);
    ~omObject();

    int id;
    QString name;
    // Enums::ObjectType: 1 list object, 2 equal-link object.
    int type = 1;
    QString prefix;
    // The tool-bar group whose button holds the object's button; empty: a button of its own.
    QString group;
    // The titles of the record card's tabs 1 to 8, separated by ",".
    QString tabTitles;
    int sortField1 = -1;
    bool sortAscending1 = true;
    int sortField2 = -1;
    bool sortAscending2 = true;
    bool inMenu = true;
    int nextFieldId;
    // In field order; owned.
    QList<omField *> fields;
    // Each record maps a field id to its value text.
    QList<QHash<int, QString>> initialRecords;
    // What Load or LoadMavo found damaged and passed over.
    QStringList loadProblems;

    // Reads an element O into a freshly constructed object.
    void Load(const omXmlElement &element);
    // Reads an object element of a Mavo structure into a freshly constructed object.
    void LoadMavo(const omXmlElement &element);
    // The element O. Gives the key field display mode 1 when it is displayable and replaces
    // double quotes in names and tooltips, in the fields themselves.
    QString serialize();

    // False when Load found no id.
    bool isValid() const;
    QString fullName() const;
    // The tab titles, each trimmed; empty parts kept so that positions stay tab numbers.
    QStringList tabNames() const;

    // Lookups, in field order. Each also exists as a static function taking the object, which
    // answers null, -1, false or an empty list for a null object.
    omField *fieldById(int fieldId) const;
    omField *fieldByFullName(const QString &fullName) const;
    // The first field whose kind is not Label.
    omField *keyField() const;
    int keyFieldId() const;
    QList<omField *> fieldsOfType(int kind) const;
    QList<omField *> fieldsOfTypes(const QList<int> &kinds) const;
    QList<omField *> fieldsExceptType(int kind) const;
    bool hasFieldOfType(int kind) const;
    // The Object fields whose in-link flag is set.
    QList<omField *> inLinkFields() const;
    omField *inLinkFieldTo(int objectId) const;
    // Every Object field linking to the object.
    QList<omField *> linkFieldsTo(int objectId) const;
    // Exactly one File field, and every other field an in-link Object field.
    bool isPureFileObject() const;
    bool hasFilesBesidesPure() const;

    static omField *fieldById(const omObject *object, int fieldId);
    static omField *fieldByFullName(const omObject *object, const QString &fullName);
    static omField *keyField(const omObject *object);
    static int keyFieldId(const omObject *object);
    static QList<omField *> fieldsOfType(const omObject *object, int kind);
    static QList<omField *> fieldsOfTypes(const omObject *object, const QList<int> &kinds);
    static QList<omField *> fieldsExceptType(const omObject *object, int kind);
    static bool hasFieldOfType(const omObject *object, int kind);
    static QList<omField *> inLinkFields(const omObject *object);
    static omField *inLinkFieldTo(const omObject *object, int objectId);
    static QList<omField *> linkFieldsTo(const omObject *object, int objectId);
    static bool isPureFileObject(const omObject *object);
    static bool hasFilesBesidesPure(const omObject *object);

private:
    void clearFields();
    void copyFrom(const omObject &other);
    void addProblem(const QString &text);
    // False, with the object made invalid, when the element has no id.
    bool readIdAndName(const omXmlElement &element);
    // Reads the children of FF; tabIds is empty for the current structure and holds the tab ids
    // of a Mavo object.
    void loadFields(const omXmlElement &fieldList, bool mavo, const QList<int> &tabIds);
    void loadInitialRecords(const omXmlElement &element);
    void raiseNextFieldId();
};

Q_DECLARE_METATYPE(omObject)
