#pragma once

#include <QHash>
#include <QIcon>
#include <QMap>
#include <QString>

class MainWindow;
class QFontMetrics;
class QTableWidget;
class QTableWidgetItem;
class omField;
class omObject;

// What the record list panes share: the sort and page parts of their list requests, column
// captions, the pictures of picture columns and the cells and column widths of a filled table.
class listParts
{
public:
    // The object's sort fields as a sort part: up to two entries "number:field:direction" (an
    // Object field adds ":linked object:key field"); null without a first sort field or when an
    // Object sort field's linked object has no key field.
    static QString sortPart(const MainWindow *mainWindow, const omObject *object);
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
    static void addColumnLook(const MainWindow *mainWindow, const omField *field, const omField *shown, int column,
                              QMap<int, quint16> *widths, QMap<int, QString> *pictures);
    // Pictures of the project's "_resource" folder (png, jpg, jpeg) by lower-case base name, the
    // first in the folder's order winning.
    static QHash<QString, QString> resourcePictures(const MainWindow *mainWindow);
    // One cell: the record id as user data, the alignment, and either the picture named by the
    // text (picture columns; icons read once through the cache) or the text, with the text as
    // tool tip where it is wider than the column's fixed width.
    static QTableWidgetItem *makeCell(const QString &text, int recordId, int alignment, bool pictureColumn,
                                      const QHash<QString, QString> &pictures, QHash<QString, QIcon> *icons,
                                      int width, const QFontMetrics &metrics);
    // Puts a cell into the table; a cell of the record to select is selected, and the first one
    // of its row becomes the current item.
    static void placeCell(QTableWidget *table, int row, int column, QTableWidgetItem *item, bool select);
    // Columns sized to their contents, then the fixed widths, then the picture columns 23 pixels
    // wide with their caption cut to its first letter and the field's name as tool tip.
    static void sizeColumns(QTableWidget *table, const QMap<int, quint16> &widths, const QMap<int, QString> &pictures);
    // A column path without its last step: the id of the record its last link leads to.
    static QString withoutLastStep(const QString &path);
    // A value reached through a link field: the link's path without its last step, then the
    // value's path within the linked object.
    static QString throughLink(const QString &linkPath, const QString &ownPath);
    // The text of a cell that holds the id of an object or a form: its prefix and name; empty
    // when the cell names neither.
    static QString objectOrFormText(const MainWindow *mainWindow, const QString &cell);
    // The field a form's template-folder placeholder names ("[Name]" or "[Link.Name]"), reached
    // from the object through its String, Switch and Object fields: its id and the path of its
    // value. False when the placeholder is empty or names no such field.
    static bool templateFolderField(MainWindow *mainWindow, const omObject *object, const QString &placeholder,
                                    int *fieldId, QString *path);
    // Width of a picture column.
    static constexpr int pictureColumnWidth = 23;
};
