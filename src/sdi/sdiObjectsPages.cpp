// The Constructor panel's object page: the object's settings, its fields with the read-only
// property panel of the selected one, its initial records; and the property panels every page
// builds its rows with.
#include "sdiObjects.h"
#include "classes/usefulFunctions.h"
#include "ui_sdiObjects.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omColorField.h"
#include "OM/field/omCombiField.h"
#include "OM/field/omCompositeField.h"
#include "OM/field/omDateField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omField.h"
#include "OM/field/omLabelField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omPeriodField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/field/omTimeField.h"
#include "OM/omObject.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "classes/Str.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QSpacerItem>

using namespace Enums;

namespace {

QString applyOrNo(bool apply)
{
    return apply ? trc(QStringLiteral("apply")) : trc(QStringLiteral("no"));
}

// Values other than 1 and 2 read as hidden. Value 1 is also what showObjectPage tests when it
// picks the columns of the initial records table, so "list and tab" fields are the ones that get a
// column there.
QString displayName(int display)
{
    switch (display) {
    case 1: return trc(QStringLiteral("list and tab"));
    case 2: return trc(QStringLiteral("tab"));
    default: return trc(QStringLiteral("hidden"));
    }
}

// An id that matches no field gives an empty string, so a row about a missing field shows blank
// instead of failing.
QString fieldFullName(const omObject *object, int fieldId)
{
    const omField *field = omObject::fieldById(object, fieldId);
    return field ? field->fullName() : QString();
}

// A colour text as "#rrggbb"; empty when it names no colour.
QString colourName(const QString &text)
{
    // name() normalises the text and drops transparency: "red" gives "#ff0000", and so does
    // "#80ff0000". addColour puts this result in its style sheet rather than the stored text.
    const QColor colour(text);
    return !text.isEmpty() && colour.isValid() ? colour.name() : QString();
}

// Seconds are dropped, so 08:30:45 shows as "08:30"; an unset, invalid time gives an empty row.
QString timeText(const QTime &time)
{
    return time.isValid() ? time.toString(QStringLiteral("HH:mm")) : QString();
}

} // namespace

// ----- property panels

QLineEdit *sdiObjects::propertyLine(const QString &text)
{
    // Read-only rather than disabled, so the value can still be selected and copied. The cursor
    // goes to the start because a new line edit puts it after the text, and a long value would
    // then show its end.
    auto line = new QLineEdit(text, this);
    line->setCursorPosition(0);
    line->setReadOnly(true);
    return line;
}

QPlainTextEdit *sdiObjects::propertyText(const QString &text)
{
    auto box = new QPlainTextEdit(text, this);
    box->setReadOnly(true);
    return box;
}

// takeAt() hands the layout item over to the caller, so the widget and the item are both deleted
// here; for a spacer, widget() is null and its delete does nothing. The widgets go at once, so a
// pointer returned by addPropertyRow must not be used after this call.
void sdiObjects::clearPropertyLayout(QGridLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

// *row is the last row in use and is advanced before anything is placed: a caller starts at -1,
// the first row lands on 0, and after three rows *row is 2. The value's line edit is returned so
// that the caller can style it, as addColour does.
QLineEdit *sdiObjects::addPropertyRow(QGridLayout *grid, int *row, const QString &label, const QString &value)
{
    ++*row;
    grid->addWidget(new QLabel(label, this), *row, 0);
    QLineEdit *line = propertyLine(value);
    grid->addWidget(line, *row, 1);
    return line;
}

// Shares the row counter with addPropertyRow, so one-line and multi-line values can be mixed in
// one grid. The box can grow in height, which is why addText in addFieldKindRows turns the closing
// spacer off.
void sdiObjects::addPropertyTextRow(QGridLayout *grid, int *row, const QString &label, const QString &value)
{
    ++*row;
    grid->addWidget(new QLabel(label, this), *row, 0);
    grid->addWidget(propertyText(value), *row, 1);
}

// The heading spans both the label and the value column.
void sdiObjects::addPropertyHeader(QGridLayout *grid, int *row, const QString &heading)
{
    ++*row;
    grid->addWidget(new QLabel(heading, this), *row, 0, 1, 2);
}

// An empty, expanding row that takes up spare height and keeps the rows above it together at the
// top. The row comes by value: the caller passes the one after its last and its counter does not
// move.
void sdiObjects::addPropertySpacer(QGridLayout *grid, int row)
{
    grid->addItem(new QSpacerItem(20, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), row, 0, 1, 2);
}

// Empties the object's settings, the field list and the selected field's rows together.
// showObjectPage relies on it, because some of the steps that fill the page leave a line alone
// when there is nothing to show.
void sdiObjects::clearPropertyPanel()
{
    for (QLineEdit *line :
         {ui->lineName, ui->lineType, ui->lineSort1, ui->lineSort2, ui->lineInMenu, ui->lineGroup, ui->lineTabs})
        line->clear();
    ui->listFields->clear();
    clearPropertyLayout(ui->gridLayoutField);
}

// Does nothing unless the first page of the stack is the current one, so the other pages keep what
// they show.
void sdiObjects::clearObjectPage()
{
    if (ui->stackedWidget->currentIndex() != 0)
        return;
    ui->listFields->clear();
    for (QLineEdit *line : {ui->lineName, ui->lineInMenu, ui->lineSort1, ui->lineSort2, ui->lineTabs, ui->lineGroup})
        line->clear();
}

// ----- the object page

namespace {

void showSortField(const omObject *object, int fieldId, bool ascending, QLabel *picture, QLineEdit *line)
{
    // An id of -1 means no sort field. The picture shrinks to zero width but keeps its height of
    // 16, and the line is left untouched: it is blank because clearPropertyPanel ran before.
    if (fieldId == -1) {
        picture->setFixedSize(0, 16);
        return;
    }
    // The width must be set again here, since an object without this sort field may have left it
    // at zero.
    picture->setFixedSize(20, 16);
    picture->setPixmap(QPixmap(ascending ? QStringLiteral(":/btn/img/btn/sort_asc.png")
                                         : QStringLiteral(":/btn/img/btn/sort_desc.png")));
    line->setText(fieldFullName(object, fieldId));
    line->setCursorPosition(0);
}

void setLine(QLineEdit *line, const QString &text)
{
    line->setText(text);
    line->setCursorPosition(0);
}

} // namespace

// Fills the page from top to bottom: settings, field list, initial records. The object must not be
// null. selectedFieldChanged looks its object up by m_selectedId and not by this argument, so both
// must name the same object for the field rows to match the list.
void sdiObjects::showObjectPage(const omObject *object, bool resetTab)
{
    ui->stackedWidget->setCurrentWidget(ui->page_ObjectList);
    // Without the reset, the tab that was open stays open when another object is shown.
    if (resetTab)
        ui->tabWidget_ObjFieldsInitials->setCurrentIndex(0);
    clearPropertyPanel();

    ui->tabWidget_Obj->setTabText(0, object->name);
    setLine(ui->lineName, object->fullName());
    // The question mark stays for a type that is neither of the two below.
    QString type = QStringLiteral("?");
    if (object->type == OT_List)
        type = trc(QStringLiteral("List object"));
    else if (object->type == OT_EqualLink)
        type = trc(QStringLiteral("Equal link object"));
    setLine(ui->lineType, type);
    showSortField(object, object->sortField1, object->sortAscending1, ui->label_SortAsc1, ui->lineSort1);
    showSortField(object, object->sortField2, object->sortAscending2, ui->label_SortAsc2, ui->lineSort2);
    setLine(ui->lineInMenu, object->inMenu ? trc(QStringLiteral("display")) : trc(QStringLiteral("hide")));
    setLine(ui->lineTabs, object->tabTitles);
    setLine(ui->lineGroup, object->group);

    ui->listFields->clear();
    // Fields shown in the list, in field order; they become the columns of the initial records
    // table further down.
    QList<const omField *> columns;
    bool computed = false;
    for (const omField *field : object->fields) {
        if (field->display == 1)
            columns << field;
        // One calculation or period field is enough to bring up the recalculation button after the
        // loop.
        computed = computed || field->kind == FFT_Calculation || field->kind == FFT_Period;
        auto item = new QListWidgetItem(QIcon(Str::fieldTypeIcon(field->kind)), field->fullName(), ui->listFields);
        item->setData(Qt::UserRole, field->id);
        if (omField::isInLink(field))
            item->setForeground(QColor(QStringLiteral("#aaa")));
        // The item already belongs to the list, having been constructed with it as parent, so it
        // can be selected here. The page thus opens with the first field chosen.
        if (field == object->fields.first())
            item->setSelected(true);
    }
    ui->btn_ObjRecalc->setVisible(computed);

    // Pictures of Switch fields shown as images, listed once for the whole table.
    QDir resources = m_host.project->projectSubDir(m_host.project->projectName, false);
    QStringList pictures;
    // cd() moves the folder into _resource when it succeeds, and the icon paths below are built
    // from there. With no project name or no such folder the list stays empty and the picture
    // cells remain without an icon.
    if (!m_host.project->projectName.isEmpty() && resources.cd(QStringLiteral("_resource")))
        pictures = resources.entryList({QStringLiteral("*.png"), QStringLiteral("*.jpg"), QStringLiteral("*.jpeg")},
                                       QDir::Files, QDir::NoSort);

    QTableWidget *table = ui->tbl_ObjInitialRecords;
    // clear() removes the cells and headers but keeps the table's dimensions, so an object without
    // records has to set both counts to zero itself.
    table->clear();
    if (object->initialRecords.isEmpty()) {
        table->setRowCount(0);
        table->setColumnCount(0);
        return;
    }
    // The row height is taken from a widget of the form, which is first fitted to its contents so
    // that the measured height is current.
    ui->widget4height_4->adjustSize();
    table->verticalHeader()->setDefaultSectionSize(ui->widget4height_4->height());
    table->setColumnCount(columns.size());
    QStringList titles;
    for (const omField *field : qAsConst(columns))
        titles << field->name;
    // The column count has to be set before this call, because labels beyond the existing columns
    // are ignored.
    table->setHorizontalHeaderLabels(titles);
    table->setRowCount(object->initialRecords.size());
    // Position and full name of the columns that show pictures, narrowed once the contents have
    // been measured.
    QList<QPair<int, QString>> pictureColumns;
    for (int row = 0; row < object->initialRecords.size(); ++row) {
        const QHash<int, QString> &record = object->initialRecords.at(row);
        for (int column = 0; column < columns.size(); ++column) {
            const omField *field = columns.at(column);
            // A record without a value for this field gives an empty string, and so an empty cell.
            const QString value = record.value(field->id);
            auto item = new QTableWidgetItem;
            // The cast gives null for a field of another class. Style 1 is the one
            // addFieldKindRows names "images"; a switch field in another style shows its text.
            const auto *radio = dynamic_cast<const omRadioField *>(field);
            if (field->kind == FFT_Switch && radio && radio->style == 1) {
                for (const QString &picture : qAsConst(pictures)) {
                    // The value is compared with the file name less its last suffix: "done" finds
                    // done.png, and "a.b" finds a.b.png. The comparison is case-sensitive, and the
                    // first match in the unsorted listing wins when two files differ just in
                    // suffix.
                    if (QFileInfo(picture).completeBaseName() == value) {
                        item->setIcon(usefulFunctions::pictureIcon(resources.filePath(picture)));
                        break;
                    }
                }
                // Noted on the first row alone, so that a column is listed once and not once per
                // record.
                if (row == 0)
                    pictureColumns << qMakePair(column, field->name);
            } else {
                item->setText(value);
            }
            table->setItem(row, column, item);
        }
    }
    // Must come before the loop below, or it would undo the fixed width of the picture columns.
    table->resizeColumnsToContents();
    for (const auto &column : qAsConst(pictureColumns)) {
        table->setColumnWidth(column.first, 23);
        QTableWidgetItem *title = table->horizontalHeaderItem(column.first);
        // A title of more than two characters does not fit the narrow column and is cut to its
        // first letter: "Status" becomes "S", "OK" stays. The tooltip carries the whole name.
        if (column.second.size() > 2)
            title->setText(column.second.left(1));
        title->setToolTip(column.second);
    }
}

// Rebuilds the rows of the selected field from nothing. With no selection or no object it returns
// early and leaves the rows and the remembered name as they were.
void sdiObjects::selectedFieldChanged()
{
    const QList<QListWidgetItem *> selected = ui->listFields->selectedItems();
    const omObject *object = m_structure->getObject(m_selectedId);
    if (selected.isEmpty() || !object)
        return;
    // The field is found by the item's text, which showObjectPage set to the full name; the id
    // stored in the item is not used here.
    const omField *field = object->fieldByFullName(selected.first()->text());
    if (!field) {
        m_selectedFieldName.clear();
        return;
    }
    m_selectedFieldName = field->fullName();
    QGridLayout *grid = ui->gridLayoutField;
    clearPropertyLayout(grid);
    // Starts one before the first row, because addPropertyRow advances before it places.
    int row = -1;
    addPropertyRow(grid, &row, trc(QStringLiteral("Name")), field->fullName());
    addPropertyRow(grid, &row, trc(QStringLiteral("Display")), displayName(field->display));
    addPropertyRow(grid, &row, trc(QStringLiteral("Tab")), QString::number(field->tab));
    // Stays true unless addFieldKindRows adds a text box, which takes the spare height itself.
    bool spacer = true;
    addFieldKindRows(object, field, &row, &spacer);
    if (spacer)
        addPropertySpacer(grid, row + 1);
}

// Appends the rows that depend on the field's kind, continuing from *row. The static casts rely on
// kind matching the class the field was created as, so a new kind needs its own case with the
// right class; a kind without a case adds no rows.
void sdiObjects::addFieldKindRows(const omObject *object, const omField *field, int *row, bool *spacer)
{
    QGridLayout *grid = ui->gridLayoutField;
    // The label is passed through trc() as a whole, so it must be the exact source text of a
    // translation.
    const auto add = [&](const char *label, const QString &value) {
        return addPropertyRow(grid, row, trc(QLatin1String(label)), value);
    };
    const auto addText = [&](const char *label, const QString &value) {
        addPropertyTextRow(grid, row, trc(QLatin1String(label)), value);
        *spacer = false;
    };
    // A colour shown as stored, in that colour when it names one.
    const auto addColour = [&](const QString &text, const char *property) {
        QLineEdit *line = add("Color", text);
        const QString colour = colourName(text);
        if (!colour.isEmpty())
            line->setStyleSheet(QStringLiteral("QLineEdit{%1: %2; }").arg(QLatin1String(property), colour));
    };
    // The heading appears just when there is a parameter to put under it.
    const auto addParameters = [&](const QString &passed, const QString &received) {
        if (passed.isEmpty() && received.isEmpty())
            return;
        addPropertyHeader(grid, row, trc(QStringLiteral("Parameters")));
        if (!passed.isEmpty())
            add("Passed", passed);
        if (!received.isEmpty())
            add("Received", received);
    };

    switch (field->kind) {
    case FFT_String: {
        const auto *text = static_cast<const omStringField *>(field);
        add("Subtype", stringSubtypeName(text->subtype));
        add("Initial value", text->defaultText);
        if (!text->regex.isEmpty())
            add("Regex", text->regex);
        add("Unique", text->unique ? trc(QStringLiteral("yes")) : trc(QStringLiteral("no")));
        add("Autofit", applyOrNo(text->autofit));
        if (text->columnWidth != 0)
            add("Column width", QString::number(text->columnWidth));
        add("In filter", applyOrNo(text->inFilter));
        break;
    }
    case FFT_Number: {
        const auto *number = static_cast<const omNumberField *>(field);
        QString initial;
        switch (number->initialMode) {
        // The number of decimals is held within 0 to 30 for formatting, while the Decimals row
        // below shows the stored figure: with 45 stored, the value is written with 30 decimals and
        // the row says 45.
        case 0: initial = DecimalRound::fixed(number->initialValue, qBound(0, number->decimals, 30)); break;
        case 1: initial = trc(QStringLiteral("max+1")); break;
        case 2: initial = trc(QStringLiteral("last")); break;
        default: initial = trc(QStringLiteral("Unknown number initial type")); break;
        }
        add("Initial", initial);
        // Belongs to the "max+1" mode alone. An id of -1 leaves the row present but blank.
        if (number->initialMode == 1)
            add("Depends", number->dependsField == -1 ? QString() : fieldFullName(object, number->dependsField));
        add("Decimals", QString::number(number->decimals));
        if (!number->suffix.isEmpty())
            add("Suffix", number->suffix);
        if (!number->copySource.isEmpty())
            add("Copy of", number->copySource);
        break;
    }
    case FFT_Date: {
        const auto *date = static_cast<const omDateField *>(field);
        add("Display", date->view != 0 ? trc(QStringLiteral("string")) : trc(QStringLiteral("calendar")));
        add("In filter", applyOrNo(date->inFilter));
        if (!date->copySource.isEmpty())
            add("Copy of", date->copySource);
        break;
    }
    case FFT_Time: {
        const auto *time = static_cast<const omTimeField *>(field);
        QString view;
        switch (time->view) {
        case 1: view = trc(QStringLiteral("string")); break;
        case 2: view = trc(QStringLiteral("interval")); break;
        case 3: view = trc(QStringLiteral("list")); break;
        default: view = trc(QStringLiteral("value")); break;
        }
        add("Display", view);
        add("Min time", timeText(time->minTime));
        add("Max time", timeText(time->maxTime));
        // The interval goes with view 2 and the list of times with view 3; for the other views
        // neither is shown, even if the field holds them.
        if (time->view == 2)
            add("Interval", QString::number(time->interval) + QLatin1Char(' ') + trc(QStringLiteral("minutes")));
        if (time->view == 3)
            addText("List", time->timeList.join(QLatin1String(", ")));
        break;
    }
    case FFT_Switch: {
        const auto *radio = static_cast<const omRadioField *>(field);
        add("Values", radio->variants.join(QLatin1String(", ")));
        add("Display", radio->view != 0 ? trc(QStringLiteral("list")) : trc(QStringLiteral("row")));
        add("Style", radio->style == 1 ? trc(QStringLiteral("images")) : trc(QStringLiteral("text")));
        add("In filter", applyOrNo(radio->inFilter));
        add("Initial filter", radio->filterInitial);
        addParameters(radio->paramOut, radio->paramIn);
        break;
    }
    case FFT_Composite: {
        const auto *composite = static_cast<const omCompositeField *>(field);
        add("In filter", applyOrNo(composite->inFilter));
        addText("Formula", composite->formula);
        break;
    }
    case FFT_Object: {
        const auto *link = static_cast<const omObjField *>(field);
        const omObject *linked = m_structure->getObject(link->linkedObjectId);
        const QString unknown = trc(QStringLiteral("(unknown)"));
        add("Source", linked && link->linkedObjectId != -1 ? linked->fullName() : unknown);
        add("Initial value", link->initialValue);
        // -1 means there is no back link, so the row is left out; an id that finds no field keeps
        // the row and says "(unknown)".
        if (link->backLinkFieldId != -1) {
            const omField *back = omObject::fieldById(linked, link->backLinkFieldId);
            add("Backlink", back ? back->fullName() : unknown);
        }
        add("In filter", applyOrNo(link->inFilter));
        add("Initial filter", link->filterInitial);
        addParameters(link->paramOut, link->paramIn);
        break;
    }
    case FFT_Label:
        // A label takes the colour for its text, while a paint field below takes it for the
        // background.
        addColour(static_cast<const omLabelField *>(field)->colour, "color");
        break;
    case FFT_Combination: {
        const auto *combination = static_cast<const omCombiField *>(field);
        add("Values", combination->variants.join(QLatin1String(", ")));
        add("In filter", applyOrNo(combination->inFilter));
        add("Condition",
            combination->conditionAnd ? trc(QStringLiteral("logical AND")) : trc(QStringLiteral("logical OR")));
        break;
    }
    case FFT_Paint: {
        const auto *paint = static_cast<const omColorField *>(field);
        addColour(paint->colour, "background");
        addText("Condition", paint->condition);
        break;
    }
    case FFT_Calculation: {
        const auto *calc = static_cast<const omCalcField *>(field);
        add("Decimals", QString::number(calc->decimals));
        if (!calc->suffix.isEmpty())
            add("Suffix", calc->suffix);
        addText("Formula", calc->formula);
        add("Calculation", showHideName(calc->showCalculation));
        QString result = trc(QStringLiteral("(unknown)"));
        if (calc->resultKind == 1)
            result = trc(QStringLiteral("number"));
        else if (calc->resultKind == 2)
            result = trc(QStringLiteral("date"));
        add("Result", result);
        break;
    }
    case FFT_Period: {
        const auto *period = static_cast<const omPeriodField *>(field);
        // A bound is stored either as the marker "~today", shown as it is, or as a field id in
        // text: "12" becomes the full name of field 12. Text that is no number, the empty one
        // included, gives a blank row.
        const auto bound = [&](const QString &stored) {
            if (stored == QLatin1String("~today"))
                return stored;
            bool ok = false;
            const int id = stored.toInt(&ok);
            return ok ? fieldFullName(object, id) : QString();
        };
        // Calls addPropertyRow directly, so that "Date" is translated by itself and the number is
        // added afterwards.
        addPropertyRow(grid, row, trc(QStringLiteral("Date")) + QLatin1String(" 1"), bound(period->date1));
        addPropertyRow(grid, row, trc(QStringLiteral("Date")) + QLatin1String(" 2"), bound(period->date2));
        add("Format", periodFormatName(period->format));
        if (!period->negativeText.isEmpty())
            addPropertyRow(grid, row, trc(QStringLiteral("Value")) + QLatin1String(" -"), period->negativeText);
        break;
    }
    case FFT_LinkToField: {
        const auto *fieldLink = static_cast<const omFLinkField *>(field);
        QString source = trc(QStringLiteral("(unknown)"));
        const omField *linkField = object->fieldById(fieldLink->linkFieldId);
        // The name is built in steps. Both ids and the link field are needed to leave "(unknown)";
        // the target is appended if it is found through the linked object. A link field "Client"
        // with target "Phone" gives "Client.Phone", and without the target just "Client".
        if (fieldLink->linkFieldId != -1 && fieldLink->linkedFieldId != -1 && linkField) {
            source = linkField->fullName();
            const auto *link = dynamic_cast<const omObjField *>(linkField);
            const omObject *linked = link ? m_structure->getObject(link->linkedObjectId) : nullptr;
            if (const omField *target = omObject::fieldById(linked, fieldLink->linkedFieldId))
                source += QLatin1Char('.') + target->fullName();
        }
        add("Source", source);
        break;
    }
    default: break;
    }
}
