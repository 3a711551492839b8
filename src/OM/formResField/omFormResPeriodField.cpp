#include "omFormResPeriodField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omFormResPeriodField::omFormResPeriodField() : omFormResField(Enums::FFT_Period) {}

omFormResPeriodField::omFormResPeriodField(int id) : omFormResPeriodField()
{
    this->id = id;
}

void omFormResPeriodField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, false);
}

QString omFormResPeriodField::serialize()
{
    return elementText();
}

QString omFormResPeriodField::pieces() const
{
    return omXml::listPiece(m_inList);
}

omFormResField *omFormResPeriodField::clone() const
{
    return new omFormResPeriodField(*this);
}
