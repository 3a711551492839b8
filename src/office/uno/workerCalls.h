#pragma once

#include "office/OfficeBackend.h"

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>

#include <QByteArray>
#include <QDataStream>

// How the program and its worker inside the office speak: a call is the operation's name and its
// arguments, an answer the effects the program must see (the office clipboard's new text, a
// finished document to show) followed by the operation's result, each a QDataStream of this
// program's own Qt, passed as one byte sequence.
namespace workerCalls {

constexpr int streamVersion = QDataStream::Qt_5_15;

// The implementation name under which the worker's library gives its factory to the office.
constexpr char implementationName[] = "vexa.OfficeWorker";

inline QByteArray fromAny(const css::uno::Any &value)
{
    css::uno::Sequence<sal_Int8> bytes;
    value >>= bytes;
    return QByteArray(reinterpret_cast<const char *>(bytes.getConstArray()), bytes.getLength());
}

inline css::uno::Any toAny(const QByteArray &bytes)
{
    return css::uno::Any(css::uno::Sequence<sal_Int8>(reinterpret_cast<const sal_Int8 *>(bytes.constData()), bytes.size()));
}

// What the program must do after a call besides taking its result.
struct Effects
{
    bool clipboardSet = false;
    QString clipboardText;
    // A finished document stored for showing: a new document made from the file (to go under
    // the template's name), or a file to edit in place.
    bool show = false;
    bool forEditing = false;
    QString path;
    QString templateName;
    QString suffix;
};

} // namespace workerCalls

inline QDataStream &operator<<(QDataStream &out, const workerCalls::Effects &effects)
{
    return out << effects.clipboardSet << effects.clipboardText << effects.show << effects.forEditing << effects.path
               << effects.templateName << effects.suffix;
}

inline QDataStream &operator>>(QDataStream &in, workerCalls::Effects &effects)
{
    return in >> effects.clipboardSet >> effects.clipboardText >> effects.show >> effects.forEditing >> effects.path
           >> effects.templateName >> effects.suffix;
}

inline QDataStream &operator<<(QDataStream &out, const TextCopy &copy)
{
    return out << copy.texts << copy.pictures;
}

inline QDataStream &operator>>(QDataStream &in, TextCopy &copy)
{
    return in >> copy.texts >> copy.pictures;
}

inline QDataStream &operator<<(QDataStream &out, const TextEdit &edit)
{
    return out << qint32(edit.start) << qint32(edit.end) << edit.text << edit.replaced;
}

inline QDataStream &operator>>(QDataStream &in, TextEdit &edit)
{
    qint32 start = 0;
    qint32 end = 0;
    in >> start >> end >> edit.text >> edit.replaced;
    edit.start = start;
    edit.end = end;
    return in;
}

inline QDataStream &operator<<(QDataStream &out, const TextInsertion &insertion)
{
    return out << qint32(insertion.position) << insertion.package << qint32(insertion.length)
               << insertion.followsTable;
}

inline QDataStream &operator>>(QDataStream &in, TextInsertion &insertion)
{
    qint32 position = 0;
    qint32 length = 0;
    in >> position >> insertion.package >> length >> insertion.followsTable;
    insertion.position = position;
    insertion.length = length;
    return in;
}
