#pragma once

#include <QObject>
#include <QString>

class omXmlElement;
class omObject;

// One field of an object: the base of the fifteen kind classes. A field is made without a Qt
// parent; the object whose list holds it owns it.
class omField : public QObject
{
    Q_OBJECT
public:
    omField();
    omField(int id, const QString &name);
    omField(const omField &other);
    ~omField() override;

    int id = -1;
    QString name;
    QString prefix;
    int kind = -1;
    // 1 list column and tab, 2 its tab only, 3 (or any other value) hidden.
    int display = 1;
    int tab = 1;
    QString tooltip;
    bool inFilter = false;

    // Reads the kind's own attributes of the field's element, after loadCommon.
    virtual void Load(const omXmlElement &element);
    // The same for a field element of a Mavo structure.
    virtual void LoadMavo(const omXmlElement &element);
    // The whole element F. Replaces double quotes in name and tooltip by two apostrophes in the
    // field itself, so the field holds what will be read back.
    virtual QString serialize();

    // A new field of the kind's class, owned by the caller; null for a code that is no field kind.
    // Reads and decodes nothing: the name is stored as given.
    static omField *createField(int kind, int id, const QString &name);
    // A deep copy of the field's class, owned by the caller; null for a kind outside the fifteen.
    static omField *clone(const omField *field);
    static bool isFieldKind(int kind);

    // The attributes every kind shares: d, f, pr, tip.
    void loadCommon(const omXmlElement &element);
    QString fullName() const;

    // Kind rules. A code that is no field kind: true for hasColumn, hasValue and isLinkTarget,
    // false for the others.
    static bool hasColumn(int kind);
    static bool hasValue(int kind);
    static bool isDisplayable(int kind);
    static bool isSortable(int kind);
    static bool isImportable(int kind);
    static bool isCalcOperand(int kind);
    static bool isCalcOperand(const omField *field);
    static bool isLinkTarget(const omField *field);
    // A Date field, or a Calculation field whose result is a date: stored as a day number.
    static bool isDateValued(const omField *field);
    static bool isColorConditionOperand(const omField *field);
    static bool isTextLike(const omField *field, bool switchOnlyInListView);
    static bool isTextString(const omField *field);
    static bool isInLink(const omField *field);
    // The Qt alignment of the field's list column; an Object field takes that of the key field of
    // the object it links to.
    static int columnAlignment(const omField *field, const omObject *linkedObject);
    // The value a new record gets, in its stored form (dates as day numbers, times as "HHmm",
    // numbers with ".") or its display form (the configured date format, "HH:mm", the current
    // locale's number form). emptyNumber gives a Number whose value is found later an empty text
    // instead of "0".
    QString defaultValue(bool storedForm, bool emptyNumber) const;

protected:
    // `<F id="…" t="…" d="…" tab="…"` followed by n, pr and tip, each with one blank before it.
    QString opening();
    // `<F id="…" t="…" d="…" tab="…"` alone.
    QString openingTag() const;
    void appendOpeningTag(QString *text) const;

private:
    virtual omField *copy() const;
};
