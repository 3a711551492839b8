#pragma once

#include "OM/form/omFormFieldList.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "omForm.h"

#include <QList>

class omFormLinkChild;

// A link form (type 1): the records of its object through chosen fields, a record card, record
// buttons and child lists. Copies are deep.
class omFormLink : public omForm, public omFormFieldList<omFormLinkField, omFormLinkFLinkField>
{
public:
    omFormLink();
    omFormLink(int id, const QString &name, int objectId);
    omFormLink(const omFormLink &other);
    omFormLink &operator=(const omFormLink &other);
    ~omFormLink() override;

    // The tabs of the record card the form shows; empty: no card.
    QList<int> tabs;
    // A bracketed display path whose value names the template sub-folder of a record.
    QString templateFolder;
    // In tab order; owned.
    QList<omFormLinkChild *> children;

    void Load(const omXmlElement &element) override;
    QString Serialize() override;
    omForm *clone() const override;

    // 0 is a valid argument: the entry of all objects and forms.
    omFormLinkChild *childByObjectId(int objectId) const;

private:
    void clearChildren();
};
