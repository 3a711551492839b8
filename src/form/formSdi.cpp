// The record window's construction, its panes and their wiring, the splitter state and the
// Delete key.
#include "host/RequestHub.h"
#include "host/WorkArea.h"
#include "formSdi.h"

#include "OM/omObject.h"
#include "aDetail/areaDetail.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "classes/iniFile.h"
#include "data/dbHelper.h"
#include "documents/export/RecordDocumentExport.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QSplitter>
#include <QVBoxLayout>

// Builds a record window from a splitter, with the list and its filter on the left and the
// record's detail on the right, and ties the panes to the window's own loading, editing, deleting
// and export slots. The panes do not call each other: their signals come to the window, which acts
// or passes them on as its own signals. Those leave the window once connectWorkArea has been
// called. The splitter position is read at the end of construction and written on destruction,
// under a key made from the object's id.
formSdi::formSdi(const WindowHost &host, omObject *object)
    : QWidget(host.window)
    , m_host(host)
    , m_object(object)
    , m_objectId(object ? object->id : -1)
    , m_iniPath(host.project->projectIniPath())
{
    // Has to come first, as it creates the splitter and the two layouts that the panes are put
    // into below.
    buildForm();
    // An equal-link object lists the rows of its link table.
    m_tableName = DB::TableName(object);

    m_list = new areaList(host, object, true);
    m_list->installEventFilter(this);
    connect(m_list, &areaList::OpenModal, this, &formSdi::openModal);
    connect(m_list, &areaList::SelRecordChanged, this, &formSdi::listRecordChanged);
    connect(m_list, &areaList::DoubleClick, this, &formSdi::listRecordDblClicked);
    connect(m_list, &areaList::DeleteRecord, this, &formSdi::deleteRecord);
    connect(m_list, &areaList::DeleteRecords, this, &formSdi::deleteVisibleRecords);
    // The empty overload list picks the LoadData that takes no arguments.
    connect(m_list, &areaList::PageChanged, this, qOverload<>(&formSdi::LoadData));
    connect(m_list, &areaList::Export, this, &formSdi::exportToCSV);
    connect(m_list, &areaList::Import, this, &formSdi::importFromCSV);

    m_detail = new areaDetail(host, object);
    connect(m_detail, &areaDetail::OpenModal, this, &formSdi::openModal);
    connect(m_detail, &areaDetail::Goto, this, &formSdi::OpenSdi);
    connect(m_detail, &areaDetail::RequestData, this, &formSdi::RequestData);
    connect(m_detail, &areaDetail::DownloadFiles, this, qOverload<const QStringList &, bool>(&formSdi::downloadFiles));
    connect(m_detail, &areaDetail::FileChanged, this, &formSdi::fileChanged);
    connect(m_detail, &areaDetail::ExportToOffice, this, &formSdi::exportToOffice);
    m_documents = new RecordDocumentExport(host, object, this);
    connect(m_documents, &RecordDocumentExport::RequestData, this, &formSdi::RequestData);
    // The signal brings only the names, so the lambda supplies the two fixed flags of the longer
    // downloadFiles.
    connect(m_documents, &RecordDocumentExport::DownloadFiles, this,
            [this](const QStringList &names) { downloadFiles(names, false, true); });

    m_filter = new areaFilter(host, object, filterParams());
    // The layouts are found by the names buildForm gives them, and the results are used without a
    // test, so both places have to change together.
    auto left = m_splitter->widget(0)->findChild<QVBoxLayout *>(QStringLiteral("lv_ListFilter"));
    auto right = m_splitter->widget(1)->findChild<QVBoxLayout *>(QStringLiteral("lv_Detail"));
    left->addWidget(m_list, 1);
    connect(m_filter, &areaFilter::FilterChanged, this, &formSdi::applyFilter);
    connect(m_filter, &areaFilter::RequestData, this, &formSdi::RequestData);
    // A filter with nothing in it gets no place in the layout and is hidden. Otherwise it keeps
    // its own height, and the list above takes the spare room through its stretch of 1.
    if (!m_filter->isEmpty())
        left->addWidget(m_filter, 0);
    else
        m_filter->hide();
    right->addWidget(m_detail, 1);

    if (!m_iniPath.isEmpty()) {
        const auto ini = openIniFile(m_iniPath);
        const QByteArray state = ini->value(QStringLiteral("Splitters/") + splitterKey()).toByteArray();
        // On the first opening nothing is saved yet, and the equal stretch from buildForm stands.
        if (!state.isEmpty())
            m_splitter->restoreState(state);
    }
}

formSdi::~formSdi()
{
    if (m_iniPath.isEmpty())
        return;
    // The splitter is a child widget and is deleted only after this body has run, so its state can
    // still be read.
    const auto ini = openIniFile(m_iniPath);
    ini->setValue(QStringLiteral("Splitters/") + splitterKey(), m_splitter->saveState());
}

void formSdi::buildForm()
{
    // A name set earlier is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("formSdi"));
    resize(600, 360);
    auto layout = new QHBoxLayout(this);
    layout->setObjectName(QStringLiteral("horizontalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitter = new QSplitter(Qt::Horizontal, this);
    // This name is part of the settings key, so changing it loses the saved positions.
    m_splitter->setObjectName(QStringLiteral("splitter"));
    // Keeps either side from being dragged down to nothing.
    m_splitter->setChildrenCollapsible(false);
    auto left = new QWidget(m_splitter);
    left->setObjectName(QStringLiteral("widget"));
    auto listFilter = new QVBoxLayout(left);
    listFilter->setObjectName(QStringLiteral("lv_ListFilter"));
    listFilter->setSpacing(3);
    listFilter->setContentsMargins(0, 0, 0, 0);
    auto right = new QWidget(m_splitter);
    right->setObjectName(QStringLiteral("layoutWidget"));
    auto detail = new QVBoxLayout(right);
    detail->setObjectName(QStringLiteral("lv_Detail"));
    detail->setSpacing(3);
    detail->setContentsMargins(0, 0, 0, 0);
    m_splitter->addWidget(left);
    m_splitter->addWidget(right);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 1);
    layout->addWidget(m_splitter);
}

// Object 12 gives "formSdi_12_splitter". Windows of the same object share one entry, and the last
// one closed decides it.
QString formSdi::splitterKey() const
{
    return QStringLiteral("formSdi_%1_").arg(m_objectId) + m_splitter->objectName();
}

// The window is the context of both connections, so they end with it. The work area is captured as
// a plain pointer and must outlive the window's signals.
void formSdi::connectWorkArea(WorkArea *area, RequestHub *hub)
{
    connect(this, &formSdi::OpenModal, this,
            [this, area](int formId, int objId, int recId, QList<int> tabs, int activeTab, bool copy, int mainObjId) {
                area->openModal(this, formId, objId, recId, tabs, activeTab, copy, mainObjId, -1, false);
            });
    connect(this, &formSdi::OpenSdi, this, [area](int objFormId, int recordId) { area->openSdi(objFormId, recordId); });
    hub->connectRequests(this);
}

// The filter is left as it is, so its conditions outlast the clearing.
void formSdi::clearPanes()
{
    m_list->clearList();
    m_detail->clear(false);
}

// Acts when Delete is released over the list, which the constructor registered for this filter,
// and takes the window's current record. The event is not swallowed, so the list still gets it.
bool formSdi::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list && event->type() == QEvent::KeyRelease
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete)
        deleteRecord(m_recordId);
    return QWidget::eventFilter(watched, event);
}

// Starts the export for the current record, with the key text of the list's current row. The
// exporter asks for its data and files through the signals wired in the constructor.
void formSdi::exportToOffice(const QString &templateName)
{
    m_documents->start(templateName, m_recordId, m_list->currentRowKeyText());
}
