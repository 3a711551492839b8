/*
 * Shows the records of one object in a dialog as a paged list and reports the chosen id with its
 * title. Loading runs through signals: LoadData emits a request, and HandleAnswer gives the answer
 * to the list or the filter pane. The first load may ask only for the filter's lookup values,
 * which leaves the list to a later LoadData. A filter change loads again with the wanted record
 * kept, a page change without it. Double click, the Select button and the filter pane's DblEnter
 * all end in selectCurrent.
 */
#include "formSelect.h"

#include "OM/omObject.h"
#include "aFilter/areaFilter.h"
#include "aList/areaList.h"
#include "data/dbHelper.h"
#include "data/requestText.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"
#include "modal/dialogParts.h"

#include <QDebug>
#include <QPushButton>
#include <QVBoxLayout>

formSelect::formSelect(const WindowHost &host, int callerKey, omObject *object, int recordId,
                       const filterParams &params)
    : sizeSavingDialog(host.window)
    , m_host(host)
    , m_callerKey(callerKey)
    , m_object(object)
    , m_recordId(recordId)
{
    QVBoxLayout *layout = makeDialogFrame(this, QSize(300, 300));
    auto top = new QWidget(this);
    top->setObjectName(QStringLiteral("modalTop"));
    QBoxLayout *topLayout = makeBox(QBoxLayout::TopToBottom, top, QStringLiteral("verticalLayout"), -1, QMargins(4, 4, 4, 4));
    QBoxLayout *listFilter = makeBox(QBoxLayout::TopToBottom, nullptr, QStringLiteral("lv_ListFilter"), 3, QMargins());
    topLayout->addLayout(listFilter);
    layout->addWidget(top, 1);
    layout->addWidget(makeCentredBottom(this, QStringLiteral("horizontalLayout_6"), 0, QStringLiteral("ctrl_Select"),
                                        QStringLiteral("Select"), &m_select));

    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("formSelect_%1").arg(object ? object->id : -1));
    restoreSize(m_host.project->projectIniPath(), false, true);
    setWindowTitle(object ? object->name : QString());
    // The table of the object's records, the link table of an equal-link object.
    m_tableName = DB::TableName(object);

    m_list = new areaList(host, object, false);
    // The overload without arguments is chosen, so turning a page loads with -1 and no record is
    // looked for on the new page.
    connect(m_list, &areaList::PageChanged, this, qOverload<>(&formSelect::LoadData));
    connect(m_list, &areaList::DoubleClick, this, &formSelect::listRecordDoubleClicked);
    m_filter = new areaFilter(host, object, params);
    connect(m_filter, &areaFilter::FilterChanged, this, &formSelect::applyFilter);
    connect(m_filter, &areaFilter::DblEnter, this, &formSelect::selectCurrent);
    connect(m_filter, &areaFilter::RequestData, this, &formSelect::RequestData);
    listFilter->addWidget(m_list, 1);
    // An empty pane is hidden and left out of the layout but not deleted, since LoadData and
    // buildFilterPart still call it.
    if (!m_filter->isEmpty())
        listFilter->addWidget(m_filter, 0);
    else
        m_filter->hide();
    connect(m_select, &QPushButton::clicked, this, &formSelect::selectCurrent);
}

QString formSelect::buildFilterPart(int recordId) const
{
    return m_filter->filterPart(recordId);
}

void formSelect::LoadData()
{
    LoadData(-1);
}

void formSelect::LoadData(int recordId)
{
    m_recordId = recordId;
    // This comes before the lookup step, so a call without columns does not use up the one lookup
    // request.
    if (m_list->listColumnIds.isEmpty())
        return;
    if (!m_filterDataRequested) {
        // The flag is set before the emit, so a LoadData that follows, even from inside it, passes
        // on to the list request instead of asking again.
        m_filterDataRequested = true;
        const QString lookups = m_filter->filterDataRequest();
        if (!lookups.isEmpty()) {
            emit RequestData(Enums::RC_FilterData, lookups.toUtf8());
            return;
        }
    }
    emit RequestData(Enums::RC_ReadSelect,
                     m_list->listRequest(m_tableName, buildFilterPart(m_recordId)).toUtf8());
}

void formSelect::HandleAnswer(int code, QByteArray payload)
{
    const QString text = Req::payloadText(payload);
    switch (code) {
    case Enums::RC_FilterData:
        m_filter->setFilterValues(text);
        break;
    case Enums::RC_FilterTags:
        m_filter->setTagValues(text);
        break;
    case Enums::RC_ReadSelect:
        for (const QString &piece : Req::splitDrop(text, Req::Batch)) {
            if (Req::splitKeep(piece, Req::Part).first() == QLatin1String("L"))
                m_list->FillData(piece, m_recordId, false);
        }
        // Set once all pieces are in, so the button follows the list as filled; an empty page
        // leaves nothing to select.
        m_select->setEnabled(!m_list->isEmpty());
        break;
    default:
        qDebug() << "formSelect::HandleAnswer unknown code" << code;
        break;
    }
}

// The id that was clicked is not used: the choice is the list's own selection.
void formSelect::listRecordDoubleClicked(int)
{
    selectCurrent();
}

void formSelect::selectCurrent()
{
    const int id = m_list->selectedId();
    // With nothing selected the dialog stays open.
    if (id == -1)
        return;
    // The title is read while the dialog is still open. Select may follow accept, although the
    // dialog is set to delete itself on close, because Qt puts that deletion off until control is
    // back in an event loop.
    const QString title = m_list->selectedTitle();
    accept();
    emit Select(m_callerKey, id, title);
}

void formSelect::applyFilter()
{
    // A narrower filter can have fewer pages than before: on page 4, matches that fill two pages
    // would show nothing. Hence paging is reset before the request is built.
    m_list->resetPaging();
    LoadData(m_recordId);
}
