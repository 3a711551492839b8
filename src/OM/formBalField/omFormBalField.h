#pragma once

#include <QObject>
#include <QString>

class omXmlElement;

// A filter field of a balance form: a filter control for the object field with the same id.
// Made without a Qt parent; the form owns it.
class omFormBalField : public QObject
{
    Q_OBJECT
public:
    explicit omFormBalField(int kind = -1, int id = -1);
    omFormBalField(const omFormBalField &other);

    int id;
    int kind;
    // 1 a visible control, 2 a hidden one that still applies its initial value; 0 none.
    int filterMode = 1;
    QString filterInitial;

    virtual void Load(const omXmlElement &element);
    // The whole element F.
    QString serialize() const;
    virtual omFormBalField *clone() const;

    // A new filter field for String, Switch, Composite and Object, owned by the caller; null
    // (with a diagnostic) for any other kind.
    static omFormBalField *createField(int kind, int id);

protected:
    // The pieces after the opening, each ending in one blank.
    virtual QString pieces() const;
};
