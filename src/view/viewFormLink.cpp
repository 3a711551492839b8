/*
 * Builds the window of a link form and wires it together. The constructor lays out two nested
 * splitters, reads the ids from the form and then creates the list, card, filter and child-list
 * panes, whose signals end in this view's slots or pass straight on as its own signals.
 * connectWorkArea hands the dialog signals to the work area. Splitter positions are read once the
 * panes exist and written back by the destructor, under keys that contain the form id. Delete key
 * releases on watched panes go through eventFilter to the same deletion slots that the panes' own
 * signals use.
 */
#include "viewFormLink.h"

#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omObject.h"
#include "aDetail/avDetail.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "aList/avSublist.h"
#include "classes/TextFunc.h"
#include "classes/iniFile.h"
#include "documents/CardDocument.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "host/WorkArea.h"

#include <QEvent>
#include <QKeyEvent>
#include <QSplitter>
#include <QSplitterHandle>
#include <QTemporaryDir>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

using namespace Enums;

// Call this once per view: the lambda connections are not unique, so a second call would open each
// dialog twice. The lambdas keep the raw area pointer, so the area has to live as long as the view
// can emit.
void viewFormLink::connectWorkArea(WorkArea *area, RequestHub *hub)
{
    viewForm::connectWorkArea(area, hub);
    connect(this, &viewFormLink::OpenModal, this,
            [this, area](int formId, int objectId, int recordId, QList<int> tabs, int activeTab, bool copy,
                         int mainObjectId, int mainRecordId, bool silent) {
                area->openModal(this, formId, objectId, recordId, tabs, activeTab, copy, mainObjectId, mainRecordId,
                                silent);
            });
    connect(this, &viewFormLink::OpenModalSub, this,
            [this, area](int formId, int objectId, int recordId, QList<int> tabs, int activeTab, bool copy,
                         int mainObjectId, int mainRecordId) {
                area->openModalSub(this, formId, objectId, recordId, tabs, activeTab, copy, mainObjectId,
                                   mainRecordId);
            });
    connect(this, &viewFormLink::OpenModalSubBatch, this,
            [this, area](QList<int> childObjectIds, int mainObjectId, int mainRecordId) {
                area->openModalSubBatch(this, childObjectIds, mainObjectId, mainRecordId);
            });
    // Unlike the dialogs above, this call does not pass the view along.
    connect(this, &viewFormLink::OpenSdi, this, [area](int id, int recordId) { area->openSdi(id, recordId); });
}

// The order matters: makePanes fills the layouts made by buildLayout and needs formId, objectId
// and m_object. A form of another type leaves m_form null, which makePanes checks before reading
// it. documentTimer and textFunc are still null while makePanes runs.
viewFormLink::viewFormLink(const WindowHost &host, omForm *form)
    : viewForm(host.window, 1)
    , m_host(host)
    , m_form(dynamic_cast<omFormLink *>(form))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("viewFormLink"));
    resize(600, 360);
    buildLayout();
    if (m_form) {
        formId = m_form->id;
        objectId = m_form->objectId;
    }
    m_object = m_host.structure->getObject(objectId);
    makePanes();
    documentTimer = new QTimer(this);
    textFunc = std::make_unique<TextFunc>();
    connect(documentTimer, &QTimer::timeout, this, &viewFormLink::documentProgressTimeout);
}

// Both steps need the members and child widgets, which still exist here because Qt deletes the
// children only after this body has ended.
viewFormLink::~viewFormLink()
{
    // A document still being made closes with the view.
    if (m_exportRunning)
        runStage(ExportStage::Close);
    storeSplitters();
}

void viewFormLink::buildLayout()
{
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitterVer = new QSplitter(Qt::Horizontal, this);
    // The names of the two splitters become part of their settings keys, so renaming one loses its
    // saved position. "Ver" fits the upright handle, not the orientation, which is Qt::Horizontal.
    m_splitterVer->setObjectName(QStringLiteral("splitterVer"));
    m_splitterVer->setHandleWidth(4);
    m_splitterVer->setChildrenCollapsible(false);
    auto listSide = new QWidget(m_splitterVer);
    listSide->setObjectName(QStringLiteral("layoutWidget"));
    m_listFilterLayout = new QVBoxLayout(listSide);
    m_listFilterLayout->setObjectName(QStringLiteral("lv_ListFilter"));
    m_listFilterLayout->setSpacing(3);
    m_listFilterLayout->setContentsMargins(0, 0, 0, 0);
    m_splitterHor = new QSplitter(Qt::Vertical, m_splitterVer);
    m_splitterHor->setObjectName(QStringLiteral("splitterHor"));
    m_splitterHor->setHandleWidth(4);
    m_splitterHor->setChildrenCollapsible(false);
    auto detailSide = new QWidget(m_splitterHor);
    detailSide->setObjectName(QStringLiteral("layoutWidget_1"));
    m_detailLayout = new QVBoxLayout(detailSide);
    m_detailLayout->setObjectName(QStringLiteral("lv_Detail"));
    m_detailLayout->setSpacing(3);
    m_detailLayout->setContentsMargins(0, 0, 0, 0);
    auto childSide = new QWidget(m_splitterHor);
    childSide->setObjectName(QStringLiteral("layoutWidget_2"));
    auto childLayout = new QVBoxLayout(childSide);
    childLayout->setObjectName(QStringLiteral("lv_Sublist"));
    childLayout->setContentsMargins(0, 0, 0, 0);
    m_tabs = new QTabWidget(childSide);
    m_tabs->setObjectName(QStringLiteral("tabs_Sublist"));
    childLayout->addWidget(m_tabs);
    // The widgets already joined their splitters through their parent; addWidget moves an existing
    // one to the end, so these calls fix the order from left to right and top to bottom.
    m_splitterHor->addWidget(detailSide);
    m_splitterHor->addWidget(childSide);
    m_splitterVer->addWidget(listSide);
    m_splitterVer->addWidget(m_splitterHor);
    layout->addWidget(m_splitterVer);
}

void viewFormLink::makePanes()
{
    listPane = new avListLink(m_host, m_form, m_object, true);
    // Without the delete button in the form, the list is not watched and the Delete key does
    // nothing through this view.
    if (m_form && m_form->buttons.contains(FB_Delete))
        listPane->installEventFilter(this);
    connect(listPane, &avListLink::OpenModal, this, &viewFormLink::openModal);
    connect(listPane, &avListLink::ExportToOffice, this,
            qOverload<const QString &, const QString &>(&viewFormLink::exportToOfficeClicked));
    connect(listPane, &avListLink::SelRecordChanged, this, &viewFormLink::listRecordChanged);
    connect(listPane, &avListLink::DoubleClick, this, &viewFormLink::listRecordDblClicked);
    connect(listPane, &avListLink::DeleteRecord, this, &viewFormLink::deleteRecord);
    connect(listPane, &avListLink::PageChanged, this, qOverload<>(&viewFormLink::LoadData));
    // Signal to signal: a jump request leaves the view unchanged as OpenSdi.
    connect(listPane, &avListLink::Goto, this, &viewFormLink::OpenSdi);
    m_listFilterLayout->addWidget(listPane, 1);

    if (!m_form || m_form->tabs.isEmpty()) {
        m_splitterHor->setMaximumHeight(0);
        listPane->prepareTemplateFolderField();
    } else {
        auto card = new avDetail(m_host, m_form, m_object);
        // A card that ends up without tabs is dropped and cardPane stays null, which the code
        // below takes as "no card". The list then prepares the template folder field in the card's
        // place.
        if (card->tabCount() > 0) {
            cardPane = card;
            listPane->setEditCopyVisible(false, false);
            m_detailLayout->addWidget(card);
            if (objectId != 0) {
                connect(card, &avDetail::OpenModal, this, &viewFormLink::openModal);
                connect(card, &areaDetail::Goto, this, &viewFormLink::OpenSdi);
                connect(card, &avDetail::ExportToOffice, this,
                        qOverload<const QString &, const QString &>(&viewFormLink::exportToOfficeClicked));
                connect(card, &areaDetail::DownloadFiles, this,
                        qOverload<const QStringList &, bool>(&viewFormLink::downloadFiles));
                connect(card, &areaDetail::FileChanged, this, &viewFormLink::fileChanged);
            }
            card->resolveTemplateFolderField();
        } else {
            card->deleteLater();
            listPane->prepareTemplateFolderField();
        }
    }

    if (objectId != 0) {
        filterPane = new avFilterLink(m_host, m_form);
        connect(filterPane, &areaFilter::FilterChanged, this, &viewFormLink::applyFilter);
        connect(filterPane, &areaFilter::RequestData, this, &viewFormLink::RequestData);
        // An empty pane (no rows, or hidden ones only) still gives its entries; it is not shown.
        m_listFilterLayout->addWidget(filterPane, 0);
        filterPane->setVisible(!filterPane->isEmpty());
    } else {
        // Without an object filterPane stays null, and the first row is selected right away.
        listPane->selectFirstRow();
    }

    const bool hasChildren = m_form && !m_form->children.isEmpty();
    childSplitterActive = cardPane && hasChildren;
    // Qt keeps handle 0 hidden, so the loop starts at 1. The handle can be dragged only when there
    // is a card above and children below.
    for (int i = 1; i < m_splitterHor->count(); ++i)
        m_splitterHor->handle(i)->setEnabled(childSplitterActive);
    // Has to come after childSplitterActive is set, since that decides whether the inner splitter
    // is restored.
    restoreSplitters();

    if (!hasChildren) {
        m_splitterHor->setMaximumHeight(0);
        m_tabs->setMaximumSize(0, 0);
        if (!cardPane) {
            m_tabs->hide();
            m_splitterHor->hide();
        }
        return;
    }
    for (omFormLinkChild *child : qAsConst(m_form->children)) {
        // A subordinate child is looked up by its own id, any other through the object linking
        // both: with objectId 5 and child 9 that is findLinkObject(5, 9).
        const omObject *shown = child->relation == CR_Subordinate
                                    ? m_host.structure->getObject(child->childObjectId)
                                    : m_host.structure->findLinkObject(objectId, child->childObjectId);
        // A skipped child gets no tab, so tab indexes can differ from positions in the form's
        // children: if the second of three is skipped, the third has index 1. That is why sublists
        // is keyed by what addTab returns.
        if (!shown)
            continue;
        auto pane = new avSublist(m_host, m_form, child);
        // Panes whose records are not managed here still show their list, but none of their
        // signals are connected.
        if (child->manageRecords) {
            pane->installEventFilter(this);
            connect(pane, &avSublist::OpenModalSub, this, &viewFormLink::openModalSub);
            connect(pane, &avSublist::OpenModalEqual, this, &viewFormLink::openModalEqual);
            connect(pane, &avSublist::DoubleClick, this, &viewFormLink::subListRecordDblClicked);
            connect(pane, &avSublist::DeleteRecord, this, &viewFormLink::deleteSublistRecord);
            connect(pane, &avSublist::Goto, this, &viewFormLink::OpenSdi);
            connect(pane, &avSublist::DownloadFiles, this,
                    qOverload<const QStringList &, bool>(&viewFormLink::downloadFiles));
            connect(pane, &avSublist::FileChanged, this, &viewFormLink::fileChanged);
        }
        const int index = m_tabs->addTab(pane, child->name);
        sublists.insert(index, pane);
    }
    // Connected after the loop because adding the first tab already emits currentChanged, which
    // would otherwise run the slot during construction.
    connect(m_tabs, &QTabWidget::currentChanged, this, &viewFormLink::tabSublistChanged);
}

// For form id 12 the outer splitter gives "viewFormLink_12_splitterVer", so each form keeps its
// own sizes.
QString viewFormLink::splitterKey(const QSplitter *splitter) const
{
    return QStringLiteral("viewFormLink_%1_").arg(formId) + splitter->objectName();
}

// Also sets m_iniPath for storeSplitters; an empty path turns off both reading and writing. With
// nothing saved yet, restoreState gets an empty array, returns false and leaves the default sizes.
void viewFormLink::restoreSplitters()
{
    m_iniPath = m_host.project->projectIniPath();
    if (m_iniPath.isEmpty())
        return;
    const auto ini = openIniFile(m_iniPath);
    m_splitterVer->restoreState(ini->value(QStringLiteral("Splitters/") + splitterKey(m_splitterVer)).toByteArray());
    if (childSplitterActive)
        m_splitterHor->restoreState(ini->value(QStringLiteral("Splitters/") + splitterKey(m_splitterHor)).toByteArray());
}

void viewFormLink::storeSplitters()
{
    if (m_iniPath.isEmpty())
        return;
    const auto ini = openIniFile(m_iniPath);
    ini->setValue(QStringLiteral("Splitters/") + splitterKey(m_splitterVer), m_splitterVer->saveState());
    // When the inner splitter is inactive its zero-height or fixed state is not written, so a
    // position saved earlier survives.
    if (childSplitterActive)
        ini->setValue(QStringLiteral("Splitters/") + splitterKey(m_splitterHor), m_splitterHor->saveState());
}

// The key release is acted on but not consumed: returning false lets the pane handle it as well.
bool viewFormLink::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
        if (watched == listPane) {
            deleteRecord(objectId, currentRecordId);
        } else if (watched->objectName().startsWith(QLatin1String("avSublist"))) {
            auto pane = static_cast<avSublist *>(watched);
            deleteSublistRecord(pane->objectId, pane->selectedRecordId);
        }
        return false;
    }
    return viewForm::eventFilter(watched, event);
}
