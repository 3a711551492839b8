#pragma once

#include "OM/omFormFieldCore.h"

// The field of a result form: list column and filter of the object field with the same id. Made
// without a Qt parent; the form owns it.
class omFormResField : public omFormFieldCore<omFormResField>
{
    Q_OBJECT
public:
    omFormResField();
    explicit omFormResField(int kind);

    omFormResField *clone() const override;

    // A new field of the kind's class with that id, owned by the caller; null (with a diagnostic)
    // for a kind without a result-form field.
    static omFormResField *createField(int kind, int id);
};
