/*
 * Builds the starting content of a template as plain data in two shapes, blocks for a text
 * document and cells for a sheet, both taken from the same intermediate lists. For list layouts,
 * keyPath turns fields into placeholders, a StarterList pairs them with titles, and addListBlocks
 * or addListCells lays that list out between region markers before filter and total lines follow.
 * The help content takes another path: a recursive descent from the object through its Object
 * fields, then constants and sample function calls. The builders are const and keep nothing
 * between calls, so they can run in any order; a form of another type than the builder expects
 * gives an empty result.
 */
#include "TemplateStarter.h"

#include "OM/field/omField.h"
#include "OM/field/omObjField.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResResField.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formResField/omFormResCalcField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

const char *const numberFunctions[] = {"NumW", "numW", "NumW2", "numW2", "Group", "Money", "MoneyW", "moneyW", "MoneyW2", "moneyW2"};
const char *const textDateFunctions[] = {"Date", "DateW2", "Day", "Month", "Year", "MonthW", "monthW2"};
// helpCells lists these in place of textDateFunctions; the two differ in DateW2, which is offered
// in texts but not in sheets.
const char *const cellDateFunctions[] = {"Date", "Day", "Month", "Year", "MonthW", "monthW2"};

QString bracketed(const QString &text)
{
    return QLatin1Char('[') + text + QLatin1Char(']');
}

// The dots stand on the inner side of the region: a list named Items opens with [Items...] and
// closes with [...Items].
QString startMarker(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1String("...]");
}

QString endMarker(const QString &name)
{
    return QLatin1String("[...") + name + QLatin1Char(']');
}

// "\n\nTitle:": an empty line, then the translated heading.
QString heading(const char *word)
{
    // The word alone goes through trc, so the line breaks and the colon are not part of the text
    // looked up for translation.
    return QLatin1String("\n\n") + trc(QLatin1String(word)) + QLatin1Char(':');
}

QString label(const QString &text)
{
    return text + QLatin1Char(':');
}

// Consecutive texts of one section grow a single block, so an end marker and the filter lines
// after it arrive as one text. A table or a change of section starts a new block; merging across
// sections would tie one list's text to the fate of another list's table. An empty text adds no
// block.
void addText(QList<StarterBlock> *blocks, const QString &text, int section)
{
    if (text.isEmpty())
        return;
    if (!blocks->isEmpty() && blocks->last().kind == StarterBlock::Text && blocks->last().section == section) {
        blocks->last().text += text;
        return;
    }
    StarterBlock block;
    block.text = text;
    block.section = section;
    blocks->append(block);
}

void addTable(QList<StarterBlock> *blocks, const QStringList &cells, const QString &name, int section)
{
    StarterBlock block;
    block.kind = StarterBlock::Table;
    block.cells = cells;
    block.name = name;
    block.section = section;
    blocks->append(block);
}

// Cells of a row from a column on; empty texts are not written.
void addRow(QList<StarterCell> *cells, int row, const QStringList &texts, int firstColumn = 1)
{
    // The column advances past empty texts too, which keeps a placeholder under its own title: A,
    // empty, C from column 1 gives cells in columns 1 and 3.
    for (int i = 0; i < texts.size(); ++i) {
        if (!texts.at(i).isEmpty())
            cells->append({row, firstColumn + i, texts.at(i)});
    }
}

// A list layout: titles, the region markers around one row of placeholders.
void addListBlocks(QList<StarterBlock> *blocks, const StarterList &list, const QString &headerName,
                   const QString &dataName, int section)
{
    addTable(blocks, list.titles, headerName, section);
    addText(blocks, startMarker(list.name), section);
    addTable(blocks, list.placeholders, dataName, section);
    addText(blocks, endMarker(list.name), section);
}

// Takes four rows: titles, start marker, placeholders, end marker. From row 1 that is rows 1 to 4,
// and the row arithmetic of the callers depends on this height.
void addListCells(QList<StarterCell> *cells, int firstRow, const StarterList &list)
{
    addRow(cells, firstRow, list.titles);
    cells->append({firstRow + 1, 1, startMarker(list.name)});
    addRow(cells, firstRow + 2, list.placeholders);
    cells->append({firstRow + 3, 1, endMarker(list.name)});
}

// The cells of a form's list starter: its list from row 1, then what `below` adds, which gives
// the last row; nothing, and the last row 1, without the form.
template <typename Below>
QList<StarterCell> listStarterCells(const omForm *form, const StarterList &list, int *lastRow, Below below)
{
    QList<StarterCell> cells;
    int last = 1;
    // The callback runs only when there is a form, so the lambdas passed in may dereference their
    // form pointer without a check of their own.
    if (form) {
        addListCells(&cells, 1, list);
        last = below(&cells);
    }
    if (lastRow)
        *lastRow = last;
    return cells;
}

// The flag sits in two separate field classes, so both are tried; a field of neither class has no
// total.
bool isTotalled(const omFormLinkField *field)
{
    if (const auto number = dynamic_cast<const omFormLinkNumberField *>(field))
        return number->total;
    if (const auto calc = dynamic_cast<const omFormLinkCalcField *>(field))
        return calc->total;
    return false;
}

// Result form fields hold a total mode instead of a flag, and any mode other than 0 counts as
// totalled. The overloads let totalLines serve both kinds of form.
bool isTotalled(const omFormResField *field)
{
    if (const auto number = dynamic_cast<const omFormResNumberField *>(field))
        return number->totalMode != 0;
    if (const auto calc = dynamic_cast<const omFormResCalcField *>(field))
        return calc->totalMode != 0;
    return false;
}

// The object fields that the form fields show, in form order; missing ones dropped.
template <typename FormField>
QList<const omField *> shownFields(const omObject *object, const QList<FormField *> &formFields)
{
    // Titles and placeholders are both made from this one list, so dropping a field whose id finds
    // nothing here removes its whole column and shifts neither row against the other.
    QList<const omField *> fields;
    for (const FormField *formField : formFields) {
        if (const omField *field = omObject::fieldById(object, formField->id))
            fields << field;
    }
    return fields;
}

int filterModeOf(const omFormLinkField *field)
{
    return field->filterMode();
}

int filterModeOf(const omFormResField *field)
{
    return field->filterMode();
}

// Balance fields keep the mode as a plain member while the other two classes have a method; these
// overloads hide the difference from filterLines.
int filterModeOf(const omFormBalField *field)
{
    return field->filterMode;
}

} // namespace

// Object and form are kept as bare pointers and must outlive the starter. The lookups are called
// later, from the const methods, so whatever they capture has to live as long.
TemplateStarter::TemplateStarter(const omObject *object, const omForm *form, ObjectLookup objects, LinkLookup links,
                                 const QStringList &constants)
    : m_object(object)
    , m_form(form)
    , m_objects(std::move(objects))
    , m_links(std::move(links))
    , m_constants(constants)
{
    // Constants in name order, as the structure file keeps them: the same project gives the
    // same template.
    m_constants.sort();
}

// A null form fails the cast and gives false. The form type is tested besides the class, and one
// field on one shown tab is enough: with tab 2 shown, a field on tab 2 gives true, while fields on
// tab 1 alone give false.
bool TemplateStarter::cardTest(const omForm *form, const omObject *object)
{
    const auto link = dynamic_cast<const omFormLink *>(form);
    if (!link || link->formType != Enums::FT_Link || link->tabs.isEmpty() || !object)
        return false;
    return std::any_of(object->fields.cbegin(), object->fields.cend(),
                       [link](const omField *field) { return link->tabs.contains(field->tab); });
}

TemplateStarter::Starter TemplateStarter::starterFor(const omForm *form, const omObject *object)
{
    if (!form)
        return HelpStarter;
    switch (form->formType) {
    case Enums::FT_Link:
        return cardTest(form, object) ? HelpStarter : LinkStarter;
    case Enums::FT_Result:
        return ResultStarter;
    case Enums::FT_Balance:
        return BalanceStarter;
    default:
        return HelpStarter;
    }
}

// The suffix is what follows the last dot, compared in lower case, so Report.v2.DOTX gives 14.
int TemplateStarter::saveFormatOf(const QString &path)
{
    static const QHash<QString, int> formats = {{QStringLiteral("dot"), 1}, {QStringLiteral("dotx"), 14},
                                                {QStringLiteral("xlt"), 17}, {QStringLiteral("xltx"), 54}};
    return formats.value(QFileInfo(path).suffix().toLower(), -1);
}

// Null has three causes: the field is no Object field, the lookup finds no object, or that
// object's key field cannot be found. keyPath treats the last two alike, as no path.
const omField *TemplateStarter::linkedKeyField(const omField *field) const
{
    const auto link = dynamic_cast<const omObjField *>(field);
    if (!link)
        return nullptr;
    const omObject *linked = m_objects(link->linkedObjectId);
    return linked ? omObject::fieldById(linked, omObject::keyFieldId(linked)) : nullptr;
}

// The first pass finds the row range, the second fills it. Cells at row 3 column 1 and row 5
// column 2 give firstRow 3 and three rows: one text, an empty row, and an empty text followed by a
// text. Rows end at their last cell, so their lengths differ and a caller needing a rectangle must
// pad them. Of two cells at one place, the later wins.
QList<QStringList> TemplateStarter::cellRows(const QList<StarterCell> &cells, int *firstRow)
{
    int first = 0;
    int last = 0;
    for (const StarterCell &cell : cells) {
        if (cell.row < 1 || cell.column < 1)
            continue;
        // Valid rows start at 1, so 0 can mean that no row has been found yet.
        first = first ? qMin(first, cell.row) : cell.row;
        last = qMax(last, cell.row);
    }
    if (firstRow)
        *firstRow = first ? first : 1;
    QList<QStringList> rows;
    if (!first)
        return rows;
    rows.reserve(last - first + 1);
    for (int r = first; r <= last; ++r)
        rows.append(QStringList());
    for (const StarterCell &cell : cells) {
        // The same cells must be skipped here as in the first pass; a row below the found range
        // would give a negative index.
        if (cell.row < 1 || cell.column < 1)
            continue;
        QStringList &row = rows[cell.row - first];
        while (row.size() < cell.column)
            row.append(QString());
        row[cell.column - 1] = cell.text;
    }
    return rows;
}

// Follows one link only: if the key field is itself an Object field, the path ends with its name
// and goes no deeper.
QString TemplateStarter::keyPath(const omField *field) const
{
    if (field->kind != Enums::FFT_Object)
        return field->fullName();
    const omField *key = linkedKeyField(field);
    return key ? field->fullName() + QLatin1Char('.') + key->fullName() : QString();
}

// The kind of the form field decides the shape, not the kind of the object field. A number or date
// named Sum gives [Sum.1] - [Sum.2], two placeholders for the two ends of the range.
QString TemplateStarter::filterPlaceholder(int formFieldKind, const omField *field) const
{
    const QString name = field->fullName();
    switch (formFieldKind) {
    case Enums::FFT_Number:
    case Enums::FFT_Date:
        return bracketed(name + QLatin1String(".1")) + QLatin1String(" - ") + bracketed(name + QLatin1String(".2"));
    case Enums::FFT_Object: {
        const QString path = keyPath(field);
        return path.isEmpty() ? QString() : bracketed(path);
    }
    default:
        return bracketed(name);
    }
}

// Goes depth first, with path holding the ids from the starting object down to the current one. An
// order with a Customer whose Country has a Name lists Customer.Country.Name. Because path covers
// the current descent and not everything visited, two fields linking to the same object both list
// its fields.
void TemplateStarter::walk(const omObject *object, QList<int> *path, QString *display, QString *placeholder,
                           QList<QPair<QString, QString>> *entries) const
{
    // Link-to-field fields are listed for the starting object alone; deeper levels skip them.
    const bool top = path->size() == 1;
    for (const omField *field : object->fields) {
        if (!omField::hasValue(field->kind) || (field->kind == Enums::FFT_LinkToField && !top))
            continue;
        if (field->kind != Enums::FFT_Object) {
            entries->append({*display + field->name, *placeholder + field->prefix + field->name});
            continue;
        }
        // The cast is unchecked: it relies on a field of kind FFT_Object being an omObjField.
        const auto link = static_cast<const omObjField *>(field);
        const omObject *linked = m_objects(link->linkedObjectId);
        // A link back to an object of this descent would list it without end: only that field
        // is left out.
        if (!linked || omObject::keyFieldId(linked) == -1 || path->contains(linked->id))
            continue;
        // The paths of the descent grow and shrink in place: no copies per level.
        const int displayLength = display->size();
        const int placeholderLength = placeholder->size();
        *display += field->name + QLatin1Char('.');
        *placeholder += field->prefix + field->name + QLatin1Char('.');
        path->append(linked->id);
        walk(linked, path, display, placeholder, entries);
        // The three must be back in their earlier state before the next field is handled, or that
        // field would carry this link's name in front: after Customer.Title the display path is
        // empty again, and Amount is listed as Amount.
        path->removeLast();
        display->truncate(displayLength);
        placeholder->truncate(placeholderLength);
    }
}

QList<QPair<QString, QString>> TemplateStarter::placeholderList() const
{
    QList<QPair<QString, QString>> entries;
    if (!m_object)
        return entries;
    // Starting with the object's own id makes the first level count as top and also bars links
    // that lead straight back to the object.
    QList<int> path{m_object->id};
    QString display;
    QString placeholder;
    walk(m_object, &path, &display, &placeholder, &entries);
    return entries;
}

// Lines begin with a break instead of ending with one, so a non-empty text opens with a break and
// ends without one, and further text must bring its own.
QString TemplateStarter::helpText() const
{
    QString text;
    for (const auto &entry : placeholderList())
        text += QLatin1Char('\n') + entry.first + QLatin1String(" - ") + bracketed(entry.second);
    if (!m_constants.isEmpty()) {
        text += heading("Constants");
        for (const QString &name : m_constants)
            text += QLatin1Char('\n') + label(name) + QLatin1Char(' ') + bracketed(name);
    }
    // The sample argument is the first field of that kind which fieldsOfType returns for the
    // object: with a number field Sum the line reads Money - [Money(Sum)]. Without such a field
    // the heading is left out too.
    const auto functions = [&](int kind, const char *title, const char *const *names, int count) {
        const QList<omField *> fields = omObject::fieldsOfType(m_object, kind);
        if (fields.isEmpty())
            return;
        text += heading(title);
        const QString example = QLatin1Char('(') + fields.first()->fullName() + QLatin1Char(')');
        for (int i = 0; i < count; ++i) {
            const QString name = QLatin1String(names[i]);
            text += QLatin1Char('\n') + name + QLatin1String(" - ") + bracketed(name + example);
        }
    };
    functions(Enums::FFT_Number, "Functions for number", numberFunctions, int(std::size(numberFunctions)));
    functions(Enums::FFT_Date, "Functions for date", textDateFunctions, int(std::size(textDateFunctions)));
    return text;
}

// The counter r is the next free row throughout, and a heading goes to r + 1 to leave an empty row
// above it. From row 1, three fields take rows 1 to 3, r is 4, the Constants heading lands in row
// 5 and the first constant in row 6.
QList<StarterCell> TemplateStarter::helpCells(int startRow, int *nextRow) const
{
    QList<StarterCell> cells;
    int r = startRow;
    for (const auto &entry : placeholderList()) {
        cells.append({r, 1, entry.first});
        cells.append({r, 2, bracketed(entry.second)});
        ++r;
    }
    if (!m_constants.isEmpty()) {
        cells.append({r + 1, 1, trc(QStringLiteral("Constants"))});
        r += 2;
        for (const QString &name : m_constants) {
            cells.append({r, 1, name});
            cells.append({r, 2, bracketed(name)});
            ++r;
        }
    }
    // Moves r through its reference, so the second call continues below the first; swapping the
    // calls swaps the groups on the sheet.
    const auto functions = [&](int kind, const char *title, const char *const *names, int count) {
        const QList<omField *> fields = omObject::fieldsOfType(m_object, kind);
        if (fields.isEmpty())
            return;
        cells.append({r + 1, 1, trc(QLatin1String(title))});
        r += 2;
        const QString example = QLatin1Char('(') + fields.first()->fullName() + QLatin1Char(')');
        for (int i = 0; i < count; ++i, ++r) {
            const QString name = QLatin1String(names[i]);
            cells.append({r, 1, name});
            cells.append({r, 2, bracketed(name + example)});
        }
    };
    functions(Enums::FFT_Number, "Functions for number", numberFunctions, int(std::size(numberFunctions)));
    functions(Enums::FFT_Date, "Functions for date", cellDateFunctions, int(std::size(cellDateFunctions)));
    if (nextRow)
        *nextRow = r;
    return cells;
}

// The lookup expects the smaller id first, hence the ordering: form object 7 and child 3 are asked
// for as 3 and 7. Relation 2 needs the form for its object id and gives null without one.
const omObject *TemplateStarter::listObject(const omFormLinkChild *child) const
{
    if (child->relation == 1)
        return m_objects(child->childObjectId);
    if (child->relation == 2 && m_form)
        return m_links(qMin(m_form->objectId, child->childObjectId), qMax(m_form->objectId, child->childObjectId));
    return nullptr;
}

// Fields that are not link ends become columns directly. For relation 2, the link end pointing to
// the child object is replaced, at its own position, by that object's listable fields, with the
// link field's full name as via; an end pointing to another object gives no column. For relation
// 1, link ends are left out.
QList<TemplateStarter::Column> TemplateStarter::childColumns(const omFormLinkChild *child) const
{
    QList<Column> columns;
    const omObject *list = listObject(child);
    if (!list)
        return columns;
    const auto listable = [](const omField *field) { return field->kind != Enums::FFT_Label && field->display == 1; };
    for (const omField *field : list->fields) {
        if (!listable(field))
            continue;
        if (!omField::isInLink(field)) {
            columns.append({list, field});
            continue;
        }
        if (child->relation != 2 || static_cast<const omObjField *>(field)->linkedObjectId != child->childObjectId)
            continue;
        if (const omObject *childObject = m_objects(child->childObjectId)) {
            for (const omField *childField : childObject->fields) {
                if (listable(childField))
                    columns.append({childObject, childField, field->fullName()});
            }
        }
    }
    return columns;
}

// With via Tag, an Object field Group and its key field Name, the result is [Tag.Group.Name].
QString TemplateStarter::childPlaceholder(const Column &column) const
{
    const QString path = keyPath(column.field);
    if (path.isEmpty())
        return QString();
    return bracketed(column.via.isEmpty() ? path : column.via + QLatin1Char('.') + path);
}

// The number k counts skipped children as well, so sections and table names follow the child's
// position in the form: if the second of three has no columns, the data tables are tableData1 and
// tableData3.
QList<StarterBlock> TemplateStarter::childListBlocks(bool writer) const
{
    QList<StarterBlock> blocks;
    const omFormLink *link = linkForm();
    if (!link)
        return blocks;
    for (int k = 1; k <= link->children.size(); ++k) {
        const StarterList list = childList(link->children.at(k - 1));
        if (list.titles.isEmpty())
            continue;
        addText(&blocks, writer ? QStringLiteral("\n") : QStringLiteral("\n\n"), k);
        const QString number = QString::number(k);
        addListBlocks(&blocks, list, writer ? QLatin1String("tableHeader") + number : QString(),
                      writer ? QLatin1String("tableData") + number : QString(), k);
    }
    return blocks;
}

// A list takes four rows and one empty row, hence the step of 5; a child without columns takes
// none. With r0 at 10, two lists stand in rows 11 to 14 and 16 to 19, and lastRow is 21. For Calc
// they stand in rows 12 to 15 and 17 to 20, with lastRow still 21.
QList<StarterCell> TemplateStarter::childListCells(int r0, bool calc, int *lastRow) const
{
    QList<StarterCell> cells;
    const omFormLink *link = linkForm();
    if (!link) {
        if (lastRow)
            *lastRow = r0;
        return cells;
    }
    int base = r0 + 1;
    for (const omFormLinkChild *child : link->children) {
        const StarterList list = childList(child);
        if (list.titles.isEmpty())
            continue;
        addListCells(&cells, calc ? base + 1 : base, list);
        base += 5;
    }
    if (lastRow)
        *lastRow = base;
    return cells;
}

namespace {

// Filter lines: the field's label text and its placeholder (empty for an Object field without
// key path, which keeps its label in cells and has no line in a text).
using Lines = QList<QPair<QString, QString>>;

// Pass headed as true when the caller has already written the Filters heading. Otherwise the first
// line writes it, even if that line has no placeholder and adds no text of its own.
void addFilterBlocks(QList<StarterBlock> *blocks, const Lines &filters, bool headed)
{
    for (const auto &line : filters) {
        if (!headed)
            addText(blocks, heading("Filters"), 0);
        headed = true;
        if (!line.second.isEmpty())
            addText(blocks, QLatin1Char('\n') + label(line.first) + QLatin1Char(' ') + line.second, 0);
    }
}

// Here r is the last used row and is raised before a write. From 5, two filters put the heading in
// row 6 and the lines in rows 7 and 8, leaving r at 8; without filters r does not move.
void addFilterCells(QList<StarterCell> *cells, const Lines &filters, bool headed, int *r)
{
    for (const auto &line : filters) {
        if (!headed)
            cells->append({++*r, 1, label(trc(QStringLiteral("Filters")))});
        headed = true;
        addRow(cells, ++*r, {label(line.first), line.second});
    }
}

// Total lines: the label's name and the full name the placeholder holds.
void addTotalBlocks(QList<StarterBlock> *blocks, const Lines &totals)
{
    if (!totals.isEmpty())
        addText(blocks, heading("Total fields"), 0);
    for (const auto &line : totals)
        addText(blocks, QLatin1Char('\n') + label(line.second) + QLatin1String(" [total.") + line.second + QLatin1Char(']'), 0);
}

// Counts like addFilterCells, from the last used row: from 8, one total puts the heading in row 9
// and its line in row 10. Without totals r stays as it was.
void addTotalCells(QList<StarterCell> *cells, const Lines &totals, int *r)
{
    if (!totals.isEmpty())
        cells->append({++*r, 1, label(trc(QStringLiteral("Total fields")))});
    for (const auto &line : totals)
        addRow(cells, ++*r, {label(line.first), QLatin1String("[total.") + line.second + QLatin1Char(']')});
}

// The kind is read from the form field, while the names come from the object field; a form field
// whose object field cannot be found is passed over.
template <typename FormField>
Lines totalLines(const omObject *object, const QList<FormField *> &fields)
{
    Lines lines;
    for (const FormField *formField : fields) {
        const omField *field = omObject::fieldById(object, formField->id);
        if (field && (formField->kind == Enums::FFT_Number || formField->kind == Enums::FFT_Calculation)
            && isTotalled(formField))
            lines.append({field->name, field->fullName()});
    }
    return lines;
}

} // namespace

// Any filter mode other than 0 makes a line, in form order. The template's body is visible in this
// source file alone, so calls from elsewhere would not link unless the same instantiation is made
// here.
template <typename FormField>
QList<QPair<QString, QString>> TemplateStarter::filterLines(const QList<FormField *> &fields) const
{
    Lines lines;
    for (const FormField *formField : fields) {
        const omField *field = omObject::fieldById(m_object, formField->id);
        if (field && filterModeOf(formField))
            lines.append({field->fullName(), filterPlaceholder(formField->kind, field)});
    }
    return lines;
}

// Both lists get one entry per field, an empty one where there is no path, so index i means the
// same column in titles and placeholders.
StarterList TemplateStarter::fieldList(const QString &name, const QList<const omField *> &fields) const
{
    StarterList list{name, {}, {}};
    for (const omField *field : fields) {
        list.titles << field->name;
        const QString path = keyPath(field);
        list.placeholders << (path.isEmpty() ? QString() : bracketed(path));
    }
    return list;
}

// The region takes the child entry's name, not that of the object listed. The callers read empty
// titles as the sign to skip the child.
StarterList TemplateStarter::childList(const omFormLinkChild *child) const
{
    StarterList list{child->name, {}, {}};
    for (const Column &column : childColumns(child)) {
        list.titles << column.field->name;
        list.placeholders << childPlaceholder(column);
    }
    return list;
}

const omFormLink *TemplateStarter::linkForm() const
{
    const auto link = dynamic_cast<const omFormLink *>(m_form);
    return link && link->formType == Enums::FT_Link ? link : nullptr;
}

// The whole layout is in section 0, so a table the office cannot make also drops the filter and
// total lines after it.
QList<StarterBlock> TemplateStarter::linkFormBlocks(bool writer) const
{
    QList<StarterBlock> blocks;
    const omFormLink *link = linkForm();
    if (!link)
        return blocks;
    addListBlocks(&blocks, fieldList(link->name, shownFields(m_object, link->fields)),
                  writer ? QStringLiteral("tableHeader") : QString(), writer ? QStringLiteral("tableData") : QString(), 0);
    addFilterBlocks(&blocks, filterLines(link->fields), false);
    if (!writer)
        addTotalBlocks(&blocks, totalLines(m_object, link->fields));
    return blocks;
}

QList<StarterCell> TemplateStarter::linkFormCells(int *lastRow) const
{
    const omFormLink *link = linkForm();
    const StarterList list = link ? fieldList(link->name, shownFields(m_object, link->fields)) : StarterList();
    return listStarterCells(link, list, lastRow, [&](QList<StarterCell> *cells) {
        // The list fills rows 1 to 4 and row 5 stays empty. One filter and one total then take
        // rows 6 to 9, heading and line for both, and 9 is returned; no empty row separates the
        // two groups.
        int r = 5;
        addFilterCells(cells, filterLines(link->fields), false, &r);
        addTotalCells(cells, totalLines(m_object, link->fields), &r);
        return r;
    });
}

// When the form does not fit, null is returned and the list is left untouched. The form's own
// fields come first and the result fields after them, the latter by full name directly, with no
// key path.
const omFormRes *TemplateStarter::resultList(StarterList *list) const
{
    const auto result = dynamic_cast<const omFormRes *>(m_form);
    if (!result || result->formType != Enums::FT_Result)
        return nullptr;
    *list = fieldList(result->name, shownFields(m_object, result->fields));
    for (const omFormResResField *field : result->resultFields) {
        list->titles << field->name;
        list->placeholders << bracketed(field->fullName());
    }
    return result;
}

namespace {

// Lines follow the column order, form fields before result fields. A result field needs just a
// total mode other than 0; its kind is not tested.
Lines resultTotals(const omObject *object, const omFormRes *result)
{
    Lines lines = totalLines(object, result->fields);
    for (const omFormResResField *field : result->resultFields) {
        if (field->totalMode != 0)
            lines.append({field->name, field->fullName()});
    }
    return lines;
}

// The words of the date (result kind 2) or period (3) placeholders; none for a total.
QStringList dateWords(int resultKind)
{
    if (resultKind == 2)
        return {trc(QStringLiteral("Date"))};
    if (resultKind == 3)
        return {trc(QStringLiteral("Start")), trc(QStringLiteral("End"))};
    return {};
}

} // namespace

QList<StarterBlock> TemplateStarter::resultFormBlocks(bool writer) const
{
    QList<StarterBlock> blocks;
    StarterList list;
    const omFormRes *result = resultList(&list);
    if (!result)
        return blocks;
    addListBlocks(&blocks, list, writer ? QStringLiteral("tableHeader") : QString(),
                  writer ? QStringLiteral("tableData") : QString(), 0);
    const QStringList words = dateWords(result->resultKind);
    if (!words.isEmpty())
        addText(&blocks, heading("Filters"), 0);
    for (const QString &word : words)
        addText(&blocks, QLatin1Char('\n') + label(word) + QLatin1Char(' ') + bracketed(word), 0);
    // The flag says the heading already stands above the date words, so it is not written twice.
    addFilterBlocks(&blocks, filterLines(result->fields), !words.isEmpty());
    addTotalBlocks(&blocks, resultTotals(m_object, result));
    return blocks;
}

QList<StarterCell> TemplateStarter::resultFormCells(int *lastRow) const
{
    StarterList list;
    const omFormRes *result = resultList(&list);
    return listStarterCells(result, list, lastRow, [&](QList<StarterCell> *cells) {
        // For result kind 3, row 7 holds both labels and placeholders in columns 1 to 4, so r is
        // 7. Two filters take rows 8 and 9, t becomes 10, and one total takes rows 11 and 12,
        // which makes 12 the last row. Without date words, filters and totals, 6 is returned.
        int r = 5;
        const QStringList words = dateWords(result->resultKind);
        if (!words.isEmpty()) {
            cells->append({6, 1, label(trc(QStringLiteral("Filters")))});
            QStringList row;
            for (const QString &word : words)
                row << label(word) << bracketed(word);
            addRow(cells, 7, row);
            r = 7;
        }
        addFilterCells(cells, filterLines(result->fields), !words.isEmpty(), &r);
        // One empty row between the filters and the totals.
        int t = r + 1;
        addTotalCells(cells, resultTotals(m_object, result), &t);
        return t;
    });
}

// The order here is the column order of the table, and the date column does not depend on any
// setting. With both options on and one extra field there are six titles.
QStringList TemplateStarter::balanceTitles() const
{
    QStringList titles;
    const auto balance = dynamic_cast<const omFormBal *>(m_form);
    if (!balance)
        return titles;
    if (balance->showOperation)
        titles << balance->operationTitle;
    titles << balance->dateTitle;
    if (balance->showMoney)
        titles << balance->incomeTitle << balance->expenseTitle << balance->balanceTitle;
    for (const omFormBalExtraField *extra : balance->extraFields)
        titles << extra->title;
    return titles;
}

// Balance columns are not object fields: the placeholder is the title itself in brackets, so a
// title Income gives [Income], and renaming the title in the form changes the placeholder of new
// templates.
const omFormBal *TemplateStarter::balanceList(StarterList *list) const
{
    const auto balance = dynamic_cast<const omFormBal *>(m_form);
    if (!balance || balance->formType != Enums::FT_Balance)
        return nullptr;
    *list = StarterList{balance->name, balanceTitles(), {}};
    for (const QString &title : qAsConst(list->titles))
        list->placeholders << bracketed(title);
    return balance;
}

QList<StarterBlock> TemplateStarter::balanceFormBlocks(bool writer) const
{
    QList<StarterBlock> blocks;
    StarterList list;
    const omFormBal *balance = balanceList(&list);
    if (!balance)
        return blocks;
    addListBlocks(&blocks, list, writer ? QStringLiteral("tableHeader") : QString(),
                  writer ? QStringLiteral("tableData") : QString(), 0);
    addFilterBlocks(&blocks, filterLines(balance->filterFields), false);
    return blocks;
}

// The list ends in row 4 and row 5 stays empty. One filter takes rows 6 and 7, so 8 is returned.
QList<StarterCell> TemplateStarter::balanceFormCells(int *lastRow) const
{
    StarterList list;
    const omFormBal *balance = balanceList(&list);
    return listStarterCells(balance, list, lastRow, [&](QList<StarterCell> *cells) {
        int b = 5;
        addFilterCells(cells, filterLines(balance->filterFields), false, &b);
        return b + 1;
    });
}
