#pragma once

#include "OM/omFormFieldCore.h"

// The field of a link form: what the form decides about the object field with the same id (list
// column, filter control, total, initial texts). Made without a Qt parent; the form owns it.
class omFormLinkField : public omFormFieldCore<omFormLinkField>
{
    Q_OBJECT
public:
    omFormLinkField();
    explicit omFormLinkField(int kind);

    omFormLinkField *clone() const override;

    // A new field of the kind's class with that id, owned by the caller; null (with a diagnostic)
    // for a kind without a link-form field.
    static omFormLinkField *createField(int kind, int id);
};
