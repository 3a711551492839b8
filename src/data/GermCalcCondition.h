#pragma once

#include "OM/omLinkTree.h"

#include <QString>

class omFormResResField;
class omFormResResFieldCalc;
class omObject;
class omStructureLookup;

// The conditions a calculation source of a result field puts on the records of its source
// object, as condition texts over the source object's table ("t<oid>"):
//
// - the value condition: the source's terms "[name]op value" on its own Date, Switch and Object
//   fields or on fields of objects reached through at most two of its Object fields (a Date
//   field's value typed in the configured date format becomes its day number; a value that is
//   no date in that format makes the condition wrong);
// - the date condition: in a form computed for a date, its date field compared with the date
//   of the request by the result field's comparison; in a form computed for a period, its date
//   field before the start, up to the end or within the period.
//
// Names are resolved in a link tree of the source object. A field of a linked object is reached
// through "f<link> IN (SELECT f0 FROM t<object> WHERE ...)", nested once more for two links.
// Ids are written as numbers, every value as a single-quoted literal with its quotes doubled.
class GermCalcCondition
{
public:
    enum Error
    {
        NoError,
        // A name the tree does not know, a linked name without its link field, three links away,
        // a Date field's value that is no date in the configured format.
        WrongConditions,
        // The period does not give a start and an end.
        MalformedPeriod
    };
    struct Conditions
    {
        QString value; // empty, or terms joined by " AND "
        QString date;  // empty, or the date or period comparison
        Error error = NoError;
    };

    explicit GermCalcCondition(const omStructureLookup *structure);

    // The conditions of one source of the field in a form of the result kind (1 total, 2 for a
    // date, 3 for a period; any other counts as 1). date is a day number, period the start and
    // end day numbers joined by ":".
    Conditions build(const omObject &source, const omFormResResFieldCalc &calc, const omFormResResField &field,
                     int resultKind, const QString &date, const QString &period);

private:
    struct Target
    {
        int objectId = -1;
        int fieldId = -1;
        int kind = -1;
    };
    // The field a name in brackets stands for; false when the tree does not know it.
    bool resolve(const QString &name, Target *target) const;
    // The comparison on the target, written on the source's table itself or through its links.
    bool term(const omObject &source, const QString &name, const Target &target, const QString &comparison,
              QString *result) const;
    void buildTree(const omObject &source);

    const omStructureLookup *m_structure;
    omLinkTree m_tree;
    int m_treeObject = -1;
};
