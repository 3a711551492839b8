// The documents of a link form: the name tables of the form's object and of a child list, the
// four export requests built from them and the answers read back into display texts, each
// answer continuing the export with its next stage.
#include "view/viewFormLink.h"

#include "OM/field/omObjField.h"
#include "OM/form/omFormLink.h"
#include "OM/form/omFormLinkChild.h"
#include "OM/omLinkTree.h"
#include "OM/omObject.h"
#include "aFilter/avFilterLink.h"
#include "aList/avListLink.h"
#include "aList/avSublist.h"
#include "aList/listParts.h"
#include "data/requestText.h"
#include "documents/CardDocument.h"
#include "documents/templateVocabulary.h"
#include "host/ProjectContext.h"
#include "host/StructureAccess.h"
#include "host/WindowHost.h"
#include "office/OfficeSession.h"

#include <QDebug>
#include <QDir>
#include <QSet>

#include <algorithm>

using namespace Enums;

namespace {

QString key(const QString &name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

// "<sn>||,<path>" per entry of the tables, in ascending sn.
QStringList requestItems(const omLinkTree &tree, int fromSn = 0)
{
    QList<int> sns = tree.keyPaths.keys();
    std::sort(sns.begin(), sns.end());
    QStringList items;
    for (int sn : qAsConst(sns)) {
        // A starting sn lets several objects share one numbering: if a first link took 0 to 4, a
        // call with 5 lists only the entries of the second.
        if (sn >= fromSn)
            items << QString::number(sn) + Req::Pair + tree.keyPaths.value(sn);
    }
    return items;
}

// An extra entry under sn -1, outside the tables' own numbering, put in front of the items of the
// list and child list requests. For object 12 it holds -1, then 12 and 0.
QString recordIdItem(int objectId)
{
    return QStringLiteral("-1") + Req::Pair + QString::number(objectId) + Req::SubValue + QStringLiteral("0");
}

// The records of a list document's page: the most a list of the form shows at once.
const int documentPageSize = 1000;

} // namespace

// Used for the form's object and for each child alike, so placeholders in both kinds of region
// find the same constants and project images.
void viewFormLink::prepareTables(CardDocument *tables)
{
    tables->buildFieldTree();
    tables->setConstants(m_host.structure->getConstants() ? *m_host.structure->getConstants() : QHash<QString, QString>());
    const QString resource =
        QDir(m_host.project->projectFolder(m_host.project->projectName)).filePath(QStringLiteral("_resource"));
    // The lambda copies the host and the folder path instead of capturing this, so the finder kept
    // by the tables does not depend on the view. The project the host points to must still outlive
    // it.
    const WindowHost &window = m_host;
    tables->setImageFinder([window, resource](const QString &name) {
        const QString file = window.project->findResourceImage(name);
        return file.isEmpty() ? QString() : QDir(resource).absoluteFilePath(file);
    });
}

// The tables object is created once and filled anew at each call. That refill matters, because
// sendFiltersExportRequest() empties the tree and builds it from other objects.
void viewFormLink::collectExportNames()
{
    if (!exportTables)
        exportTables = std::make_unique<CardDocument>(m_host.structure, m_object);
    prepareTables(exportTables.get());
    exportValuesList.clear();
}

// Sets up childTables for one child and returns the id of the object its rows are read from, with
// the table's name. An id of -1 means there is nothing to read, and childListStep() passes on to
// the next child.
QPair<int, QString> viewFormLink::collectChildExportFields(omFormLinkChild *child)
{
    currentChildName = child->name;
    childTables.reset();
    child_exportValuesList.clear();
    const omObject *childObject = m_host.structure->getObject(child->childObjectId);
    if (!childObject || !m_object)
        return {-1, QString()};
    const omObject *source = nullptr;
    QString table;
    if (child->relation == CR_Subordinate) {
        source = childObject;
        table = QStringLiteral("t%1").arg(childObject->id);
    } else if (child->relation == CR_Equal) {
        // Two equal objects are joined by a link object whose table names the smaller id first,
        // whichever side the form shows. For objects 12 and 7 that is "t7_12"; a subordinate child
        // 7 reads from "t7".
        const int low = qMin(m_object->id, childObject->id);
        const int high = qMax(m_object->id, childObject->id);
        source = m_host.structure->findLinkObject(low, high);
        table = QStringLiteral("t%1_%2").arg(low).arg(high);
    }
    if (!source)
        return {-1, QString()};
    childTables = std::make_unique<CardDocument>(m_host.structure, source);
    prepareTables(childTables.get());
    return {source->id, table};
}

// Gives the field name inside a placeholder. "[Price]" loses its first and last character and
// becomes "Price"; "[F(Price=2)]" is cut to "Price=2" between the brackets and then to "Price"
// before the equals sign.
QString viewFormLink::placeholderFieldName(const QString &placeholder)
{
    const int open = placeholder.indexOf(QLatin1Char('('));
    if (open < 0)
        return placeholder.mid(1, placeholder.size() - 2);
    const int close = placeholder.lastIndexOf(QLatin1Char(')'));
    // A missing closing bracket gives -1, which is below any opening position, so a broken
    // placeholder names no field and usedSns() leaves it out.
    if (close < open)
        return QString();
    return placeholder.mid(open + 1, close - open - 1).section(QLatin1Char('='), 0, 0);
}

// Finds the entries whose display path is named by a placeholder. Where several entries share a
// display path all of them are kept.
QList<int> viewFormLink::usedSns(const CardDocument &tables, const QStringList &placeholders)
{
    QSet<QString> names;
    for (const QString &placeholder : placeholders) {
        const QString name = placeholderFieldName(placeholder);
        if (!name.isEmpty())
            names.insert(name);
    }
    QList<int> sns;
    const QHash<int, QString> &paths = tables.tree().displayPaths;
    for (auto it = paths.constBegin(); it != paths.constEnd(); ++it) {
        if (names.contains(it.value()))
            sns << it.key();
    }
    std::sort(sns.begin(), sns.end());
    return sns;
}

void viewFormLink::keepFields(CardDocument *tables, const QList<int> &sns)
{
    omLinkTree &tree = tables->tree();
    const QSet<int> kept(sns.cbegin(), sns.cend());
    // The loop runs over a copy of the keys, so removing from the hash inside it is allowed. An sn
    // has to leave all four tables together, as they are read by the same number.
    for (int sn : tree.displayPaths.keys()) {
        if (kept.contains(sn))
            continue;
        tree.displayPaths.remove(sn);
        tree.fields.remove(sn);
        tree.fieldIds.remove(sn);
        tree.keyPaths.remove(sn);
    }
}

// The template path travels with the request and comes back as the echo that
// exportOfficeResponse() compares. Without a record or any field the export is broken off here.
void viewFormLink::sendCardExportRequest()
{
    if (!exportTables || exportTables->tree().keyPaths.isEmpty() || currentRecordId < 0) {
        abortExport(QStringLiteral("no card to ask for"), OfficeSession::documentFailedText());
        return;
    }
    emit RequestData(RC_ExportOfficeCard, exportTables->cardRequest(currentRecordId, templatePath).toUtf8());
}

void viewFormLink::sendListExportRequest(const QStringList &recordIds)
{
    // Remembered for exportOfficeListResponse(), which counts the records from it when the answer
    // itself gives no row count.
    m_listIdCount = recordIds.size();
    const QStringList items = QStringList{recordIdItem(m_object->id)} + requestItems(exportTables->tree());
    const QString request = QStringList{QString::number(m_object->id), items.join(Req::Item), recordIds.join(QLatin1Char(',')),
                                        listPane ? listPane->sortRequestPart() : QString()}
                                .join(Req::Part);
    emit RequestData(RC_ExportOfficeList, request.toUtf8());
}

// Starts the records of one main region and returns false when the list shows none. With 80 shown
// of 80 filtered their ids are sent at once; with 80 of 2500 the ids are first read page by page.
// The values and the paste count are cleared, since each region collects its own.
bool viewFormLink::askListRecords()
{
    exportValuesList.clear();
    m_pasteCount = 0;
    m_listPage = 0;
    const QStringList shown = listPane ? listPane->recordIds() : QStringList();
    if (shown.isEmpty())
        return false;
    if (listPane->filteredCount <= shown.size()) {
        sendListExportRequest(shown);
        return true;
    }
    m_listPage = 1;
    m_listPages = listParts::pageCount(listPane->filteredCount, documentPageSize);
    sendListPageRequest();
    return true;
}

QString viewFormLink::documentListTag()
{
    // A list sub-request whatever letters follow its "L".
    return QStringLiteral("LD");
}

// An answer may arrive while the request signal is still being emitted, and would then ask for the
// next page from inside this method. Such a call only sets m_pageWanted and returns, and the loop
// sends the page, so the call stack does not grow with the number of pages.
void viewFormLink::sendListPageRequest()
{
    if (m_sendingPage) {
        m_pageWanted = true;
        return;
    }
    m_sendingPage = true;
    do {
        // Cleared before the signal, because an answer during the emit sets it again; clearing it
        // afterwards would lose the next page.
        m_pageWanted = false;
        // The record ids of the page, in the list's sort, under the list's filter.
        const QString request =
            QStringList{QString::number(m_object->id), documentListTag(), QStringLiteral("t%1").arg(m_object->id),
                        QString::number(m_object->id) + Req::Element + QLatin1Char('0'), filterItems().join(Req::Item),
                        listParts::pagePart(documentPageSize, m_listPage), listPane->sortRequestPart()}
                .join(Req::Part);
        emit RequestData(RC_ReadList, request.toUtf8());
    } while (m_pageWanted && m_exportRunning);
    m_sendingPage = false;
}

// Turns a page of the list into record ids and asks for the export values of just those records.
// The page number stays in m_listPage, so that exportOfficeListResponse() can move on to the next
// one.
void viewFormLink::listPageAnswered(const QString &answer)
{
    // The tag, all records, the filter's records, the page, the rows (the id first in each).
    const QStringList parts = Req::splitKeep(answer, Req::Part);
    int filtered = 0;
    int page = 0;
    if (parts.size() < 5 || !Req::readInt(parts.at(2), &filtered) || !Req::readInt(parts.at(3), &page)) {
        abortExport(QStringLiteral("a page of the list's records does not read"), OfficeSession::documentFailedText());
        return;
    }
    QStringList ids;
    for (const QString &row : Req::splitDrop(parts.at(4), Req::Item)) {
        int id = 0;
        if (Req::readInt(Req::splitKeep(row, Req::Pair).first(), &id))
            ids << QString::number(id);
    }
    // Records removed meanwhile leave fewer pages: the engine answers the last page again for
    // one past it, which the document already holds.
    m_listPages = qMin(m_listPages, listParts::pageCount(filtered, documentPageSize));
    // Nothing new came, so the document is finished with the records gathered so far. This is the
    // same ending as after the last page.
    if (page != m_listPage || ids.isEmpty()) {
        m_listPage = 0;
        runStage(ExportStage::PasteMainList);
        mainListDone();
        return;
    }
    sendListExportRequest(ids);
}

void viewFormLink::sendChildListExportRequest(omFormLinkChild *child, const QPair<int, QString> &source,
                                              const QString &regionText)
{
    // Only the fields the copied region names are asked for. If it names "Price" alone, the other
    // entries leave the tables before the request is built, and a region naming no known field
    // drops the child.
    keepFields(childTables.get(), usedSns(*childTables, templateVocabulary::documentPlaceholders(regionText)));
    if (childTables->tree().keyPaths.isEmpty()) {
        processChildList(true);
        return;
    }
    const int sourceObjectId = source.first;
    const QString &tableName = source.second;
    // The filter and sort come from the form's own list of these children. Without that list or
    // its filter there is nothing to limit the rows to this card, so the child is passed over.
    const avSublist *pane = findSublist(sourceObjectId);
    const QString filter = pane ? childListFilter(pane) : QString();
    if (filter.isEmpty()) {
        qDebug() << "avSublist not found" << sourceObjectId;
        processChildList(true);
        return;
    }
    // The leading item names the child object, while the request itself names the source. The two
    // differ for equal objects, where the source is the link object.
    const QStringList items = QStringList{recordIdItem(child->childObjectId)} + requestItems(childTables->tree());
    const QString request =
        QStringList{QString::number(sourceObjectId), tableName, items.join(Req::Item), filter, pane->sortRequestPart()}
            .join(Req::Part);
    emit RequestData(RC_ExportOfficeChildList, request.toUtf8());
}

// Builds one part for each pending object-link field with the linked object's fields and the
// chosen record. Returns false when no part came about, and the caller then has to start the
// Fields stage itself.
bool viewFormLink::sendFiltersExportRequest(const QList<int> &pending, const QHash<int, QString> &texts)
{
    omLinkTree &tree = exportTables->tree();
    // The tree now describes the linked objects in place of the form's own. It must stay untouched
    // until the answer, which exportOfficeFiltersResponse() reads by these numbers.
    tree.clear();
    QStringList parts;
    for (int fieldId : pending) {
        const auto link = dynamic_cast<const omObjField *>(m_object->fieldById(fieldId));
        omObject *linked = link ? m_host.structure->getObject(link->linkedObjectId) : nullptr;
        if (!linked)
            continue;
        int recordId = 0;
        if (!Req::readInt(texts.value(fieldId), &recordId))
            recordId = 0;
        // The tree grows from link to link, so its size before a build is the first sn of that
        // link, and only the entries from there on go into its part.
        const int first = tree.displayPaths.size();
        tree.objectChain.clear();
        for (omField *field : linked->fields)
            tree.build(linked->id, field, link->fullName(), QString(), -1, true);
        parts << QStringList{QString::number(linked->id), QString::number(recordId), requestItems(tree, first).join(Req::Item)}
                     .join(Req::Part);
    }
    qDebug() << "exportNames:" << tree.displayPaths.size() << ", emit RequestData(Enums::RC_ExportOfficeFilters";
    if (parts.isEmpty())
        return false;
    emit RequestData(RC_ExportOfficeFilters, parts.join(Req::Batch).toUtf8());
    return true;
}

void viewFormLink::exportOfficeResponse(const QByteArray &answer)
{
    if (!m_exportRunning || !exportTables)
        return;
    QString echo;
    // The echo must be the path of the template now open; an answer meant for an export of another
    // template is refused.
    if (!exportTables->readAnswer(Req::payloadText(answer), &echo) || echo != templatePath) {
        abortExport(QStringLiteral("the card answer does not fit: ") + echo, OfficeSession::documentFailedText());
        return;
    }
    prepareReplaceHashes(templatePlaceholders, false, false);
    // A remote project may lack attached files locally, so they are fetched first and
    // makeTemplateContinue() starts the Fields stage. A local project goes there directly.
    if (!replaceHashFiles.isEmpty() && !m_host.project->isLocalBase(false))
        downloadFilesUsedInTemplate();
    else
        runStage(ExportStage::Fields);
}

void viewFormLink::exportOfficeListResponse(const QByteArray &answer)
{
    qDebug() << "viewFormLink::exportOfficeListResponse";
    if (!m_exportRunning || !exportTables)
        return;
    QHash<QString, QStringList> values;
    const int rows = exportTables->readListAnswer(Req::payloadText(answer), &values);
    // The records of each page follow those of the pages before.
    for (auto it = values.begin(); it != values.end(); ++it)
        exportValuesList[it.key()] << it.value();
    // A region that names no field is pasted once per record asked for.
    m_pasteCount += rows < 0 ? m_listIdCount : rows;
    // m_listPage is 0 when the shown records were asked for directly, so that single answer goes
    // straight to the pasting.
    if (m_listPage > 0 && m_listPage < m_listPages) {
        ++m_listPage;
        sendListPageRequest();
        return;
    }
    m_listPage = 0;
    // The paste has to come before mainListDone(), which may start the next region and with it
    // clear the collected values.
    runStage(ExportStage::PasteMainList);
    mainListDone();
}

void viewFormLink::exportOfficeChildListResponse(const QByteArray &answer)
{
    qDebug() << "viewFormLink::exportOfficeChildListResponse";
    if (!m_exportRunning || !childTables)
        return;
    const int rows = childTables->readListAnswer(Req::payloadText(answer), &child_exportValuesList);
    // Without children every column holds one empty value.
    bool none = rows <= 1;
    for (auto it = child_exportValuesList.constBegin(); none && it != child_exportValuesList.constEnd(); ++it)
        none = it.value().isEmpty() || (it.value().size() == 1 && it.value().first().isEmpty());
    if (none)
        child_exportValuesList.clear();
    // One row with only empty values counts as no children and gives 0, while one row with any
    // text gives 1.
    m_pasteCount = none ? 0 : rows;
    runStage(ExportStage::PasteChildList);
}

void viewFormLink::exportOfficeFiltersResponse(const QByteArray &answer)
{
    if (!m_exportRunning || !exportTables)
        return;
    const omLinkTree &tree = exportTables->tree();
    // The sns run on across the links, so an item is found by its number alone, whichever part it
    // stands in.
    for (const QString &sub : Req::splitDrop(Req::payloadText(answer), Req::Batch)) {
        for (const QString &item : Req::splitKeep(sub, Req::Item)) {
            const QStringList pair = Req::splitKeep(item, Req::Pair);
            int sn = 0;
            if (pair.size() != 2 || !Req::readInt(pair.at(0), &sn)) {
                qDebug() << "pair.count() != 2" << pair;
                continue;
            }
            // An sn the tree does not know gives a null name and is ignored, and a malformed item
            // above costs only itself.
            const QString name = tree.displayPaths.value(sn);
            if (!name.isNull())
                exportTables->setValue(key(name), exportTables->documentText(sn, pair.at(1), false));
        }
    }
    runStage(ExportStage::Fields);
}
