#include "omFormResCompositeField.h"

#include "classes/Enums.h"

#include <QDomElement>

omFormResCompositeField::omFormResCompositeField() : omFormResField(Enums::FFT_Composite) {}

omFormResCompositeField::omFormResCompositeField(int id) : omFormResCompositeField()
{
    this->id = id;
}

void omFormResCompositeField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, true);
}

QString omFormResCompositeField::serialize()
{
    return elementText();
}

omFormResField *omFormResCompositeField::clone() const
{
    return new omFormResCompositeField(*this);
}
