// The Constructor panel's form pages: the header every form page has, the link-form page with
// its fields and child objects, the result-form page with its fields, result fields, their
// calculation sources and the final calculations, and the balance-form page with its columns,
// source objects and filter fields.
#include "sdiObjects.h"
#include "ui_sdiObjects.h"

#include "OM/field/omField.h"
#include "OM/form/omForm.h"
#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalExtraField.h"
#include "OM/form/omFormBalObj.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/form/omFormResResFieldCalc.h"
#include "OM/formBalField/omFormBalField.h"
#include "OM/formBalField/omFormBalObjField.h"
#include "OM/formBalField/omFormBalStringField.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkCombiField.h"
#include "OM/formLinkField/omFormLinkDateField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/formLinkField/omFormLinkRadioField.h"
#include "OM/formLinkField/omFormLinkStringField.h"
#include "OM/formResField/omFormResCalcField.h"
#include "OM/formResField/omFormResCombiField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/formResField/omFormResRadioField.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "structure/StructureOwner.h"

#include <QHeaderView>

using namespace Enums;

namespace {

const char *const iconYes = ":/img/img/yes.png";

// Turns button codes into a comma-separated list in the order given. An unknown code shows as a
// question mark instead of vanishing, so the number of entries still matches the number of codes.
QString actionList(const QList<int> &codes)
{
    QStringList words;
    for (int code : codes) {
        switch (code) {
        case FB_Create: words << trc(QStringLiteral("Create")); break;
        case FB_Edit: words << trc(QStringLiteral("Edit")); break;
        case FB_Delete: words << trc(QStringLiteral("Delete")); break;
        default: words << QStringLiteral("?"); break;
        }
    }
    return words.join(QLatin1String(", "));
}

// Tab numbers as the object's tab titles; a number without a title stays a number.
QString tabList(const omObject *object, const QList<int> &tabs)
{
    // Tab numbers count from 1 and the titles from 0. With the titles Main and Notes, the tabs 1
    // and 3 give "Main, 3". Without an object there are no titles, so only numbers appear.
    const QStringList titles = object ? object->tabNames() : QStringList();
    QStringList texts;
    for (int tab : tabs)
        texts << (tab >= 1 && tab <= titles.size() ? titles.at(tab - 1) : QString::number(tab));
    return texts.join(QLatin1String(", "));
}

QString operatorText(int code)
{
    // The order of this table is the meaning of the stored codes: 1 is ">", 4 is "<=" and 6 is
    // "!=". A code outside 1 to 6 gives an empty text, so a new operator needs both a new entry
    // and a wider range.
    static const char *const operators[] = {">", ">=", "<", "<=", "=", "!="};
    return code >= 1 && code <= 6 ? QString::fromLatin1(operators[code - 1]) : QString();
}

// Only the exact texts "-1", "0" and "1" become words; an empty bound reads as "no". Another
// value, such as "-7", is shown as it is stored.
QString dateBound(const QString &bound)
{
    if (bound.isEmpty())
        return trc(QStringLiteral("no"));
    if (bound == QLatin1String("-1"))
        return trc(QStringLiteral("yesterday"));
    if (bound == QLatin1String("0"))
        return trc(QStringLiteral("today"));
    if (bound == QLatin1String("1"))
        return trc(QStringLiteral("tomorrow"));
    return bound;
}

QString currentOrUndefined(bool current)
{
    return current ? trc(QStringLiteral("current")) : trc(QStringLiteral("undefined"));
}

// Setting the text leaves the cursor at its end, which would scroll a long text out of view.
// Moving it to 0 shows the beginning.
void setLine(QLineEdit *line, const QString &text)
{
    line->setText(text);
    line->setCursorPosition(0);
}

// Columns as wide as their contents, never narrower than their titles.
void fitColumns(QTableWidget *table)
{
    table->resizeColumnsToContents();
    for (int column = 0; column < table->columnCount(); ++column)
        table->setColumnWidth(column,
                              qMax(table->columnWidth(column), table->horizontalHeader()->sectionSizeHint(column)));
}

// Makes a cell that carries an id in Qt::UserRole. Selection handlers read the id from whichever
// cell comes first in the selection, so each cell of a row has to carry it.
QTableWidgetItem *cell(const QString &text, int id)
{
    auto item = new QTableWidgetItem(text);
    item->setData(Qt::UserRole, id);
    return item;
}

} // namespace

// ----- the common header

const omObject *sdiObjects::showFormHeader(const omForm *form)
{
    struct Header
    {
        QWidget *page;
        QTabWidget *tabs;
        QLineEdit *name;
        QLineEdit *group;
        QLineEdit *object;
        QLineEdit *recordsCount;
    };
    // The rows stand in the order of the form type values, since the lookup below is by formType -
    // 1. A new form type needs its row at the matching place.
    const Header headers[] = {
        {ui->page_FormLink, ui->tabWidget_FormLink, ui->line_FormLinkName, ui->line_FormLinkGroup, ui->line_FormLinkObj,
         ui->line_FormLinkRecordsCount},
        {ui->page_FormResult, ui->tabWidget_FormResult, ui->line_FormResultName, ui->line_FormResultGroup,
         ui->line_FormResultObj, ui->line_FormResultRecordsCount},
        {ui->page_FormBalance, ui->tabWidget_FormBalance, ui->line_FormBalanceName, ui->line_FormBalanceGroup,
         ui->line_FormBalanceObj, ui->line_FormBalanceRecordsCount},
    };
    // Nothing checks the index here, so the type must be one of the three listed. showFormPage
    // ensures this by calling its way here only for link, result and balance forms.
    const Header &header = headers[form->formType - 1];
    ui->stackedWidget->setCurrentWidget(header.page);
    header.tabs->setTabText(0, form->name);
    setLine(header.name, form->fullName());
    setLine(header.group, form->group);
    // The form's object may be missing. Its line is then left empty and null is returned, which
    // tabList accepts by showing bare tab numbers.
    const omObject *object = m_structure->getObject(form->objectId);
    setLine(header.object, object ? object->fullName() : QString());
    // The flag stores hiding while the line speaks of showing, hence the negation.
    setLine(header.recordsCount, showHideName(!form->hideRecordCount));
    return object;
}

// The casts are unchecked and rest on formType alone, so it has to agree with the class the form
// was created as. A balance form needs no page method of its own, just the header and its lists,
// opened at the first data tab.
void sdiObjects::showFormPage(const omForm *form)
{
    switch (form->formType) {
    case FT_Link: showLinkFormPage(static_cast<const omFormLink *>(form)); break;
    case FT_Result: showResultFormPage(static_cast<const omFormRes *>(form)); break;
    case FT_Balance:
        showFormHeader(form);
        fillFormBalanceLists(static_cast<const omFormBal *>(form), true);
        break;
    default: break;
    }
}

template <class Field>
void sdiObjects::fillFormFieldsList(QListWidget *list, int objectId, const QList<Field *> &fields)
{
    // The list is emptied before the object is looked up, so a missing object leaves no entries of
    // the form shown before.
    list->clear();
    const omObject *object = m_structure->getObject(objectId);
    if (!object)
        return;
    for (const Field *formField : fields) {
        // Form fields store only the id; icon and name come from the object's field. A form field
        // whose object field no longer exists is left out, so a list row is not an index into the
        // form's fields and the id must be used instead.
        const omField *field = object->fieldById(formField->id);
        if (!field)
            continue;
        auto item = new QListWidgetItem(QIcon(Str::fieldTypeIcon(field->kind)), field->fullName(), list);
        item->setData(Qt::UserRole, field->id);
    }
    // Selecting the first entry gives the property panel a field to show. An empty list has no
    // item 0 to select.
    if (list->count() > 0)
        list->item(0)->setSelected(true);
}

// ----- rows shared by the form pages

const omField *sdiObjects::selectedFormField(const QListWidget *list, const omForm *form)
{
    const QList<QListWidgetItem *> selected = list->selectedItems();
    if (selected.isEmpty() || !form)
        return nullptr;
    const omObject *object = m_structure->getObject(form->objectId);
    const omField *field = omObject::fieldById(object, selected.first()->data(Qt::UserRole).toInt());
    if (!field)
        m_selectedFieldName.clear();
    return field;
}

// Remembers the field as the selected one, empties its panel and writes the name row. The returned
// row is the last one used, and callers continue from it.
int sdiObjects::startFieldPanel(QGridLayout *grid, const omField *field)
{
    m_selectedFieldName = field->fullName();
    clearPropertyLayout(grid);
    // Counting starts before the first row because addPropertyRow moves on first and leaves the
    // number at the row it has written. The name thus lands in row 0.
    int row = -1;
    addPropertyRow(grid, &row, trc(QStringLiteral("Name")), field->name);
    return row;
}

void sdiObjects::addFilterRow(QGridLayout *grid, int *row, int mode)
{
    addPropertyRow(grid, row, trc(QStringLiteral("In filter")), visibilityName(mode));
}

void sdiObjects::addTotalRow(QGridLayout *grid, int *row, bool total)
{
    // In the words of the rows beside it ("In filter: no").
    addPropertyRow(grid, row, trc(QStringLiteral("Total")), trc(total ? QStringLiteral("yes") : QStringLiteral("no")));
}

// Adds up to two numbered condition rows, where operator -1 means that a condition is not set.
// With op1 2, value1 10 and op2 -1, the panel gets one row, "Condition1" with ">=10".
void sdiObjects::addConditionRows(QGridLayout *grid, int *row, int op1, int value1, int op2, int value2)
{
    const QString label = trc(QStringLiteral("Condition"));
    if (op1 != -1)
        addPropertyRow(grid, row, label + QLatin1Char('1'), operatorText(op1) + QString::number(value1));
    if (op2 != -1)
        addPropertyRow(grid, row, label + QLatin1Char('2'), operatorText(op2) + QString::number(value2));
}

// The target id may belong to an object or to a form, and objects are tried first. Id -1 means no
// target and adds no row, while an id that matches neither is shown as unknown.
void sdiObjects::addGoToRow(QGridLayout *grid, int *row, int gotoId)
{
    if (gotoId == -1)
        return;
    QString target = trc(QStringLiteral("(unknown)"));
    if (const omObject *object = m_structure->getObject(gotoId))
        target = object->fullName();
    else if (const omForm *form = m_structure->getForm(gotoId))
        target = form->fullName();
    addPropertyRow(grid, row, trc(QStringLiteral("Go to")), target);
}

// ----- the link-form page

void sdiObjects::showLinkFormPage(const omFormLink *form)
{
    // The header comes first because it returns the object whose tab titles the lines below need.
    const omObject *object = showFormHeader(form);
    setLine(ui->line_FormLinkControl, actionList(form->buttons));
    setLine(ui->line_FormLinkTabs, tabList(object, form->tabs));
    setLine(ui->line_FormLinkEditTabs, tabList(object, form->editTabs));
    setLine(ui->line_FormLinkFolder, form->templateFolder);
    fillFormLinkFieldsList(form->objectId, form->fields);
    // Selection -1 asks for the first child to be selected; a caller that wants a certain child
    // passes its object id.
    fillFormLinkChildren(form, -1);
}

// The panel is cleared before the list is filled, because filling selects the first entry.
// Clearing afterwards could wipe the rows shown for that entry.
void sdiObjects::fillFormLinkFieldsList(int objectId, const QList<omFormLinkField *> &fields)
{
    // A form whose object lost every listed field keeps no rows of another form's field.
    clearPropertyLayout(ui->gridFormLink_FieldsProp);
    fillFormFieldsList(ui->listFormLink_FieldsList, objectId, fields);
}

void sdiObjects::selectedFormLinkFieldChanged()
{
    const omFormLink *form = selectedLinkForm();
    const omField *field = selectedFormField(ui->listFormLink_FieldsList, form);
    // The entry leads to the object's field and its id back to the form's field. Both are needed:
    // the first for the name, the second for how this form shows it.
    omFormLinkField *formField = field ? form->fieldById(field->id) : nullptr;
    if (!formField)
        return;
    QGridLayout *grid = ui->gridFormLink_FieldsProp;
    int row = startFieldPanel(grid, field);
    addPropertyRow(grid, &row, trc(QStringLiteral("In list")), showHideName(formField->inList()));
    // The kind-specific rows return the last row used, so the spacer goes one below it.
    addPropertySpacer(grid, addFormLinkFieldRows(row, formField) + 1);
}

// Adds the rows that depend on the field's kind and returns the last row used. The kind decides
// each unchecked cast, so kind and class must agree. Rows tied to the filter, such as conditions
// and bounds, appear only when the filter mode is not 0.
int sdiObjects::addFormLinkFieldRows(int row, omFormLinkField *field)
{
    QGridLayout *grid = ui->gridFormLink_FieldsProp;
    // The lambda takes row by reference, so rows added through it and through the helper methods
    // share one count.
    const auto add = [&](const char *label, const QString &value) {
        addPropertyRow(grid, &row, trc(QLatin1String(label)), value);
    };
    const int mode = field->filterMode();
    switch (field->kind) {
    case FFT_String:
        add("Initial", static_cast<omFormLinkStringField *>(field)->initialText);
        addFilterRow(grid, &row, mode);
        break;
    case FFT_Number: {
        const auto *number = static_cast<omFormLinkNumberField *>(field);
        addTotalRow(grid, &row, number->total);
        // -1 means that nothing is summed. Otherwise the row reads object, dot, field; a part that
        // can't be found stays empty while the dot remains.
        if (number->sumObjectId != -1) {
            const omObject *source = m_structure->getObject(number->sumObjectId);
            const omField *summed = omObject::fieldById(source, number->sumFieldId);
            add("Sum by", (source ? source->fullName() : QString()) + QLatin1Char('.')
                              + (summed ? summed->fullName() : QString()));
        }
        addFilterRow(grid, &row, mode);
        if (mode != 0)
            addConditionRows(grid, &row, number->op1, number->value1, number->op2, number->value2);
        break;
    }
    case FFT_Date: {
        const auto *date = static_cast<omFormLinkDateField *>(field);
        addFilterRow(grid, &row, mode);
        if (mode != 0) {
            addPropertyHeader(grid, &row, trc(QStringLiteral("Initial bounds")));
            for (const auto &bound : {qMakePair(QStringLiteral("lowerW"), date->lowerOffset),
                                      qMakePair(QStringLiteral("upperW"), date->upperOffset)}) {
                addPropertyRow(grid, &row, trc(bound.first), dateBound(bound.second));
                // After addPropertyRow the row number points at the row just written, so column 0
                // there holds this bound's label. The indent sets the two bounds under their
                // header. The cast relies on that widget being a QLabel.
                static_cast<QLabel *>(grid->itemAtPosition(row, 0)->widget())->setIndent(9);
            }
        }
        // The day and month rows have a mode of their own and appear even when the filter mode is
        // 0.
        if (date->dayMonthMode != 0) {
            add("Day/month", visibilityName(date->dayMonthMode));
            add("day", currentOrUndefined(date->currentDay));
            add("month", currentOrUndefined(date->currentMonth));
        }
        break;
    }
    case FFT_Switch:
        addFilterRow(grid, &row, mode);
        add("Filter initial", static_cast<omFormLinkRadioField *>(field)->filterInitial);
        break;
    case FFT_Composite: addFilterRow(grid, &row, mode); break;
    case FFT_Object: {
        const auto *link = static_cast<omFormLinkObjField *>(field);
        addGoToRow(grid, &row, link->gotoId);
        // The initial value and field of the record itself come before the filter row. The rows
        // with the same labels after it belong to the filter, so their order tells them apart.
        if (!link->initialValue.isEmpty())
            add("Initial value", link->initialValue);
        if (!link->initialUserField.isEmpty())
            add("Initial field", link->initialUserField);
        addFilterRow(grid, &row, mode);
        if (mode != 0) {
            if (!link->filterInitial.isEmpty())
                add("Initial value", link->filterInitial);
            if (!link->filterUserField.isEmpty())
                add("Initial field", link->filterUserField);
        }
        break;
    }
    case FFT_Combination:
        addFilterRow(grid, &row, mode);
        add("Filter initial", static_cast<omFormLinkCombiField *>(field)->filterInitial);
        break;
    case FFT_Calculation: {
        const auto *calc = static_cast<omFormLinkCalcField *>(field);
        addTotalRow(grid, &row, calc->total);
        addFilterRow(grid, &row, mode);
        if (mode != 0)
            addConditionRows(grid, &row, calc->op1, calc->value1, calc->op2, calc->value2);
        break;
    }
    case FFT_LinkToField:
        // A link to another field is described by the field it leads to. The call goes on from the
        // current row and works out kind and filter mode anew from the inner field. Without an
        // inner field no rows are added.
        if (omFormLinkField *inner = field->effective())
            return addFormLinkFieldRows(row, inner);
        break;
    default: break;
    }
    return row;
}

void sdiObjects::fillFormLinkChildren(const omFormLink *form, int selectObjectId)
{
    QTableWidget *table = ui->tbl_FormLinkChildren;
    table->clearContents();
    // The limit is tested before an addition: with 23 children the button still works and a 24th
    // can be added, after which it is disabled. It also needs a registered child dialog.
    ui->btn_FormLinkChildAdd->setEnabled(m_makers.linkChild && form->children.size() <= 23);
    table->setRowCount(form->children.size());
    for (int row = 0; row < form->children.size(); ++row) {
        const omFormLinkChild *child = form->children.at(row);
        const omObject *object = m_structure->getObject(child->childObjectId);
        // Id 0 is the entry for all objects and forms and has no object to find. Any other id
        // without an object leaves its row blank, so rows keep matching the positions in the
        // form's children.
        if (child->childObjectId != 0 && !object)
            continue;
        QString relation = QStringLiteral("?");
        if (child->relation == CR_Subordinate)
            relation = trc(QStringLiteral("subordinatedW"));
        else if (child->relation == CR_Equal)
            relation = trc(QStringLiteral("equalW"));
        QString target;
        // Here forms are tried before objects, the reverse of addGoToRow. An unknown target leaves
        // the cell empty.
        if (child->gotoId != -1) {
            if (const omForm *form = m_structure->getForm(child->gotoId))
                target = form->fullName();
            else if (const omObject *gotoObject = m_structure->getObject(child->gotoId))
                target = gotoObject->fullName();
        }
        const QStringList texts{
            child->name, child->childObjectId == 0 ? Str::msgObjectsAndForms() : object->fullName(), relation,
            child->manageRecords ? trc(QStringLiteral("allowed")) : trc(QStringLiteral("forbidden")), target};
        // With -1 the first row is selected, otherwise the row of the given object. Id 0 is a real
        // entry here, so it can't serve as the sign for "no choice".
        const bool select = (row == 0 && selectObjectId == -1) || selectObjectId == child->childObjectId;
        for (int column = 0; column < texts.size(); ++column) {
            QTableWidgetItem *item = cell(texts.at(column), child->childObjectId);
            table->setItem(row, column, item);
            // An item can be selected only once it is in the table, so this has to follow setItem.
            item->setSelected(select);
        }
    }
}

// ----- the result-form page

void sdiObjects::showResultFormPage(const omFormRes *form)
{
    const omObject *object = showFormHeader(form);
    setLine(ui->line_FormResultControl, actionList(form->buttons));
    setLine(ui->line_FormResultEditTabs, tabList(object, form->editTabs));
    // Kind 1 and unknown kinds read as "total"; only 2 and 3 have texts of their own.
    QString result = trc(QStringLiteral("total"));
    if (form->resultKind == 2)
        result = trc(QStringLiteral("for date"));
    else if (form->resultKind == 3)
        result = trc(QStringLiteral("for period"));
    setLine(ui->line_FormResultResult, result);
    setLine(ui->line_FormResultCondition, form->postCondition);
    fillFormResultFieldsList(form->objectId, form->fields);
    // An empty name selects the first result field, while the final calculations below take a row
    // number for the same purpose.
    fillFormResultFieldsRes(form, QString());
    fillFormResultPostCalcs(form, 0);
}

void sdiObjects::fillFormResultFieldsList(int objectId, const QList<omFormResField *> &fields)
{
    clearPropertyLayout(ui->gridFormResult_FieldsProp);
    fillFormFieldsList(ui->listFormResult_FieldsList, objectId, fields);
}

// Works like its link-form counterpart: from the list entry to the object's field, then by id to
// the form's field, and only then is the panel rebuilt. If either is missing, the panel is left
// untouched.
void sdiObjects::selectedFormResultFieldChanged()
{
    const omFormRes *form = selectedResultForm();
    const omField *field = selectedFormField(ui->listFormResult_FieldsList, form);
    omFormResField *formField = field ? form->fieldById(field->id) : nullptr;
    if (!formField)
        return;
    QGridLayout *grid = ui->gridFormResult_FieldsProp;
    int row = startFieldPanel(grid, field);
    addPropertyRow(grid, &row, trc(QStringLiteral("In list")), showHideName(formField->inList()));
    addPropertySpacer(grid, addFormResultFieldRows(row, formField) + 1);
}

int sdiObjects::addFormResultFieldRows(int row, omFormResField *field)
{
    QGridLayout *grid = ui->gridFormResult_FieldsProp;
    const int mode = field->filterMode();
    switch (field->kind) {
    case FFT_String:
    case FFT_Date: addFilterRow(grid, &row, mode); break;
    case FFT_Number:
    case FFT_Calculation: {
        // Number and calculation fields share the same rows but are different classes, so the
        // casts find out which one this is. At most one branch supplies the conditions, and with
        // neither the field gets no further rows.
        const auto *number = dynamic_cast<omFormResNumberField *>(field);
        const auto *calc = dynamic_cast<omFormResCalcField *>(field);
        const omNumberConditions *conditions = number ? static_cast<const omNumberConditions *>(number) : calc;
        if (!conditions)
            break;
        // The total mode is a number here, and any value but 0 counts as yes. Reading calc is
        // valid in the second branch because the check above has ruled out that both are null.
        addTotalRow(grid, &row, (number ? number->totalMode : calc->totalMode) != 0);
        addFilterRow(grid, &row, mode);
        if (mode != 0)
            addConditionRows(grid, &row, conditions->op1, conditions->value1, conditions->op2, conditions->value2);
        break;
    }
    case FFT_Switch:
        addFilterRow(grid, &row, mode);
        addPropertyRow(grid, &row, trc(QStringLiteral("Filter initial")),
                       static_cast<omFormResRadioField *>(field)->filterInitial);
        break;
    case FFT_Object: {
        const auto *link = static_cast<omFormResObjField *>(field);
        addGoToRow(grid, &row, link->gotoId);
        addFilterRow(grid, &row, mode);
        if (mode != 0) {
            if (!link->filterInitial.isEmpty())
                addPropertyRow(grid, &row, trc(QStringLiteral("Initial value")), link->filterInitial);
            if (!link->filterUserField.isEmpty())
                addPropertyRow(grid, &row, trc(QStringLiteral("Initial field")), link->filterUserField);
        }
        break;
    }
    case FFT_Combination:
        addFilterRow(grid, &row, mode);
        addPropertyRow(grid, &row, trc(QStringLiteral("Filter initial")),
                       static_cast<omFormResCombiField *>(field)->filterInitial);
        break;
    case FFT_LinkToField:
        // As on the link page, a link is shown with the rows of the field it leads to, continued
        // from the current row.
        if (omFormResField *inner = field->effective())
            return addFormResultFieldRows(row, inner);
        break;
    default: break;
    }
    return row;
}

void sdiObjects::fillFormResultFieldsRes(const omFormRes *form, const QString &selectFullName)
{
    QTableWidget *table = ui->tbl_FormResultFieldsRes;
    table->clearContents();
    table->setRowCount(form->resultFields.size());
    // The sources belong to the selected result field. They are emptied now so that none remain
    // from another field if no row gets selected below.
    ui->tbl_FormResultFieldsCalc->clearContents();
    ui->tbl_FormResultFieldsCalc->setRowCount(0);
    const int kind = form->resultKind;
    // Column 3, the date condition, is shown only for kind 2 and column 4, the period mode, only
    // for kind 3. Both still get cells in every row, as the selection loop below touches all
    // columns.
    table->setColumnHidden(3, kind != 2);
    table->setColumnHidden(4, kind != 3);
    // Without a name the first row is chosen. With a name the search starts at -1 and keeps the
    // first match; if none is found, no row is selected.
    int selectRow = selectFullName.isEmpty() ? 0 : -1;
    for (int row = 0; row < form->resultFields.size(); ++row) {
        const omFormResResField *field = form->resultFields.at(row);
        if (!selectFullName.isEmpty() && selectRow == -1 && field->fullName() == selectFullName)
            selectRow = row;
        QString dateCondition;
        if (kind == 2) {
            switch (field->dateCondition) {
            case 2: dateCondition = trc(QStringLiteral("up to date")); break;
            case 3: dateCondition = trc(QStringLiteral("by date")); break;
            case 4: dateCondition = trc(QStringLiteral("after date")); break;
            case 5: dateCondition = trc(QStringLiteral("from the date")); break;
            default: dateCondition = trc(QStringLiteral("allN")); break;
            }
        }
        QString periodMode;
        if (kind == 3) {
            if (field->periodMode == 1)
                periodMode = trc(QStringLiteral("before the beginning of period"));
            else if (field->periodMode == 2)
                periodMode = trc(QStringLiteral("until the end of period"));
            else
                periodMode = trc(QStringLiteral("for period"));
        }
        table->setItem(row, 0, cell(field->fullName(), field->id));
        QTableWidgetItem *decimals = cell(QString::number(field->decimals), field->id);
        decimals->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        table->setItem(row, 1, decimals);
        QTableWidgetItem *total = cell(QString(), field->id);
        if (field->totalMode != 0)
            total->setIcon(QIcon(QLatin1String(iconYes)));
        table->setItem(row, 2, total);
        table->setItem(row, 3, cell(dateCondition, field->id));
        table->setItem(row, 4, cell(periodMode, field->id));
    }
    // This also covers an empty form: the chosen row is 0 but there are 0 rows, so no item is
    // asked for.
    if (selectRow >= 0 && selectRow < table->rowCount()) {
        // The first cell shows the field's sources; the guard keeps the others from doing it again.
        table->item(selectRow, 0)->setSelected(true);
        m_updateGuard = true;
        for (int column = 1; column < table->columnCount(); ++column)
            table->item(selectRow, column)->setSelected(true);
        m_updateGuard = false;
    }
    fitColumns(table);
    // Column 2 holds only an icon, so its width is fixed after fitColumns, which would widen it to
    // its title.
    table->setColumnWidth(2, 23);
}

void sdiObjects::selectedResultFieldChanged()
{
    // The guard is set while the rest of a row is being selected in code; without this return the
    // sources would be filled again for each of those cells.
    if (m_updateGuard)
        return;
    const QList<QTableWidgetItem *> selected = ui->tbl_FormResultFieldsRes->selectedItems();
    // The button is updated before the early return, so that it is also disabled when the
    // selection becomes empty.
    ui->btn_FormResultCalcAdd->setEnabled(m_makers.resultCalc && !selected.isEmpty());
    if (selected.isEmpty())
        return;
    bool ok = false;
    // The id comes from the cell's data. If it doesn't convert to a number, ok stays false and no
    // field is looked up, instead of taking 0 for an id.
    const int id = selected.first()->data(Qt::UserRole).toInt(&ok);
    const omFormRes *form = selectedResultForm();
    const omFormResResField *field = form && ok ? form->resultFieldById(id) : nullptr;
    if (field)
        fillFormResultFieldsCalc(form->resultKind, field, 0);
}

// Lists the sources of one result field and then refreshes the edit button. The condition columns
// are shown only if at least one source has something in them.
void sdiObjects::fillFormResultFieldsCalc(int resultKind, const omFormResResField *field, int selectRow)
{
    QTableWidget *table = ui->tbl_FormResultFieldsCalc;
    table->clearContents();
    table->setRowCount(field->sources.size());
    // Kind 1 has no date conditions, so column 4 is hidden whatever the sources hold. For the
    // other kinds this line shows it again, and the test after the loop may still hide it.
    table->setColumnHidden(4, resultKind == 1);
    bool anyCondition = false;
    bool anyDate = false;
    for (int row = 0; row < field->sources.size(); ++row) {
        const omFormResResFieldCalc *source = field->sources.at(row);
        const omObject *object = m_structure->getObject(source->objectId);
        const omField *link = omObject::fieldById(object, source->linkFieldId);
        const omField *summed = omObject::fieldById(object, source->sumFieldId);
        // The order of the items is the order of the columns: object with link field, summed
        // field, sign, condition, date condition. The fixed column numbers 2, 3 and 4 in this
        // method depend on it.
        QList<QTableWidgetItem *> items{
            new QTableWidgetItem((object ? object->fullName() : QString()) + QLatin1Char('.')
                                 + (link ? link->fullName() : QString())),
            new QTableWidgetItem(summed ? summed->fullName() : QString()),
            new QTableWidgetItem(
                QIcon(source->plus ? QStringLiteral(":/img/img/plus.png") : QStringLiteral(":/img/img/minus.png")),
                QString()),
            new QTableWidgetItem(source->condition), new QTableWidgetItem(source->dateCondition)};
        items.at(2)->setTextAlignment(Qt::AlignCenter);
        setTableRow(table, row, items, row == selectRow);
        anyCondition = anyCondition || !source->condition.isEmpty();
        anyDate = anyDate || !source->dateCondition.isEmpty();
    }
    fitColumns(table);
    table->setColumnWidth(2, 23);
    table->setColumnHidden(3, !anyCondition);
    if (!table->isColumnHidden(4))
        table->setColumnHidden(4, !anyDate);
    // Called directly because the table was rebuilt: with no sources there may be no selection
    // change to switch the button off.
    selectedResultCalcChanged();
}

void sdiObjects::selectedResultCalcChanged()
{
    ui->btn_FormResultCalcEdit->setEnabled(m_makers.resultCalc
                                           && !ui->tbl_FormResultFieldsCalc->selectedItems().isEmpty());
}

void sdiObjects::fillFormResultPostCalcs(const omFormRes *form, int selectRow)
{
    QTableWidget *table = ui->tbl_FormResultPostCalcs;
    table->clearContents();
    table->setRowCount(form->postCalcs.size());
    for (int row = 0; row < form->postCalcs.size(); ++row) {
        const omFormResPostCalc *calc = form->postCalcs.at(row);
        auto decimals = new QTableWidgetItem(QString::number(calc->decimals));
        decimals->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto total = new QTableWidgetItem;
        if (calc->totalMode != 0)
            total->setIcon(QIcon(QLatin1String(iconYes)));
        // These cells carry no id. A final calculation is found by its row, as
        // editFormResultPostCalc does, so the rows must stay in the order of the form's list.
        setTableRow(table, row,
                    {new QTableWidgetItem(calc->fullName()), decimals, total, new QTableWidgetItem(calc->formula)},
                    row == selectRow);
    }
    fitColumns(table);
}

// ----- the balance-form page

void sdiObjects::fillFormBalanceLists(const omFormBal *form, bool resetTab)
{
    if (resetTab)
        ui->tabWidget_FormBalanceData->setCurrentIndex(0);
    QList<QListWidget *> lists{ui->listFormBal_FieldsList, ui->listFormBal_ObjList, ui->listFormBal_FiltersList};
    QList<int> rows;
    for (QListWidget *list : lists) {
        // The rows are noted before clearing, which loses them. A list without a current row
        // reports -1, which becomes 0, so a newly filled list starts at its first entry.
        rows << qMax(0, list->currentRow());
        list->clear();
    }
    ui->tbl_FormBalObjRel->clear();
    ui->tbl_FormBalObjRel->setRowCount(0);
    clearPropertyLayout(ui->gridFormBal_FilterProp);
    const omObject *object = m_structure->getObject(form->objectId);
    // Without its object the form shows empty lists, and the details of the previous form are
    // already gone by this point.
    if (!object)
        return;

    const auto column = [&](int kind, const QString &title) {
        new QListWidgetItem(QIcon(Str::fieldTypeIcon(kind)), title, ui->listFormBal_FieldsList);
    };
    // Columns follow a fixed order: operation if shown, date, the three money columns if shown,
    // then the extra fields. Only the date is unconditional. These entries carry no id, unlike the
    // sources and filters.
    if (form->showOperation)
        column(FFT_String, form->operationTitle);
    column(FFT_Date, form->dateTitle);
    if (form->showMoney) {
        column(FFT_Number, form->incomeTitle);
        column(FFT_Number, form->expenseTitle);
        column(FFT_Number, form->balanceTitle);
    }
    for (const omFormBalExtraField *extra : form->extraFields)
        column(extra->kind, extra->title);

    for (const omFormBalObj *source : form->sources) {
        const omObject *sourceObject = m_structure->getObject(source->objectId);
        // A source whose object is missing stays in the list as unknown and keeps its object id,
        // so it can still be selected and looked up.
        auto item = new QListWidgetItem(sourceObject ? sourceObject->fullName() : trc(QStringLiteral("(unknown)")),
                                        ui->listFormBal_ObjList);
        item->setData(Qt::UserRole, source->objectId);
    }
    for (const omFormBalField *filter : form->filterFields) {
        const omField *field = object->fieldById(filter->id);
        if (!field)
            continue;
        auto item =
            new QListWidgetItem(QIcon(Str::fieldTypeIcon(field->kind)), field->fullName(), ui->listFormBal_FiltersList);
        item->setData(Qt::UserRole, field->id);
    }
    for (int i = 0; i < lists.size(); ++i) {
        // A remembered row is restored only if it still exists. With row 4 noted and three entries
        // left, the list gets no current row from here.
        if (rows.at(i) < lists.at(i)->count())
            lists.at(i)->setCurrentRow(rows.at(i));
    }
}

void sdiObjects::selectedFormBalObjChanged()
{
    QTableWidget *table = ui->tbl_FormBalObjRel;
    table->clear();
    table->setRowCount(0);
    const QListWidgetItem *selected = ui->listFormBal_ObjList->selectedItems().value(0);
    // Missing data is told apart from id 0 here, since toInt() would give 0 for both.
    if (!selected || selected->data(Qt::UserRole).isNull())
        return;
    const omFormBal *form = selectedBalanceForm();
    const omFormBalObj *source = form ? form->balanceObject(selected->data(Qt::UserRole).toInt()) : nullptr;
    const omObject *object = source ? m_structure->getObject(source->objectId) : nullptr;
    // The date field is the one every source must have. If it can't be found in the source's
    // object, the table stays empty instead of showing the other fields.
    if (!object || !object->fieldById(source->dateFieldId))
        return;
    const QString unknown = trc(QStringLiteral("(unknown)"));
    // Appends one row with the form's column title and the source field that feeds it. A field id
    // that the object lacks is shown as unknown, so the gap in the mapping is visible.
    const auto add = [&](const QString &header, int fieldId) {
        const omField *field = object->fieldById(fieldId);
        const int row = table->rowCount();
        table->setRowCount(row + 1);
        table->setItem(row, 0, new QTableWidgetItem(header));
        table->setItem(row, 1, new QTableWidgetItem(field ? field->fullName() : unknown));
    };
    add(form->dateTitle, source->dateFieldId);
    if (form->showMoney) {
        // A source may feed income, expense, both or neither; -1 marks a side it doesn't feed, and
        // that side gets no row.
        if (source->incomeFieldId != -1)
            add(form->incomeTitle, source->incomeFieldId);
        if (source->expenseFieldId != -1)
            add(form->expenseTitle, source->expenseFieldId);
    }
    for (auto it = source->extraMap.cbegin(); it != source->extraMap.cend(); ++it) {
        // The map's key is the id of the form's extra field and its value the source field. An
        // entry whose extra field is no longer in the form is passed over.
        if (const omFormBalExtraField *extra = form->extraFieldById(it.key()))
            add(extra->title, it.value());
    }
}

void sdiObjects::selectedFormBalFilterChanged()
{
    const omFormBal *form = selectedBalanceForm();
    const omField *field = selectedFormField(ui->listFormBal_FiltersList, form);
    // The filter is looked up in the form by the id of the object's field. Without it the method
    // ends before startFieldPanel, so the panel and the remembered name are not changed.
    const omFormBalField *filter = field ? form->filterFieldById(field->id) : nullptr;
    if (!filter)
        return;
    QGridLayout *grid = ui->gridFormBal_FilterProp;
    int row = startFieldPanel(grid, field);
    addPropertyRow(grid, &row, trc(QStringLiteral("In filter")), visibilityName(filter->filterMode));
    addPropertySpacer(grid, addFormBalFilterRows(row, filter) + 1);
}

int sdiObjects::addFormBalFilterRows(int row, const omFormBalField *field)
{
    QGridLayout *grid = ui->gridFormBal_FilterProp;
    QString userField;
    // Only string and object filters have a user field, each in its own class, so the casts look
    // for it there. For other classes the text stays empty.
    if (const auto *text = dynamic_cast<const omFormBalStringField *>(field))
        userField = text->filterUserField;
    else if (const auto *link = dynamic_cast<const omFormBalObjField *>(field))
        userField = link->filterUserField;
    switch (field->kind) {
    case FFT_String:
    case FFT_Object:
        // Both rows are added even when their values are empty, unlike the object fields of the
        // link and result pages. A switch gets just the initial value, and other kinds add no rows
        // and return the row unchanged.
        addPropertyRow(grid, &row, trc(QStringLiteral("Initial value")), field->filterInitial);
        addPropertyRow(grid, &row, trc(QStringLiteral("Initial field")), userField);
        break;
    case FFT_Switch: addPropertyRow(grid, &row, trc(QStringLiteral("Initial value")), field->filterInitial); break;
    default: break;
    }
    return row;
}
