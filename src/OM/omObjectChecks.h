#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class omField;
class omForm;
class omObject;

// The checks the object editor makes before a field leaves an object and before the object is
// saved. They read the structure as last saved (its objects and forms) together with the object
// being edited, whose fields count in place of the saved ones, so that fields added since the
// editor opened are seen too. Every message comes translated and filled in.
class omObjectChecks
{
public:
    // Why the field may not be deleted from the object being edited: a Link to field field of
    // any object shows it or goes through it, an Object field uses it as back link, a Period
    // field of the object takes a date from it, a Number field counts by it, a form uses it (its
    // fields, child entries, sums, calculation sources, balance sources and filter fields), or
    // it is a key field of an equal-link object. Empty when nothing uses it.
    static QString deletionRefusal(const QList<omObject *> &objects, const QList<omForm *> &forms,
                                   const omObject &working, const omField *field);

    struct Refusal
    {
        QString title;
        QString text;
        bool isEmpty() const { return text.isEmpty(); }
    };
    // The first field whose settings keep the object from being saved: a field without a name,
    // an Object or Link to field field without source, a Switch with fewer than two values, a
    // Period without two different dates.
    static Refusal fieldRefusal(const omObject &working);

    // Whether the comma-separated tab titles name one title twice (blanks around a title do not
    // count, empty parts are left out).
    static bool tabTitlesRepeat(const QString &titles);

    // Whether prefix + name cannot be an object's: empty, "." or ".." (they would name template
    // folders), or one of the taken full names (exact comparison).
    static bool fullNameRefused(const QString &fullName, const QStringList &taken);
};
