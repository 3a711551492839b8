#pragma once

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QString>

#include "OM/valueFormatter.h"

#include <vector>

struct WindowHost;
class QBrush;
class QFontMetrics;
class QTableWidget;
class QTableWidgetItem;
class omField;
class omObject;

// What the record list panes share besides areaList's sort value, resource pictures and column
// fitting: the page part of their list requests, column captions and looks, and the cells of a
// filled table.
class listParts
{
public:
    // "size||,offset" of a 1-based page.
    static QString pagePart(int pageSize, int page);
    // Pages that count records fill; at least 1.
    static int pageCount(int count, int pageSize);
    // A column's caption: the field's name, with a line break and the suffix of the Number or
    // Calculation field it shows.
    static QString caption(const omField *field, const omField *shown);
    // How a column of a field looks: a fixed width (a String's column width, or that of the key
    // of an Object field's linked object) or a picture column (a Switch with pictures, also one a
    // Link-to-field field shows); adds the column to widths or pictures under its index.
    static void addColumnLook(const WindowHost &host, const omField *field, const omField *shown, int column,
                              QMap<int, quint16> *widths, QMap<int, QString> *pictures);
    // How the values of one column are written and its cells made, worked out once per fill.
    struct Column
    {
        valueFormatter format;
        int alignment;
        bool picture;
        quint16 width;
    };
    // The columns of the fields shown, with the fixed widths and picture columns of their looks.
    static std::vector<Column> columns(const WindowHost &host, const omObject *object,
                                       const QList<omField *> &fields, const QMap<int, quint16> &widths,
                                       const QMap<int, QString> &pictures);
    // One cell (a listItem): the record id as user data, the alignment, the row's background (none
    // with Qt::NoBrush), and either the picture named by the text (picture columns; icons read
    // once through the cache) or the text, with the text as tool tip where it is wider than the
    // column's fixed width.
    static QTableWidgetItem *makeCell(const QString &text, int recordId, int alignment, bool pictureColumn,
                                      const QHash<QString, QString> &pictures, QHash<QString, QIcon> *icons,
                                      int width, const QFontMetrics &metrics, const QBrush &background);
    // Puts a cell into the table; a cell of the record to select is selected, and the first one
    // of its row becomes the current item.
    static void placeCell(QTableWidget *table, int row, int column, QTableWidgetItem *item, bool select);
    // A column path without its last step: the id of the record its last link leads to.
    static QString withoutLastStep(const QString &path);
    // A value reached through a link field: the link's path without its last step, then the
    // value's path within the linked object.
    static QString throughLink(const QString &linkPath, const QString &ownPath);
    // The text of a cell that holds the id of an object or a form: its prefix and name; empty
    // when the cell names neither.
    static QString objectOrFormText(const WindowHost &host, const QString &cell);
    // The field a form's template-folder placeholder names ("[Name]" or "[Link.Name]"), reached
    // from the object through its String, Switch and Object fields: its id and the path of its
    // value. False when the placeholder is empty or names no such field.
    static bool templateFolderField(const WindowHost &host, const omObject *object, const QString &placeholder,
                                    int *fieldId, QString *path);
    // Width of a picture column.
    static constexpr int pictureColumnWidth = 23;
};
