#pragma once

#include "OM/omFieldWrapper.h"
#include "omFormLinkField.h"

// A Link-to-field field of a link form: wraps the link-form field of the kind of the field it
// finally shows.
class omFormLinkFLinkField : public omFieldWrapper<omFormLinkField>
{
    Q_OBJECT
public:
    omFormLinkFLinkField();
    explicit omFormLinkFLinkField(int id);

    omFormLinkField *clone() const override;
};
