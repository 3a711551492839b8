#pragma once

#include "OM/omFieldWrapper.h"
#include "omFormResField.h"

// A Link-to-field field of a result form: wraps the result-form field of the kind of the field it
// finally shows.
class omFormResFLinkField : public omFieldWrapper<omFormResField>
{
    Q_OBJECT
public:
    omFormResFLinkField();
    explicit omFormResFLinkField(int id);

    omFormResField *clone() const override;
};
