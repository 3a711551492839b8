#include "omFormLinkFileField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omFormLinkFileField::omFormLinkFileField() : omFormLinkField(Enums::FFT_File) {}

omFormLinkFileField::omFormLinkFileField(int id) : omFormLinkFileField()
{
    this->id = id;
}

void omFormLinkFileField::Load(QDomNode *node)
{
    const QDomElement element = elementOf(node);
    loadListAndFilter(element, false);
}

QString omFormLinkFileField::serialize()
{
    return elementText();
}

QString omFormLinkFileField::pieces() const
{
    return omXml::listPiece(m_inList);
}

omFormLinkField *omFormLinkFileField::clone() const
{
    return new omFormLinkFileField(*this);
}
