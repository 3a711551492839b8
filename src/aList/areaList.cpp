/*
 * Shows the records of one object as a paged table and turns user actions into signals.
 * listRequest builds the request text and FillData takes the answer; both depend on one cell
 * order: record id, visible columns, then the operands of the row colours. The page buttons change
 * m_currentPage and emit PageChanged, and the next answer sets the page anew. During a fill
 * m_clearing holds back the selection signal, and a single SelRecordChanged ends it. Column widths
 * come from fitColumns, which works on the table it is given and needs no list object.
 */
#include "areaList.h"

#include "aList/columnWidthEstimate.h"
#include "aList/listParts.h"
#include "aList/rowColours.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "classes/Translator.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "modal/dialogParts.h"
#include "widgets/eventEater.h"

#include <QAction>
#include <QBrush>
#include <QColor>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMetaMethod>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using namespace Enums;

namespace {

// A column grows with its texts up to the width of this many average characters.
constexpr int WidestColumnCharacters = 60;
// A column a long value cut is narrowed down to this many characters at most, so that the
// columns after it stay in sight.
constexpr int NarrowestCutColumnCharacters = 12;

// The width estimate of the texts of every cell of a filled table.
columnWidthEstimate estimateOfCells(const QTableWidget *table)
{
    // Reads a table that is already filled, while FillData feeds its own estimate cell by cell.
    // Places without an item are passed over.
    columnWidthEstimate estimate(QFontMetrics(table->font()), table->columnCount());
    for (int row = 0; row < table->rowCount(); ++row) {
        for (int column = 0; column < table->columnCount(); ++column) {
            if (const QTableWidgetItem *item = table->item(row, column))
                estimate.add(column, item->text());
        }
    }
    return estimate;
}

// The four leading parts of a list answer ("L", the two counts, the page) and the rows part;
// false when the answer has fewer than five parts.
bool readHead(const QString &answer, QStringRef *head, QStringRef *rows)
{
    // Cuts off four parts and leaves the rest whole, so a surplus separator ends up in the rows
    // part, where readRows rejects it. The pieces point into the answer, which has to outlive
    // them. On failure some entries of head may already be set, but rows is untouched.
    int from = 0;
    for (int part = 0; part < 4; ++part) {
        const int at = answer.indexOf(Req::Part, from);
        if (at < 0)
            return false;
        head[part] = answer.midRef(from, at - from);
        from = at + Req::Part.size();
    }
    *rows = answer.midRef(from);
    return true;
}

// The rows part of a list answer read in one pass: every cell a piece of the answer, the cells of
// row r from (*rowStarts)[r] up to (*rowStarts)[r + 1]. The pieces are those that splitting the
// part at "||:" and then each row at "||," give (the three separators differ only in their third
// character and cannot overlap); empty rows are left out. False when the part holds a part
// separator, "||;": the answer has more than five parts.
bool readRows(const QStringRef &text, QVector<QStringRef> *cells, QVector<int> *rowStarts)
{
    // QStringRef counts from the start of the whole string, while the scan counts from the start
    // of the rows part, so offset is added to each piece.
    const QString *whole = text.string();
    const int offset = text.position();
    const QChar *data = text.unicode();
    const int size = text.size();
    const QChar bar = Req::Item.at(0);
    const QChar item = Req::Item.at(2);
    const QChar pair = Req::Pair.at(2);
    const QChar part = Req::Part.at(2);
    int rowStart = 0;
    int cellStart = 0;
    // Closes the last cell of a row and notes where the next row begins. The caller supplies
    // rowStarts holding a single 0: "7||,Ann||:8||,Bob" then gives the cells 7, Ann, 8, Bob and
    // the starts 0, 2, 4. A row of no characters adds neither a cell nor a start.
    const auto endRow = [&](int end) {
        if (end == rowStart)
            return;
        cells->append(QStringRef(whole, offset + cellStart, end - cellStart));
        rowStarts->append(cells->size());
    };
    int at = 0;
    while (at + 3 <= size) {
        if (data[at] != bar || data[at + 1] != bar) {
            ++at;
            continue;
        }
        const QChar third = data[at + 2];
        if (third == pair) {
            cells->append(QStringRef(whole, offset + cellStart, at - cellStart));
            at += 3;
            cellStart = at;
        } else if (third == item) {
            endRow(at);
            at += 3;
            rowStart = cellStart = at;
        } else if (third == part) {
            return false;
        } else {
            // Moves on by a single character, because the second bar may begin a real separator:
            // in "|||," the first bar belongs to the text and the separator starts at the second.
            ++at;
        }
    }
    // The last row has no separator after it and is closed here.
    endRow(size);
    return true;
}

} // namespace

// Builds the widgets before the columns and connections that use them. The cells for the row
// colours are requested through extraColumnPaths, behind the visible columns. An object without
// list columns leaves the buttons disabled and the signals unconnected.
areaList::areaList(const WindowHost &host, omObject *object, bool editable)
    : QWidget(host.window)
    , m_host(host)
    , m_object(object)
    , m_objectId(object ? object->id : -1)
    , m_editable(editable)
{
    buildForm(editable);
    setupColumns();
    m_colours = std::make_unique<rowColours>(host, object);
    extraColumnPaths = m_colours->operandPaths();

    m_table->setColumnCount(m_headers.size());
    m_table->setHorizontalHeaderLabels(m_headers);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setMinimumSectionSize(listParts::pictureColumnWidth);

    if (listColumnIds.isEmpty()) {
        m_create->setEnabled(false);
        m_more->setEnabled(false);
        m_next->setEnabled(false);
        return;
    }
    const bool local = m_host.project->isLocal();
    if (editable) {
        m_create->setShortcut(QKeySequence(Qt::Key_Insert));
        connect(m_create, &QPushButton::clicked, this, &areaList::btnCreateClicked);
        m_listMenu = new QMenu(this);
        m_listMenu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")), this,
                              &areaList::deleteOne);
        // Delete all, Export and Import exist in an editable list of a local project. Elsewhere
        // m_moreMenu and the two actions stay null, which the methods using them check.
        if (local) {
            m_listMenu->addAction(trc(QStringLiteral("Delete all")), this, &areaList::deleteAll);
            m_exportAction = new QAction(QIcon(QStringLiteral(":/img/img/rec_export.png")), trc(QStringLiteral("Export")), this);
            // The action is chained directly to the Export signal, so the exporting itself is up
            // to whoever connects to it. Import works the same way.
            connect(m_exportAction, &QAction::triggered, this, &areaList::Export);
            m_importAction = new QAction(QIcon(QStringLiteral(":/img/img/rec_import.png")), trc(QStringLiteral("Import")), this);
            connect(m_importAction, &QAction::triggered, this, &areaList::Import);
            m_moreMenu = new QMenu(this);
            m_moreMenu->addAction(m_exportAction);
            m_moreMenu->addAction(m_importAction);
        }
    }
    connect(m_more, &QPushButton::clicked, this, &areaList::btnMoreClicked);
    connect(m_more, &QWidget::customContextMenuRequested, this, qOverload<const QPoint &>(&areaList::moreContextMenu));
    connect(m_table, &QWidget::customContextMenuRequested, this, &areaList::listContextMenu);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &areaList::listSelectionChanged);
    connect(m_table, &QTableWidget::itemClicked, this, &areaList::listItemClicked);
    connect(m_table, &QTableWidget::itemDoubleClicked, this, &areaList::listItemDoubleClicked);
    connect(m_prev, &QPushButton::clicked, this, &areaList::gotoPreviousPage);
    // The shortcut belongs to the button, so Page Up does nothing while the button is disabled on
    // the first page.
    m_prev->setShortcut(QKeySequence(Qt::Key_PageUp));
    connect(m_next, &QPushButton::clicked, this, &areaList::gotoNextPage);
    m_next->setShortcut(QKeySequence(Qt::Key_PageDown));
    // Mouse events of a table arrive at its viewport and key events at the table itself, so the
    // blocker has to watch both.
    if (m_host.messages->inputBlocker()) {
        m_table->installEventFilter(m_host.messages->inputBlocker());
        m_table->viewport()->installEventFilter(m_host.messages->inputBlocker());
    }
}

// Defined here, where rowColours is a complete type, as the owning pointer needs to delete it.
areaList::~areaList() = default;

// Lays out the button bar, the table and the paging bar on one tab page. The bar shows in an
// editable list, and the More button in a local project. Actions are connected later by the
// constructor.
void areaList::buildForm(bool editable)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("areaList"));
    resize(410, 254);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("tab_List"));
    auto page = new QWidget();
    page->setObjectName(QStringLiteral("tabList"));
    auto pageLayout = new QVBoxLayout(page);
    pageLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    pageLayout->setContentsMargins(3, 3, 3, 2);

    m_buttonBar = new QWidget(page);
    m_buttonBar->setObjectName(QStringLiteral("modalTop"));
    auto buttons = new QHBoxLayout(m_buttonBar);
    buttons->setObjectName(QStringLiteral("layoutButtons_2"));
    buttons->setContentsMargins(0, 0, 0, 3);
    m_create = new QPushButton(trc(QStringLiteral("Create")), m_buttonBar);
    m_create->setObjectName(QStringLiteral("btn_Create"));
    m_more = new QPushButton(trc(QStringLiteral("More")), m_buttonBar);
    m_more->setObjectName(QStringLiteral("btn_More"));
    m_more->setContextMenuPolicy(Qt::CustomContextMenu);
    auto filler = new QWidget(m_buttonBar);
    filler->setObjectName(QStringLiteral("btn_Up"));
    auto fillerLayout = new QHBoxLayout(filler);
    fillerLayout->setObjectName(QStringLiteral("horizontalLayout"));
    fillerLayout->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(m_create);
    buttons->addWidget(m_more);
    buttons->addWidget(filler, 1);
    m_buttonBar->setVisible(editable);
    m_more->setVisible(m_host.project->isLocal());

    m_table = makeRowList(page);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);

    m_paging = new QWidget(page);
    m_paging->setObjectName(QStringLiteral("framePaging"));
    auto paging = new QHBoxLayout(m_paging);
    paging->setObjectName(QStringLiteral("horizontalLayout_3"));
    paging->setContentsMargins(0, 1, 0, 0);
    m_prev = new QPushButton(m_paging);
    m_prev->setObjectName(QStringLiteral("btn_Prev"));
    m_prev->setEnabled(false);
    m_next = new QPushButton(m_paging);
    m_next->setObjectName(QStringLiteral("btn_Next"));
    m_counter = new QLabel(m_paging);
    m_counter->setObjectName(QStringLiteral("labelRecCount"));
    m_counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Takes no width. FillData uses its adjusted height as the row height of the table.
    m_heightProbe = new QWidget(m_paging);
    m_heightProbe->setObjectName(QStringLiteral("widget4height"));
    m_heightProbe->setMaximumWidth(0);
    paging->addStretch(1);
    paging->addWidget(m_prev);
    paging->addWidget(m_next);
    paging->addWidget(m_counter, 1);
    paging->addWidget(m_heightProbe);

    pageLayout->addWidget(m_buttonBar);
    pageLayout->addWidget(m_table, 1);
    pageLayout->addWidget(m_paging);
    m_tabs->addTab(page, m_object ? m_object->name : QString());
    layout->addWidget(m_tabs);
}

// Sorts the object's fields into visible columns and the rest. listColumnIds, listColumnPaths,
// m_visibleFields and m_headers grow in step, so one index means the same table column in all
// four; a field that is skipped must be skipped before the first of them is extended.
void areaList::setupColumns()
{
    if (!m_object)
        return;
    for (omField *field : qAsConst(m_object->fields)) {
        if (field->kind == FFT_Label || field->kind == FFT_Paint)
            continue;
        // Passwords enter neither the list columns nor the other columns.
        if (field->kind == FFT_String && static_cast<omStringField *>(field)->subtype == SS_Password)
            continue;
        const QString path = m_host.structure->fieldColumnPath(m_object, field, QString());
        if (field->display != DM_ListAndTab) {
            otherColumnIds << field->id;
            otherColumnPaths << path;
            continue;
        }
        const omField *shown = field;
        if (field->kind == FFT_LinkToField) {
            // A link is captioned and formatted by the field it finally shows. If that cannot be
            // resolved, the column is dropped.
            shown = m_host.structure->resolveLinkedField(m_object, field);
            if (!shown)
                continue;
        }
        listColumnIds << field->id;
        listColumnPaths << path;
        m_visibleFields << field;
        m_headers << listParts::caption(field, shown);

        listParts::addColumnLook(m_host, field, shown, m_visibleFields.size() - 1, &m_columnWidths,
                                 &m_pictureColumns);
    }
}

int areaList::pageSize() const
{
    // The lower limit of 1 keeps the page count in FillData from dividing by zero.
    return qMax(1, m_host.project->pageSize);
}

// The order here is the order of the cells in an answer row. Two list columns and one colour
// operand make four items, and FillData accepts only rows of exactly that many cells.
QString areaList::columnList() const
{
    QStringList columns{QString::number(m_objectId) + Req::Element + QLatin1Char('0')};
    columns << listColumnPaths << extraColumnPaths;
    return columns.join(Req::Item);
}

// Not const, because pagingValue also brings m_offset up to date with the current page.
QString areaList::listRequest(const QString &table, const QString &filterPart)
{
    return QStringList{QString::number(m_objectId), QStringLiteral("L"), table, columnList(), filterPart,
                       pagingValue(), sortValue()}
        .join(Req::Part);
}

QString areaList::pagingValue()
{
    // The number of records before the page: page 3 at 50 records a page gives 100, and page 1
    // gives 0.
    m_offset = m_currentPage <= 1 ? 0 : pageSize() * (m_currentPage - 1);
    return listParts::pagePart(pageSize(), m_currentPage);
}

QString areaList::sortValue() const
{
    return sortValueOf(m_host, m_object);
}

// Gives up to two sort entries, the first field leading. A number field 5 sorted downwards becomes
// "1:5:DESC", the leading 1 marking a number. An object without a first sort field gives an empty
// text even if the second is set.
QString areaList::sortValueOf(const WindowHost &host, const omObject *object)
{
    if (!object || object->sortField1 == -1)
        return QString();
    QStringList entries;
    const QList<QPair<int, bool>> sorts{{object->sortField1, object->sortAscending1},
                                        {object->sortField2, object->sortAscending2}};
    for (const auto &sort : sorts) {
        if (sort.first == -1)
            continue;
        const omField *field = object->fieldById(sort.first);
        const QString direction = sort.second ? QStringLiteral("ASC") : QStringLiteral("DESC");
        // A link to an object is sorted by the key field of the linked object, not by the stored
        // id. The entry therefore names that object and its key too, as in "0:5:ASC:8:2", and its
        // leading flag describes the key.
        if (field && field->kind == FFT_Object) {
            const omObject *linked = host.structure->getObject(static_cast<const omObjField *>(field)->linkedObjectId);
            const omField *key = omObject::keyField(linked);
            // A linked object without a key field drops the whole sort, including an entry already
            // gathered.
            if (!key)
                return QString();
            entries << QStringLiteral("%1:%2:%3:%4:%5")
                           .arg(key->kind == FFT_Number ? 1 : 0)
                           .arg(sort.first)
                           .arg(direction)
                           .arg(linked->id)
                           .arg(key->id);
        } else {
            entries << QStringLiteral("%1:%2:%3").arg(field && field->kind == FFT_Number ? 1 : 0).arg(sort.first).arg(direction);
        }
    }
    return entries.join(Req::Item);
}

void areaList::resetPaging()
{
    m_currentPage = 1;
    m_offset = 0;
}

// Empties the table, reads the answer and fills in the rows, selecting recordIdToSelect if it is
// among them. An answer that cannot be read leaves the table empty and the former counts and page
// in place. With warn set, the user is told when the wanted record is not on the page.
void areaList::FillData(const QString &answer, int recordIdToSelect, bool warn)
{
    m_table->clearContents();
    m_table->setRowCount(0);
    m_heightProbe->adjustSize();
    m_table->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());

    // Rows and cells are read as pieces of the answer; only the shown texts become strings.
    QStringRef head[4];
    QStringRef rowsPart;
    QVector<QStringRef> cells;
    // readRows expects the start of the first row to be there already, so the list ends up with
    // one entry more than there are rows.
    QVector<int> rowStarts{0};
    if (!readHead(answer, head, &rowsPart) || !readRows(rowsPart, &cells, &rowStarts)) {
        qDebug() << "aList/areaList" << Q_FUNC_INFO << "list.count() != 5"
                 << Req::splitKeepRefs(QStringRef(&answer), Req::Part, 5);
        return;
    }
    m_totalCount = head[1].toInt();
    m_filteredCount = head[2].toInt();
    // The page in the answer replaces the one asked for, so the buttons follow what was really
    // delivered.
    m_currentPage = head[3].toInt();
    const int rows = rowStarts.size() - 1;
    // Rounds up: 101 records at 50 a page give (101 + 49) / 50 = 3 pages.
    m_pageCount = (m_filteredCount + pageSize() - 1) / pageSize();
    m_table->setRowCount(rows);

    if (rows == 0) {
        m_table->resizeColumnsToContents();
        updateCounter();
        emit SelRecordChanged(m_selectedId, false);
        if (recordIdToSelect != -1 && warn)
            m_host.messages->showMessage(trc(QStringLiteral("Record is out of filter range.")), 1);
        return;
    }

    // From here to the end of the fill, selection changes update m_selectedId without emitting
    // SelRecordChanged.
    m_clearing = true;
    m_table->setUpdatesEnabled(false);
    m_table->hide();
    updateCounter();
    m_table->clearSelection();

    // The resource directory is read once per fill, and only when there is a picture column.
    const QHash<QString, QString> pictures =
        m_pictureColumns.isEmpty() ? QHash<QString, QString>() : resourcePictures(m_host);
    const int visible = m_visibleFields.size();
    const std::vector<listParts::Column> columns =
        listParts::columns(m_host, m_object, m_visibleFields, m_columnWidths, m_pictureColumns);
    // The record id, the visible columns and the colour operands. A row with another number of
    // cells keeps its place in the table but is left blank, since its cells could not be matched
    // to columns.
    const int expected = 1 + visible + m_colours->operandCount();
    const QFontMetrics metrics(m_table->font());
    columnWidthEstimate estimate(metrics, m_table->columnCount());
    QHash<QString, QBrush> backgrounds;
    // The cells are new and the table is hidden: the view learns of them once, after the fill,
    // instead of one change notice per cell.
    QSignalBlocker quietModel(m_table->model());
    for (int row = 0; row < rows; ++row) {
        const int first = rowStarts.at(row);
        if (rowStarts.at(row + 1) - first != expected)
            continue;
        const QStringRef *cell = cells.constData() + first;
        const int recordId = cell[0].toInt();
        // The operands follow the id and the visible cells. With 3 visible columns and 2 operands
        // a row takes 6 cells, so the second row starts at 6 and its operands at 6 + 1 + 3 = 10.
        const QString colour = m_colours->colourOfRow(cells, first + 1 + visible);
        // One brush is kept per colour text, so a colour is parsed once however many rows use it.
        // An empty text gives a brush that paints nothing.
        auto brush = backgrounds.constFind(colour);
        if (brush == backgrounds.constEnd())
            brush = backgrounds.insert(colour, colour.isEmpty() ? QBrush() : QBrush(QColor(colour)));
        for (int column = 0; column < visible; ++column) {
            const omField *field = m_visibleFields.at(column);
            const listParts::Column &shape = columns[size_t(column)];
            // Cell 0 is the record id, so table column 0 reads cell 1.
            QString text = shape.format.text(cell[column + 1].toString());
            // A link to the structure's objects and forms: the value is an object's or a form's id.
            if (field->kind == FFT_Object && static_cast<const omObjField *>(field)->linkedObjectId == 0) {
                const int id = text.toInt();
                if (const omObject *named = m_host.structure->getObject(id))
                    text = named->name;
                else if (const omForm *form = m_host.structure->getForm(id))
                    text = form->name;
            }
            QTableWidgetItem *item = listParts::makeCell(text, recordId, shape.alignment, shape.picture, pictures,
                                                         &m_iconCache, shape.width, metrics, brush.value());
            // Only the columns sized to their texts need their widest ones.
            if (!shape.picture && shape.width == 0)
                estimate.add(column, text);
            listParts::placeCell(m_table, row, column, item, recordId == recordIdToSelect);
        }
    }
    // The blocker has to be lifted before the columns are fitted and the table is shown. The view
    // missed the notices of the new cells, hence the explicit repaint.
    quietModel.unblock();
    m_table->viewport()->update();

    fitColumns(m_table, m_columnWidths, m_pictureColumns, estimate);
    m_table->setUpdatesEnabled(true);
    m_table->show();

    // When the wanted record was not selected, the first one is. This happens while m_clearing is
    // still set, so receivers get the one signal at the end, with false, and not a second one with
    // true.
    if (m_table->selectedItems().isEmpty()) {
        if (QTableWidgetItem *first = m_table->item(0, 0)) {
            m_table->setCurrentItem(first);
            first->setSelected(true);
        }
        if (recordIdToSelect != -1 && warn)
            m_host.messages->showMessage(trc(QStringLiteral("Record is out of filter range.")), 1);
    }
    m_clearing = false;
    emit SelRecordChanged(m_selectedId, false);
}

// Needs the row count and the counts of the answer to be set beforehand. With 50 rows shown of 120
// filtered it reads "50 of 120"; m_counterShowsTotal puts the unfiltered count there instead. The
// page buttons disappear when a single page holds everything.
void areaList::updateCounter()
{
    m_counter->setText(trc(QStringLiteral("%1 of %2"))
                           .arg(m_table->rowCount())
                           .arg(m_counterShowsTotal ? m_totalCount : m_filteredCount));
    updateExchangeActions();
    m_prev->setEnabled(m_currentPage > 1);
    m_next->setEnabled(m_currentPage < m_pageCount);
    m_prev->setVisible(m_pageCount > 1);
    m_next->setVisible(m_pageCount > 1);
}

// Removes the rows without announcing a selection change. The counts and the page of the last
// answer are kept.
void areaList::clearList()
{
    m_clearing = true;
    m_table->clearContents();
    m_table->setRowCount(0);
    updateCounter();
    m_clearing = false;
}

bool areaList::isEmpty() const
{
    return m_table->rowCount() == 0;
}

// Goes by the current row, not the selected one, and takes the text of its first column. Without a
// current row the result is empty.
QString areaList::currentRowKeyText() const
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : m_table->item(row, 0);
    return item ? Req::cleanTyped(item->text()) : QString();
}

// Looks along the first selected row for a selected cell without an icon, so a picture column does
// not supply the title. If there is none, the title is empty.
QString areaList::selectedTitle() const
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return QString();
    const int row = selected.first()->row();
    for (int column = 0; column < m_table->columnCount(); ++column) {
        const QTableWidgetItem *item = m_table->item(row, column);
        if (item && item->isSelected() && item->icon().isNull())
            return item->text();
    }
    return QString();
}

void areaList::btnCreateClicked()
{
    emit OpenModal(m_objectId, -1, 1, false);
}

void areaList::btnMoreClicked()
{
    moreContextMenu();
}

void areaList::moreContextMenu(const QPoint &)
{
    moreContextMenu();
}

void areaList::updateExchangeActions()
{
    // The actions exist only in an editable list of a local project.
    if (!m_exportAction)
        return;
    // An exchange no owner carries out is offered disabled.
    m_exportAction->setEnabled(m_table->rowCount() > 0 && isSignalConnected(QMetaMethod::fromSignal(&areaList::Export)));
    m_importAction->setEnabled(isSignalConnected(QMetaMethod::fromSignal(&areaList::Import)));
}

void areaList::moreContextMenu()
{
    if (!m_moreMenu)
        return;
    // Asked again on opening, since a receiver may have been connected after the last fill.
    updateExchangeActions();
    // The menu needs its final size before it can be aligned: 80 pixels of button and 120 of menu
    // start it at -40, so that the right edges meet.
    m_moreMenu->adjustSize();
    // Right-aligned with the button, just below it.
    m_moreMenu->exec(m_more->mapToGlobal(QPoint(m_more->width() - m_moreMenu->width(), m_more->height())));
}

void areaList::listContextMenu(const QPoint &point)
{
    // The menu is for a record, so a click on the empty area below the rows opens nothing. The
    // point is in viewport coordinates, as itemAt and the mapping below expect.
    if (!m_listMenu || !m_table->itemAt(point))
        return;
    m_listMenu->exec(m_table->viewport()->mapToGlobal(point));
}

void areaList::listSelectionChanged()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    // The id is updated even during a fill; just the signal is held back. An emptied selection
    // sets -1 and is not reported.
    m_selectedId = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
    if (!m_clearing && m_selectedId != -1)
        emit SelRecordChanged(m_selectedId, true);
}

void areaList::listItemClicked(QTableWidgetItem *item)
{
    // A click on a cell already selected raises no selection change, so the id is taken from the
    // cell here as well.
    m_selectedId = item->data(Qt::UserRole).toInt();
    emit Click(m_selectedId);
}

void areaList::listItemDoubleClicked(QTableWidgetItem *item)
{
    m_selectedId = item->data(Qt::UserRole).toInt();
    emit DoubleClick(m_selectedId);
}

void areaList::deleteOne()
{
    if (m_selectedId != -1)
        emit DeleteRecord(m_selectedId);
}

// Covers the rows in the table, which is the page on show and not the whole filtered set. The ids
// leave in one signal as a text such as "4, 9, 15".
void areaList::deleteAll()
{
    if (m_host.messages->askQuestion(trc(QStringLiteral("Records deletion")), trc(QStringLiteral("Delete visible records?")),
                                  trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), false, this)
        != QMessageBox::Yes)
        return;
    QStringList ids;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *item = m_table->item(row, 0);
        int id = 0;
        // Passing the id through an integer keeps the joined list to plain numbers. A row left
        // blank by the fill has no item and is skipped.
        if (item && Req::readInt(item->data(Qt::UserRole).toString(), &id))
            ids << QString::number(id);
    }
    if (!ids.isEmpty())
        emit DeleteRecords(ids.join(QStringLiteral(", ")));
}

// Emits PageChanged for the receiver to load the page; the rows stay as they are until FillData
// gets the answer. The buttons are set at once, so that fast repeated presses cannot run past the
// last page.
void areaList::gotoNextPage()
{
    ++m_currentPage;
    m_prev->setEnabled(m_currentPage > 1);
    m_next->setEnabled(m_currentPage < m_pageCount);
    emit PageChanged();
}

void areaList::gotoPreviousPage()
{
    --m_currentPage;
    m_prev->setEnabled(m_currentPage > 1);
    m_next->setEnabled(m_currentPage < m_pageCount);
    emit PageChanged();
}

// Maps lower-case file names without their last extension to full paths: "Red.Dot.PNG" is found as
// "red.dot". A project without a _resource directory gives an empty map.
QHash<QString, QString> areaList::resourcePictures(const WindowHost &host)
{
    QHash<QString, QString> byName;
    QDir resources = host.project->projectSubDir(host.project->projectName, false);
    if (!resources.cd(QStringLiteral("_resource")))
        return byName;
    const QStringList pictures = resources.entryList(
        {QStringLiteral("*.jpeg"), QStringLiteral("*.jpg"), QStringLiteral("*.png")}, QDir::Files, QDir::NoSort);
    for (const QString &picture : pictures) {
        const QString key = QFileInfo(picture).completeBaseName().toLower();
        // Of two pictures that differ only in case or extension, the one listed first stays. The
        // listing is unsorted, so which one that is should not be relied on.
        if (!byName.contains(key))
            byName.insert(key, resources.filePath(picture));
    }
    return byName;
}

// Measures the widest candidate texts of a column in a hidden one-column table with the same font
// and grid, which gives the width Qt itself would choose without visiting the real cells. Returns
// the columns made narrower than their texts, for keepColumnsInSight.
QList<int> areaList::sizeColumnsToWidestTexts(QTableWidget *table, const QMap<int, quint16> &widths,
                                              const QMap<int, QString> &pictures, const columnWidthEstimate &estimate)
{
    QList<int> cut;
    // The probe is a child of the table and is found again by name, so that repeated fills share
    // one.
    auto probe = table->findChild<QTableWidget *>(QStringLiteral("widthProbe"), Qt::FindDirectChildrenOnly);
    if (!probe) {
        probe = new QTableWidget(0, 1, table);
        probe->setObjectName(QStringLiteral("widthProbe"));
        probe->horizontalHeader()->hide();
        probe->horizontalHeader()->setMinimumSectionSize(0);
        probe->hide();
    }
    probe->setFont(table->font());
    probe->setShowGrid(table->showGrid());
    const int widestColumn = QFontMetrics(table->font()).averageCharWidth() * WidestColumnCharacters;
    const QHeaderView *header = table->horizontalHeader();
    for (int column = 0; column < table->columnCount(); ++column) {
        // Columns with a set width and picture columns are left to fitColumns.
        if (widths.contains(column) || pictures.contains(column))
            continue;
        const QStringList candidates = estimate.widestTexts(column);
        probe->setRowCount(qMax(1, candidates.size()));
        for (int row = 0; row < candidates.size(); ++row)
            probe->setItem(row, 0, new QTableWidgetItem(candidates.at(row)));
        if (candidates.isEmpty())
            probe->setItem(0, 0, new QTableWidgetItem());
        probe->resizeColumnToContents(0);
        // A long value is cut in its cell instead of pushing the other columns out of sight.
        const int caption = header->sectionSizeHint(column);
        // The caption may exceed the limit and is not cut by it. With 7-pixel characters the limit
        // is 420: a text of 600 under a caption of 80 gives 420 and counts as cut, while a caption
        // of 500 over short texts gives 500.
        const int widest = qMax(caption, widestColumn);
        const int wanted = qMax(probe->columnWidth(0), caption);
        const int width = qMin(wanted, widest);
        table->setColumnWidth(column, qBound(header->minimumSectionSize(), width, header->maximumSectionSize()));
        if (table->columnWidth(column) < wanted)
            cut.append(column);
        probe->setRowCount(0);
    }
    return cut;
}

// Narrows the cut columns, widest first, until the table fits its viewport. Other columns are not
// touched, so the total may still exceed the room.
void areaList::keepColumnsInSight(QTableWidget *table, QList<int> cut)
{
    // Only a list in a window on show knows the room it has (it is hidden while it is filled).
    if (!table->window()->isVisible())
        return;
    int total = 0;
    for (int column = 0; column < table->columnCount(); ++column) {
        if (!table->isColumnHidden(column))
            total += table->columnWidth(column);
    }
    const int room = table->viewport()->width();
    const int narrowest = QFontMetrics(table->font()).averageCharWidth() * NarrowestCutColumnCharacters;
    std::sort(cut.begin(), cut.end(),
              [table](int a, int b) { return table->columnWidth(a) > table->columnWidth(b); });
    for (int column : qAsConst(cut)) {
        if (total <= room)
            break;
        const int width = table->columnWidth(column);
        // Takes away no more than is missing. With room for 800, a total of 1000 and cut columns
        // of 420 and 300, the first becomes 420 - 200 = 220 and the second keeps its 300. The
        // caption and the 12-character minimum set the lower limit.
        const int narrower = qMax(qMax(table->horizontalHeader()->sectionSizeHint(column), narrowest), width - (total - room));
        if (narrower >= width)
            continue;
        table->setColumnWidth(column, narrower);
        total -= width - narrower;
    }
}

void areaList::fitColumns(QTableWidget *table, const QMap<int, quint16> &widths, const QMap<int, QString> &pictures)
{
    // For a table filled without an estimate, whose cells are therefore read once more.
    fitColumns(table, widths, pictures, estimateOfCells(table));
}

void areaList::fitColumns(QTableWidget *table, const QMap<int, quint16> &widths, const QMap<int, QString> &pictures,
                          const columnWidthEstimate &estimate)
{
    // The order matters: text widths come first, set widths next and pictures last, so a column in
    // both maps ends at the picture width.
    const QList<int> cut = sizeColumnsToWidestTexts(table, widths, pictures, estimate);
    for (auto it = widths.constBegin(); it != widths.constEnd(); ++it)
        table->setColumnWidth(it.key(), it.value());
    for (auto it = pictures.constBegin(); it != pictures.constEnd(); ++it) {
        table->setColumnWidth(it.key(), listParts::pictureColumnWidth);
        if (QTableWidgetItem *header = table->horizontalHeaderItem(it.key())) {
            header->setToolTip(it.value());
            // A picture column is too narrow for a long caption: "Photo" becomes "P", with the
            // tooltip carrying the text from pictures. A repeated call finds one letter and leaves
            // it.
            if (header->text().size() > 2)
                header->setText(header->text().left(1));
        }
    }
    // Comes last because it adds up the final widths of the columns.
    keepColumnsInSight(table, cut);
}
