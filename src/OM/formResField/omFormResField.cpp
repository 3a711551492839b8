/*
 * Creates result-form fields from a kind number and an id, with one concrete class for each kind
 * it accepts. The choice is made once, on creation; afterwards callers work through the base
 * pointer and its virtual methods.
 */
#include "omFormResField.h"

#include "OM/formResField/omFormResCalcField.h"
#include "OM/formResField/omFormResCombiField.h"
#include "OM/formResField/omFormResCompositeField.h"
#include "OM/formResField/omFormResDateField.h"
#include "OM/formResField/omFormResFLinkField.h"
#include "OM/formResField/omFormResFileField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/formResField/omFormResPeriodField.h"
#include "OM/formResField/omFormResRadioField.h"
#include "OM/formResField/omFormResStringField.h"
#include "OM/formResField/omFormResTimeField.h"
#include "classes/Enums.h"

#include <QDebug>

using namespace Enums;

omFormResField::omFormResField() = default;

omFormResField::omFormResField(int kind) : omFormFieldCore(kind) {}

// Yields a plain base object, so each subclass with its own data or behaviour has to override it
// to be copied whole.
omFormResField *omFormResField::clone() const
{
    return new omFormResField(*this);
}

// Each call makes a new object and keeps no record of it, so two calls with the same kind and id
// give two separate fields. FFT_Number with id 4, for example, gives an omFormResNumberField built
// with 4.
omFormResField *omFormResField::createField(int kind, int id)
{
    switch (kind) {
    case FFT_String: return new omFormResStringField(id);
    case FFT_Number: return new omFormResNumberField(id);
    case FFT_Date: return new omFormResDateField(id);
    case FFT_Time: return new omFormResTimeField(id);
    case FFT_Switch: return new omFormResRadioField(id);
    case FFT_Composite: return new omFormResCompositeField(id);
    case FFT_Object: return new omFormResObjField(id);
    case FFT_Combination: return new omFormResCombiField(id);
    case FFT_File: return new omFormResFileField(id);
    case FFT_Calculation: return new omFormResCalcField(id);
    case FFT_Period: return new omFormResPeriodField(id);
    case FFT_LinkToField: return new omFormResFLinkField(id);
    // The kind is logged to help trace the input, and nothing is allocated on this path.
    default:
        qDebug() << "unknown form field type" << kind;
        return nullptr;
    }
}
