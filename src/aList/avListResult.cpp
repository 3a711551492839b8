/*
 * Turns a paged answer into a table of list fields, result fields and post-calculated columns,
 * with totals under the table or in its last row. The constructor settles the columns and the
 * operand paths; the request parts and the cells of an answer row follow the same order, so the
 * setup methods, the request parts and fillRow have to change together. FillData splits an answer,
 * fills the rows, paints the colours, drops rows that fail the post-condition and writes the
 * totals. Post-calculations are worked out here, row by row, and their sums feed the totals. User
 * actions leave as signals; edit, delete and go-to rely on m_selectedId, which follows the
 * selection.
 */
#include "avListResult.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omFormRes.h"
#include "OM/form/omFormResPostCalc.h"
#include "OM/form/omFormResResField.h"
#include "OM/formResField/omFormResCalcField.h"
#include "OM/formResField/omFormResNumberField.h"
#include "OM/formResField/omFormResObjField.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aList/areaList.h"
#include "aList/listParts.h"
#include "aList/rowColours.h"
#include "classes/DecimalRound.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlTotal.h"
#include "control/flowLayout.h"
#include "data/requestText.h"
#include "documents/templateCache.h"
#include "host/OfficeState.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/dialogParts.h"
#include "modal/modalDocuments.h"
#include "office/OfficeSession.h"

#include <QAction>
#include <QBrush>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Enums;

namespace {

constexpr int rightCentred = Qt::AlignRight | Qt::AlignVCenter;

// A null field counts as not a number, so callers need no check of their own.
bool isNumberKind(const omField *field)
{
    return field && (field->kind == FFT_Number || field->kind == FFT_Calculation);
}

// The kind is tested before the cast, because only a switch field is an omRadioField with a style
// to read.
bool isPictureSwitch(const omField *field)
{
    return field && field->kind == FFT_Switch && static_cast<const omRadioField *>(field)->style == 1;
}

// A number as the answers and the evaluator write it: "." as decimal point, no grouping.
bool readPlain(const QString &text, double *value)
{
    bool ok = false;
    *value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok && !text.trimmed().isEmpty();
}

} // namespace

// The order of the setup calls matters: setupPostCalcs counts the columns setupFields made,
// setupResultColumns adds its headers after theirs, and setupMenu needs the go-to fields found by
// setupFields.
avListResult::avListResult(const WindowHost &host, omFormRes *form, omObject *object)
    : QWidget(host.window)
    , m_host(host)
    , m_form(form)
    , m_object(object)
    , m_objectId(object ? object->id : -1)
{
    // The setup methods below add total controls to m_totalsLayout and set up the buttons, so the
    // widgets have to exist first.
    buildForm();
    m_colours = std::make_unique<rowColours>(host, object);
    if (form && object) {
        setupFields();
        setupPostCalcs();
        setupResultColumns();
        setupPostCondition();
        setupMenu();
    }
    // The column count comes first, as the table takes header items only for columns it has.
    // m_headers and m_headerKeys run in parallel, one entry per column.
    m_table->setColumnCount(m_headers.size());
    for (int i = 0; i < m_headers.size(); ++i) {
        auto header = new QTableWidgetItem(m_headers.at(i));
        header->setData(Qt::UserRole, m_headerKeys.at(i));
        m_table->setHorizontalHeaderItem(i, header);
    }
    // Users cannot drag the widths; they are set by code after each fill.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);

    connect(m_table, &QWidget::customContextMenuRequested, this, &avListResult::listContextMenu);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &avListResult::listSelectionChanged);
    connect(m_prev, &QPushButton::clicked, this, &avListResult::gotoPreviousPage);
    connect(m_next, &QPushButton::clicked, this, &avListResult::gotoNextPage);
    // Page Up and Page Down act through the buttons, so a disabled or hidden button switches its
    // key off too.
    m_prev->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
}

// Defaulted here, where rowColours is a complete type, since a std::unique_ptr needs that to
// delete its object.
avListResult::~avListResult() = default;

// Builds the parts that do not depend on the fields. Columns, total controls and menu entries are
// added later by the setup methods. Widgets are given a parent or a layout, so Qt deletes them
// with this one.
void avListResult::buildForm()
{
    setObjectName(QStringLiteral("avListResult"));
    resize(410, 254);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tab_List"));
    // Created without a parent because addTab below hands it to the tab widget.
    auto page = new QWidget();
    page->setObjectName(QStringLiteral("tabList"));
    auto pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("layoutTab"));
    pageLayout->setContentsMargins(3, 3, 3, 3);

    auto top = new QWidget(page);
    top->setObjectName(QStringLiteral("modalTop"));
    auto buttons = new QHBoxLayout(top);
    buttons->setObjectName(QStringLiteral("layoutButtons_2"));
    buttons->setContentsMargins(0, 0, 0, 3);
    m_create = new QPushButton(trc(QStringLiteral("Create")), top);
    m_create->setObjectName(QStringLiteral("btn_Create"));
    m_edit = new QPushButton(trc(QStringLiteral("Edit")), top);
    m_edit->setObjectName(QStringLiteral("btn_Edit"));
    auto filler = new QFrame(top);
    filler->setObjectName(QStringLiteral("btn_Up"));
    auto fillerLayout = new QHBoxLayout(filler);
    fillerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    fillerLayout->setContentsMargins(0, 0, 0, 0);
    m_documents = new QToolButton(top);
    m_documents->setObjectName(QStringLiteral("btn_Documents"));
    m_documents->setText(trc(QStringLiteral("Documents")));
    // Documents are made by the office: without one in the program the button says why not.
    const QString officeMissing = OfficeSession::documentsUnavailableText();
    m_documents->setEnabled(officeMissing.isEmpty());
    m_documents->setToolTip(officeMissing);
    connect(m_documents, &QToolButton::clicked, this, &avListResult::btnDocumentsClicked);
    // Hidden until setDocumentsButtonVisible or ProcessTemplatesList decides that it should show.
    m_documents->hide();
    buttons->addWidget(m_create);
    buttons->addWidget(m_edit);
    buttons->addWidget(filler, 1);
    buttons->addWidget(m_documents);

    m_table = makeRowList(page);
    // This policy makes the table emit customContextMenuRequested, which the constructor connects
    // to listContextMenu.
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    auto paging = new QFrame(page);
    paging->setObjectName(QStringLiteral("framePaging"));
    auto pagingLayout = new QHBoxLayout(paging);
    pagingLayout->setObjectName(QStringLiteral("horizontalLayout_3"));
    pagingLayout->setContentsMargins(0, 1, 0, 0);
    m_prev = new QPushButton(QIcon(QStringLiteral(":/btn/img/btn/prev.png")), QString(), paging);
    m_prev->setObjectName(QStringLiteral("btn_Prev"));
    m_prev->setEnabled(false);
    m_next = new QPushButton(QIcon(QStringLiteral(":/btn/img/btn/next.png")), QString(), paging);
    m_next->setObjectName(QStringLiteral("btn_Next"));
    m_counter = new QLabel(paging);
    m_counter->setObjectName(QStringLiteral("labelRecCount"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto probe = new QLineEdit(paging);
    probe->setObjectName(QStringLiteral("widget4height"));
    // With a maximum width of 0 the line edit takes no visible room; it is there so that FillData
    // can use its height as the row height.
    probe->setMaximumWidth(0);
    m_heightProbe = probe;
    pagingLayout->addStretch(1);
    pagingLayout->addWidget(m_prev);
    pagingLayout->addWidget(m_next);
    pagingLayout->addWidget(m_counter, 1);
    pagingLayout->addWidget(m_heightProbe);

    pageLayout->addWidget(top);
    pageLayout->addWidget(m_table, 1);
    pageLayout->addWidget(paging);
    m_totalsLayout = new flowLayout(-1, -1, -1);
    pageLayout->addLayout(m_totalsLayout);
    tabs->addTab(page, m_form ? m_form->name : QString());
    layout->addWidget(tabs);
    if (m_form && m_form->hideRecordCount)
        m_counter->hide();
}

// Works in two passes. The first goes through the form's fields and collects totals, go-to targets
// and the ids meant for the list; the second turns those ids into columns. A field can have a
// total or a go-to target without being a column.
void avListResult::setupFields()
{
    for (omFormResField *formField : qAsConst(m_form->fields)) {
        // A form field whose id the object does not have is left out of everything.
        omField *field = m_object->fieldById(formField->id);
        if (!field)
            continue;
        int totalMode = 0;
        // Both kinds must agree before the form field is cast to the class that holds totalMode;
        // otherwise the mode stays 0 and the field gets no total.
        if (formField->kind == FFT_Number && field->kind == FFT_Number)
            totalMode = static_cast<omFormResNumberField *>(formField)->totalMode;
        else if (formField->kind == FFT_Calculation && field->kind == FFT_Calculation)
            totalMode = static_cast<omFormResCalcField *>(formField)->totalMode;
        const int decimals = field->kind == FFT_Number ? static_cast<omNumberField *>(field)->decimals
                             : field->kind == FFT_Calculation ? static_cast<omCalcField *>(field)->decimals
                                                                : 0;
        // Mode 1 gives the total a control of its own under the table, mode 2 puts it in the extra
        // last row of the table.
        if (totalMode == 1) {
            auto total = new ctrlTotal(field->fullName(), field->name, decimals, this);
            m_fieldTotals << qMakePair(field->id, total);
            m_totalsLayout->addWidget(total);
        } else if (totalMode == 2) {
            // Kept in a map sorted by full name. The request and the reading of the answer both
            // walk this map, which is what keeps their positions equal.
            m_fieldRowTotals.insert(field->fullName(), {field->id, decimals});
        }
        if (formField->kind == FFT_Object) {
            const int target = static_cast<omFormResObjField *>(formField)->gotoId;
            if (target != -1) {
                // m_gotoFieldIds and gotoPaths grow together, because fillRow finds a field's
                // linked id by its position in that list.
                m_gotoFieldIds << field->id;
                m_gotoTargetIds.insert(field->id, target);
                gotoPaths << listParts::withoutLastStep(m_host.structure->fieldColumnPath(m_object, field, QString()));
            }
        }
        if (formField->inList())
            m_candidateIds << field->id;
    }
    // The ids were collected from fields found above, so fieldById is not tested again here.
    for (const int id : qAsConst(m_candidateIds)) {
        omField *field = m_object->fieldById(id);
        if (field->kind == FFT_Label || field->kind == FFT_Paint)
            continue;
        // Password fields get no column, and no path is added for them to columnPaths.
        if (field->kind == FFT_String && static_cast<omStringField *>(field)->subtype == SS_Password)
            continue;
        const omField *shown = field;
        // For a link to a field, the caption and the picture test use the field it finally leads
        // to. If the link leads nowhere, there is no column.
        if (field->kind == FFT_LinkToField) {
            shown = m_host.structure->resolveLinkedField(m_object, field);
            if (!shown)
                continue;
        }
        // The index is taken before the append, so it is the number of the column being added.
        // m_columnFields, columnPaths, m_headers and m_headerKeys must each gain one entry here to
        // stay in step.
        const int column = m_columnFields.size();
        m_columnFields << field;
        columnPaths << m_host.structure->fieldColumnPath(m_object, field, QString());
        m_headers << listParts::caption(field, shown);
        m_headerKeys << field->fullName();
        // Widths and picture keys are stored by column number; a column missing from both is sized
        // and shown as plain text.
        if (field->kind == FFT_String && static_cast<omStringField *>(field)->columnWidth != 0)
            m_columnWidths.insert(column, static_cast<omStringField *>(field)->columnWidth);
        else if (isPictureSwitch(shown))
            m_pictureColumns.insert(column, field->name);
    }
}

// Gives each post-calculation its column and sorts the operands of its formula: number fields of
// the object itself, or result fields of the form. Own fields that have no column are listed in
// extraOperandPaths so their values can be fetched with the rows.
void avListResult::setupPostCalcs()
{
    if (m_form->postCalcs.isEmpty())
        return;
    omLinkTree tree(m_host.structure);
    for (omField *field : qAsConst(m_object->fields)) {
        if (isNumberKind(field))
            tree.build(m_objectId, field, QString(), QString(), -1, true);
    }
    // Starts one below the first post-calculation column, as the loop increments before use. With
    // 5 field columns and 2 result fields it starts at 6, so the first post-calculation gets
    // column 7, right after columns 0 to 6.
    int column = m_columnFields.size() + m_form->resultFields.size() - 1;
    for (const omFormResPostCalc *postCalc : qAsConst(m_form->postCalcs)) {
        m_postCalcColumns.insert(postCalc->fullName(), ++column);
        for (const QString &name : postCalc->formulaOperands()) {
            const int index = tree.indexOfPath(name);
            // Fields of linked objects cannot be operands of a row: only the object's own count.
            if (index < 0 || tree.fieldIds.value(index).first != m_objectId) {
                // A name that is no own field may still be a result field; its value is already
                // among the row's cells, so only the id is noted.
                if (const omFormResResField *result = m_form->resultFieldByName(name))
                    m_operandResultFieldIds << result->id;
                continue;
            }
            const int fieldId = tree.fieldIds.value(index).second;
            m_operandFieldIds << fieldId;
            // An operand that is already a column is read from that column's cell; one without a
            // column needs a cell of its own.
            bool shown = false;
            for (const omField *field : qAsConst(m_columnFields))
                shown = shown || field->id == fieldId;
            if (!shown) {
                // Names and paths are added in pairs: fillRow matches the extra cells of a row to
                // the names by position.
                extraOperandNames << name;
                extraOperandPaths << m_host.structure->fieldColumnPath(m_object, m_object->fieldById(fieldId), QString());
            }
        }
        // Only formulas listed here are summed by postCalcTexts.
        if (postCalc->totalMode != 0)
            m_postCalcTotalKinds.insert(postCalc->fullName(), postCalc->totalMode);
    }
}

// Appends the headers of the result fields and then of the post-calculations, after those of the
// list fields. fillRow places its cells in this same order.
void avListResult::setupResultColumns()
{
    for (const omFormResResField *result : qAsConst(m_form->resultFields)) {
        m_headers << result->name;
        m_headerKeys << result->fullName();
        // The modes mean the same as for fields: 1 is a control under the table, 2 is a cell in
        // the totals row.
        if (result->totalMode == 1) {
            auto total = new ctrlTotal(result->fullName(), result->name, result->decimals, this);
            m_resultTotals << total;
            m_totalsLayout->addWidget(total);
        } else if (result->totalMode == 2) {
            m_resultRowTotals.insert(result->fullName(), {result->id, result->decimals});
        }
    }
    for (const omFormResPostCalc *postCalc : qAsConst(m_form->postCalcs)) {
        m_headers << postCalc->name;
        m_headerKeys << postCalc->fullName();
        if (postCalc->totalMode == 1) {
            auto total = new ctrlTotal(postCalc->fullName(), postCalc->name, postCalc->decimals, this);
            m_postCalcTotals << total;
            m_totalsLayout->addWidget(total);
        } else if (postCalc->totalMode == 2) {
            m_postCalcRowTotals.insert(postCalc->fullName(), {postCalc->id, postCalc->decimals});
        }
    }
}

// Looks for terms that compare a result field with an own number field in brackets, and lists the
// names and paths of those fields. Such a term needs the field's value from the record, so it has
// to be requested too.
void avListResult::setupPostCondition()
{
    if (m_form->postCondition.isEmpty())
        return;
    omLinkTree tree(m_host.structure);
    for (omField *field : qAsConst(m_object->fields)) {
        if (isNumberKind(field))
            tree.build(m_objectId, field, QString(), QString(), -1, true);
    }
    for (const QString &term : m_form->postCondTerms()) {
        // A usable term splits into left side, operator and right side, and its left side must
        // name a result field.
        const QStringList parts = omFormRes::splitCondition(term);
        if (parts.size() != 3 || !m_form->resultFieldByName(parts.at(0)))
            continue;
        const QString value = parts.at(2).trimmed();
        // Without brackets the right side is not a field name, so there is no operand to fetch.
        if (!value.startsWith(QLatin1Char('[')) || !value.endsWith(QLatin1Char(']')))
            continue;
        const QString name = QString(value).remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        // With "[Price]" as the right side the tree is searched for "Price". Fields of linked
        // objects are passed over, as in setupPostCalcs.
        const int index = tree.indexOfPath(name);
        if (index < 0 || tree.fieldIds.value(index).first != m_objectId)
            continue;
        postCondOperandNames << name;
        postCondOperandPaths << m_host.structure->fieldColumnPath(m_object, tree.fields.value(index), QString());
    }
}

// Decides which actions the form allows, then fills the context menu with the go-to targets and,
// if the form has that button, Delete.
void avListResult::setupMenu()
{
    // The form is editable when at least one field of the object lies on one of its edit tabs.
    // Create and Edit need this as well as their button in the form.
    bool editable = false;
    if (!m_form->editTabs.isEmpty()) {
        for (const omField *field : qAsConst(m_object->fields))
            editable = editable || m_form->editTabs.contains(field->tab);
    }
    const bool create = editable && m_form->buttons.contains(FB_Create);
    const bool edit = editable && m_form->buttons.contains(FB_Edit);
    m_create->setVisible(create);
    m_edit->setVisible(edit);
    // Connected only when allowed, so Insert and double-click do nothing in a form without the
    // matching button.
    if (create) {
        m_create->setShortcut(QKeySequence(Qt::Key_Insert));
        connect(m_create, &QPushButton::clicked, this, &avListResult::btnCreateClicked);
    }
    if (edit) {
        connect(m_edit, &QPushButton::clicked, this, &avListResult::btnEditClicked);
        connect(m_table, &QTableWidget::itemDoubleClicked, this, &avListResult::listItemDoubleClicked);
    }
    m_menu = new QMenu(this);
    for (const int fieldId : qAsConst(m_gotoFieldIds)) {
        const int target = m_gotoTargetIds.value(fieldId);
        QAction *action = nullptr;
        // A target id is tried as an object first and as a form second. If it is neither, no entry
        // is made.
        if (const omObject *object = m_host.structure->getObject(target)) {
            const QString icon = object->type == OT_List   ? QStringLiteral(":/om/img/om/obj_list.png")
                                 : object->type == OT_EqualLink ? QStringLiteral(":/om/img/om/obj_link.png")
                                                           : QString();
            action = m_menu->addAction(QIcon(icon), object->name);
        } else if (const omForm *form = m_host.structure->getForm(target)) {
            action = m_menu->addAction(QIcon(QStringLiteral(":/om/img/om/form.png")), form->name);
        }
        if (!action)
            continue;
        // The action carries both ids as text, for example "12:40" for field 12 and target 40;
        // gotoActionTriggered splits it again.
        action->setData(QStringLiteral("%1:%2").arg(fieldId).arg(target));
        connect(action, &QAction::triggered, this, &avListResult::gotoActionTriggered);
    }
    if (m_form->buttons.contains(FB_Delete)) {
        m_menu->addSeparator();
        m_menu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")), this,
                          &avListResult::deleteOne);
    }
}

// At least 1, because FillData divides by it.
int avListResult::pageSize() const
{
    return qMax(1, m_host.project->pageSize);
}

// The values of these paths belong right after the list columns in each row, where fillRow hands
// them to the row colours.
QStringList avListResult::colourOperandPaths() const
{
    return m_colours->operandPaths();
}

QString avListResult::buildListRequest() const
{
    return areaList::sortValueOf(m_host, m_object);
}

// Also stores the offset. Page 3 with 50 rows a page skips 50 * (3 - 1) = 100 rows, so the part
// holds 50 and 100. A page below 1 counts as page 1.
QString avListResult::pagingRequestPart()
{
    m_offset = pageSize() * (qMax(1, m_page) - 1);
    return QString::number(pageSize()) + Req::Pair + QString::number(m_offset);
}

// Items read "id:decimals". Totals with a control come first, then those of the totals row in map
// order; fillTotals reads the answer in exactly this order.
QString avListResult::totalsRequestPart() const
{
    QStringList items;
    for (const auto &total : m_fieldTotals)
        items << QStringLiteral("%1:%2").arg(total.first).arg(total.second->decimals);
    for (const RowTotal &total : m_fieldRowTotals)
        items << QStringLiteral("%1:%2").arg(total.id).arg(total.decimals);
    return items.join(Req::Item);
}

// The table has one extra last row when this is true, even if no total has a value to show. Code
// that counts rows or handles a clicked row has to allow for it.
bool avListResult::hasTotalsRow() const
{
    return !m_fieldRowTotals.isEmpty() || !m_resultRowTotals.isEmpty() || !m_postCalcRowTotals.isEmpty();
}

QList<ctrlTotal *> avListResult::totalControls() const
{
    QList<ctrlTotal *> controls;
    for (const auto &total : m_fieldTotals)
        controls << total.second;
    return controls + m_resultTotals + m_postCalcTotals;
}

// The decimals are kept between 0 and Req::MaxDecimals before formatting.
QString avListResult::localNumber(double value, int decimals) const
{
    return DecimalRound::localized(QLocale(), value, qBound(0, decimals, Req::MaxDecimals));
}

// The answer has six parts: total count, filtered count, page, rows, field totals and result
// totals. A recordIdToSelect of -1 asks for no record. With allRows the answer holds all the rows
// and the page is cut out here instead of by the request.
void avListResult::FillData(const QString &answer, int recordIdToSelect, bool warn, bool allRows)
{
    m_table->clearContents();
    m_table->setRowCount(0);
    // Row height follows the hidden line edit.
    m_heightProbe->adjustSize();
    m_table->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());
    // Row colours are collected again by fillRow, so those of the previous page must go first.
    m_colours->clear();

    const QStringList parts = Req::splitKeep(answer, Req::Part);
    // An answer of another shape is logged and leaves the table empty; the counts and the page
    // stay as they were.
    if (parts.size() != 6) {
        QStringList quoted;
        for (const QString &part : parts)
            quoted << QLatin1Char('"') + part + QLatin1Char('"');
        qDebug().noquote() << "aList/avListResult" << Q_FUNC_INFO << "list.count() != 6"
                           << QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
        updatePaging();
        return;
    }
    int number = 0;
    // A count that cannot be read or is negative becomes 0.
    m_totalCount = Req::readInt(parts.at(0), &number) && number > 0 ? number : 0;
    m_filteredCount = Req::readInt(parts.at(1), &number) && number > 0 ? number : 0;
    // An empty object answers page 0: the next request must still ask for the first page.
    m_page = Req::readInt(parts.at(2), &number) && number > 1 ? number : 1;
    // Divides rounding up: 101 records with 50 a page give (101 + 49) / 50 = 3 pages, and 0
    // records give 0.
    m_pageCount = (m_totalCount + pageSize() - 1) / pageSize();
    m_filteredPageCount = (m_filteredCount + pageSize() - 1) / pageSize();

    QList<Row> rows;
    for (const QString &text : Req::splitDrop(parts.at(3), Req::Item)) {
        Row row{-1, Req::splitKeep(text, Req::Pair)};
        // An unreadable id becomes -1, which fillRow refuses. The row still takes its place in the
        // table but stays blank.
        if (!Req::readInt(row.cells.first(), &row.recordId))
            row.recordId = -1;
        rows << row;
    }
    if (allRows) {
        // Every remaining row came: show the page that holds the record to select, else the
        // page asked for.
        int found = -1;
        for (int i = 0; i < rows.size() && found < 0 && recordIdToSelect != -1; ++i)
            found = rows.at(i).recordId == recordIdToSelect ? i : -1;
        // With 25 rows a page, a record at index 57 is on page 57 / 25 + 1 = 3, and the cut below
        // takes the rows from index 50.
        if (found >= 0)
            m_page = found / pageSize() + 1;
        // The inner qMax keeps the upper bound at 1 or more, so the range stays valid when no
        // record passes the filter.
        m_page = qBound(1, m_page, qMax(1, m_filteredPageCount));
        rows = rows.mid((m_page - 1) * pageSize(), pageSize());
    }
    // Totals are written with a decimal point, which leaves the comma free as separator.
    const QStringList fieldValues = Req::splitKeep(parts.at(4), QStringLiteral(","));
    const QStringList resultValues = Req::splitKeep(parts.at(5), QStringLiteral(","));

    // Without rows the totals are cleared rather than read from the answer.
    if (rows.isEmpty()) {
        for (ctrlTotal *total : totalControls())
            total->clear();
        totalsRowTexts.clear();
        m_table->resizeColumnsToContents();
        updatePaging();
        if (recordIdToSelect != -1 && warn)
            m_host.messages->showMessage(trc(QStringLiteral("Record is out of filter range.")), 1);
        return;
    }

    // The totals row is reserved at the end now and filled by fillTotals at the end.
    m_table->setRowCount(rows.size() + (hasTotalsRow() ? 1 : 0));
    // Updates are off and the table is hidden while cells are placed, so it is not redrawn for
    // each one; both are undone once the rows are final.
    m_table->setUpdatesEnabled(false);
    m_table->hide();
    m_table->clearSelection();
    // The pictures are fetched only if some column shows them.
    const QHash<QString, QString> pictures =
        m_pictureColumns.isEmpty() ? QHash<QString, QString>() : areaList::resourcePictures(m_host);
    // fillRow appends one value per row, so the lists must start empty.
    postCalcValues.clear();
    QHash<QString, double> sums;
    for (int row = 0; row < rows.size(); ++row)
        fillRow(row, rows.at(row), recordIdToSelect, pictures, &sums);
    // Colours were collected by row number. They have to be painted before applyPostCondition
    // removes rows and shifts the numbers.
    m_colours->paint(m_table);
    applyPostCondition();
    // Runs after the removal, so that the counter shows the rows that are left.
    updatePaging();
    m_table->setUpdatesEnabled(true);
    m_table->show();
    // Needs the final row count, because the totals go into whatever row is last now.
    fillTotals(fieldValues, resultValues, sums);
    areaList::fitColumns(m_table, m_columnWidths, m_pictureColumns);

    // Nothing is selected when the wanted record is not among the rows left, or none was asked
    // for. The first row is then selected, and a caller that wanted a certain record can have the
    // user told.
    if (m_table->rowCount() > 0 && m_table->selectedItems().isEmpty()) {
        if (QTableWidgetItem *first = m_table->item(0, 0)) {
            m_table->setCurrentItem(first);
            first->setSelected(true);
        }
        if (recordIdToSelect != -1 && warn)
            m_host.messages->showMessage(trc(QStringLiteral("Record is out of filter range.")), 1);
    }
}

// The cells of a row are the record id, the list columns, the colour operands, the linked ids, the
// extra operands and the result values. A row with another number of cells or without an id is
// refused with false and stays blank.
bool avListResult::fillRow(int row, const Row &data, int recordIdToSelect, const QHash<QString, QString> &pictures,
                           QHash<QString, double> *sums)
{
    const QStringList &cells = data.cells;
    const int columns = m_columnFields.size();
    // With 3 columns, 2 colour operands, 1 go-to field, 1 extra operand and 2 result fields, the
    // groups start at 1, 4, 6, 7 and 8, and the row must have 10 cells.
    const int colourFirst = 1 + columns;
    const int gotoFirst = colourFirst + m_colours->operandCount();
    const int extraFirst = gotoFirst + m_gotoFieldIds.size();
    const int resultFirst = extraFirst + extraOperandNames.size();
    if (cells.size() != resultFirst + m_form->resultFields.size() || data.recordId == -1)
        return false;
    const int recordId = data.recordId;
    const bool selected = recordId == recordIdToSelect;
    QHash<QString, QString> operands;
    const QFontMetrics metrics(m_table->font());
    // Each placed item carries the record id under Qt::UserRole; selection and double-click read
    // it back from there.
    auto place = [&](int column, QTableWidgetItem *item) {
        item->setData(Qt::UserRole, recordId);
        listParts::placeCell(m_table, row, column, item, selected);
    };

    for (int c = 0; c < columns; ++c) {
        const omField *field = m_columnFields.at(c);
        const QString raw = cells.at(1 + c);
        const QString text = m_host.structure->formatFieldValue(raw, m_object, field, true, false);
        // Formulas get the raw value, since the formatted text may hold grouping or other display
        // marks.
        if (m_operandFieldIds.contains(field->id))
            operands.insert(field->fullName(), raw);
        place(c, listParts::makeCell(text, recordId, m_host.structure->columnAlignment(m_object, field),
                                     m_pictureColumns.contains(c), pictures, &m_iconCache, m_columnWidths.value(c),
                                     metrics, QBrush()));
    }
    m_colours->addRow(row, cells, colourFirst);
    for (int i = 0; i < m_gotoFieldIds.size(); ++i) {
        int linked = -1;
        // An unreadable linked id is kept as -1, the same value gotoActionTriggered uses when it
        // finds no link.
        if (!Req::readInt(cells.at(gotoFirst + i), &linked))
            linked = -1;
        // Stored by field and then by record, so that go-to works for whichever row is selected
        // later.
        m_gotoTargets[m_gotoFieldIds.at(i)].insert(recordId, linked);
    }
    // These values serve the formulas only and are not shown.
    for (int i = 0; i < extraOperandNames.size(); ++i)
        operands.insert(extraOperandNames.at(i), cells.at(extraFirst + i));

    int column = columns;
    for (int i = 0; i < m_form->resultFields.size(); ++i, ++column) {
        const omFormResResField *result = m_form->resultFields.at(i);
        const QString value = cells.at(resultFirst + i);
        if (m_operandResultFieldIds.contains(result->id))
            operands.insert(result->fullName(), value);
        double number = 0;
        // Zero and unreadable values both show as an empty cell.
        const bool filled = readPlain(value, &number) && number != 0;
        auto item = new QTableWidgetItem(filled ? localNumber(number, result->decimals) : QString());
        item->setData(Qt::TextAlignmentRole, rightCentred);
        place(column, item);
    }

    // Comes last because a formula may use list fields, extra operands and result fields, and all
    // of them are in operands only now.
    const QStringList texts = postCalcTexts(operands, sums);
    const QString group = QLocale().groupSeparator();
    for (int i = 0; i < texts.size(); ++i, ++column) {
        auto item = new QTableWidgetItem(texts.at(i));
        item->setData(Qt::TextAlignmentRole, rightCentred);
        place(column, item);
        // Collected under "[name]" for the rows as filled, without grouping but with the local
        // decimal mark: "1,234.5" is kept as "1234.5" in an English locale.
        postCalcValues[QLatin1Char('[') + m_form->postCalcs.at(i)->fullName() + QLatin1Char(']')]
            << QString(texts.at(i)).remove(group);
    }
    return true;
}

QStringList avListResult::postCalcFieldOperands() const
{
    QStringList names;
    for (const int fieldId : m_operandFieldIds) {
        if (const omField *field = m_object->fieldById(fieldId))
            names << field->fullName();
    }
    return names;
}

// Puts the operand values into each formula, calculates it and returns the texts in the order of
// m_form->postCalcs. Results of formulas with a total are also added to sums, which callers keep
// from row to row.
QStringList avListResult::postCalcTexts(const QHash<QString, QString> &operands, QHash<QString, double> *sums) const
{
    QStringList texts;
    for (const omFormResPostCalc *postCalc : qAsConst(m_form->postCalcs)) {
        for (const QString &name : postCalc->formulaOperands()) {
            // A missing operand is only logged; its bracketed name stays in the formula.
            if (!operands.contains(name))
                qDebug().noquote() << "aList/avListResult" << Q_FUNC_INFO << "!postCalcOperandValues_row.contains"
                                   << QLatin1Char('"') + name + QLatin1Char('"');
        }
        QString formula = postCalc->formula;
        // Empty values count as 0: "[A]*[B]" with A = 3 and B empty becomes "3*0".
        for (auto it = operands.constBegin(); it != operands.constEnd(); ++it)
            formula.replace(QLatin1Char('[') + it.key() + QLatin1Char(']'),
                            it.value().isEmpty() ? QStringLiteral("0") : it.value());
        bool error = false;
        QStringList errors;
        const QString result = usefulFunctions::instance
                                   ? usefulFunctions::instance->calculate(formula, &error, &errors, QString())
                                   : QString();
        double number = 0;
        // A result that does not read as a number gives an empty text and adds 0 to the sum.
        const bool numeric = readPlain(result, &number);
        // The sum takes the unrounded number; rounding happens only for the text.
        if (sums && m_postCalcTotalKinds.contains(postCalc->fullName()))
            (*sums)[postCalc->fullName()] += numeric ? number : 0;
        texts << (numeric && number != 0 ? localNumber(number, postCalc->decimals) : QString());
    }
    return texts;
}

// Keeps the rows for which at least one term on a post-calculation holds, and removes the others.
// Terms on other fields are passed over here, and if no term names a post-calculation the table is
// left alone.
void avListResult::applyPostCondition()
{
    if (m_form->postCondition.isEmpty())
        return;
    qDebug().noquote() << "formRes->PostCondFormula:" << QLatin1Char('"') + m_form->postCondition + QLatin1Char('"');
    qDebug() << "tbl_List->rowCount:" << m_table->rowCount() << m_postCalcRowTotals.size();
    // The totals row is no record and must not be tested or removed.
    const int dataRows = m_table->rowCount() - (hasTotalsRow() ? 1 : 0);
    bool filtering = false;
    QList<bool> kept;
    for (int row = 0; row < dataRows; ++row) {
        bool keep = false;
        for (const QString &term : m_form->postCondTerms()) {
            const QStringList parts = omFormRes::splitCondition(term);
            if (parts.size() != 3 || !m_form->postCalcByName(parts.at(0)))
                continue;
            filtering = true;
            double bound = 0;
            const int column = m_postCalcColumns.value(parts.at(0), -1);
            if (!readPlain(parts.at(2), &bound) || column < 0)
                continue;
            const QTableWidgetItem *item = m_table->item(row, column);
            // A row left blank by fillRow has no item in this column and is kept.
            if (!item) {
                qDebug() << "!ui->tbl_List->item(r, col)" << row << column;
                keep = true;
                continue;
            }
            bool ok = false;
            // The cell is read back in the local format it was written in, while the bound in the
            // term is in plain format. The comparison therefore uses the value with the decimals
            // shown.
            const double cell = QLocale().toDouble(item->text(), &ok);
            if (!ok)
                continue;
            const QString &op = parts.at(1);
            keep = keep || (op == QLatin1String("=") && cell == bound) || (op == QLatin1String("!=") && cell != bound)
                   || (op == QLatin1String("<") && cell < bound) || (op == QLatin1String("<=") && cell <= bound)
                   || (op == QLatin1String(">") && cell > bound) || (op == QLatin1String(">=") && cell >= bound);
        }
        kept << keep;
    }
    if (!filtering)
        return;
    // Goes from the bottom up, so that a removal does not shift the rows still to be checked
    // against kept.
    for (int row = dataRows - 1; row >= 0; --row) {
        if (!kept.at(row))
            m_table->removeRow(row);
    }
}

// Writes totals from three sources: field totals and result totals from the answer, and
// post-calculation totals from the sums made while filling. Those with a control go there; the
// others are gathered in totalsRowTexts and written to the last row.
void avListResult::fillTotals(const QStringList &fieldValues, const QStringList &resultValues,
                              const QHash<QString, double> &sums)
{
    totalsRowTexts.clear();
    // Totals keep their positions; a list of another length than asked for clears them.
    const int fieldCount = m_fieldTotals.size() + m_fieldRowTotals.size();
    const bool fieldsFit = fieldValues.size() == fieldCount;
    for (int i = 0; i < m_fieldTotals.size(); ++i) {
        if (fieldsFit)
            m_fieldTotals.at(i).second->setValue(fieldValues.at(i));
        else
            m_fieldTotals.at(i).second->clear();
    }
    if (fieldsFit) {
        // Values for the totals row follow those of the controls: with 2 controls the first is at
        // index 2.
        int i = m_fieldTotals.size();
        for (auto it = m_fieldRowTotals.constBegin(); it != m_fieldRowTotals.constEnd(); ++it, ++i) {
            double value = 0;
            if (readPlain(fieldValues.at(i), &value) && value != 0)
                totalsRowTexts.insert(it.key(), localNumber(value, it.value().decimals));
        }
    }
    const bool resultsFit = resultValues.size() == m_resultTotals.size() + m_resultRowTotals.size();
    int next = 0;
    for (const omFormResResField *result : qAsConst(m_form->resultFields)) {
        if (result->totalMode == 0)
            continue;
        // Result totals come in the order of the form's result fields, counting only those with a
        // total mode. next therefore moves on for each of these, whichever place the total is
        // shown in.
        const QString value = resultsFit ? resultValues.at(next++) : QString();
        if (result->totalMode == 1) {
            for (ctrlTotal *total : qAsConst(m_resultTotals)) {
                if (total->key != result->fullName())
                    continue;
                if (resultsFit)
                    total->setValue(value);
                else
                    total->clear();
            }
        } else if (result->totalMode == 2) {
            double number = 0;
            if (readPlain(value, &number) && number != 0)
                totalsRowTexts.insert(result->fullName(),
                                      localNumber(number, m_resultRowTotals.value(result->fullName()).decimals));
        }
    }
    for (auto it = sums.constBegin(); it != sums.constEnd(); ++it) {
        for (ctrlTotal *total : qAsConst(m_postCalcTotals)) {
            // 17 significant digits carry a double without loss, so the rounding is left to the
            // control.
            if (total->key == it.key())
                total->setValue(QString::number(it.value(), 'g', 17));
        }
        if (m_postCalcRowTotals.contains(it.key()))
            totalsRowTexts.insert(it.key(), localNumber(it.value(), m_postCalcRowTotals.value(it.key()).decimals));
    }
    if (!hasTotalsRow())
        return;
    const int last = m_table->rowCount() - 1;
    for (auto it = totalsRowTexts.constBegin(); it != totalsRowTexts.constEnd(); ++it) {
        // A total whose field has no column of its own goes into column 0.
        int column = 0;
        for (int c = 0; c < m_headerKeys.size(); ++c) {
            if (m_headerKeys.at(c) == it.key()) {
                column = c;
                break;
            }
        }
        auto item = new QTableWidgetItem(it.value());
        item->setData(Qt::TextAlignmentRole, rightCentred);
        // With -1 as record id this cell cannot be taken for a record.
        item->setData(Qt::UserRole, -1);
        QFont bold = item->font();
        bold.setBold(true);
        item->setFont(bold);
        m_table->setItem(last, column, item);
    }
}

// The counter leaves out the totals row, but subtracts it only when the table has rows, so an
// empty table gives 0 and not -1. The buttons show when the unfiltered list has several pages, and
// are enabled by the position within the filtered ones.
void avListResult::updatePaging()
{
    const int rows = m_table->rowCount() - (hasTotalsRow() && m_table->rowCount() > 0 ? 1 : 0);
    m_counter->setText(trc(QStringLiteral("%1 of %2")).arg(rows).arg(m_totalCount));
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_filteredPageCount);
    m_prev->setVisible(m_pageCount > 1);
    m_next->setVisible(m_pageCount > 1);
}

// Changes the state only; the first page appears after the next request and FillData.
void avListResult::resetPaging()
{
    m_page = 1;
    m_filteredCount = 0;
    m_offset = 0;
}

// The counts are kept, so the counter reads 0 of the last known total.
void avListResult::clearList()
{
    m_table->clearContents();
    m_table->setRowCount(0);
    updatePaging();
}

void avListResult::setDocumentsButtonVisible(bool visible)
{
    m_documents->setVisible(visible);
}

void avListResult::btnDocumentsClicked()
{
    // An empty choice means no template, and nothing is emitted.
    const QString chosen = modalDocuments::chooseTemplate(m_host, m_object, m_form, availableTemplates);
    if (!chosen.isEmpty())
        emit ExportToOffice(chosen);
}

// Brings the template cache in line with the answer and takes over the templates that are usable.
// An answer that could not be applied leaves the list and the button as they were.
void avListResult::ProcessTemplatesList(const QByteArray &answer)
{
    const templateCache::ListResult result = templateCache::syncFromAnswer(
        m_host.project->projectFolder(m_host.project->projectName), m_form ? m_form->fullName() : QString(),
        m_form ? m_form->id : -1, Req::payloadText(answer), !m_host.project->isLocal(), m_host.office->officeSuites());
    if (!result.applied)
        return;
    availableTemplates = result.usable;
    m_documents->setVisible(!availableTemplates.isEmpty());
}

// Uses the current row, which may differ from the selected one. Without a current row, or with a
// blank one, the text is null.
QString avListResult::currentRecordText() const
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : m_table->item(row, 0);
    return item ? Req::cleanTyped(item->text()) : QString();
}

QString avListResult::totalPlaceholder(const QString &key)
{
    return QStringLiteral("[total.%1]").arg(key);
}

// Calls take for each total: first those with a control, then those of the totals row, for which
// inRow is true. totalsOfRows and totalsDecimals both go through it, so their keys match.
void avListResult::eachTotal(const std::function<void(const QString &key, int decimals, bool inRow)> &take) const
{
    for (const auto &total : m_fieldTotals)
        take(total.second->key, total.second->decimals, false);
    for (const ctrlTotal *total : m_resultTotals + m_postCalcTotals)
        take(total->key, total->decimals, false);
    for (const QMap<QString, RowTotal> *totals : {&m_fieldRowTotals, &m_resultRowTotals, &m_postCalcRowTotals}) {
        for (auto it = totals->constBegin(); it != totals->constEnd(); ++it)
            take(it.key(), it.value().decimals, true);
    }
}

// Names the fields whose values totalsOfRows needs. Formula operands are added only if a
// post-calculation has a total, and no name that is already listed is added again.
QStringList avListResult::totalsFieldOperands() const
{
    QStringList names;
    for (const auto &total : m_fieldTotals)
        names << total.second->key;
    names << m_fieldRowTotals.keys();
    if (!m_postCalcTotalKinds.isEmpty()) {
        for (const QString &name : postCalcFieldOperands()) {
            if (!names.contains(name))
                names << name;
        }
    }
    return names;
}

// Works out the totals from columns of plain values, keyed by field name, instead of taking them
// from an answer. The result maps each placeholder to its text.
QHash<QString, QString> avListResult::totalsOfRows(const QHash<QString, QStringList> &columns, int rows) const
{
    // The post-calculations with totals, row by row from the row's operands.
    QHash<QString, double> sums;
    if (!m_postCalcTotalKinds.isEmpty()) {
        QHash<QString, QString> operands;
        for (int row = 0; row < rows; ++row) {
            // value(row) gives an empty string past the end of a short column, which the formula
            // counts as 0. Each row overwrites the operands of the one before.
            for (auto it = columns.constBegin(); it != columns.constEnd(); ++it)
                operands.insert(it.key(), it.value().value(row));
            // Called for what it adds to sums; the returned texts are not needed.
            postCalcTexts(operands, &sums);
        }
    }
    const QString point = QLocale().decimalPoint();
    QHash<QString, QString> texts;
    eachTotal([&](const QString &key, int decimals, bool inRow) {
        const auto calculated = sums.constFind(key);
        double sum = calculated == sums.constEnd() ? 0 : calculated.value();
        const auto column = columns.constFind(key);
        // A column is added up only for keys without a formula sum. Unreadable values are skipped,
        // and qMin keeps the loop within a short column.
        if (calculated == sums.constEnd() && column != columns.constEnd()) {
            for (int row = 0, end = qMin(rows, column.value().size()); row < end; ++row) {
                double number = 0;
                if (readPlain(column.value().at(row), &number))
                    sum += number;
            }
        }
        // Without rows every total is empty. A zero is left empty for the totals row but shown for
        // a total with a control.
        const bool shown = rows > 0 && !(inRow && sum == 0);
        // Only the decimal point is made local: 12.5 with 2 decimals becomes "12,50" where the
        // comma is used.
        texts.insert(totalPlaceholder(key),
                     shown ? Req::fixedNumber(sum, qBound(0, decimals, Req::MaxDecimals)).replace(QLatin1Char('.'), point)
                           : QString());
    });
    return texts;
}

QHash<QString, int> avListResult::totalsDecimals() const
{
    QHash<QString, int> decimals;
    eachTotal([&decimals](const QString &key, int places, bool) { decimals.insert(totalPlaceholder(key), places); });
    return decimals;
}

// Keeps m_selectedId equal to the record of the selected row. It is -1 for no selection and for
// the totals row, and the actions below check it.
void avListResult::listSelectionChanged()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty() || (hasTotalsRow() && selected.first()->row() == m_table->rowCount() - 1)) {
        m_selectedId = -1;
        return;
    }
    bool ok = false;
    m_selectedId = selected.first()->data(Qt::UserRole).toInt(&ok);
    if (!ok)
        m_selectedId = -1;
}

// Takes the id from the item itself rather than from the selection. The totals row carries -1 and
// opens nothing, and a form without edit tabs has nothing to open.
void avListResult::listItemDoubleClicked(QTableWidgetItem *item)
{
    bool ok = false;
    const int id = item->data(Qt::UserRole).toInt(&ok);
    m_selectedId = ok ? id : -1;
    if (m_selectedId == -1 || m_form->editTabs.isEmpty())
        return;
    emit OpenModal(m_selectedId, m_form->editTabs.first());
}

void avListResult::btnCreateClicked()
{
    // There is no record yet, so -1 stands in place of its id.
    emit OpenModal(-1, 1);
}

void avListResult::btnEditClicked()
{
    if (m_selectedId != -1)
        emit OpenModal(m_selectedId, 1);
}

// No menu opens over empty space, a blank cell or the totals row. m_menu is null when the list was
// built without a form or an object.
void avListResult::listContextMenu(const QPoint &point)
{
    const QTableWidgetItem *item = m_table->itemAt(point);
    if (!m_menu || m_menu->isEmpty() || !item || (hasTotalsRow() && item->row() == m_table->rowCount() - 1))
        return;
    // The point is relative to the viewport, as itemAt expects, so the viewport has to map it to
    // the screen too.
    m_menu->exec(m_table->viewport()->mapToGlobal(point));
}

// Only asks for the deletion; the row stays until the list is filled again.
void avListResult::deleteOne()
{
    if (m_selectedId != -1)
        emit DeleteRecord(m_objectId, m_selectedId);
}

// One slot serves all go-to entries and tells them apart by the data of the action that sent the
// signal. The target goes out with the linked record id of the selected row, or -1 when none is
// known.
void avListResult::gotoActionTriggered()
{
    auto action = qobject_cast<QAction *>(sender());
    const QStringList pieces = action ? action->data().toString().split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                      : QStringList();
    int fieldId = 0;
    int target = 0;
    if (pieces.size() != 2 || !Req::readInt(pieces.at(0), &fieldId) || !Req::readInt(pieces.at(1), &target))
        return;
    emit Goto(target, m_gotoTargets.value(fieldId).value(m_selectedId, -1));
}

// Moves the page number ahead and leaves the request to the receiver of PageChanged. The button
// states set here last until FillData reads the page from the answer and calls updatePaging.
void avListResult::gotoNextPage()
{
    ++m_page;
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pageCount);
    emit PageChanged();
}

void avListResult::gotoPreviousPage()
{
    // Never goes below page 1, whatever calls the slot.
    m_page = qMax(1, m_page - 1);
    m_prev->setEnabled(m_page > 1);
    m_next->setEnabled(m_page < m_pageCount);
    emit PageChanged();
}
