#include "omFormLinkCompositeField.h"

#include "classes/Enums.h"

#include <QDomElement>

omFormLinkCompositeField::omFormLinkCompositeField() : omFormLinkField(Enums::FFT_Composite) {}

omFormLinkCompositeField::omFormLinkCompositeField(int id) : omFormLinkCompositeField()
{
    this->id = id;
}

void omFormLinkCompositeField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, true);
}

QString omFormLinkCompositeField::serialize()
{
    return elementText();
}

omFormLinkField *omFormLinkCompositeField::clone() const
{
    return new omFormLinkCompositeField(*this);
}
