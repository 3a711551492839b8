#pragma once

#include "omFormLinkField.h"

// An Object field of a link form.
class omFormLinkObjField : public omFormLinkField
{
    Q_OBJECT
public:
    omFormLinkObjField();
    explicit omFormLinkObjField(int id);
    omFormLinkObjField(const omFormLinkObjField &other) = default;

    // The key-field text a record created through the form starts with, and the name of a value
    // of the logged-in user that replaces it when the user has one.
    QString initialValue;
    QString initialUserField;
    // The filter's initial key-field text and the user value that replaces it.
    QString filterInitial;
    QString filterUserField;
    // A form of the linked object, or the linked object, to go to; -1 none.
    int gotoId = -1;

    void Load(const omXmlElement &element) override;
    QString serialize() override;
    QString pieces() const override;
    omFormLinkField *clone() const override;
};
