#pragma once

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "data/dbHelper.h"

#include <QString>
#include <QStringList>

// What a structure text is read into, written out as one text, for comparing two readings of it.
namespace structureParts {

// The skeleton, every object and form as it serializes again, and the digests of the pieces;
// "refused" when the text is refused.
inline QString of(const QString &text)
{
    DB::StructureParts parts;
    if (!DB::SplitStructureText(text, &parts))
        return QStringLiteral("refused");
    QStringList lines{parts.skeleton.toString(-1)};
    for (omObject *object : qAsConst(parts.objects))
        lines << (object ? object->serialize() : QStringLiteral("(no object)"));
    for (omForm *form : qAsConst(parts.forms))
        lines << form->Serialize();
    for (const size_t digest : parts.pieces)
        lines << QString::number(digest);
    return lines.join(QLatin1Char('\n'));
}

// The text with a comment after it: read by the XML stream reader, which the quick scan leaves
// comments to, and otherwise the same text.
inline QString forStreamReader(const QString &text)
{
    return text + QStringLiteral("<!---->");
}

} // namespace structureParts
