#pragma once

#include "office/OfficeBackend.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

using rtl::OUString;

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>

// Texts, values and property lists between the program and UNO.
namespace unoText {

inline OUString toOU(const QString &text)
{
    return OUString(reinterpret_cast<const sal_Unicode *>(text.utf16()), text.size());
}

inline QString toQ(const OUString &text)
{
    return QString(reinterpret_cast<const QChar *>(text.getStr()), text.getLength());
}

// The file URL of a local path, as the office takes it.
inline OUString fileUrl(const QString &path)
{
    return toOU(QString::fromLatin1(QUrl::fromLocalFile(path).toEncoded()));
}

inline css::uno::Any toAny(const QVariant &value)
{
    switch (value.type()) {
    case QVariant::Bool:
        return css::uno::Any(value.toBool());
    case QVariant::Int:
    case QVariant::UInt:
        return css::uno::Any(sal_Int32(value.toInt()));
    case QVariant::Double:
        return css::uno::Any(value.toDouble());
    default:
        return css::uno::Any(toOU(value.toString()));
    }
}

inline css::uno::Sequence<css::beans::PropertyValue> toProperties(const OfficeProperties &properties)
{
    css::uno::Sequence<css::beans::PropertyValue> result(properties.size());
    for (int i = 0; i < properties.size(); ++i) {
        result[i].Name = toOU(properties.at(i).first);
        result[i].Value = toAny(properties.at(i).second);
    }
    return result;
}

// Rows of texts as the data of a cell range: every row as wide as the widest (its width in
// *width), each cell a string, whatever it looks like.
inline css::uno::Sequence<css::uno::Sequence<css::uno::Any>> toDataArray(const QList<QStringList> &rows, int *width)
{
    *width = 0;
    for (const QStringList &row : rows)
        *width = qMax(*width, int(row.size()));
    css::uno::Sequence<css::uno::Sequence<css::uno::Any>> data(rows.size());
    for (int r = 0; r < rows.size(); ++r) {
        css::uno::Sequence<css::uno::Any> line(*width);
        for (int c = 0; c < *width; ++c)
            line[c] <<= toOU(rows.at(r).value(c));
        data[r] = line;
    }
    return data;
}

} // namespace unoText
