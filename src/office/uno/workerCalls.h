#pragma once

#include "office/OfficeBackend.h"

#include <com/sun/star/uno/Any.hxx>
#include <com/sun/star/uno/Sequence.hxx>

#include <QByteArray>
#include <QDataStream>
#include <QList>

#include <cstddef>

// How the program and its worker inside the office speak: a call is the operation's name and its
// arguments, an answer the effects the program must see (the office clipboard's new text, a
// finished document to show) followed by the operation's result, each a QDataStream of this
// program's own Qt, passed as one byte sequence.
namespace workerCalls {

constexpr int streamVersion = QDataStream::Qt_5_15;

// The implementation name under which the worker's library gives its factory to the office.
constexpr char implementationName[] = "vexa.OfficeWorker";

// An operation of a worker, by the name the call carries. The program's client and the worker
// inside the office both name operations by the constants below, so a name misspelt on either side
// does not compile. A client sends only operations listed here (UnoWorkerClient::call checks that
// as it compiles), and the office's start compares its kind's list with the names its worker
// serves.
struct Operation
{
    const char *name;
};

namespace writer {
inline constexpr Operation open{"open"};
inline constexpr Operation hasDocument{"hasDocument"};
inline constexpr Operation setUnmodified{"setUnmodified"};
inline constexpr Operation closeDocument{"closeDocument"};
inline constexpr Operation setVisible{"setVisible"};
inline constexpr Operation documentText{"documentText"};
inline constexpr Operation replaceAll{"replaceAll"};
inline constexpr Operation insertText{"insertText"};
inline constexpr Operation insertTable{"insertTable"};
inline constexpr Operation selectTable{"selectTable"};
inline constexpr Operation selectCell{"selectCell"};
inline constexpr Operation saveAs{"saveAs"};
inline constexpr Operation dispatch{"dispatch"};
inline constexpr Operation copyBetween{"copyBetween"};
inline constexpr Operation pasteCopied{"pasteCopied"};
inline constexpr Operation pasteCopies{"pasteCopies"};
inline constexpr Operation insertImage{"insertImage"};
inline constexpr Operation replaceRange{"replaceRange"};
inline constexpr Operation replaceRanges{"replaceRanges"};
inline constexpr Operation pictureAt{"pictureAt"};
inline constexpr Operation keepRange{"keepRange"};
inline constexpr Operation pasteKept{"pasteKept"};
inline constexpr Operation keptPackage{"keptPackage"};
inline constexpr Operation insertPackages{"insertPackages"};
inline constexpr Operation tableColumnsBefore{"tableColumnsBefore"};
// Every operation a Writer worker serves: the program sends no other.
inline constexpr const Operation *all[] = {
    &open, &hasDocument, &setUnmodified, &closeDocument, &setVisible, &documentText, &replaceAll, &insertText,
    &insertTable, &selectTable, &selectCell, &saveAs, &dispatch, &copyBetween, &pasteCopied, &pasteCopies,
    &insertImage, &replaceRange, &replaceRanges, &pictureAt, &keepRange, &pasteKept, &keptPackage, &insertPackages,
    &tableColumnsBefore
};
} // namespace writer

namespace calc {
inline constexpr Operation open{"open"};
inline constexpr Operation saveAs{"saveAs"};
inline constexpr Operation setVisible{"setVisible"};
inline constexpr Operation closeDocument{"closeDocument"};
inline constexpr Operation allCellTexts{"allCellTexts"};
inline constexpr Operation setCellText{"setCellText"};
inline constexpr Operation findReplace{"findReplace"};
inline constexpr Operation selectRows{"selectRows"};
inline constexpr Operation replaceInRows{"replaceInRows"};
inline constexpr Operation findMarkerCell{"findMarkerCell"};
inline constexpr Operation deleteRow{"deleteRow"};
inline constexpr Operation insertBlockCopies{"insertBlockCopies"};
inline constexpr Operation sheetCount{"sheetCount"};
inline constexpr Operation sheetTexts{"sheetTexts"};
inline constexpr Operation setSheetCellText{"setSheetCellText"};
inline constexpr Operation pictureAtCell{"pictureAtCell"};
inline constexpr Operation insertRowsCopies{"insertRowsCopies"};
inline constexpr Operation removeRows{"removeRows"};
inline constexpr Operation removeRowRuns{"removeRowRuns"};
inline constexpr Operation hiddenColumns{"hiddenColumns"};
inline constexpr Operation setColumnHidden{"setColumnHidden"};
inline constexpr Operation setOptimalColumnWidth{"setOptimalColumnWidth"};
inline constexpr Operation columnWidth{"columnWidth"};
inline constexpr Operation setSheetBlock{"setSheetBlock"};
inline constexpr Operation replaceInBlock{"replaceInBlock"};
inline constexpr Operation sheetFormulas{"sheetFormulas"};
inline constexpr Operation setSheetFormulas{"setSheetFormulas"};
inline constexpr Operation numberFormats{"numberFormats"};
inline constexpr Operation setNumberFormats{"setNumberFormats"};
inline constexpr Operation decimalSeparator{"decimalSeparator"};
// Every operation a Calc worker serves: the program sends no other.
inline constexpr const Operation *all[] = {
    &open, &saveAs, &setVisible, &closeDocument, &allCellTexts, &setCellText, &findReplace, &selectRows,
    &replaceInRows, &findMarkerCell, &deleteRow, &insertBlockCopies, &sheetCount, &sheetTexts, &setSheetCellText,
    &pictureAtCell, &insertRowsCopies, &removeRows, &removeRowRuns, &hiddenColumns, &setColumnHidden,
    &setOptimalColumnWidth, &columnWidth, &setSheetBlock, &replaceInBlock, &sheetFormulas, &setSheetFormulas,
    &numberFormats, &setNumberFormats, &decimalSeparator
};
} // namespace calc

// Served by every worker, whatever its kind: the names of the operations it serves.
inline constexpr Operation servedOperations{"servedOperations"};

constexpr bool sameName(const char *a, const char *b)
{
    while (*a != '\0' && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// By name, which is what a call carries and what a worker serves (and what a compiler can compare
// while it compiles: the addresses of two constants cannot always be, under the sanitizers).
template <std::size_t N>
constexpr bool lists(const Operation *const (&operations)[N], const Operation &operation)
{
    for (const Operation *listed : operations) {
        if (sameName(listed->name, operation.name))
            return true;
    }
    return false;
}

// Whether a client may send the operation: it is in the list of a kind.
constexpr bool listed(const Operation &operation)
{
    return lists(writer::all, operation) || lists(calc::all, operation);
}

template <std::size_t N>
QList<QByteArray> namesOf(const Operation *const (&operations)[N])
{
    QList<QByteArray> names;
    for (const Operation *operation : operations)
        names << QByteArray(operation->name);
    return names;
}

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
