#pragma once

#include "office/OfficeBackend.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>
#include <rtl/ustring.hxx>

using rtl::OUString;

#include <QString>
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

} // namespace unoText
