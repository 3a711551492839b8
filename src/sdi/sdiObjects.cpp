// The Constructor panel's construction, its list of objects and forms with the prefix filter,
// its menus, the splitter positions and the reordering of the list by dragging.
#include "sdiObjects.h"
#include "ui_sdiObjects.h"

#include "OM/form/omForm.h"
#include "OM/form/omFormLink.h"
#include "OM/omObject.h"
#include "classes/Enums.h"
#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "structure/StructureOwner.h"

#include <QDataStream>
#include <QDropEvent>
#include <QHeaderView>
#include <QMenu>
#include <QSettings>

using namespace Enums;

namespace {

// Plain character constants need no construction at program start; the icons are made from them
// where they are used.
const char *const iconObjectList = ":/om/img/om/obj_list.png";
const char *const iconObjectLink = ":/om/img/om/obj_link.png";
const char *const iconForm = ":/om/img/om/form.png";
const char *const iconDelete = ":/img/img/delete.png";

// Only two object types have a picture. For the others the path is empty, which gives a null icon,
// and the entry shows just its name.
QString objectIcon(const omObject *object)
{
    if (object->type == OT_List)
        return QLatin1String(iconObjectList);
    if (object->type == OT_EqualLink)
        return QLatin1String(iconObjectLink);
    return QString();
}

void setHeaders(QTableWidget *table, const QStringList &titles, QHeaderView::ResizeMode mode)
{
    // The column count comes first because the labels only fill columns that exist. The resize
    // mode then applies to all of them.
    table->setColumnCount(titles.size());
    table->setHorizontalHeaderLabels(titles);
    table->horizontalHeader()->setSectionResizeMode(mode);
    // An empty table shows its titles whole; the rows widen the columns as they need.
    if (mode == QHeaderView::Fixed) {
        // Columns are only ever widened: one of 100 pixels whose title needs 140 becomes 140, and
        // one whose title needs 60 stays at 100. In the ResizeToContents mode the header works out
        // the widths itself.
        for (int column = 0; column < titles.size(); ++column)
            table->setColumnWidth(column, qMax(table->columnWidth(column),
                                               table->horizontalHeader()->sectionSizeHint(column)));
    }
}

// The panel is the menu's parent and deletes it. The action is not kept anywhere, so popUpMenu
// enables or disables the menu as a whole.
QMenu *deleteMenu(sdiObjects *panel, void (sdiObjects::*slot)())
{
    auto menu = new QMenu(panel);
    menu->addAction(QIcon(QLatin1String(iconDelete)), trc(QStringLiteral("Delete")), panel, slot);
    return menu;
}

} // namespace

// The steps build on each other: the form's widgets must exist before anything else, the menus'
// actions before updateCommandStates switches them, and the tables are set up before the signals
// are connected, so that no slot runs on a half-built panel. Commands that need a dialog maker
// stay disabled until setDialogMakers brings it.
sdiObjects::sdiObjects(const WindowHost &host)
    : QWidget(host.window), ui(new Ui_sdiObjects), m_host(host), m_structure(host.structure->structure())
{
    setObjectName(QStringLiteral("sdiObjects"));
    ui->setupUi(this);
    translateUi();
    createMenus();
    setupTables();
    connectSignals();
    updateCommandStates();
}

sdiObjects::~sdiObjects()
{
    // Reads the splitters through ui, so it has to come before ui is deleted.
    saveSplitters();
    // The lists report their selection while they are destroyed, after the form is gone.
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
    // Frees only the set of pointers. The widgets are children of the panel and are deleted later
    // by the base class destructors, which is why their signals had to be cut off above.
    delete ui;
}

// Uses the texts now in the widgets as the keys to translate, so it is meant to run once, on the
// form's own texts: a second run would look up texts that are already translated.
void sdiObjects::translateUi()
{
    // Tabs that carry the shown object's or form's name keep what the pages put there.
    const QList<QTabWidget *> named{ui->tabWidget_Obj, ui->tabWidget_FormLink, ui->tabWidget_FormResult,
                                    ui->tabWidget_FormBalance};
    for (QTabWidget *tabs : findChildren<QTabWidget *>()) {
        if (named.contains(tabs))
            continue;
        for (int i = 0; i < tabs->count(); ++i)
            tabs->setTabText(i, trc(tabs->tabText(i)));
    }
    for (QLabel *label : findChildren<QLabel *>()) {
        if (!label->text().isEmpty())
            label->setText(trc(label->text()));
    }
    // Both labels share one translated word, and the second gets its number appended, so the
    // translation needs no entry of its own for it.
    ui->label_Sort1->setText(trc(QStringLiteral("Sort")));
    ui->label_Sort2->setText(trc(QStringLiteral("Sort")) + QLatin1String(" 2"));
    // The Up and Down buttons show only their pictures.
    for (QToolButton *button : findChildren<QToolButton *>()) {
        if (button->icon().isNull())
            button->setText(trc(button->text()));
    }
}

// Keeps the actions that change state later: the three form actions are switched by
// updateCommandStates, as is m_recalcToday, which showRecalcObjMenu also hides or shows for the
// object at hand.
void sdiObjects::createMenus()
{
    m_formMenu = new QMenu(this);
    const QIcon form{QLatin1String(iconForm)};
    m_createLinkForm = m_formMenu->addAction(form, trc(QStringLiteral("of links")), this, &sdiObjects::createLinkForm);
    m_createResultForm =
        m_formMenu->addAction(form, trc(QStringLiteral("of results")), this, &sdiObjects::createResultForm);
    m_createBalanceForm =
        m_formMenu->addAction(form, trc(QStringLiteral("of balance")), this, &sdiObjects::createBalanceForm);

    m_menuDeleteOF = deleteMenu(this, &sdiObjects::deleteOF);
    m_menuDeleteInitialRecord = deleteMenu(this, &sdiObjects::deleteObjInitialRecord);
    m_menuDeleteChild = deleteMenu(this, &sdiObjects::deleteFormLinkChild);
    m_menuDeleteResultField = deleteMenu(this, &sdiObjects::deleteFormResultField);
    m_menuDeleteResultCalc = deleteMenu(this, &sdiObjects::deleteFormResultCalc);
    m_menuDeletePostCalc = deleteMenu(this, &sdiObjects::deleteFormResultPostCalc);
    m_menuDeleteBalanceObj = deleteMenu(this, &sdiObjects::deleteFormBalanceObj);

    m_recalcMenu = new QMenu(this);
    m_recalcMenu->setObjectName(QStringLiteral("menu_Recalc"));
    m_recalcMenu->addAction(trc(QStringLiteral("full")), this, &sdiObjects::recalcObj_Full);
    m_recalcToday = new QAction(trc(QStringLiteral("fields with ~today")), this);
    connect(m_recalcToday, &QAction::triggered, this, &sdiObjects::recalcObj_Today);
    m_recalcMenu->addAction(m_recalcToday);
}

void sdiObjects::setupTables()
{
    // This widget is the measure for the row height. Before the panel has been laid out its height
    // means nothing, so it is first brought to the size it asks for.
    ui->widget4height->adjustSize();
    const int rowHeight = ui->widget4height->height();
    for (QTableWidget *table : {ui->tbl_FormLinkChildren, ui->tbl_FormResultFieldsRes, ui->tbl_FormResultFieldsCalc,
                                ui->tbl_FormResultPostCalcs, ui->tbl_FormBalObjRel})
        table->verticalHeader()->setDefaultSectionSize(rowHeight);

    // The narrow columns show only the first letter of this word, in English a T, and explain it
    // by a tooltip with the whole word. The tooltips go to column 2, so they must follow when the
    // order of the titles changes.
    const QString total = trc(QStringLiteral("Total"));
    setHeaders(ui->tbl_FormLinkChildren,
               {trc(QStringLiteral("Name")), trc(QStringLiteral("Object")), trc(QStringLiteral("Relation")),
                trc(QStringLiteral("Control")), trc(QStringLiteral("Go to"))},
               QHeaderView::ResizeToContents);
    setHeaders(ui->tbl_FormResultFieldsRes,
               {trc(QStringLiteral("Name")), trc(QStringLiteral("Decimals")), total.left(1),
                trc(QStringLiteral("Calc. for date")), trc(QStringLiteral("Calc. for period"))},
               QHeaderView::Fixed);
    // The header item exists only after setHeaders has set the labels.
    ui->tbl_FormResultFieldsRes->horizontalHeaderItem(2)->setToolTip(total);
    setHeaders(ui->tbl_FormResultFieldsCalc,
               {trc(QStringLiteral("Source")), trc(QStringLiteral("Field")), QStringLiteral("+/-"),
                trc(QStringLiteral("Condition by value")), trc(QStringLiteral("Condition by date"))},
               QHeaderView::Fixed);
    ui->tbl_FormResultFieldsCalc->horizontalHeaderItem(2)->setToolTip(trc(QStringLiteral("Operation")));
    setHeaders(
        ui->tbl_FormResultPostCalcs,
        {trc(QStringLiteral("Name")), trc(QStringLiteral("Decimals")), total.left(1), trc(QStringLiteral("Formula"))},
        QHeaderView::Fixed);
    ui->tbl_FormResultPostCalcs->horizontalHeaderItem(2)->setToolTip(total);
    ui->tbl_FormBalObjRel->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);

    // The values of a property panel take its width, the labels what they need.
    for (QGridLayout *grid : {ui->gridLayoutField, ui->gridFormLink_FieldsProp, ui->gridFormResult_FieldsProp,
                              ui->gridFormBal_FilterProp})
        grid->setColumnStretch(1, 1);
    // The property panels start wider than their lists; saved positions replace this.
    for (QSplitter *splitter : splitters()) {
        // A splitter shares out its real width in the proportion of these numbers, here 2 to 3:
        // with 1000 pixels to share, about 400 go to the list and 600 to the panel, minimum sizes
        // permitting. The main splitter keeps the sizes of the form.
        if (splitter != ui->splitter_Main)
            splitter->setSizes({2000, 3000});
    }

    ui->btn_ObjRecalc->adjustSize();
    ui->btn_ObjRecordAdd->adjustSize();
    // One button gives the height for the rest of the row buttons. It is read after adjustSize,
    // since no layout has run yet.
    const int buttonHeight = ui->btn_ObjRecordAdd->height();
    for (QToolButton *button :
         {ui->btn_ObjRecordEdit, ui->btn_ObjRecordUp, ui->btn_ObjRecordDown, ui->btn_FormLinkChildAdd,
          ui->btn_FormLinkChildUp, ui->btn_FormLinkChildDown, ui->btn_FormResultFieldUp, ui->btn_FormResultFieldDown,
          ui->btn_FormResultPostCalcAdd, ui->btn_FormResultPostCalcEdit, ui->btn_FormResultPostCalcUp,
          ui->btn_FormResultPostCalcDown})
        button->setFixedHeight(buttonHeight);
}

void sdiObjects::connectSignals()
{
    // Everything shown on the right follows from this signal: code that changes the list only sets
    // its current entry and leaves the choice of page to selectedOFChanged.
    connect(ui->listObjForm, &QListWidget::itemSelectionChanged, this, &sdiObjects::selectedOFChanged);
    connect(ui->listFields, &QListWidget::itemSelectionChanged, this, &sdiObjects::selectedFieldChanged);
    connect(ui->btn_Object, &QToolButton::clicked, this, &sdiObjects::createObjList);
    connect(ui->btn_ObjRecalc, &QToolButton::clicked, this, &sdiObjects::showRecalcObjMenu);
    connect(ui->btn_ObjRecordAdd, &QToolButton::clicked, this, &sdiObjects::addObjInitialRecord);
    connect(ui->btn_ObjRecordEdit, &QToolButton::clicked, this, &sdiObjects::editObjInitialRecord);
    connect(ui->btn_ObjRecordUp, &QToolButton::clicked, this, &sdiObjects::moveObjInitialRecordUp);
    connect(ui->btn_ObjRecordDown, &QToolButton::clicked, this, &sdiObjects::moveObjInitialRecordDown);
    connect(ui->tbl_ObjInitialRecords, &QTableWidget::itemDoubleClicked, this, &sdiObjects::editObjInitialRecord);
    connect(ui->btn_Form, &QToolButton::clicked, this, &sdiObjects::showFormMenu);

    // Qt sends customContextMenuRequested only from widgets whose context menu policy is
    // Qt::CustomContextMenu, so a view added here needs that policy too.
    connect(ui->listObjForm, &QWidget::customContextMenuRequested, this, &sdiObjects::OFContextMenu);
    connect(ui->tbl_ObjInitialRecords, &QWidget::customContextMenuRequested, this,
            &sdiObjects::objInitialRecordContextMenu);
    connect(ui->tbl_FormLinkChildren, &QWidget::customContextMenuRequested, this,
            &sdiObjects::formLinkChildContextMenu);
    connect(ui->tbl_FormResultFieldsRes, &QWidget::customContextMenuRequested, this,
            &sdiObjects::formResultFieldContextMenu);
    connect(ui->tbl_FormResultFieldsCalc, &QWidget::customContextMenuRequested, this,
            &sdiObjects::formResultCalcContextMenu);
    connect(ui->tbl_FormResultPostCalcs, &QWidget::customContextMenuRequested, this,
            &sdiObjects::formResultPostCalcContextMenu);
    connect(ui->listFormBal_ObjList, &QWidget::customContextMenuRequested, this,
            &sdiObjects::formBalanceObjContextMenu);

    // A double click in a list of fields or filters edits the whole object or form they belong to,
    // just as a double click on its entry in the main list does.
    for (QListWidget *list : {ui->listObjForm, ui->listFields, ui->listFormLink_FieldsList,
                              ui->listFormResult_FieldsList, ui->listFormBal_FieldsList, ui->listFormBal_FiltersList})
        connect(list, &QListWidget::itemDoubleClicked, this, &sdiObjects::editOF);
    for (QToolButton *button : {ui->btn_Edit, ui->btn_FormLink_Edit, ui->btn_FormResult_Edit, ui->btn_FormBalance_Edit})
        connect(button, &QToolButton::clicked, this, &sdiObjects::editOF);
    for (QToolButton *button :
         {ui->btn_Templates, ui->btn_FormLink_Templates, ui->btn_FormResult_Templates, ui->btn_FormBalance_Templates})
        connect(button, &QToolButton::clicked, this, &sdiObjects::openTemplates);

    connect(ui->listFormLink_FieldsList, &QListWidget::itemSelectionChanged, this,
            &sdiObjects::selectedFormLinkFieldChanged);
    connect(ui->btn_FormLinkChildAdd, &QToolButton::clicked, this, &sdiObjects::addFormLinkChild);
    connect(ui->btn_FormLinkChildEdit, &QToolButton::clicked, this, &sdiObjects::editFormLinkChild);
    connect(ui->btn_FormLinkChildUp, &QToolButton::clicked, this, &sdiObjects::moveFormLinkChildUp);
    connect(ui->btn_FormLinkChildDown, &QToolButton::clicked, this, &sdiObjects::moveFormLinkChildDown);
    connect(ui->tbl_FormLinkChildren, &QTableWidget::itemDoubleClicked, this, &sdiObjects::editFormLinkChild);

    connect(ui->listFormResult_FieldsList, &QListWidget::itemSelectionChanged, this,
            &sdiObjects::selectedFormResultFieldChanged);
    connect(ui->tbl_FormResultFieldsRes, &QTableWidget::itemSelectionChanged, this,
            &sdiObjects::selectedResultFieldChanged);
    connect(ui->tbl_FormResultFieldsCalc, &QTableWidget::itemSelectionChanged, this,
            &sdiObjects::selectedResultCalcChanged);
    connect(ui->btn_FormResultFieldAdd, &QToolButton::clicked, this, &sdiObjects::addFormResultField);
    connect(ui->btn_FormResultFieldEdit, &QToolButton::clicked, this, &sdiObjects::editFormResultField);
    connect(ui->btn_FormResultFieldUp, &QToolButton::clicked, this, &sdiObjects::moveFormResultFieldUp);
    connect(ui->btn_FormResultFieldDown, &QToolButton::clicked, this, &sdiObjects::moveFormResultFieldDown);
    connect(ui->tbl_FormResultFieldsRes, &QTableWidget::itemDoubleClicked, this, &sdiObjects::editFormResultField);
    connect(ui->btn_FormResultCalcAdd, &QToolButton::clicked, this, &sdiObjects::addFormResultCalc);
    connect(ui->btn_FormResultCalcEdit, &QToolButton::clicked, this, &sdiObjects::editFormResultCalc);
    connect(ui->tbl_FormResultFieldsCalc, &QTableWidget::itemDoubleClicked, this, &sdiObjects::editFormResultCalc);
    connect(ui->btn_FormResultPostCalcAdd, &QToolButton::clicked, this, &sdiObjects::addFormResultPostCalc);
    connect(ui->btn_FormResultPostCalcEdit, &QToolButton::clicked, this, &sdiObjects::editFormResultPostCalc);
    connect(ui->btn_FormResultPostCalcUp, &QToolButton::clicked, this, &sdiObjects::moveFormResultPostCalcUp);
    connect(ui->btn_FormResultPostCalcDown, &QToolButton::clicked, this, &sdiObjects::moveFormResultPostCalcDown);
    connect(ui->tbl_FormResultPostCalcs, &QTableWidget::itemDoubleClicked, this, &sdiObjects::editFormResultPostCalc);

    connect(ui->btn_FormBalanceObjectAdd, &QToolButton::clicked, this, &sdiObjects::addFormBalanceObj);
    connect(ui->btn_FormBalanceObjectEdit, &QToolButton::clicked, this, &sdiObjects::editFormBalanceObj);
    connect(ui->listFormBal_ObjList, &QListWidget::itemDoubleClicked, this, &sdiObjects::editFormBalanceObj);
    connect(ui->listFormBal_ObjList, &QListWidget::itemSelectionChanged, this, &sdiObjects::selectedFormBalObjChanged);
    connect(ui->listFormBal_FiltersList, &QListWidget::itemSelectionChanged, this,
            &sdiObjects::selectedFormBalFilterChanged);

    // In Qt 5 this signal exists with an int and with a text argument, so the overload has to be
    // named.
    connect(ui->boxFilterPrefix, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &sdiObjects::boxFilterPrefixChanged);
    connect(m_structure, &StructureOwner::prefixesChanged, this, &sdiObjects::refreshPrefixFilter);

    // Drops are delivered to the viewport of an item view and not to the view itself, so
    // eventFilter has to sit there.
    ui->listObjForm->viewport()->installEventFilter(this);
}

void sdiObjects::setDialogMakers(const DialogMakers &makers)
{
    m_makers = makers;
    updateCommandStates();
}

// A command is enabled only if the maker of its dialog is present and, where it works on a
// selected row, if something is selected. Call it again after the makers, the list or the number
// of children change.
void sdiObjects::updateCommandStates()
{
    ui->btn_Object->setEnabled(bool(m_makers.objectEditor));
    m_createLinkForm->setEnabled(bool(m_makers.formEditors.value(FT_Link)));
    m_createResultForm->setEnabled(bool(m_makers.formEditors.value(FT_Result)));
    m_createBalanceForm->setEnabled(bool(m_makers.formEditors.value(FT_Balance)));
    m_recalcToday->setEnabled(bool(m_makers.recalcDate));
    // Needs no maker, so it stays on regardless of the ones that were set.
    ui->btn_ObjRecordAdd->setEnabled(true);
    ui->btn_FormResultFieldAdd->setEnabled(bool(m_makers.resultField));
    ui->btn_FormResultFieldEdit->setEnabled(bool(m_makers.resultField));
    ui->btn_FormResultPostCalcAdd->setEnabled(bool(m_makers.resultPostCalc));
    ui->btn_FormResultPostCalcEdit->setEnabled(bool(m_makers.resultPostCalc));
    ui->btn_FormLinkChildEdit->setEnabled(bool(m_makers.linkChild));
    ui->btn_FormBalanceObjectAdd->setEnabled(bool(m_makers.balanceSource));
    ui->btn_FormBalanceObjectEdit->setEnabled(bool(m_makers.balanceSource));
    // The limit is checked before adding: with 23 children one more can be added, with 24 the
    // button is off. Without a selected link form only the maker counts.
    if (const omFormLink *form = selectedLinkForm())
        ui->btn_FormLinkChildAdd->setEnabled(m_makers.linkChild && form->children.size() <= 23);
    else
        ui->btn_FormLinkChildAdd->setEnabled(bool(m_makers.linkChild));
    // A calculation belongs to a result field, so one has to be selected before a calculation can
    // be added.
    ui->btn_FormResultCalcAdd->setEnabled(m_makers.resultCalc
                                          && !ui->tbl_FormResultFieldsRes->selectedItems().isEmpty());
    ui->btn_FormResultCalcEdit->setEnabled(m_makers.resultCalc
                                           && !ui->tbl_FormResultFieldsCalc->selectedItems().isEmpty());
    setEditButtonsEnabled(!ui->listObjForm->selectedItems().isEmpty());
    // The object with id 0 does not count: when it is the only one, no form can be made.
    // OFContextMenu likewise keeps that entry from being deleted.
    bool anyObject = false;
    for (const omObject *object : m_structure->objects())
        anyObject = anyObject || object->id != 0;
    ui->btn_Form->setEnabled(
        anyObject
        && (m_createLinkForm->isEnabled() || m_createResultForm->isEnabled() || m_createBalanceForm->isEnabled()));
}

// Each page has its own Edit and Templates buttons for the same two slots, so all are switched
// together. A selection alone is not enough; the maker must be there as well.
void sdiObjects::setEditButtonsEnabled(bool enabled)
{
    ui->btn_Edit->setEnabled(enabled && m_makers.objectEditor);
    ui->btn_FormLink_Edit->setEnabled(enabled && m_makers.formEditors.value(FT_Link));
    ui->btn_FormResult_Edit->setEnabled(enabled && m_makers.formEditors.value(FT_Result));
    ui->btn_FormBalance_Edit->setEnabled(enabled && m_makers.formEditors.value(FT_Balance));
    for (QToolButton *button :
         {ui->btn_Templates, ui->btn_FormLink_Templates, ui->btn_FormResult_Templates, ui->btn_FormBalance_Templates})
        button->setEnabled(enabled && m_makers.templates);
}

QStringList sdiObjects::takenNames() const
{
    return m_structure->takenNames();
}

// ----- the list of objects and forms

void sdiObjects::fillObjFormList(int selectId)
{
    // Clearing drops any selection, and selectedOFChanged then sets m_selectedId to -1. As
    // selectId is passed by value, a caller can hand in m_selectedId itself and still get its
    // entry back.
    ui->listObjForm->clear();
    updateCommandStates();
    // The object page is the starting point; selecting an entry further down switches to the page
    // it needs.
    ui->stackedWidget->setCurrentWidget(ui->page_ObjectList);
    if (m_structure->order().isEmpty()) {
        ui->tabWidget_Obj->setTabText(0, trc(QStringLiteral("Object")));
        clearPropertyPanel();
        return;
    }
    const QString filter = ui->boxFilterPrefix->currentText();
    for (int id : m_structure->order()) {
        // The display order mixes ids of objects and forms. An id that belongs to neither gets no
        // row. The filter compares the whole prefix, and an empty filter lets everything through.
        if (const omObject *object = m_structure->getObject(id)) {
            if (filter.isEmpty() || object->prefix == filter)
                addObjectItem(object, false);
        } else if (const omForm *form = m_structure->getForm(id)) {
            if (filter.isEmpty() || form->prefix == filter)
                addFormItem(id, form->fullName(), false);
        }
    }
    // Selecting comes after the filling, so the right side is built once. The entry may be missing
    // because the filter hides it or because the id is -1; the first row is then taken.
    if (QListWidgetItem *item = findObjFormItem(selectId)) {
        ui->listObjForm->setCurrentItem(item);
        ui->listObjForm->scrollToItem(item);
    } else if (ui->listObjForm->count() > 0) {
        ui->listObjForm->setCurrentRow(0);
    }
}

void sdiObjects::addObjectItem(const omObject *object, bool select)
{
    // Giving the list as parent appends the item to it. The id under Qt::UserRole is the link back
    // to the structure: rows are found by it and not by their text or position.
    auto item = new QListWidgetItem(QIcon(objectIcon(object)), object->fullName(), ui->listObjForm);
    item->setData(Qt::UserRole, object->id);
    if (select) {
        m_selectedId = object->id;
        ui->listObjForm->setCurrentItem(item);
    }
}

void sdiObjects::addFormItem(int id, const QString &text, bool select)
{
    auto item = new QListWidgetItem(QIcon(QLatin1String(iconForm)), text, ui->listObjForm);
    item->setData(Qt::UserRole, id);
    if (select) {
        m_selectedId = id;
        ui->listObjForm->setCurrentItem(item);
    }
}

QListWidgetItem *sdiObjects::findObjFormItem(int id) const
{
    // -1 stands for no selection, while 0 is a real id.
    if (id == -1)
        return nullptr;
    for (int row = 0; row < ui->listObjForm->count(); ++row) {
        QListWidgetItem *item = ui->listObjForm->item(row);
        if (item->data(Qt::UserRole).toInt() == id)
            return item;
    }
    return nullptr;
}

void sdiObjects::refreshPrefixFilter()
{
    // The empty entry stands for no filter and is left out of the comparison. If the prefixes are
    // the same, the box stays as it is and the user's filter is kept.
    const QStringList prefixes = m_structure->prefixes();
    QStringList shown;
    for (int i = 0; i < ui->boxFilterPrefix->count(); ++i) {
        if (!ui->boxFilterPrefix->itemText(i).isEmpty())
            shown << ui->boxFilterPrefix->itemText(i);
    }
    if (shown == prefixes)
        return;
    // Clearing the box reports a change of index, which would refill the list in the middle of the
    // rebuild and could lose m_selectedId. The guard holds that back, so the single refill from
    // the empty entry still finds the old selection.
    m_updateGuard = true;
    ui->boxFilterPrefix->clear();
    m_updateGuard = false;
    // The empty entry becomes the current one, which refills the list without a filter.
    ui->boxFilterPrefix->addItem(QString());
    // Adding more entries leaves the current index alone, so this causes no second refill.
    ui->boxFilterPrefix->addItems(prefixes);
}

void sdiObjects::boxFilterPrefixChanged()
{
    if (!m_updateGuard)
        fillObjFormList(m_selectedId);
}

// Keeps m_selectedId in step with the list, then fills the page for the entry. The id is looked up
// among the objects first and among the forms only if there is no such object.
void sdiObjects::selectedOFChanged()
{
    const QList<QListWidgetItem *> selected = ui->listObjForm->selectedItems();
    if (selected.isEmpty()) {
        m_selectedId = -1;
        setEditButtonsEnabled(false);
        ui->listFields->clear();
        return;
    }
    m_selectedId = selected.first()->data(Qt::UserRole).toInt();
    setEditButtonsEnabled(true);
    if (const omObject *object = m_structure->getObject(m_selectedId))
        showObjectPage(object, true);
    else if (const omForm *form = m_structure->getForm(m_selectedId))
        showFormPage(form);
}

// ----- menus

void sdiObjects::showFormMenu()
{
    m_formMenu->adjustSize();
    const QRect button = ui->btn_Form->geometry();
    // The button's place is given relative to its parent, so it is mapped to the panel first and
    // then to the screen. A button at y 10 with a height of 24 puts the menu at 10 + 48 - 5 = 53,
    // which is 19 pixels below its lower edge.
    const QPoint at =
        ui->btn_Form->parentWidget()->mapTo(this, QPoint(button.x(), button.y() + 2 * button.height() - 5));
    m_formMenu->exec(mapToGlobal(at));
}

void sdiObjects::showRecalcObjMenu()
{
    // Null when no object is selected, and then there is nothing to recalculate.
    const omObject *object = selectedObject();
    if (!object)
        return;
    // Two conditions meet in this action: it is hidden for an object without such fields, and it
    // is disabled when the maker of its date dialog is missing.
    m_recalcToday->setVisible(Recalculator::hasTodayFields(object));
    m_recalcMenu->popup(ui->btn_ObjRecalc->mapToGlobal(QPoint(0, ui->btn_ObjRecalc->height())));
}

void sdiObjects::popUpMenu(QAbstractItemView *view, const QPoint &pos, QMenu *menu, bool enabled)
{
    // A click beside the entries opens no menu. The position is in viewport coordinates, as Qt
    // reports it for scrolling views, so it is mapped from the viewport and not from the view.
    if (!view->indexAt(pos).isValid())
        return;
    menu->setEnabled(enabled);
    menu->exec(view->viewport()->mapToGlobal(pos));
}

void sdiObjects::OFContextMenu(const QPoint &pos)
{
    const QListWidgetItem *item = ui->listObjForm->itemAt(pos);
    // Delete is shown but disabled for the entry with id 0. Without an item the value does not
    // matter, as popUpMenu returns at once.
    popUpMenu(ui->listObjForm, pos, m_menuDeleteOF, item && item->data(Qt::UserRole).toInt() != 0);
}

void sdiObjects::objInitialRecordContextMenu(const QPoint &pos)
{
    popUpMenu(ui->tbl_ObjInitialRecords, pos, m_menuDeleteInitialRecord);
}

void sdiObjects::formLinkChildContextMenu(const QPoint &pos)
{
    popUpMenu(ui->tbl_FormLinkChildren, pos, m_menuDeleteChild);
}

void sdiObjects::formResultFieldContextMenu(const QPoint &pos)
{
    popUpMenu(ui->tbl_FormResultFieldsRes, pos, m_menuDeleteResultField);
}

void sdiObjects::formResultCalcContextMenu(const QPoint &pos)
{
    popUpMenu(ui->tbl_FormResultFieldsCalc, pos, m_menuDeleteResultCalc);
}

void sdiObjects::formResultPostCalcContextMenu(const QPoint &pos)
{
    popUpMenu(ui->tbl_FormResultPostCalcs, pos, m_menuDeletePostCalc);
}

void sdiObjects::formBalanceObjContextMenu(const QPoint &pos)
{
    popUpMenu(ui->listFormBal_ObjList, pos, m_menuDeleteBalanceObj);
}

// ----- table rows

QList<QTableWidgetItem *> sdiObjects::takeTableRow(QTableWidget *table, int row)
{
    // The caller owns the items from here on and has to put them back with setTableRow or delete
    // them. The emptied row stays in the table. A cell without an item gives a null pointer, which
    // is kept so that list positions still match columns.
    QList<QTableWidgetItem *> items;
    for (int column = 0; column < table->columnCount(); ++column)
        items << table->takeItem(row, column);
    return items;
}

void sdiObjects::setTableRow(QTableWidget *table, int row, const QList<QTableWidgetItem *> &items, bool select)
{
    // The table takes the items over and deletes whatever stood in their cells, so to swap two
    // rows both must be taken out before either is set.
    for (int column = 0; column < table->columnCount() && column < items.size(); ++column) {
        table->setItem(row, column, items.at(column));
        // An item can be selected only once it is in a table, so this follows setItem. Empty cells
        // come as null pointers and are passed over.
        if (select && items.at(column))
            items.at(column)->setSelected(true);
    }
}

// ----- splitters

QList<QSplitter *> sdiObjects::splitters() const
{
    // The object names of these splitters are part of the keys in the project's ini, so renaming
    // one loses its stored position.
    return {ui->splitter_Main, ui->splitter_ObjFields, ui->splitter_FormLinkFields, ui->splitter_FormResFields,
            ui->splitter_FormBalFilters};
}

void sdiObjects::restoreSplitters(const QString &project)
{
    // Without an ini path no project is remembered, so a later saveSplitters writes nothing
    // either.
    const QString path = m_host.project->projectIniPath(project);
    m_splitterProject = path.isEmpty() ? QString() : project;
    // A panel that is already visible gets no new show event, so its present state is the starting
    // value.
    m_shownSinceRestore = isVisible();
    if (path.isEmpty())
        return;
    const auto ini = openIniFile(path);
    for (QSplitter *splitter : splitters()) {
        const QByteArray state = ini->value(QStringLiteral("Splitters/sdiObjects_") + splitter->objectName()).toByteArray();
        // With nothing stored, or a state Qt rejects, the splitter keeps the sizes it has.
        if (state.isEmpty() || !splitter->restoreState(state))
            continue;
        // A property panel is never left closed: the sizes stored come after a marker and a
        // version.
        QDataStream stream(state);
        qint32 marker = 0;
        qint32 version = 0;
        QList<int> sizes;
        stream >> marker >> version >> sizes;
        // Stored sizes of 300 and 0 mean a closed panel; setting 300 and 300 opens it to half the
        // width. The main splitter may stay closed.
        if (splitter != ui->splitter_Main && sizes.size() == 2 && sizes.at(1) == 0)
            splitter->setSizes({sizes.at(0), sizes.at(0)});
    }
}

void sdiObjects::saveSplitters()
{
    // The name is taken and cleared at once, so positions are saved only once per restore: when
    // the destructor calls this again after an earlier save, nothing is written.
    const QString project = m_splitterProject;
    m_splitterProject.clear();
    // Positions of a panel never shown are the form's, not the user's.
    const QString path = project.isEmpty() || !m_shownSinceRestore ? QString() : m_host.project->projectIniPath(project);
    if (path.isEmpty())
        return;
    const auto ini = openIniFile(path);
    for (QSplitter *splitter : splitters())
        ini->setValue(QStringLiteral("Splitters/sdiObjects_") + splitter->objectName(), splitter->saveState());
}

void sdiObjects::showEvent(QShowEvent *event)
{
    m_shownSinceRestore = true;
    QWidget::showEvent(event);
}

// ----- reordering by dragging

bool sdiObjects::eventFilter(QObject *watched, QEvent *event)
{
    // Only drops on the list's viewport are handled here. Other events, the drag moves included,
    // go their usual way.
    if (watched != ui->listObjForm->viewport() || event->type() != QEvent::Drop)
        return QWidget::eventFilter(watched, event);
    // The list's own handling never runs: it would move or copy the entry itself.
    auto drop = static_cast<QDropEvent *>(event);
    // A drop from another widget is swallowed without effect, because the event counts as handled
    // either way.
    if (drop->source() == ui->listObjForm)
        dropOnList(drop->pos());
    return true;
}

void sdiObjects::dropOnList(const QPoint &position)
{
    const QListWidgetItem *dragged = ui->listObjForm->selectedItems().value(0);
    // Refused drops double as a busy mark: they are switched off below while a move is being
    // saved, so a drop arriving meanwhile ends here.
    if (!dragged || !ui->listObjForm->acceptDrops())
        return;
    const int draggedId = dragged->data(Qt::UserRole).toInt();
    // Rows of the list are not positions in the display order while the prefix filter hides
    // entries: the drop is placed by the ids of the entries.
    QList<int> order = m_structure->order();
    // The dragged id is taken out first, so every position below counts the others only. With 5,
    // 7, 9, 11 and 5 dropped on the lower half of 9, the rest is 7, 9, 11 and the target position
    // is 2, giving 7, 9, 5, 11.
    order.removeAll(draggedId);
    int to = order.size();
    if (const QListWidgetItem *target = ui->listObjForm->itemAt(position)) {
        if (target == dragged)
            return;
        const QRect rect = ui->listObjForm->visualItemRect(target);
        // The bottom of a QRect is its last pixel row, hence the + 1: a row from 40 to 59 is 20
        // high and has its middle at 50. A drop at 50 still goes before the entry, one at 51 after
        // it.
        const int middle = rect.top() + (rect.bottom() - rect.top() + 1) / 2;
        to = order.indexOf(target->data(Qt::UserRole).toInt());
        if (to < 0)
            return;
        if (position.y() > middle)
            ++to;
    } else if (ui->listObjForm->count() > 0) {
        // Below the last entry: after the last one shown.
        const int last = ui->listObjForm->item(ui->listObjForm->count() - 1)->data(Qt::UserRole).toInt();
        if (last == draggedId)
            return;
        // Entries hidden by the filter keep their place behind the last one shown: with 5, 7, 9,
        // 11 of which only 5 and 9 are shown, dropping 5 below the list puts it after 9 and before
        // 11.
        to = order.indexOf(last) + 1;
    }
    // The old index in the full order equals the position that puts the entry back where it was.
    // With 5, 7, 9 and 7 dropped on the upper half of 9, both are 1, and nothing is saved.
    if (m_structure->order().indexOf(draggedId) == to)
        return;
    ui->listObjForm->setAcceptDrops(false);
    const bool saved = m_structure->moveInOrder(draggedId, to);
    ui->listObjForm->setAcceptDrops(true);
    // Refilled even if the saving failed, so the list shows the order the structure really has.
    // The failure is reported afterwards, over a list that is up to date and accepts drops again.
    fillObjFormList(draggedId);
    if (!saved)
        reportSaveFailure();
}
