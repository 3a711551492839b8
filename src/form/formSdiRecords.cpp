// The record window's operations on its records: the record dialog, deletions, and the
// transfer of attached files.
#include "formSdi.h"

#include "OM/field/omObjField.h"
#include "OM/omObject.h"
#include "aDetail/areaDetail.h"
#include "aList/areaList.h"
#include "classes/Translator.h"
#include "data/requestText.h"
#include "documents/export/RecordDocumentExport.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "widgets/fileTransfer.h"

#include <QDebug>
#include <QFileInfo>
#include <QMessageBox>

using namespace Enums;

// The object passed in is ignored: the dialog is always asked for this window's own object, with
// the tabs of m_editableTabs.
void formSdi::openModal(int objId, int recId, int tabCode, bool copy)
{
    Q_UNUSED(objId)
    emit OpenModal(-1, m_objectId, recId, m_editableTabs, tabCode, copy, -1);
}

void formSdi::listRecordDblClicked(int recordId)
{
    if (recordId == -1)
        return;
    emit OpenModal(-1, m_objectId, recordId, m_editableTabs, m_detail->currentTabNumber(), false, -1);
}

// An Object field 56 that links to object 12 through back-link field 34 gives "12:34:56:1". Fields
// whose backLinkFieldId is -1 add nothing, so the result can be empty. The unchecked cast relies
// on fieldsOfType returning only Object fields.
QString formSdi::backLinkItems() const
{
    QStringList items;
    for (const omField *field : m_object->fieldsOfType(FFT_Object)) {
        const auto link = static_cast<const omObjField *>(field);
        if (link->backLinkFieldId != -1)
            items << QStringLiteral("%1:%2:%3:1").arg(link->linkedObjectId).arg(link->backLinkFieldId).arg(link->id);
    }
    return items.join(QLatin1Char(';'));
}

// Shared by both deletions, which must have the user's consent first. The last part is empty, so
// the request ends with Req::Part. The panes change only when the RC_Del answer reaches
// HandleAnswer.
void formSdi::sendDelete(const QString &ids)
{
    const QString request = QStringList{QString::number(m_objectId), m_tableName, ids, backLinkItems(),
                                        m_list->currentRowKeyText(), QString()}
                                .join(Req::Part);
    emit RequestData(RC_Del, request.toUtf8());
}

void formSdi::deleteRecord(int recordId)
{
    // Without a record there is nothing to delete and nothing to ask.
    if (recordId == -1)
        return;
    if (!m_host.messages->confirmRecordDeletion())
        return;
    sendDelete(QString::number(recordId));
}

// The ids are sent as received, without being split or checked. Only an explicit Yes goes on; any
// other result of the question deletes nothing.
void formSdi::deleteVisibleRecords(const QString &ids)
{
    if (ids.isEmpty())
        return;
    if (m_host.messages->askQuestion(trc(QStringLiteral("Records deletion")),
                                  trc(QStringLiteral("All object records matching filter will be deleted. Continue?")),
                                  trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), false, this)
        != QMessageBox::Yes)
        return;
    sendDelete(ids);
}

void formSdi::downloadFiles(const QStringList &names, bool thumbnails)
{
    downloadFiles(names, thumbnails, false);
}

void formSdi::downloadFiles(const QStringList &names, bool thumbnails, bool forTemplate)
{
    fileTransfer::download(m_host, this, names, thumbnails, forTemplate);
}

void formSdi::DownloadFilesReady(bool thumbnails, bool forTemplate)
{
    // forTemplate is tested first and so outranks thumbnails: files fetched for a document go to
    // m_documents and leave the detail pane alone.
    if (forTemplate) {
        m_documents->filesDownloaded();
        return;
    }
    if (thumbnails)
        m_detail->refreshThumbnails();
    else
        m_detail->OpenFileReady();
}

// A file can be gone by the time its change is reported, so that is checked before the overlay
// goes up. When the upload starts, the overlay stays up beyond this method.
void formSdi::fileChanged(const QString &path)
{
    if (!QFileInfo::exists(path))
        return;
    m_host.messages->showProgress(false, false);
    m_host.messages->setProgressText(trc(QStringLiteral("Updating file %1")).arg(QFileInfo(path).fileName()));
    // Nothing goes anywhere: the overlay must not stay.
    if (!fileTransfer::upload(m_host, this, path))
        m_host.messages->hideProgress();
}
