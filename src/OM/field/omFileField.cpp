#include "omFileField.h"

#include "OM/omXml.h"
#include "classes/Enums.h"

#include <QDomElement>

omFileField::omFileField(int id, const QString &name) : omField(id, name)
{
    kind = Enums::FFT_File;
}

void omFileField::Load(QDomNode *node)
{
    inFilter = omXml::has(elementOf(node), "f");
}

void omFileField::LoadMavo(QDomNode *) {}

QString omFileField::serialize()
{
    return opening() + QLatin1String("/>");
}

omField *omFileField::copy() const
{
    return new omFileField(*this);
}
