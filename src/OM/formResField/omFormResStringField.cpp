#include "omFormResStringField.h"

#include "classes/Enums.h"

#include <QDomElement>

omFormResStringField::omFormResStringField() : omFormResField(Enums::FFT_String) {}

omFormResStringField::omFormResStringField(int id) : omFormResStringField()
{
    this->id = id;
}

void omFormResStringField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, true);
}

QString omFormResStringField::serialize()
{
    return elementText();
}

omFormResField *omFormResStringField::clone() const
{
    return new omFormResStringField(*this);
}
