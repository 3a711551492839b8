/*
 * Receives requests by code, splits batch payloads into sub-requests and routes each to its
 * handler. Serve builds a short-lived Germ for a batch code, and the constructor does all the
 * work: serveNext checks the parts, calls the handler and appends the sub-answer, until the list
 * is empty or a failure is recorded. Failures travel through m_errorCode and m_errorText, not
 * through return values, and the constructor sends the one response. Other codes go to static
 * handlers without an instance. The lower part holds the helpers handlers use to report errors and
 * to obtain the base, the object and a valid table.
 */
#include "Germ.h"

#include "GermHost.h"
#include "OM/omObject.h"
#include "classes/Str.h"
#include "dbHelper.h"
#include "requestText.h"

#include <QDebug>
#include <QSqlDatabase>
#include <QSqlError>

using namespace Enums;

Germ::Germ(GermHost *host, RCode code, QStringList pendingRequests, QStringList answers, int selectedRecordId)
    : pendingRequests(std::move(pendingRequests))
    , answers(std::move(answers))
    , selectedRecordId(selectedRecordId)
    , m_host(host)
    , m_code(code)
{
    // The "this->" matters: the parameter of the same name has already been moved from.
    while (!this->pendingRequests.isEmpty()) {
        serveNext(this->pendingRequests.takeFirst());
        // One failure discards the sub-answers collected so far, and the response goes out under
        // the error code instead of the request's.
        if (m_errorCode != 0) {
            m_host->Response(m_errorCode, m_errorText.toUtf8());
            return;
        }
    }
    m_host->Response(code, this->answers.join(Req::Batch).toUtf8());
}

Germ::~Germ() = default;

// Keep this list in step with the switch in serveNext: a code listed here alone ends as a
// malformed request, and one missing here goes to ProcessRequest, which does not know it.
bool Germ::isBatchCode(int code)
{
    switch (code) {
    case RC_ReadList:
    case RC_ReadSelect:
    case RC_ReadModal:
    case RC_Add_Copy:
    case RC_Edit:
    case RC_Del:
    case RC_DelSublistRecord:
    case RC_ReadResult:
    case RC_ReadResultPostCond:
        return true;
    default:
        return false;
    }
}

void Germ::Serve(GermHost *host, int code, const QByteArray &payload)
{
    if (isBatchCode(code)) {
        // The constructor has served and answered everything by the time this line ends. With no
        // non-empty piece in the payload the loop is not entered, and an empty answer goes out
        // under the request's code. The -1 stands for no record selected yet.
        Germ frame(host, static_cast<RCode>(code), Req::splitDrop(Req::payloadText(payload), Req::Batch), {}, -1);
        return;
    }
    ProcessRequest(host, static_cast<RCode>(code), payload);
}

void Germ::ProcessRequest(GermHost *host, RCode code, const QByteArray &payload)
{
    switch (code) {
    case RC_FilterData:
        GetFilterData(host, payload);
        break;
    case RC_RecalcSums:
        RecalcSums(host, payload);
        break;
    case RC_FilterTags:
        GetFilterTags(host, payload);
        break;
    case RC_ImportCSV:
        ImportCSV(host, payload);
        break;
    case RC_ExportCSV:
        ExportCSV(host, payload);
        break;
    case RC_ExportOfficeCard:
        ExportOfficeCard(host, payload);
        break;
    case RC_ExportOfficeList:
        ExportOfficeList(host, payload);
        break;
    case RC_ExportOfficeChildList:
        ExportOfficeChildList(host, payload);
        break;
    case RC_ExportOfficeFilters:
        ExportOfficeFilters(host, payload);
        break;
    case RC_ExportOfficeListResult:
        ExportOfficeListResult(host, payload);
        break;
    case RC_ExportOfficeListResultPostCond:
        ExportOfficeListResultPostCond(host, payload);
        break;
    default:
        qWarning() << "UNKNOWN request type" << code;
        break;
    }
}

void Germ::serveNext(const QString &subRequest)
{
    // Empty parts are kept so that positions hold: part 0 is the object id, part 1 the table or
    // tag.
    const QStringList parts = Req::splitKeep(subRequest, Req::Part);
    // The parts of these two codes carry record values, so the log gets their count instead of the
    // text.
    const bool secret = m_code == RC_Add_Copy || m_code == RC_Edit;
    if (parts.size() < 2) {
        failMalformed(QStringLiteral("(partsCount < 2) ")
                      + (secret ? QString::number(parts.size()) : QLatin1Char('"') + subRequest + QLatin1Char('"')));
        return;
    }
    // Stored in the member, where requestObject later reads it. An unreadable id is answered as an
    // unknown object, not as a format error.
    if (!Req::readInt(parts.at(0), &objectId)) {
        qWarning() << "object id is no number" << m_code;
        fail(RC_Err_Request, Str::msgObjectNotFound());
        return;
    }

    QString answer;
    int number = 0;
    switch (m_code) {
    case RC_ReadList:
    case RC_ReadSelect:
        // serveList appends its own answer; leaving the switch with break instead would add a
        // second, empty one.
        serveList(parts, subRequest);
        return;
    case RC_ReadModal:
        if (parts.size() < 4) {
            failMalformed(QStringLiteral("RC_ReadModal (partsCount < 4) ") + parts.join(QLatin1Char(' ')));
            return;
        }
        if (!Req::readInt(parts.at(2), &number)) {
            failMalformed(QStringLiteral("RC_ReadModal bad subcode"));
            return;
        }
        answer = LoadModal(static_cast<RSubCode>(number), parts.at(1), parts.at(3));
        break;
    case RC_Add_Copy:
        if (parts.size() < 5) {
            failMalformed(QStringLiteral("RC_Add_Copy (partsCount < 5) %1").arg(parts.size()));
            return;
        }
        answer = AddRecord(parts.at(1), parts.at(2), parts.at(3));
        break;
    case RC_Edit:
        // The size test must come first, since it guards at(5). That part is the record id; part 4
        // has to be present but is not read.
        if (parts.size() < 6 || !Req::readInt(parts.at(5), &number)) {
            failMalformed(QStringLiteral("RC_Edit (partsCount < 6) or no record id %1 %2").arg(objectId).arg(parts.size()));
            return;
        }
        answer = EditRecord(parts.at(1), number, parts.at(2), parts.at(3));
        break;
    case RC_Del:
        if (parts.size() < 6) {
            failMalformed(QStringLiteral("RC_Del partsCount<6 %1").arg(parts.size()));
            return;
        }
        // Part 4 is skipped: the child rows are in part 5.
        answer = DelRecords(parts.at(1), parts.at(2), parts.at(3), parts.at(5));
        break;
    case RC_DelSublistRecord:
        if (parts.size() < 4 || !Req::readInt(parts.at(2), &number)) {
            failMalformed(QStringLiteral("RC_DelSublistRecord (partsCount < 4) or no record id \"") + subRequest
                          + QLatin1Char('"'));
            return;
        }
        answer = DelSublistRecord(objectId, parts.at(1), number);
        break;
    case RC_ReadResult:
    case RC_ReadResultPostCond: {
        // The post-condition layout has one part more. mid(1) takes off the object id, so the
        // handlers count from the tenth or ninth part's list starting at 0: part 1 here is part 0
        // there.
        const int least = m_code == RC_ReadResult ? 9 : 10;
        if (parts.size() < least) {
            failMalformed(QStringLiteral("(partsCount < %1) %2 \"").arg(least).arg(parts.size()) + subRequest
                          + QLatin1Char('"'));
            return;
        }
        answer = m_code == RC_ReadResult ? LoadListResult(parts.mid(1)) : LoadListResultPostCond(parts.mid(1));
        break;
    }
    default:
        failMalformed(QStringLiteral("unknown request code %1").arg(m_code));
        return;
    }
    // An empty answer without an error is still appended, as for a result form whose failure was
    // already shown, so that later sub-answers keep their places.
    if (m_errorCode == 0)
        answers.append(answer);
}

void Germ::serveList(const QStringList &parts, const QString &subRequest)
{
    const QString &tag = parts.at(1);
    QString answer;
    if (tag.startsWith(QLatin1Char('L')) || tag.startsWith(QLatin1String("SL"))) {
        // Seven parts are the object id, the tag and at least five for LoadList, which gets them
        // from part 2 on.
        if (parts.size() < 7) {
            failMalformed(QStringLiteral("(partsCount < 7) \"") + subRequest + QLatin1Char('"'));
            return;
        }
        answer = LoadList(tag, parts.mid(2));
    } else if (tag.startsWith(QLatin1Char('D'))) {
        // An empty part 2 leaves -1, and the record selected earlier in the batch stays: with 12
        // selected, a detail without an id keeps 12, while one naming 15 changes it for the
        // following sub-requests too.
        int record = -1;
        if (parts.size() != 4 || (!parts.at(2).isEmpty() && !Req::readInt(parts.at(2), &record))) {
            failMalformed(QStringLiteral("detail: partsCount != 4 or no record id \"") + subRequest + QLatin1Char('"'));
            return;
        }
        if (record != -1)
            selectedRecordId = record;
        answer = LoadDetail(tag, parts.at(3));
    } else if (tag.startsWith(QLatin1Char('C'))) {
        if (parts.size() < 3) {
            failMalformed(QStringLiteral("card: partsCount < 3 \"") + subRequest + QLatin1Char('"'));
            return;
        }
        answer = LoadCard(tag, parts.mid(2));
    } else {
        failMalformed(QStringLiteral("unknown tag \"") + subRequest + QLatin1Char('"'));
        return;
    }
    if (m_errorCode == 0)
        answers.append(answer);
}

// The first failure wins, so a follow-up error cannot hide the cause. The code must not be 0,
// which means no failure. The empty string lets a handler end with "return fail(...)".
QString Germ::fail(int code, const QString &text)
{
    if (m_errorCode == 0) {
        m_errorCode = code;
        m_errorText = text;
    }
    return QString();
}

// The diagnostic goes to the log alone; the requester gets the fixed format text.
QString Germ::failMalformed(const QString &diagnostic)
{
    qWarning().noquote() << diagnostic;
    return fail(RC_Err_Request, Str::msgWrongRequestFormat());
}

QString Germ::failRead(const QSqlError &error)
{
    qWarning().noquote() << "read refused:" << DB::ErrorText(error);
    return fail(RC_Err_Request, failureText(error, Str::msgDataReadError()));
}

QString Germ::failureText(const QSqlError &error, const QString &generic) const
{
    // Without a base there is nothing to derive the cause from, so the generic text is used.
    const QSqlDatabase *db = m_host->getDB(false);
    return db ? DB::FailureText(error, *db, generic) : generic;
}

// Deletions report under an error code of their own.
int Germ::failureCode() const
{
    return m_code == RC_Del || m_code == RC_DelSublistRecord ? RC_Err_DeleteRecord : RC_Err_Request;
}

// Single requests have no frame to send a recorded failure, so the answer goes out here; a caller
// that gets null must return without answering again.
QSqlDatabase *Germ::singleBase(GermHost *host, int errorCode)
{
    QSqlDatabase *db = host->getDB(false);
    if (db && db->isOpen())
        return db;
    host->Response(errorCode, Str::msgCannotOpenDatabase().toUtf8());
    return nullptr;
}

// Counterpart of singleBase for batches: it records the failure and leaves the sending to the
// constructor.
QSqlDatabase *Germ::base()
{
    QSqlDatabase *db = m_host->getDB(false);
    if (db && db->isOpen())
        return db;
    fail(failureCode(), Str::msgCannotOpenDatabase());
    return nullptr;
}

const omObject *Germ::requestObject(const QString *table)
{
    const omObject *object = m_host->getObject(objectId);
    if (!object) {
        qWarning() << "no object" << objectId;
        fail(RC_Err_Request, Str::msgObjectNotFound());
        return nullptr;
    }
    const QString own = DB::TableName(object);
    // The request names both an object id and a table, and they must belong together, or a
    // statement could run on another object's table. Callers without a table name pass null and
    // skip that comparison.
    if (own.isEmpty() || (table && *table != own)) {
        failMalformed(QStringLiteral("table is not the table of object %1").arg(objectId));
        return nullptr;
    }
    return object;
}

bool Germ::isStructureTable(const GermHost *host, const QString &table)
{
    if (!DB::IsTableName(table))
        return false;
    // The ids follow the first letter: "t3" gives one id and looks up object 3, "t3_7" gives two
    // and looks up the link object of 3 and 7.
    const QStringList ids = table.mid(1).split(QLatin1Char('_'));
    int a = -1;
    int b = -1;
    if (!Req::readId(ids.at(0), &a))
        return false;
    const omObject *object = nullptr;
    if (ids.size() == 1)
        object = host->getObject(a);
    else if (Req::readId(ids.at(1), &b))
        object = host->findLinkObject(a, b);
    // The found object's own table name must equal the text given, so a name whose numbers merely
    // lead to an object is refused. An unreadable second id leaves object null and also ends in
    // false.
    return object && DB::TableName(object) == table;
}
