/*
 * Supplies default behaviour for the views: most operations only log a warning that the base
 * version was reached, and the shorter overloads forward to the fuller or simpler ones. It also
 * holds the bookkeeping that makes a view ask for its filter lookups once before its first load.
 */
#include "viewForm.h"

#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "aFilter/areaFilter.h"
#include "host/RequestHub.h"

#include <QDebug>

viewForm::viewForm(QWidget *parent, int kind)
    : QWidget(parent)
    , viewKind(kind)
{
}

viewForm::~viewForm() = default;

int viewForm::selectedRecordId() const
{
    return -1;
}

void viewForm::AfterAddEdit(bool, int, int, int)
{
    qDebug() << "view/viewForm" << Q_FUNC_INFO << "WARNING! virtual viewForm::AfterAddEdit";
}

void viewForm::AfterAddEdit(bool isNewOrCopy, int objectId, int recordId)
{
    AfterAddEdit(isNewOrCopy, objectId, recordId, -1);
}

void viewForm::LoadData(int)
{
    qDebug() << "view/viewForm" << Q_FUNC_INFO << "WARNING! virtual viewForm::LoadData";
}

void viewForm::LoadData(int recordId, bool)
{
    LoadData(recordId);
}

void viewForm::connectWorkArea(WorkArea *, RequestHub *hub)
{
    hub->connectRequests(this);
}

void viewForm::Clear()
{
    qDebug() << "view/viewForm" << Q_FUNC_INFO << "WARNING! virtual viewForm::Clear";
}

void viewForm::HandleAnswer(int, QByteArray)
{
    qDebug() << "view/viewForm" << Q_FUNC_INFO << "WARNING! virtual viewForm::HandleAnswer";
}

// The flag is set even when there is nothing to look up, so later loads skip the question. Only
// true tells the caller to stop and wait.
bool viewForm::askFilterDataFirst(const areaFilter *filter)
{
    if (m_filterDataAsked)
        return false;
    m_filterDataAsked = true;
    const QString lookups = filter ? filter->filterDataRequest() : QString();
    if (lookups.isEmpty())
        return false;
    emit RequestData(Enums::RC_FilterData, lookups.toUtf8());
    return true;
}

void viewForm::takeFilterData(areaFilter *filter, const QString &answer)
{
    // Marked before the values are set, because setting them can start the next load at once.
    m_filterDataAnswered = true;
    if (filter)
        filter->setFilterValues(answer);
}

void viewForm::forgetUnansweredFilterData()
{
    if (!m_filterDataAnswered)
        m_filterDataAsked = false;
}

// A link to object 7 with back-link field 12 gives "7:12:-1"; links without a back-link field are
// skipped. The object must not be null.
QString viewForm::backLinksReset(const omObject *object)
{
    QStringList items;
    for (const omField *field : object->fieldsOfType(Enums::FFT_Object)) {
        const auto link = static_cast<const omObjField *>(field);
        if (link->backLinkFieldId != -1)
            items << QStringLiteral("%1:%2:-1").arg(link->linkedObjectId).arg(link->backLinkFieldId);
    }
    return items.join(QLatin1Char(';'));
}
