#include "omFormLinkPeriodField.h"

#include "classes/Enums.h"

#include <QDomElement>

omFormLinkPeriodField::omFormLinkPeriodField() : omFormLinkField(Enums::FFT_Period) {}

omFormLinkPeriodField::omFormLinkPeriodField(int id) : omFormLinkPeriodField()
{
    this->id = id;
}

void omFormLinkPeriodField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, true);
}

QString omFormLinkPeriodField::serialize()
{
    return elementText();
}

omFormLinkField *omFormLinkPeriodField::clone() const
{
    return new omFormLinkPeriodField(*this);
}
