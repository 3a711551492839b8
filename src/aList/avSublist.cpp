/*
 * Builds the pane once in the constructor and then refills it from answers. The request and the
 * fill share one cell order: record id, shown columns, colour operands, file fields. A filled or
 * newly selected row leads through setFileValues to the file list, which either gets its pictures
 * at once or asks for them with DownloadFiles and waits for DisplayFiles. The selection slots and
 * the buttons share selectedRecordId, where -1 stands for no record, and m_filling keeps a fill
 * from loading files at every selection change on the way.
 */
#include "avSublist.h"

#include "OM/field/omObjField.h"
#include "OM/field/omRadioField.h"
#include "OM/field/omStringField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omObject.h"
#include "aDetail/attachedFiles.h"
#include "aList/areaList.h"
#include "aList/listParts.h"
#include "aList/rowColours.h"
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
#include <QDebug>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>

using namespace Enums;

namespace {

// Picks the object whose records become the rows: the child object itself for a subordinate
// relation, otherwise the object that links the form's object with the child's. Without a form or
// a child the result is null.
omObject *shownObjectOf(const WindowHost &host, const omFormLink *form, const omFormLinkChild *child)
{
    if (!form || !child)
        return nullptr;
    if (child->relation == CR_Subordinate)
        return host.structure->getObject(child->childObjectId);
    return host.structure->findLinkObject(form->objectId, child->childObjectId);
}

} // namespace

// The two const modes are declared before m_object and so are initialised first; they look the
// object up from the parameters because m_object has no value yet. The calls in the body are
// ordered too: setupColumns needs the table from buildForm, and setupButtons tests the columns.
avSublist::avSublist(const WindowHost &host, omFormLink *form, omFormLinkChild *child)
    : QWidget(host.window)
    , pureFileMode(omObject::isPureFileObject(shownObjectOf(host, form, child)))
    , filesBeside(omObject::hasFilesBesidesPure(shownObjectOf(host, form, child)))
    , m_host(host)
    , m_form(form)
    , m_child(child)
    , m_object(shownObjectOf(host, form, child))
{
    objectId = m_object ? m_object->id : -1;
    buildForm();
    setupColumns();
    m_colours = std::make_unique<rowColours>(m_host, m_object);
    operandPaths = m_colours->operandPaths();
    // Both lists grow together, so index i means the same field in each; FillData relies on this
    // when it reads the file cells.
    for (omField *field : m_object ? m_object->fieldsOfType(FFT_File) : QList<omField *>()) {
        fileFieldIds << field->id;
        filePaths << m_host.structure->fieldColumnPath(m_object, field, QString());
    }
    setupButtons();
}

// Defined here, where rowColours is a complete type, because the header only declares it and the
// unique_ptr has to delete it.
avSublist::~avSublist() = default;

// Creates both halves of the splitter in every mode and then squeezes an unused one to zero width,
// so the other methods can use m_table and m_files without null checks.
void avSublist::buildForm()
{
    setObjectName(QStringLiteral("avSublist"));
    resize(392, 231);
    auto layout = makeBox(QBoxLayout::TopToBottom, this, QStringLiteral("verticalLayout"), 0, QMargins(3, 3, 3, 3));
    m_topBar = new QWidget(this);
    m_topBar->setObjectName(QStringLiteral("modalTop"));
    m_topBar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto buttons = makeBox(QBoxLayout::LeftToRight, m_topBar, QStringLiteral("layoutButtons_2"), 0, QMargins(0, 0, 0, 3));
    const auto button = [this](const QString &name, const QString &text) {
        auto made = new QToolButton(m_topBar);
        made->setObjectName(name);
        made->setText(trc(text));
        return made;
    };
    m_create = button(QStringLiteral("btn_Create"), QStringLiteral("Create"));
    m_edit = button(QStringLiteral("btn_Edit"), QStringLiteral("Edit"));
    m_add = button(QStringLiteral("btn_Add"), QStringLiteral("Add"));
    m_editEqual = button(QStringLiteral("btn_EditEqual"), QStringLiteral("Edit"));
    auto filler = new QFrame(m_topBar);
    filler->setObjectName(QStringLiteral("btn_Up"));
    auto fillerLayout = makeBox(QBoxLayout::LeftToRight, filler, QStringLiteral("horizontalLayout"), 0, QMargins());
    auto probe = new QLineEdit(filler);
    probe->setObjectName(QStringLiteral("widget4height"));
    // Takes no width but keeps the natural height of a line edit, which FillData uses as the row
    // height.
    probe->setMaximumWidth(0);
    m_heightProbe = probe;
    fillerLayout->addWidget(probe);
    for (QWidget *widget : {static_cast<QWidget *>(m_create), static_cast<QWidget *>(m_edit),
                            static_cast<QWidget *>(m_add), static_cast<QWidget *>(m_editEqual)})
        buttons->addWidget(widget);
    buttons->addWidget(filler, 1);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setHandleWidth(4);
    m_splitter->setChildrenCollapsible(false);
    m_table = makeRowList(m_splitter);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_files = new QListWidget(m_splitter);
    m_files->setObjectName(QStringLiteral("listFiles"));
    m_files->setContextMenuPolicy(Qt::CustomContextMenu);
    m_files->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_files->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_files->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_files->setViewMode(QListView::IconMode);
    m_files->setMovement(QListView::Static);
    m_files->setFlow(QListView::LeftToRight);
    m_files->setWrapping(true);
    m_files->setResizeMode(QListView::Adjust);
    m_files->setWordWrap(true);
    m_splitter->addWidget(m_table);
    m_splitter->addWidget(m_files);
    layout->addWidget(m_topBar);
    layout->addWidget(m_splitter, 1);

    if (pureFileMode || filesBeside) {
        m_files->setIconSize(QSize(94, 94));
        m_files->setMinimumWidth(100);
        m_files->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
        connect(m_files, &QWidget::customContextMenuRequested, this, &avSublist::fileContextMenu);
        connect(m_files, &QListWidget::itemDoubleClicked, this, &avSublist::fileDoubleClicked);
    }
    // Handle 1 lies between the table and the files, as QSplitter keeps handle 0 hidden. It can be
    // dragged only when both sides are shown.
    m_splitter->handle(1)->setEnabled(filesBeside);
    m_splitter->setHandleWidth(filesBeside ? 4 : 1);
    if (pureFileMode) {
        // No rows are shown in this mode, and Edit waits until singleFileSelectionChanged sees a
        // selected file.
        m_table->setMaximumWidth(0);
        m_edit->setEnabled(false);
    } else if (filesBeside) {
        // Extra width goes almost entirely to the table, in the ratio 100 to 1.
        m_splitter->setStretchFactor(0, 100);
        m_splitter->setStretchFactor(1, 1);
    } else {
        m_files->setMaximumWidth(0);
    }
}

// Appends one column to all the parallel lists; their size before appending is its index, which is
// also the key for widths and pictures. valueField supplies the requested value, shown decides the
// look, and they differ when a linked field has been resolved. The order of the calls fixes the
// order of the cells in the answer.
void avSublist::addColumn(omField *valueField, const QString &caption, const QString &path, const omField *shown)
{
    const int column = m_columnFields.size();
    m_columnFields << valueField;
    m_captions << caption;
    columnFieldIds << valueField->id;
    columnPaths << path;
    // The kind is tested before the cast, as only an object field has linkedObjectId. With 0 the
    // cell holds an id, which FillData has to turn into text.
    if (valueField->kind == FFT_Object && static_cast<const omObjField *>(valueField)->linkedObjectId == 0)
        m_idColumns << column;
    listParts::addColumnLook(m_host, valueField, shown, column, &m_widths, &m_pictures);
}

// Turns the listed fields of the shown object into columns. For example, a subordinate object with
// a text field, a link to the form's object and a link to a third object gets two columns: the
// text and the key field of the third object. Under the other relation the last link would instead
// give one column for each listed field of the object it leads to.
void avSublist::setupColumns()
{
    if (!m_object)
        return;
    for (omField *field : qAsConst(m_object->fields)) {
        if (field->kind == FFT_Label || field->kind == FFT_Paint || field->display != DM_ListAndTab)
            continue;
        const QString path = m_host.structure->fieldColumnPath(m_object, field, QString());
        if (omField::isInLink(field)) {
            const auto link = static_cast<omObjField *>(field);
            // This link leads to the main record, which is the same for all rows of the pane, so
            // it gets no column.
            if (link->linkedObjectId == m_form->objectId)
                continue;
            if (link->linkedObjectId == 0) {
                // The objects and forms of the project: the cell holds the id itself.
                addColumn(field, field->name, path, field);
                continue;
            }
            omObject *linked = m_host.structure->getObject(link->linkedObjectId);
            if (!linked)
                continue;
            // The key value alone stands for the linked record here; a linked object without a key
            // field gives no column.
            if (m_child->relation == CR_Subordinate) {
                omField *key = linked->keyField();
                if (key)
                    addColumn(key, linked->name,
                              listParts::throughLink(path, m_host.structure->fieldColumnPath(linked, key, QString())), key);
                continue;
            }
            for (omField *other : qAsConst(linked->fields)) {
                if (other->display != DM_ListAndTab || other->kind == FFT_Label || other->kind == FFT_Paint)
                    continue;
                // A field that refers to another field takes its look from the one it resolves to,
                // while its own path is still what is requested. If it cannot be resolved, the
                // column is left out.
                const omField *shown = other->kind == FFT_LinkToField ? m_host.structure->resolveLinkedField(linked, other) : other;
                if (!shown)
                    continue;
                addColumn(other, listParts::caption(other, shown),
                          listParts::throughLink(path, m_host.structure->fieldColumnPath(linked, other, QString())), shown);
            }
            continue;
        }
        const omField *shown = field->kind == FFT_LinkToField ? m_host.structure->resolveLinkedField(m_object, field) : field;
        if (!shown)
            continue;
        addColumn(field, listParts::caption(field, shown), path, shown);
    }
    m_table->setColumnCount(m_captions.size());
    m_table->setHorizontalHeaderLabels(m_captions);
    // Fixed sections keep the widths that FillData sets through fitColumns, and the minimum lets a
    // section be as narrow as a picture column.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_table->horizontalHeader()->setMinimumSectionSize(listParts::pictureColumnWidth);
}

// Needs the widgets and the columns to be ready. Depending on the mode m_menu, m_attached or both
// stay null, so the methods that use them check first.
void avSublist::setupButtons()
{
    // Nothing can be listed or managed here. The return also leaves m_attached null, so the file
    // methods stop early.
    if (m_columnFields.isEmpty() && !pureFileMode) {
        m_create->hide();
        m_add->hide();
        m_edit->hide();
        m_editEqual->hide();
        return;
    }
    if (m_child->manageRecords) {
        if (m_child->relation == CR_Subordinate) {
            m_add->hide();
            m_editEqual->hide();
            // Insert belongs to the one button that starts a new row: Create in this branch, Add
            // in the other.
            m_create->setShortcut(QKeySequence(Qt::Key_Insert));
            connect(m_create, &QToolButton::clicked, this, &avSublist::btnCreateClicked);
            connect(m_edit, &QToolButton::clicked, this, &avSublist::btnEditClicked);
            connect(m_table, &QTableWidget::itemDoubleClicked, this, &avSublist::listItemDoubleClicked);
        } else {
            m_create->hide();
            m_edit->hide();
            m_add->setShortcut(QKeySequence(Qt::Key_Insert));
            connect(m_add, &QToolButton::clicked, this, &avSublist::btnAddClicked);
            // Two fields are just the two links of the pair, which leaves nothing more to edit.
            // From a third field on, the button and the double click open the linking record
            // itself.
            if (m_object->fields.size() < 3) {
                m_editEqual->hide();
            } else {
                connect(m_editEqual, &QToolButton::clicked, this, &avSublist::btnEditEqualClicked);
                connect(m_table, &QTableWidget::itemDoubleClicked, this, &avSublist::listItemDoubleClicked);
            }
        }
        m_menu = new QMenu(this);
        // -1 means no target. The id may belong to an object or to a form, so both are looked up,
        // the object first; if neither is found, no entry is added.
        if (m_child->gotoId != -1) {
            QAction *action = nullptr;
            if (const omObject *target = m_host.structure->getObject(m_child->gotoId)) {
                QIcon icon;
                if (target->type == 1)
                    icon = QIcon(QStringLiteral(":/om/img/om/obj_list.png"));
                else if (target->type == 2)
                    icon = QIcon(QStringLiteral(":/om/img/om/obj_link.png"));
                action = m_menu->addAction(icon, target->name);
            } else if (const omForm *form = m_host.structure->getForm(m_child->gotoId)) {
                action = m_menu->addAction(QIcon(QStringLiteral(":/om/img/om/form.png")), form->name);
            }
            if (action)
                connect(action, &QAction::triggered, this, &avSublist::gotoActionTriggered);
        }
        // QMenu by default hides a separator at its top, so none shows when there is no entry
        // above it.
        m_menu->addSeparator();
        QAction *remove = m_menu->addAction(QIcon(QStringLiteral(":/img/img/delete.png")), trc(QStringLiteral("Delete")),
                                            this, &avSublist::deleteOne);
        remove->setShortcut(QKeySequence::Delete);
    } else {
        // m_menu stays null in this branch, so listContextMenu shows nothing.
        m_topBar->hide();
    }
    // The helper's signals are passed on as the pane's own, so the view has to connect to the pane
    // only.
    m_attached = new attachedFiles(m_host, this, false);
    connect(m_attached, &attachedFiles::DownloadFiles, this, &avSublist::DownloadFiles);
    connect(m_attached, &attachedFiles::FileChanged, this, &avSublist::FileChanged);
    m_attached->menu()->addSeparator();
    // In pure file mode a file stands for its record, so Delete sits in the file menu and the
    // selection comes from the file list. Otherwise the table supplies both the menu position and
    // the selection.
    if (pureFileMode) {
        QAction *remove = m_attached->menu()->addAction(QIcon(QStringLiteral(":/img/img/delete.png")),
                                                       trc(QStringLiteral("Delete")), this, &avSublist::deleteOne);
        remove->setShortcut(QKeySequence::Delete);
        connect(m_files, &QListWidget::itemSelectionChanged, this, &avSublist::singleFileSelectionChanged);
    } else {
        connect(m_table, &QWidget::customContextMenuRequested, this, &avSublist::listContextMenu);
        connect(m_table, &QTableWidget::itemSelectionChanged, this, &avSublist::listSelectionChanged);
    }
    // Qt delivers mouse events to the viewport and key events to the table itself, so the filter
    // has to sit on both.
    if (m_host.messages->inputBlocker()) {
        m_table->installEventFilter(m_host.messages->inputBlocker());
        m_table->viewport()->installEventFilter(m_host.messages->inputBlocker());
    }
}

QString avSublist::pageRequestPart() const
{
    return listParts::pagePart(m_host.project->pageSize, page);
}

QString avSublist::sortRequestPart() const
{
    return areaList::sortValueOf(m_host, m_object);
}

// FillData reads the cells by position, so a change of order here needs the same change there.
// With 3 columns, 1 operand and 1 file field the list has 6 entries: the id at 0, the columns at 1
// to 3, the operand at 4 and the file at 5.
QString avSublist::columnList() const
{
    QStringList columns{QString::number(objectId) + Req::Element + QLatin1Char('0')};
    if (!pureFileMode)
        columns << columnPaths << operandPaths;
    columns << filePaths;
    return columns.join(Req::Item);
}

// Replaces the whole page; an answer without exactly five parts is logged and leaves the old
// content standing. The row of selectId is selected, or else the first one, then its files are
// loaded and SelRecordChanged reports it as not chosen by the user. Pure file mode returns earlier
// and does not send that signal.
void avSublist::FillData(const QString &answer, int selectId)
{
    const QStringList parts = Req::splitKeep(answer, Req::Part);
    if (parts.size() != 5) {
        qDebug() << "aList/avSublist" << Q_FUNC_INFO << "list.count() != 5" << parts;
        return;
    }
    // toInt gives 0 for text that is no number, and qMax raises that to page 1.
    page = qMax(1, parts.at(3).toInt());
    const QStringList rows = Req::splitDrop(parts.at(4), Req::Item);
    m_table->clearContents();
    m_table->setRowCount(0);
    m_files->clear();
    fileValues.clear();
    m_colours->clear();

    if (pureFileMode) {
        for (const QString &row : rows) {
            const QStringList cells = Req::splitKeep(row, Req::Pair);
            int recordId = 0;
            // A row with an unreadable id, or without exactly one cell for each file field, is
            // dropped.
            if (cells.size() != fileFieldIds.size() + 1 || !Req::readInt(cells.first(), &recordId))
                continue;
            for (int i = 0; i < fileFieldIds.size(); ++i)
                fileValues.insert(recordId, {fileFieldIds.at(i), cells.at(i + 1)});
        }
        setFileValues(-1, true);
        // Set last, so that selection changes during the refill above cannot overwrite it.
        selectedRecordId = selectId;
        return;
    }

    // Measured on each fill, so the rows follow the current font and style of a line edit.
    m_heightProbe->adjustSize();
    m_table->verticalHeader()->setDefaultSectionSize(m_heightProbe->height());
    m_table->setRowCount(rows.size());
    m_edit->setEnabled(!rows.isEmpty());
    m_editEqual->setEnabled(!rows.isEmpty());
    // The signal goes out for an empty list too, so the receiver learns that the fill is over.
    if (rows.isEmpty()) {
        m_table->resizeColumnsToContents();
        emit SelRecordChanged(selectedRecordId, false);
        return;
    }
    // While this is set, listSelectionChanged only records the id. Without it, selecting a cell in
    // the loop would load files before fileValues is complete.
    m_filling = true;
    m_table->setUpdatesEnabled(false);
    m_table->hide();
    m_table->clearSelection();
    // The pictures are looked up only if some column shows them.
    const QHash<QString, QString> pictures =
        m_pictures.isEmpty() ? QHash<QString, QString>() : areaList::resourcePictures(m_host);
    const int columns = m_columnFields.size();
    const std::vector<listParts::Column> shapes =
        listParts::columns(m_host, m_object, m_columnFields, m_widths, m_pictures);
    const int operands = m_colours->operandCount();
    const QFontMetrics metrics(m_table->font());
    for (int row = 0; row < rows.size(); ++row) {
        const QStringList cells = Req::splitKeep(rows.at(row), Req::Pair);
        // With another length the cells would be taken for the wrong fields. The table row already
        // exists and stays blank, so the rows after it keep their index.
        if (cells.size() != 1 + columns + operands + fileFieldIds.size())
            continue;
        const int recordId = cells.first().toInt();
        for (int column = 0; column < columns; ++column) {
            const listParts::Column &shape = shapes[size_t(column)];
            QString text;
            if (m_idColumns.contains(column)) {
                text = listParts::objectOrFormText(m_host, cells.at(column + 1));
                // The cell then has no item at all, which is why item(0, 0) below and the item in
                // currentRecordText are tested for null.
                if (text.isEmpty())
                    continue;
            } else {
                text = shape.format.text(cells.at(column + 1));
            }
            QTableWidgetItem *item = listParts::makeCell(text, recordId, shape.alignment, shape.picture, pictures,
                                                         &m_icons, shape.width, metrics, QBrush());
            listParts::placeCell(m_table, row, column, item, recordId == selectId);
        }
        // The operands start behind the id and the columns: with 3 columns, at cell 4.
        m_colours->addRow(row, cells, 1 + columns);
        for (int i = 0; i < fileFieldIds.size(); ++i)
            fileValues.insert(recordId, {fileFieldIds.at(i), cells.at(1 + columns + operands + i)});
    }
    // Widths and colours come after the loop, when all rows are in place.
    areaList::fitColumns(m_table, m_widths, m_pictures);
    m_colours->paint(m_table);
    m_table->setUpdatesEnabled(true);
    m_table->show();
    // No cell was selected for selectId, so the first row is taken, provided its first cell has an
    // item.
    if (m_table->selectedItems().isEmpty()) {
        if (QTableWidgetItem *first = m_table->item(0, 0)) {
            m_table->setCurrentItem(first);
            first->setSelected(true);
        }
    }
    // Cleared only after the fallback selection, so the files are loaded once, by the explicit
    // call below.
    m_filling = false;
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    selectedRecordId = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
    setFileValues(selectedRecordId, false);
    emit SelRecordChanged(selectedRecordId, false);
}

// Empties the pane without sending SelRecordChanged; m_filling covers the selection changes that
// removing the rows can cause.
void avSublist::clear()
{
    m_filling = true;
    m_table->clearContents();
    m_table->setRowCount(0);
    m_filling = false;
    m_files->clear();
    fileValues.clear();
    selectedRecordId = -1;
}

// Edit is left alone in pure file mode, where singleFileSelectionChanged ties it to the selected
// file.
void avSublist::setButtonsEnabled(bool enabled)
{
    m_add->setEnabled(enabled);
    m_editEqual->setEnabled(enabled);
    m_create->setEnabled(enabled);
    if (!pureFileMode)
        m_edit->setEnabled(enabled);
}

QString avSublist::currentRecordText() const
{
    const int row = m_table->currentRow();
    const QTableWidgetItem *item = row < 0 ? nullptr : m_table->item(row, 0);
    if (item)
        return Req::cleanTyped(item->text());
    // In pure file mode the table has no rows, so the name of the current file stands in for the
    // cell text.
    if (pureFileMode && m_files->currentItem())
        return Req::cleanTyped(m_files->currentItem()->text());
    return QString();
}

// Rebuilds the file list from fileValues, for the whole page if all is set, otherwise for recordId
// only. toFetch receives the names that setFileValues then requests.
void avSublist::fillFileList(int recordId, bool all, QStringList *toFetch)
{
    m_files->clear();
    if (!m_attached)
        return;
    // Entries stand at the position of their field, so a refresh finds them again.
    QMap<int, QList<QListWidgetItem *>> byPosition;
    // A QMultiHash has no dependable order, so the entries are first grouped by field position in
    // a QMap, which walks its keys upwards. With file fields 40 and 55, the files of 40 (position
    // 0) come before those of 55 (position 1), whichever the hash yields first.
    for (auto it = fileValues.constBegin(); it != fileValues.constEnd(); ++it) {
        if (!all && it.key() != recordId)
            continue;
        const int position = fileFieldIds.indexOf(it.value().first);
        if (position < 0)
            continue;
        // m_object is not null here: the constructor fills fileFieldIds only from an existing
        // object, so a found position implies one.
        const omField *field = m_object->fieldById(it.value().first);
        QListWidgetItem *item =
            m_attached->entry(it.value().second, field ? field->name : QString(), QStringLiteral(":/img/img/nofile.png"), toFetch);
        if (!item)
            continue;
        // singleFileSelectionChanged reads the record id back from this role.
        item->setData(Qt::UserRole, it.key());
        byPosition[position] << item;
    }
    for (auto it = byPosition.constBegin(); it != byPosition.constEnd(); ++it) {
        for (QListWidgetItem *item : it.value())
            m_files->addItem(item);
    }
}

// Rebuilds the list, then sees to the pictures. If no name has to be fetched they are set at once;
// otherwise the request goes out and the icons wait for the later call of DisplayFiles. While
// fetched() is false, the list is rebuilt and nothing more.
void avSublist::setFileValues(int recordId, bool all)
{
    QStringList toFetch;
    fillFileList(recordId, all, &toFetch);
    if (!m_attached || !m_attached->fetched())
        return;
    if (toFetch.isEmpty())
        DisplayFiles();
    else
        emit DownloadFiles(toFetch, true);
}

void avSublist::DisplayFiles()
{
    if (!m_attached)
        return;
    // The entries are built anew here instead of getting their icons one by one. The fetch list is
    // dropped, so this refresh cannot start another download.
    if (pureFileMode) {
        QStringList ignored;
        fillFileList(-1, true, &ignored);
        return;
    }
    for (int row = 0; row < m_files->count(); ++row) {
        QListWidgetItem *item = m_files->item(row);
        if (item->text().isEmpty() || !attachedFiles::isPicture(item->text()))
            continue;
        item->setIcon(m_attached->thumbnailIcon(item->text()));
    }
    // With QListView::Adjust a resize lays the icons out again, so the width goes down by one and
    // back, for example from 200 to 199 to 200.
    m_files->resize(m_files->width() - 1, m_files->height());
    m_files->resize(m_files->width() + 1, m_files->height());
}

void avSublist::OpenFileReady()
{
    qDebug() << "avSublist::OpenFileReady";
    if (m_attached)
        m_attached->openFetched();
}

void avSublist::markUnsent(const QString &path, bool unsent)
{
    if (m_attached)
        m_attached->setUnsent(path, unsent);
}

// -1 in place of a record id asks for a new record.
void avSublist::btnCreateClicked()
{
    emit OpenModalSub(objectId, -1);
}

void avSublist::btnEditClicked()
{
    if (selectedRecordId != -1)
        emit OpenModalSub(objectId, selectedRecordId);
}

// Sends the id of the child's object and not objectId, which is the linking object in this
// relation: a record to pair with is wanted, and the linking row does not exist yet.
void avSublist::btnAddClicked()
{
    emit OpenModalEqual(m_child->childObjectId, -1);
}

void avSublist::btnEditEqualClicked()
{
    if (selectedRecordId != -1)
        emit OpenModalEqual(objectId, selectedRecordId);
}

// The id is taken from the clicked item, so the result does not depend on the selection slot
// having run before.
void avSublist::listItemDoubleClicked(QTableWidgetItem *item)
{
    selectedRecordId = item->data(Qt::UserRole).toInt();
    if (m_child->relation == CR_Subordinate)
        emit DoubleClick(objectId, selectedRecordId);
    else
        emit OpenModalEqual(objectId, selectedRecordId);
}

// The point is relative to the viewport, without the headers, so the viewport has to map it to the
// screen. Over empty space no menu opens.
void avSublist::listContextMenu(const QPoint &point)
{
    if (!m_menu || !m_table->itemAt(point))
        return;
    m_menu->exec(m_table->viewport()->mapToGlobal(point));
}

// Runs for the user's selections and for those made by a fill. The id is recorded in both cases,
// but files are loaded only outside a fill and with a row selected.
void avSublist::listSelectionChanged()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    selectedRecordId = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
    if (!m_filling && selectedRecordId != -1)
        setFileValues(selectedRecordId, false);
}

// Serves both the table menu and the file menu, since the selection slot of either mode keeps
// selectedRecordId up to date.
void avSublist::deleteOne()
{
    emit DeleteRecord(objectId, selectedRecordId);
}

void avSublist::gotoActionTriggered()
{
    emit Goto(m_child->gotoId, selectedRecordId);
}

void avSublist::singleFileSelectionChanged()
{
    const QList<QListWidgetItem *> selected = m_files->selectedItems();
    m_edit->setEnabled(!selected.isEmpty());
    selectedRecordId = selected.isEmpty() ? -1 : selected.first()->data(Qt::UserRole).toInt();
    qDebug() << "singleFileSelectionChanged" << selectedRecordId;
}

void avSublist::fileContextMenu(const QPoint &point)
{
    if (m_attached)
        m_attached->showMenu(m_files, point);
}

void avSublist::fileDoubleClicked(QListWidgetItem *item)
{
    if (m_attached && item)
        m_attached->open(item->text());
}
