#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

class omField;
class omForm;
class omFormBal;
class omFormLink;
class omFormLinkChild;
class omFormRes;
class omObject;

// One cell of a spreadsheet starter; row and column count from 1. Every text is written as a
// string, never as a formula.
struct StarterCell
{
    int row;
    int column;
    QString text;

    bool operator==(const StarterCell &other) const
    {
        return row == other.row && column == other.column && text == other.text;
    }
};

// A list a starter lays out: the region's name, the column titles and the placeholders under
// them (empty where there is nothing to fill).
struct StarterList
{
    QString name;
    QStringList titles;
    QStringList placeholders;
};

// One part of a word-processor starter, appended at the end of the document: a text, or a table
// of one row whose cells hold the texts. A table that the office cannot make ends its section:
// the later parts of the same section are left out.
struct StarterBlock
{
    enum Kind { Text, Table };
    Kind kind = Text;
    QString text;
    QStringList cells;
    // The table's name (Writer starters name their tables); empty for a text.
    QString name;
    int section = 0;

    bool operator==(const StarterBlock &other) const
    {
        return kind == other.kind && text == other.text && cells == other.cells && name == other.name
               && section == other.section;
    }
};

// What a new template of a form, or of an object's own templates, starts with: the layout of
// the form's list (titles, the list region around a row of placeholders, filter and total
// lines), the lists of a link form's children, and the help block that names every field
// reachable from the object, the project constants and the template functions. Everything here
// is plain data over the structure; the templates manager writes it into the office document.
//
// Placeholders name fields by full name (prefix and name); titles show plain names. An Object
// field's placeholder goes on to the key field of the object it links to; without that object or
// its key field there is nothing the export could fill, so no placeholder is written (the title
// and the label stay). Fixed words are translated into the current interface language.
class TemplateStarter
{
public:
    using ObjectLookup = std::function<omObject *(int id)>;
    // The equal-link object joining two objects, smaller id first.
    using LinkLookup = std::function<omObject *(int a, int b)>;

    // The form may be null (an object's own templates); constants are the project's constant
    // names.
    TemplateStarter(const omObject *object, const omForm *form, ObjectLookup objects, LinkLookup links,
                    const QStringList &constants);

    enum Starter { HelpStarter, LinkStarter, ResultStarter, BalanceStarter };
    // A link form whose card shows at least one tab on which a field of the object lies.
    static bool cardTest(const omForm *form, const omObject *object);
    // The starter of every office program: a link form without card gets its list layout, result
    // and balance forms theirs (Writer and Calc documents of these forms are made the ways of
    // Word and Excel); everything else the help block followed by the child lists.
    static Starter starterFor(const omForm *form, const omObject *object);

    // The cells as rows of texts, column A on, from the first row holding a cell (firstRow gets
    // it; 1 without cells); places without a cell are empty texts. For writing a block at once.
    static QList<QStringList> cellRows(const QList<StarterCell> &cells, int *firstRow);

    // The office file format a template is saved in, by its suffix: .dot 1, .dotx 14, .xlt 17,
    // .xltx 54; -1 for any other.
    static int saveFormatOf(const QString &path);

    // "Customer.Title" for an Object field whose linked object has the key field Title; the full
    // name for any other field; empty for an Object field without linked object or key field.
    QString keyPath(const omField *field) const;
    // The filter placeholder of a field filtered as the form-field kind: a range for Date and
    // Number, the key path for Object (empty without one), the full name for the rest.
    QString filterPlaceholder(int formFieldKind, const omField *field) const;

    // Display path and placeholder path of every field reachable from the object through Object
    // fields, in field order. An Object field that leads back to an object of the current descent
    // is left out; the fields after it are listed.
    QList<QPair<QString, QString>> placeholderList() const;

    // The columns of a child entry's list: (source object, field) pairs; a field of the child
    // object behind an equal link comes with the name of the link object's field that reaches
    // it, the name the document export gives it.
    struct Column
    {
        const omObject *source;
        const omField *field;
        QString via;
    };
    // The object whose records the child list shows: the child object (relation 1) or the
    // equal-link object (relation 2); null for anything else.
    const omObject *listObject(const omFormLinkChild *child) const;
    QList<Column> childColumns(const omFormLinkChild *child) const;
    // "[Product.Title]", "[Tag.Name]" (Tag being the link object's field to the child object);
    // empty when the column has no key path.
    QString childPlaceholder(const Column &column) const;
    // The balance table's titles as the card shows them: the operation title only with the
    // operation column, income, expense and balance only with the money columns, then the
    // extra columns.
    QStringList balanceTitles() const;

    // Help block of Word and Writer; empty when there is nothing to list.
    QString helpText() const;
    // Help block of Excel and Calc from startRow; nextRow gets the first row after it.
    QList<StarterCell> helpCells(int startRow, int *nextRow) const;

    // Child lists of a link form after the help block; Writer names its tables and leads each
    // section in with one line break, Word with two. One section per child entry.
    QList<StarterBlock> childListBlocks(bool writer) const;
    // The same as cells below row r0 (Calc one row lower); lastRow gets the row counter at the
    // end (r0 when there is no link form).
    QList<StarterCell> childListCells(int r0, bool calc, int *lastRow) const;

    // A link form's list layout; Writer names its tables and writes no totals.
    QList<StarterBlock> linkFormBlocks(bool writer) const;
    // lastRow: the last row written, 5 when there are neither filters nor totals, 1 without a
    // link form.
    QList<StarterCell> linkFormCells(int *lastRow) const;

    // Writer names the tables of these layouts.
    QList<StarterBlock> resultFormBlocks(bool writer) const;
    // lastRow: the row of the last total line, or the row after the filters; 1 without a result
    // form.
    QList<StarterCell> resultFormCells(int *lastRow) const;

    QList<StarterBlock> balanceFormBlocks(bool writer) const;
    // lastRow: the row after the last filter line, 6 without filter lines; 1 without a balance
    // form.
    QList<StarterCell> balanceFormCells(int *lastRow) const;

private:
    const omObject *m_object;
    const omForm *m_form;
    ObjectLookup m_objects;
    LinkLookup m_links;
    QStringList m_constants;

    void walk(const omObject *object, QList<int> *path, QString *display, QString *placeholder,
              QList<QPair<QString, QString>> *entries) const;
    const omField *linkedKeyField(const omField *field) const;
    // Label name and placeholder of each filtered form field whose object field exists.
    template <typename FormField>
    QList<QPair<QString, QString>> filterLines(const QList<FormField *> &fields) const;
    // Plain names and placeholders of the fields (empty without key path).
    StarterList fieldList(const QString &name, const QList<const omField *> &fields) const;
    // No titles when the child entry has no columns.
    StarterList childList(const omFormLinkChild *child) const;
    // Null when the form is not of that type.
    const omFormLink *linkForm() const;
    const omFormRes *resultList(StarterList *list) const;
    const omFormBal *balanceList(StarterList *list) const;
};
