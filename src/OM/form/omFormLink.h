#pragma once

#include "omForm.h"

#include <QList>

class omFormLinkChild;
class omFormLinkField;

// A link form (type 1): the records of its object through chosen fields, a record card, record
// buttons and child lists. Copies are deep.
class omFormLink : public omForm
{
public:
    omFormLink();
    omFormLink(int id, const QString &name, int objectId);
    omFormLink(const omFormLink &other);
    omFormLink &operator=(const omFormLink &other);
    ~omFormLink() override;

    // In form order; owned.
    QList<omFormLinkField *> fields;
    // Enums::FormButton codes in list order.
    QList<int> buttons;
    // The tabs of the record card the form shows; empty: no card.
    QList<int> tabs;
    // The tabs whose fields may be edited; the first is the tab a record dialog opens on.
    QList<int> editTabs;
    // A bracketed display path whose value names the template sub-folder of a record.
    QString templateFolder;
    // In tab order; owned.
    QList<omFormLinkChild *> children;

    void Load(QDomNode *node) override;
    QString Serialize() override;
    omForm *clone() const override;

    omFormLinkField *fieldById(int id) const;
    QList<omFormLinkField *> fieldsOfType(int kind) const;
    // By the fields' own kinds, so a Link-to-field field counts as 26.
    QList<omFormLinkField *> fieldsOfTypes(const QList<int> &kinds) const;
    // 0 is a valid argument: the entry of all objects and forms.
    omFormLinkChild *childByObjectId(int objectId) const;

private:
    void clearParts();
};
