#include "omFormBalObjField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omFormBalObjField::omFormBalObjField(int id) : omFormBalField(Enums::FFT_Object, id) {}

void omFormBalObjField::Load(QDomNode *node)
{
    omFormBalField::Load(node);
    omXml::readFilterText(elementOf(node), filterMode, "fini_usr", &filterUserField);
}

omFormBalField *omFormBalObjField::clone() const
{
    return new omFormBalObjField(*this);
}

QString omFormBalObjField::pieces() const
{
    return omFormBalField::pieces() + omXml::filterTextPiece(filterMode, "fini_usr", filterUserField);
}
