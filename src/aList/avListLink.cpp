/*
 * Shows one page of an object's records as a form lays them out, with buttons, a goto menu, paging
 * and totals. The constructor turns the form's fields into columns, totals and goto targets; the
 * owner builds its request from those lists and the request-part methods, and FillData reads the
 * answer back by position, so both sides must keep the same order. User actions leave as signals
 * and change no data here. Object id 0 is a special case: the table then names the project's
 * objects and forms and no answer is needed. Selection, clicks and menu actions share
 * selectedRecordId, where -1 means no record.
 */
#include "avListLink.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omFormLink.h"
#include "OM/formLinkField/omFormLinkCalcField.h"
#include "OM/formLinkField/omFormLinkNumberField.h"
#include "OM/formLinkField/omFormLinkObjField.h"
#include "OM/omObject.h"
#include "aList/areaList.h"
#include "aList/listParts.h"
#include "aList/rowColours.h"
#include "classes/Translator.h"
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
#include "widgets/eventEater.h"

#include <QAction>
#include <QBrush>
#include <QDebug>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// The caption goes through trc here, so callers pass the untranslated text.
QToolButton *toolButton(const QString &name, const QString &text, QWidget *parent)
{
    auto button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(trc(text));
    return button;
}

} // namespace

avListLink::avListLink(const WindowHost &host, omFormLink *form, omObject *object, bool showTopBar)
    : QWidget(host.window)
    , objectId(form ? form->objectId : -1)
    , m_host(host)
    , m_form(form)
    , m_object(object)
{
    // The order matters: setupColumns fills the table and totals layout that buildForm makes, and
    // setupButtons reads the column and goto lists that setupColumns collects.
    buildForm(showTopBar);
    setupColumns();
    // The object is built for id 0 as well, only without an object to read, because FillData uses
    // m_colours without a null check.
    m_colours = std::make_unique<rowColours>(m_host, objectId == 0 ? nullptr : m_object);
    operandPaths = m_colours->operandPaths();
    setupButtons();
}

avListLink::~avListLink() = default;

void avListLink::buildForm(bool showTopBar)
{
    setObjectName(QStringLiteral("avListLink"));
    resize(410, 254);
    auto layout = makeBox(QBoxLayout::TopToBottom, this, QStringLiteral("verticalLayout"), 0, QMargins());
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_List"));
    auto page = new QWidget();
    page->setObjectName(QStringLiteral("tabList"));
    auto pageLayout = makeBox(QBoxLayout::TopToBottom, page, QStringLiteral("layoutTab"), 0, QMargins(3, 3, 3, 2));

    m_topBar = new QWidget(page);
    m_topBar->setObjectName(QStringLiteral("modalTop"));
    auto buttons = makeBox(QBoxLayout::LeftToRight, m_topBar, QStringLiteral("layoutButtons_2"), 0, QMargins(0, 0, 0, 3));
    m_create = toolButton(QStringLiteral("btn_Create"), QStringLiteral("Create"), m_topBar);
    m_edit = toolButton(QStringLiteral("btn_Edit"), QStringLiteral("Edit"), m_topBar);
    m_copy = toolButton(QStringLiteral("btn_Copy"), QStringLiteral("Copy"), m_topBar);
    auto filler = new QFrame(m_topBar);
    filler->setObjectName(QStringLiteral("btn_Up"));
    makeBox(QBoxLayout::LeftToRight, filler, QStringLiteral("horizontalLayout"), 0, QMargins());
    m_documents = toolButton(QStringLiteral("btn_Documents"), QStringLiteral("Documents"), m_topBar);
    // Stays hidden until setDocumentsVisible shows it, which ProcessTemplatesList does once there
    // are templates to offer.
    m_documents->hide();
    buttons->addWidget(m_create);
    buttons->addWidget(m_edit);
    buttons->addWidget(m_copy);
    buttons->addWidget(filler, 1);
    buttons->addWidget(m_documents);
    m_showTopBar = showTopBar;
    m_topBar->setVisible(showTopBar);

    m_table = makeRowList(page);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    m_paging = new QFrame(page);
    m_paging->setObjectName(QStringLiteral("framePaging"));
    auto paging = makeBox(QBoxLayout::LeftToRight, m_paging, QStringLiteral("horizontalLayout_3"), 0, QMargins(0, 1, 0, 0));
    m_prev = new QPushButton(QIcon(QStringLiteral(":/btn/img/btn/prev.png")), QString(), m_paging);
    m_prev->setObjectName(QStringLiteral("btn_Prev"));
    m_prev->setEnabled(false);
    m_next = new QPushButton(QIcon(QStringLiteral(":/btn/img/btn/next.png")), QString(), m_paging);
    m_next->setObjectName(QStringLiteral("btn_Next"));
    m_counter = new QLabel(m_paging);
    m_counter->setObjectName(QStringLiteral("labelRecCount"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_counter->setVisible(!m_form || !m_form->hideRecordCount);
    // A line edit of zero width, never seen by the user. Its height under the current font and
    // style becomes the row height of the table.
    auto probe = new QLineEdit(m_paging);
    probe->setObjectName(QStringLiteral("widget4height"));
    probe->setMaximumWidth(0);
    m_heightProbe = probe;
    paging->addStretch(1);
    paging->addWidget(m_prev);
    paging->addWidget(m_next);
    paging->addWidget(m_counter, 1);
    paging->addWidget(m_heightProbe);

    pageLayout->addWidget(m_topBar);
    pageLayout->addWidget(m_table, 1);
    pageLayout->addWidget(m_paging);
    // Takes the total boxes that setupColumns adds for totalled fields; without such fields it
    // stays empty.
    m_totalsLayout = new flowLayout();
    pageLayout->addLayout(m_totalsLayout);
    m_tabs->addTab(page, m_form ? m_form->name : trc(QStringLiteral("List")));
    layout->addWidget(m_tabs);
    setTabOrder(m_tabs, m_create);
    setTabOrder(m_create, m_edit);
    setTabOrder(m_edit, m_documents);
    setTabOrder(m_documents, m_table);
    setTabOrder(m_table, m_prev);
    setTabOrder(m_prev, m_next);
}

void avListLink::setupColumns()
{
    // Leaves every list empty, which setupButtons later takes as the sign that there are no
    // records to show or edit.
    if (!m_form || !m_object || objectId == 0)
        return;
    // A form field can play three separate parts: total, goto target and column. Totals and goto
    // targets are collected before the inList check, so a field that is not shown can still have
    // either.
    for (omFormLinkField *formField : qAsConst(m_form->fields)) {
        omField *field = m_object->fieldById(formField->id);
        if (!field)
            continue;
        // Totals: a Number or Calculation form field of the same kind as its object field.
        bool total = false;
        int decimals = 0;
        // Both kinds are compared because the casts below are unchecked: a form field whose object
        // field has another kind must not reach them.
        if (formField->kind == FFT_Number && field->kind == FFT_Number) {
            total = static_cast<omFormLinkNumberField *>(formField)->total;
            decimals = static_cast<omNumberField *>(field)->decimals;
        } else if (formField->kind == FFT_Calculation && field->kind == FFT_Calculation) {
            total = static_cast<omFormLinkCalcField *>(formField)->total;
            decimals = static_cast<omCalcField *>(field)->decimals;
        }
        if (total) {
            auto box = new ctrlTotal(field->fullName(), field->name, decimals, this);
            m_totalsLayout->addWidget(box);
            // The position in m_totals counts: totalsRequestPart asks in this order and FillData
            // hands out the answered values by the same index.
            m_totals.append({field->id, box});
        }
        if (formField->kind == FFT_Object && field->kind == FFT_Object) {
            const int target = static_cast<omFormLinkObjField *>(formField)->gotoId;
            if (target != -1) {
                m_gotoTargets.insert(field->id, target);
                // Kept in step with gotoPaths. FillData reads one linked id per entry, in this
                // order, from the cells after the colour operands.
                gotoFieldIds << field->id;
                gotoPaths << listParts::withoutLastStep(m_host.structure->fieldColumnPath(m_object, field, QString()));
            }
        }
        if (!formField->inList())
            continue;
        if (field->kind == FFT_Label || field->kind == FFT_Paint)
            continue;
        if (field->kind == FFT_String && static_cast<omStringField *>(field)->subtype == SS_Password)
            continue;
        // For a link to another field, the caption and look are worked out with the field it leads
        // to, while the column keeps the link's own id and path. A link that cannot be resolved
        // gets no column.
        const omField *shown = field;
        if (field->kind == FFT_LinkToField) {
            shown = m_host.structure->resolveLinkedField(m_object, field);
            if (!shown)
                continue;
        }
        // Taken before the append, so it is the index the new column will have: 0 for the first, 1
        // for the next. Skipped fields leave no gaps, and m_widths and m_pictures are keyed by
        // this number.
        const int column = m_columnFields.size();
        m_columnFields << field;
        m_captions << listParts::caption(field, shown);
        columnFieldIds << field->id;
        columnPaths << m_host.structure->fieldColumnPath(m_object, field, QString());
        listParts::addColumnLook(m_host, field, shown, column, &m_widths, &m_pictures);
    }
    m_table->setColumnCount(m_captions.size());
    m_table->setHorizontalHeaderLabels(m_captions);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Without this lower limit the style's own minimum could keep picture columns wider than they
    // should be.
    m_table->horizontalHeader()->setMinimumSectionSize(listParts::pictureColumnWidth);
}

// Fills the table straight from the project structure, one row per object or form. Top bar and
// paging are hidden, as there is no record to edit and no page to request.
void avListLink::setupObjectsAndForms()
{
    m_topBar->hide();
    m_paging->hide();
    m_heightProbe->adjustSize();
    m_table->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());
    m_tabs->setTabText(0, trc(QStringLiteral("~Objects and forms")));
    m_table->setColumnCount(1);
    m_table->setHorizontalHeaderLabels({trc(QStringLiteral("Name"))});
    for (const int id : m_host.structure->getObjectFormOrder()) {
        QIcon icon;
        QString text;
        if (const omObject *listed = m_host.structure->getObject(id)) {
            // Objects of type 2 are left out of this list; type 1 gets its own icon.
            if (listed->type == 2)
                continue;
            text = listed->name;
            if (listed->type == 1)
                icon = QIcon(QStringLiteral(":/om/img/om/obj_list.png"));
        } else if (const omForm *form = m_host.structure->getForm(id)) {
            text = form->name;
            icon = QIcon(QStringLiteral(":/om/img/om/form.png"));
        } else {
            // An id that is neither an object nor a form is passed over.
            continue;
        }
        const int row = m_table->rowCount();
        m_table->setRowCount(row + 1);
        auto item = new QTableWidgetItem(icon, text);
        // The object or form id sits where record rows keep their record id, so
        // listSelectionChanged serves both modes.
        item->setData(Qt::UserRole, id);
        m_table->setItem(row, 0, item);
    }
    m_table->resizeColumnsToContents();
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &avListLink::listSelectionChanged);
}

void avListLink::setupButtons()
{
    // Comes before the early returns, so that the counter and paging buttons get a defined state
    // in each mode.
    refreshPaging();
    if (objectId == 0) {
        setupObjectsAndForms();
        return;
    }
    // Also guards the code below, which uses m_form and m_object unchecked: setupColumns adds no
    // column when either is null. m_menu stays null on this path.
    if (columnFieldIds.isEmpty()) {
        m_create->setEnabled(false);
        m_next->setEnabled(false);
        return;
    }
    // Editing needs at least one object field on a tab that the form lists in editTabs, as well as
    // the matching button.
    bool editable = false;
    for (const omField *field : qAsConst(m_object->fields))
        editable = editable || m_form->editTabs.contains(field->tab);
    if (editable && m_form->buttons.contains(FB_Create)) {
        m_create->setShortcut(QKeySequence(Qt::Key_Insert));
        connect(m_create, &QToolButton::clicked, this, &avListLink::btnCreateClicked);
        connect(m_copy, &QToolButton::clicked, this, &avListLink::btnCopyClicked);
    } else {
        m_create->hide();
        m_copy->hide();
    }
    if (editable && m_form->buttons.contains(FB_Edit)) {
        connect(m_edit, &QToolButton::clicked, this, &avListLink::btnEditClicked);
        // Double clicks are wired together with Edit, so a form without editing does not emit
        // DoubleClick.
        connect(m_table, &QTableWidget::itemDoubleClicked, this, &avListLink::listItemDoubleClicked);
    } else {
        m_edit->hide();
    }
    m_menu = new QMenu(this);
    for (auto it = m_gotoTargets.constBegin(); it != m_gotoTargets.constEnd(); ++it) {
        QAction *action = nullptr;
        if (const omObject *target = m_host.structure->getObject(it.value())) {
            QIcon icon;
            if (target->type == 1)
                icon = QIcon(QStringLiteral(":/om/img/om/obj_list.png"));
            else if (target->type == 2)
                icon = QIcon(QStringLiteral(":/om/img/om/obj_link.png"));
            action = m_menu->addAction(icon, target->name);
        } else if (const omForm *form = m_host.structure->getForm(it.value())) {
            action = m_menu->addAction(QIcon(QStringLiteral(":/om/img/om/form.png")), form->name);
        }
        // A target id that matches neither an object nor a form gets no menu entry.
        if (!action)
            continue;
        // Stores "field:target" for gotoActionTriggered to split again: field 12 leading to form
        // 40 gives "12:40".
        action->setData(QStringLiteral("%1:%2").arg(it.key()).arg(it.value()));
        connect(action, &QAction::triggered, this, &avListLink::gotoActionTriggered);
    }
    if (m_form->buttons.contains(FB_Delete)) {
        m_menu->addSeparator();
        m_menu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")), this,
                          &avListLink::deleteOne);
    }
    connect(m_documents, &QToolButton::clicked, this, &avListLink::btnDocumentsClicked);
    connect(m_table, &QWidget::customContextMenuRequested, this, &avListLink::listContextMenu);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &avListLink::listSelectionChanged);
    connect(m_table, &QTableWidget::itemClicked, this, &avListLink::listItemClicked);
    connect(m_prev, &QPushButton::clicked, this, &avListLink::gotoPreviousPage);
    connect(m_next, &QPushButton::clicked, this, &avListLink::gotoNextPage);
    m_prev->setShortcut(QKeySequence(Qt::Key_PageUp));
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    if (m_host.messages->inputBlocker()) {
        // The filter is needed on both widgets: keys arrive at the table, mouse events at its
        // viewport.
        m_table->installEventFilter(m_host.messages->inputBlocker());
        m_table->viewport()->installEventFilter(m_host.messages->inputBlocker());
    }
}

int avListLink::pageSize() const
{
    // A project page size of 0 or less counts as 1, so a page has room for at least one row.
    return qMax(1, m_host.project->pageSize);
}

QString avListLink::sortRequestPart() const
{
    return areaList::sortValueOf(m_host, m_object);
}

QString avListLink::pageRequestPart() const
{
    return listParts::pagePart(pageSize(), page);
}

// One "field:decimals" entry per total, in m_totals order. Field 7 with 2 decimals gives "7:2".
QString avListLink::totalsRequestPart() const
{
    QStringList items;
    for (const auto &total : m_totals)
        items << QStringLiteral("%1:%2").arg(total.first).arg(total.second->decimals);
    return items.join(Req::Item);
}

// Maps placeholders of the form "[total.<key>]" to the values the total boxes hold now, so it
// reflects the last fill.
QHash<QString, QString> avListLink::totalsReplaceHash() const
{
    QHash<QString, QString> hash;
    for (const auto &total : m_totals)
        hash.insert(QStringLiteral("[total.%1]").arg(total.second->key), total.second->value);
    return hash;
}

// Once a folder field id is set, FillData expects one more cell at the end of each row. Call this
// before building the request whose answer is to be filled in, or the cell counts differ and the
// rows are skipped.
void avListLink::prepareTemplateFolderField()
{
    if (m_form)
        listParts::templateFolderField(m_host, m_object, m_form->templateFolder, &templateFolderFieldId,
                                       &templateFolderPath);
}

// Replaces the page with the answer's rows. The parts used are the total count, the filtered
// count, the page number, the rows and an optional sixth part with the totals. The selection moves
// to selectId when that record is on the page, otherwise to the first row.
void avListLink::FillData(const QString &answer, int selectId, bool warnIfMissing)
{
    // The old page goes before the answer is checked, so an answer with too few parts leaves an
    // empty table. Dropping a selection also sets selectedRecordId to -1 through
    // listSelectionChanged, which emits nothing for -1.
    m_table->clearContents();
    m_table->setRowCount(0);
    m_heightProbe->adjustSize();
    m_table->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());
    m_colours->clear();
    templateFolderValues.clear();
    m_linkedIds.clear();

    const QStringList parts = Req::splitKeep(answer, Req::Part);
    if (parts.size() < 5) {
        qDebug() << "aList/avListLink" << Q_FUNC_INFO << "list.count() < 5" << parts;
        return;
    }
    totalCount = parts.at(1).toInt();
    filteredCount = parts.at(2).toInt();
    page = parts.at(3).toInt();
    const QStringList rows = Req::splitDrop(parts.at(4), Req::Item);
    const QStringList totals =
        parts.size() == 6 ? parts.at(5).split(QLatin1Char(','), Qt::SkipEmptyParts) : QStringList();
    // Two page counts are kept: refreshPaging shows the buttons by the one over all records and
    // limits Next by the filtered one.
    pageCount = listParts::pageCount(totalCount, pageSize());
    filteredPageCount = listParts::pageCount(filteredCount, pageSize());
    m_table->setRowCount(rows.size());

    if (rows.isEmpty()) {
        for (const auto &total : qAsConst(m_totals))
            total.second->clear();
        m_table->resizeColumnsToContents();
        refreshPaging();
        // The owner is told about an empty page too, with the load flag off.
        emit SelRecordChanged(selectedRecordId, false);
        if (selectId != -1 && warnIfMissing)
            m_host.messages->showMessage(trc(QStringLiteral("Record is out of filter range.")), 1);
        return;
    }

    // While this is set, selection changes update selectedRecordId but emit nothing. Otherwise
    // selecting cells during the fill would ask the owner to load a record; one signal at the end
    // replaces those.
    m_filling = true;
    m_table->setUpdatesEnabled(false);
    m_table->hide();
    refreshPaging();
    m_table->clearSelection();

    // The picture folder is read only when some column shows pictures.
    const QHash<QString, QString> pictures =
        m_pictures.isEmpty() ? QHash<QString, QString>() : areaList::resourcePictures(m_host);
    const int columns = m_columnFields.size();
    const std::vector<listParts::Column> shapes =
        listParts::columns(m_host, m_object, m_columnFields, m_widths, m_pictures);
    const int operands = m_colours->operandCount();
    // Cells per row: record id, shown columns, colour operands, goto ids, then the template folder
    // if there is one. With 4 columns, 2 operands, 1 goto field and a folder that is 1 + 4 + 2 + 1
    // + 1 = 9.
    const int expected = 1 + columns + operands + gotoFieldIds.size() + (templateFolderFieldId != -1 ? 1 : 0);
    const QFontMetrics metrics(m_table->font());
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList cells = Req::splitKeep(rows.at(row), Req::Pair);
        // Cells are read by position, so a row of another length cannot be assigned to columns. It
        // is skipped and its table row stays without items.
        if (cells.size() != expected)
            continue;
        const int recordId = cells.first().toInt();
        for (int column = 0; column < columns; ++column) {
            const listParts::Column &shape = shapes[size_t(column)];
            const QString text = shape.format.text(cells.at(column + 1));
            // Every cell carries the record id, so whichever cell is selected or clicked leads
            // back to the record.
            QTableWidgetItem *item = listParts::makeCell(text, recordId, shape.alignment, shape.picture, pictures,
                                                         &m_icons, shape.width, metrics, QBrush());
            listParts::placeCell(m_table, row, column, item, recordId == selectId);
        }
        m_colours->addRow(row, cells, 1 + columns);
        // Index of the first goto cell. In the example of 4 columns and 2 operands this is 7, and
        // after one goto field it points to the folder cell at 8.
        int next = 1 + columns + operands;
        for (const int fieldId : qAsConst(gotoFieldIds)) {
            int linked = -1;
            // An unreadable linked id is stored as -1, the same value gotoActionTriggered uses
            // when it finds none.
            if (!Req::readInt(cells.at(next++), &linked))
                linked = -1;
            m_linkedIds[fieldId].insert(recordId, linked);
        }
        if (templateFolderFieldId != -1)
            templateFolderValues.insert(recordId, cells.at(next));
    }
    // Widths and row colours are applied while the table is still hidden, so the user sees the
    // finished page at once.
    areaList::fitColumns(m_table, m_widths, m_pictures);
    m_colours->paint(m_table);
    m_table->setUpdatesEnabled(true);
    m_table->show();

    // Values are matched to boxes by index only, so an answer with a different number of totals
    // changes none of them.
    if (!m_totals.isEmpty() && totals.size() == m_totals.size()) {
        for (int i = 0; i < totals.size(); ++i)
            m_totals.at(i).second->setValue(totals.at(i));
    }
    // No selection means selectId is not on this page or was not given. The message appears only
    // when a certain record was asked for.
    if (m_table->selectedItems().isEmpty()) {
        selectFirstRow();
        if (selectId != -1 && warnIfMissing)
            m_host.messages->showMessage(trc(QStringLiteral("Record is out of filter range.")), 1);
    }
    // Lowered before the signal, so a selection change made by a receiver is reported as usual.
    m_filling = false;
    emit SelRecordChanged(selectedRecordId, false);
}

// Brings the counter and paging buttons in line with the current counts. With 3 pages in all but 1
// after filtering, both buttons stay visible on page 1 and are disabled. While m_pagingRefresh is
// set, the paging slots emit no PageChanged.
void avListLink::refreshPaging()
{
    m_pagingRefresh = true;
    m_counter->setText(trc(QStringLiteral("%1 of %2")).arg(m_table->rowCount()).arg(totalCount));
    m_prev->setEnabled(page > 1);
    m_next->setEnabled(page < filteredPageCount);
    m_prev->setVisible(pageCount > 1);
    m_next->setVisible(pageCount > 1);
    // The bar disappears only when it would be empty: a single page and a form that hides the
    // record count.
    m_paging->setVisible(!(pageCount <= 1 && m_form && m_form->hideRecordCount));
    m_pagingRefresh = false;
}

void avListLink::clear()
{
    // Emptying the table may change the selection, and this keeps that from being reported as a
    // user's choice.
    m_filling = true;
    m_table->clearContents();
    m_table->setRowCount(0);
    refreshPaging();
    m_filling = false;
}

// Changes only the numbers; the rows and buttons follow with the next FillData.
void avListLink::resetPaging()
{
    page = 1;
    filteredCount = 0;
}

bool avListLink::isEmpty() const
{
    return m_table->rowCount() == 0;
}

QString avListLink::currentRecordText() const
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : m_table->item(row, 0);
    return item ? Req::cleanTyped(item->text()) : QString();
}

// Ids of the current page only, in row order; other pages are not covered.
QStringList avListLink::recordIds() const
{
    QStringList ids;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // Rows that FillData skipped have no item.
        if (const QTableWidgetItem *item = m_table->item(row, 0))
            ids << QString::number(item->data(Qt::UserRole).toInt());
    }
    return ids;
}

// Changes visibility only; whether a click does anything was settled in setupButtons.
void avListLink::setEditCopyVisible(bool edit, bool copy)
{
    m_edit->setVisible(edit);
    m_copy->setVisible(copy);
}

void avListLink::setDocumentsVisible(bool visible)
{
    m_documents->setVisible(visible);
    // Documents are made by the office: a build without one offers none.
    const QString unavailable = OfficeSession::documentsUnavailableText();
    // An empty text means documents can be made. Otherwise the button stays visible but disabled,
    // with the reason as its tool tip.
    m_documents->setEnabled(unavailable.isEmpty());
    m_documents->setToolTip(unavailable);
    if (visible)
        m_topBar->setVisible(m_showTopBar);
    else if (m_create->isHidden() && m_edit->isHidden())
        m_topBar->hide();
}

void avListLink::selectFirstRow()
{
    // There is no item when the table is empty or its first row was skipped; the selection then
    // stays as it is.
    if (QTableWidgetItem *first = m_table->item(0, 0)) {
        m_table->setCurrentItem(first);
        first->setSelected(true);
    }
}

void avListLink::ProcessTemplatesList(const QByteArray &answer)
{
    if (!m_form)
        return;
    const templateCache::ListResult result = templateCache::syncFromAnswer(
        m_host.project->projectFolder(m_host.project->projectName), m_form->fullName(), m_form->id,
        Req::payloadText(answer), !m_host.project->isLocal(), m_host.office->officeSuites());
    // A result that was not applied leaves the earlier templates and the button untouched.
    if (!result.applied)
        return;
    remoteTemplates = result;
    setDocumentsVisible(!remoteTemplates.isEmpty());
}

void avListLink::btnCreateClicked()
{
    // Record id -1 stands for a record that does not exist yet. Edit and Copy pass the selected id
    // and differ only in the fifth argument, which is true for a copy.
    emit OpenModal(m_form->id, objectId, -1, 1, false, -1);
}

void avListLink::btnEditClicked()
{
    if (selectedRecordId != -1)
        emit OpenModal(m_form->id, objectId, selectedRecordId, 1, false, -1);
}

void avListLink::btnCopyClicked()
{
    if (selectedRecordId != -1)
        emit OpenModal(m_form->id, objectId, selectedRecordId, 1, true, -1);
}

void avListLink::btnDocumentsClicked()
{
    // The folder is the selected record's own value from the last fill; it stays empty when no
    // folder field is set or the record has no entry.
    const QString folder = templateFolderFieldId == -1 ? QString() : templateFolderValues.value(selectedRecordId);
    const QString chosen =
        modalDocuments::chooseTemplate(m_host, m_object, m_form, remoteTemplates.usableIn(folder), folder);
    // An empty choice ends the action without a signal.
    if (!chosen.isEmpty())
        emit ExportToOffice(chosen, folder);
}

void avListLink::listContextMenu(const QPoint &point)
{
    if (!m_menu || m_menu->isEmpty() || !m_table->itemAt(point))
        return;
    // The point of a scroll area's context menu request is in viewport coordinates; mapping it
    // from the table itself would shift the menu by the headers.
    m_menu->exec(m_table->viewport()->mapToGlobal(point));
}

void avListLink::listSelectionChanged()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    selectedRecordId = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
    // The true flag asks the owner to load the record, unlike the false that FillData sends.
    if (!m_filling && selectedRecordId != -1)
        emit SelRecordChanged(selectedRecordId, true);
}

void avListLink::listItemClicked(QTableWidgetItem *item)
{
    selectedRecordId = item->data(Qt::UserRole).toInt();
    emit Click(selectedRecordId);
}

void avListLink::listItemDoubleClicked(QTableWidgetItem *item)
{
    selectedRecordId = item->data(Qt::UserRole).toInt();
    emit DoubleClick(selectedRecordId);
}

void avListLink::deleteOne()
{
    emit DeleteRecord(objectId, selectedRecordId);
}

void avListLink::gotoActionTriggered()
{
    auto action = qobject_cast<QAction *>(sender());
    const QStringList parts = action ? action->data().toString().split(QLatin1Char(':'), Qt::SkipEmptyParts)
                                     : QStringList();
    int fieldId = 0;
    int target = 0;
    if (parts.size() != 2 || !Req::readInt(parts.at(0), &fieldId) || !Req::readInt(parts.at(1), &target))
        return;
    // Looks up the linked id by field and then by selected record; a miss at either step gives -1.
    emit Goto(target, m_linkedIds.value(fieldId).value(selectedRecordId, -1));
}

// Moves only the page number. The rows stay until the owner answers PageChanged with a new
// request, for which pageRequestPart already uses the new page.
void avListLink::gotoNextPage()
{
    ++page;
    if (m_pagingRefresh)
        return;
    m_prev->setEnabled(page > 1);
    m_next->setEnabled(page < pageCount);
    emit PageChanged();
}

void avListLink::gotoPreviousPage()
{
    --page;
    if (m_pagingRefresh)
        return;
    m_prev->setEnabled(page > 1);
    m_next->setEnabled(page < pageCount);
    emit PageChanged();
}
