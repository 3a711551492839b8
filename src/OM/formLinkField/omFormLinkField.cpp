/*
 * Creates link-form fields from a kind number and an id. The factory knows each concrete class,
 * while those classes derive from the one implemented here, so their headers are included in this
 * source rather than in the base header.
 */
#include "omFormLinkField.h"

#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkCombiField.h"
#include "OM/formLinkField/omFormLinkCompositeField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkFLinkField.h"
#include "OM/formLinkField/omFormLinkFileField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkPeriodField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/formLinkField/omFormLinkTimeField.h"
#include "classes/Enums.h"

#include <QDebug>

using namespace Enums;

omFormLinkField::omFormLinkField() = default;

omFormLinkField::omFormLinkField(int kind) : omFormFieldCore(kind) {}

// Copies as the plain base class. A subclass must override this, or its copy loses the subclass
// members and its virtual behaviour.
omFormLinkField *omFormLinkField::clone() const
{
    return new omFormLinkField(*this);
}

// The id is not checked and goes straight to the constructor. For example, FFT_Date with id 7
// gives an omFormLinkDateField whose delegated constructor sets the kind before 7 is stored as the
// id.
omFormLinkField *omFormLinkField::createField(int kind, int id)
{
    switch (kind) {
    case FFT_String: return new omFormLinkStringField(id);
    case FFT_Number: return new omFormLinkNumberField(id);
    case FFT_Date: return new omFormLinkDateField(id);
    case FFT_Time: return new omFormLinkTimeField(id);
    case FFT_Switch: return new omFormLinkRadioField(id);
    case FFT_Composite: return new omFormLinkCompositeField(id);
    case FFT_Object: return new omFormLinkObjField(id);
    case FFT_Combination: return new omFormLinkCombiField(id);
    case FFT_File: return new omFormLinkFileField(id);
    case FFT_Calculation: return new omFormLinkCalcField(id);
    case FFT_Period: return new omFormLinkPeriodField(id);
    case FFT_LinkToField: return new omFormLinkFLinkField(id);
    // A new kind needs its own case above; until then it ends here and the caller must handle the
    // null.
    default:
        qDebug() << "unknown form field type" << kind;
        return nullptr;
    }
}
