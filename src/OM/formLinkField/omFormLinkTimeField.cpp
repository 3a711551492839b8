#include "omFormLinkTimeField.h"

#include "classes/Enums.h"

#include <QDomElement>

omFormLinkTimeField::omFormLinkTimeField() : omFormLinkField(Enums::FFT_Time) {}

omFormLinkTimeField::omFormLinkTimeField(int id) : omFormLinkTimeField()
{
    this->id = id;
}

void omFormLinkTimeField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, true);
}

QString omFormLinkTimeField::serialize()
{
    return elementText();
}

omFormLinkField *omFormLinkTimeField::clone() const
{
    return new omFormLinkTimeField(*this);
}
