/*
 * Turns the fields of a record list into column descriptions and finished table cells, and builds
 * the paths and page texts its requests need. addColumnLook fills the width and picture maps by
 * column index; columns() reads them back by the same index, and its results supply the alignment,
 * width and picture flag that makeCell takes. placeCell then hands the cell to the table. The path
 * helpers work on steps joined by Req::Pair, and templateFolderField combines them with a link
 * tree to reach a field of the object or of a linked one.
 */
#include "listParts.h"

#include "classes/usefulFunctions.h"
#include "OM/field/omCalcField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aList/listItem.h"
#include "classes/Enums.h"
#include "data/requestText.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QTableWidget>

using namespace Enums;

QString listParts::pagePart(int pageSize, int page)
{
    // A page size of zero or less counts as 1, here and in pageCount, where it would otherwise
    // divide by zero.
    const int size = qMax(1, pageSize);
    // Size 50 and page 3 give offset 50 * 2 = 100; page 1 and anything below it start at 0.
    return QString::number(size) + Req::Pair + QString::number(page <= 1 ? 0 : size * (page - 1));
}

int listParts::pageCount(int count, int pageSize)
{
    const int size = qMax(1, pageSize);
    // Rounds up: 101 records at 50 a page give 150 / 50 = 3. No records give 49 / 50 = 0, raised
    // to 1.
    return qMax(1, (count + size - 1) / size);
}

QString listParts::caption(const omField *field, const omField *shown)
{
    QString suffix;
    if (shown && shown->kind == FFT_Number)
        suffix = static_cast<const omNumberField *>(shown)->suffix;
    else if (shown && shown->kind == FFT_Calculation)
        suffix = static_cast<const omCalcField *>(shown)->suffix;
    return suffix.isEmpty() ? field->name : field->name + QLatin1Char('\n') + suffix;
}

void listParts::addColumnLook(const WindowHost &host, const omField *field, const omField *shown, int column,
                              QMap<int, quint16> *widths, QMap<int, QString> *pictures)
{
    // Gives 0 for null and for a field that is no String, so the result of keyField needs no check
    // of its own.
    const auto stringWidth = [](const omField *string) -> quint16 {
        return string && string->kind == FFT_String ? static_cast<const omStringField *>(string)->columnWidth : 0;
    };
    // The first match wins: a String's own width, then the key width of an Object field's target,
    // and a picture only for a field that is neither. A width of 0 is not entered, so an absent
    // entry means no fixed width.
    if (stringWidth(field) != 0) {
        widths->insert(column, stringWidth(field));
    } else if (field->kind == FFT_Object) {
        const auto link = static_cast<const omObjField *>(field);
        const quint16 width = stringWidth(omObject::keyField(host.structure->getObject(link->linkedObjectId)));
        if (width != 0)
            widths->insert(column, width);
    } else if (shown && shown->kind == FFT_Switch && static_cast<const omRadioField *>(shown)->style == 1) {
        pictures->insert(column, field->name);
    }
}

std::vector<listParts::Column> listParts::columns(const WindowHost &host, const omObject *object,
                                                  const QList<omField *> &fields, const QMap<int, quint16> &widths,
                                                  const QMap<int, QString> &pictures)
{
    std::vector<Column> result;
    result.reserve(size_t(fields.size()));
    for (int column = 0; column < fields.size(); ++column) {
        const omField *field = fields.at(column);
        // A column missing from widths gets 0 from value(), which makeCell takes as no fixed
        // width.
        result.push_back(Column{valueFormatter(host.structure, object, field, true, false),
                                host.structure->columnAlignment(object, field), pictures.contains(column),
                                widths.value(column)});
    }
    return result;
}

QTableWidgetItem *listParts::makeCell(const QString &text, int recordId, int alignment, bool pictureColumn,
                                      const QHash<QString, QString> &pictures, QHash<QString, QIcon> *icons,
                                      int width, const QFontMetrics &metrics, const QBrush &background)
{
    if (pictureColumn) {
        auto item = new listItem(recordId, alignment, background);
        // The text is lowered before the lookup, so the keys of pictures must be in lower case to
        // be found. A text without a picture leaves the cell with neither icon nor text.
        const QString picture = pictures.value(text.toLower());
        if (picture.isEmpty())
            return item;
        auto found = icons->constFind(picture);
        if (found == icons->constEnd())
            found = icons->insert(picture, usefulFunctions::pictureIcon(picture));
        item->setIcon(found.value());
        return item;
    }
    auto item = new listItem(recordId, alignment, background, text);
    if (width != 0 && metrics.horizontalAdvance(text) > width)
        item->setToolTip(text);
    return item;
}

void listParts::placeCell(QTableWidget *table, int row, int column, QTableWidgetItem *item, bool select)
{
    // The item has to be in the table first, since selecting it and making it current both work
    // through its table. The table also takes ownership of it here.
    table->setItem(row, column, item);
    if (!select)
        return;
    item->setSelected(true);
    if (column == 0)
        table->setCurrentItem(item);
}

QString listParts::withoutLastStep(const QString &path)
{
    // "a||,b||,c" becomes "a||,b"; a path of a single step becomes empty.
    QStringList steps = Req::splitDrop(path, Req::Pair);
    if (!steps.isEmpty())
        steps.removeLast();
    return steps.join(Req::Pair);
}

QString listParts::throughLink(const QString &linkPath, const QString &ownPath)
{
    // A link path "a||,b" and an own path "c" give "a||,c". When the link path has one step, the
    // own path is left alone.
    QStringList steps = Req::splitDrop(withoutLastStep(linkPath), Req::Pair);
    steps << Req::splitDrop(ownPath, Req::Pair);
    return steps.join(Req::Pair);
}

QString listParts::objectOrFormText(const WindowHost &host, const QString &cell)
{
    int id = 0;
    if (!Req::readInt(cell, &id))
        return QString();
    // Objects are asked before forms, so an id known to both gives the object's text.
    if (const omObject *object = host.structure->getObject(id))
        return object->prefix + object->name;
    if (const omForm *form = host.structure->getForm(id))
        return form->prefix + form->name;
    return QString();
}

bool listParts::templateFolderField(const WindowHost &host, const omObject *object, const QString &placeholder,
                                    int *fieldId, QString *path)
{
    if (!object || placeholder.isEmpty())
        return false;
    omLinkTree tree(host.structure);
    for (omField *field : object->fieldsOfTypes({FFT_String, FFT_Switch, FFT_Object}))
        tree.build(object->id, field, QString(), QString(), -1, false);
    const QString text = QString(placeholder).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
    const int index = tree.indexOfPath(text);
    if (index < 0)
        return false;
    const QPair<int, int> ids = tree.fieldIds.value(index);
    const omField *target = tree.fields.value(index);
    // The object's own field needs no link in its path. Both outputs are written just before
    // returning true, so a false result leaves them untouched.
    if (ids.first == object->id) {
        *fieldId = ids.second;
        *path = host.structure->fieldColumnPath(object, target, QString());
        return true;
    }
    // For "[Link.Name]" the text is "Link.Name", and the link wanted is the one whose full name
    // with a dot begins it. The dot keeps a link "Li" from matching. The target's path is then
    // taken from its owner and put behind the link's.
    for (omField *link : object->fieldsOfType(FFT_Object)) {
        if (!text.startsWith(link->fullName() + QLatin1Char('.')))
            continue;
        const omObject *owner = host.structure->getObject(ids.first);
        if (!owner)
            return false;
        *fieldId = ids.second;
        *path = throughLink(host.structure->fieldColumnPath(object, link, QString()),
                            host.structure->fieldColumnPath(owner, target, QString()));
        return true;
    }
    return false;
}
