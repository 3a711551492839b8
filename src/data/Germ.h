#pragma once

#include "classes/Enums.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

class GermHost;
class omFormRes;
class omObject;
class QSqlDatabase;
class QSqlError;

// The local request engine: answers every data request of a project served by this program from
// its base, in the texts a remote project server uses, inside the call that hands it the request.
//
// The batch frame serves the sub-requests of a batch code (4, 5, 6, 9, 10, 11, 24, 27, 28) one
// after the other and answers once, with the sub-answers joined by "|||" or with one error
// answer that ends the batch; every other code goes to one static handler that answers itself.
// The handlers live in several files by concern: the frame and dispatch here, lists, details and
// cards, the record dialog, writes, filters and sorting, sums, tags and filter values, result rows.
//
// Every value that reaches SQL is bound, or written as a single-quoted literal, or read as a
// number first; tables come only from the structure and columns only from integer ids.
class Germ : public QObject
{
    Q_OBJECT
public:
    // Serves the batch: pendingRequests are the sub-requests (the payload split at "|||", empty
    // pieces dropped), answers those served before, selectedRecordId the record selected so far.
    Germ(GermHost *host, Enums::RCode code, QStringList pendingRequests, QStringList answers, int selectedRecordId);
    ~Germ() override;

    // One request as the hub receives it: batch codes through the frame, the others through
    // ProcessRequest. The answer, if any, has reached GermHost::Response when this returns.
    static void Serve(GermHost *host, int code, const QByteArray &payload);
    static bool isBatchCode(int code);
    // Codes that are no batch; a code without a local handler is logged and not answered.
    static void ProcessRequest(GermHost *host, Enums::RCode code, const QByteArray &payload);

    QStringList pendingRequests;
    QStringList answers;
    int selectedRecordId;
    // Part 0 of the sub-request being served.
    int objectId = -1;

    // Batch handlers: each returns its sub-answer, or reports a failure that ends the batch.
    QString LoadList(const QString &tag, const QStringList &parts);
    QString LoadDetail(const QString &tag, const QString &part);
    QString LoadCard(const QString &tag, const QStringList &parts);
    QString LoadModal(Enums::RSubCode subCode, const QString &table, const QString &data);
    QString AddRecord(const QString &table, const QString &values, const QString &backLinks);
    QString EditRecord(const QString &table, int recordId, const QString &values, const QString &backLinks);
    QString DelRecords(const QString &table, const QString &ids, const QString &backLinks, const QString &childRows);
    QString DelSublistRecord(int objectId, const QString &table, int recordId);
    // Result-form rows (codes 27 and 28): parts are the sub-request's parts after the object id.
    // A failure is shown to the user and gives an empty sub-answer; the batch goes on.
    QString LoadListResult(const QStringList &parts);
    QString LoadListResultPostCond(const QStringList &parts);

    // Single handlers: each answers through the host before it returns.
    static void GetFilterData(GermHost *host, const QByteArray &payload);
    static void RecalcSums(GermHost *host, const QByteArray &payload);
    static void GetFilterTags(GermHost *host, const QByteArray &payload);
    // The records of a filter as CSV lines (code 14), and the values documents are filled with:
    // one record's (15), the chosen records' of link filters (18), the listed records' (16) and a
    // child list's (17).
    static void ExportCSV(GermHost *host, const QByteArray &payload);
    // The lines of an import text stored as records (code 13), all or none.
    static void ImportCSV(GermHost *host, const QByteArray &payload);
    static void ExportOfficeCard(GermHost *host, const QByteArray &payload);
    static void ExportOfficeFilters(GermHost *host, const QByteArray &payload);
    static void ExportOfficeList(GermHost *host, const QByteArray &payload);
    static void ExportOfficeChildList(GermHost *host, const QByteArray &payload);
    // A result form's rows for a document (code 29): every filtered record in sort order with its
    // request columns and result-field sums; under the form's post-condition (code 33, answered
    // as 29) only the records that pass it, without the columns asked for as its operands.
    static void ExportOfficeListResult(GermHost *host, const QByteArray &payload);
    static void ExportOfficeListResultPostCond(GermHost *host, const QByteArray &payload);

    // The condition of a filter list on the table, without " WHERE " (empty: no condition). A
    // kind-100 entry names the record to select (*selectedRecord, when given, else untouched).
    // Entries that are not understood are skipped; *ok is false only for a field id that is no
    // id, since no column can be named from it.
    static QString processFilters(const QString &filters, const QString &table, int *selectedRecord, bool *ok);
    // What follows "FROM <table>" in a record statement: the joins the sort needs, the where
    // text (empty or " WHERE ..."), and the order, which always ends with the record id. *ok is
    // false for a malformed sort specification, and the text is empty then.
    static QString buildOrderBy(const QString &table, const QString &sort, const QString &where, bool *ok);

    // Whether the table is the table of an object of the structure.
    static bool isStructureTable(const GermHost *host, const QString &table);

private:
    // The base for a single request, or null after the error answer under errorCode.
    static QSqlDatabase *singleBase(GermHost *host, int errorCode);

    struct Sort
    {
        QString joins; // " LEFT JOIN ..." for sorts through object links
        QString order; // the ORDER BY terms, ending with the record id
    };
    struct Total
    {
        int fieldId;
        int decimals;
    };
    struct ModalAnswer
    {
        QString error;
        QString data;
    };

    void serveNext(const QString &subRequest);
    void serveList(const QStringList &parts, const QString &subRequest);
    // Ends the batch with one error answer; the handler's return value is then not used.
    QString fail(int code, const QString &text);
    QString failMalformed(const QString &diagnostic);
    QString failRead(const QSqlError &error);
    // The user's text of a failed statement: its cause (DB::FailureText), else the generic text.
    QString failureText(const QSqlError &error, const QString &generic) const;
    int failureCode() const;
    QSqlDatabase *base();
    // The object of Germ::objectId, which must have a table; that table must be the one the
    // request names when table is given. Reports the failure itself and returns null.
    const omObject *requestObject(const QString *table = nullptr);

    static bool parseSort(const QString &table, const QString &sort, Sort *result);
    static bool parsePaging(const QString &text, int *size, int *offset);
    static bool parseTotals(const QString &text, QList<Total> *totals);
    // The condition of one entry of a kind on a qualified column ("t3" or an alias); false when
    // the value does not read as its kind requires (the entry then matches no record).
    static bool kindCondition(int kind, const QString &qualifier, int fieldId, const QString &value,
                              QString *condition);
    static bool linkChainCondition(const QString &table, int fieldId, const QString &value, QString *condition);

    // Record dialog sub-codes.
    ModalAnswer modalRecordValues(QSqlDatabase *db, const QString &table, const QStringList &items, bool hidden);
    ModalAnswer modalNextNumber(QSqlDatabase *db, const omObject *object, const QString &table, const QString &data);
    ModalAnswer modalLinkLookup(QSqlDatabase *db, const QString &table, const QStringList &items);
    ModalAnswer modalDistinctValues(QSqlDatabase *db, const QString &table, const QStringList &items);
    ModalAnswer modalUnique(QSqlDatabase *db, const QString &table, const QStringList &items);
    ModalAnswer modalLinkedValues(QSqlDatabase *db, const QString &table, const QStringList &items);
    ModalAnswer modalLinkText(QSqlDatabase *db, const QStringList &items);
    ModalAnswer modalMainRecordText(QSqlDatabase *db, const QString &table, const QStringList &items);
    static ModalAnswer modalMalformed(const char *what);
    static ModalAnswer modalRefused(const QSqlError &error, const QSqlDatabase &db);

    // Both result-row handlers; postCondition: the code-28 layout and its row filter.
    QString loadResult(const QStringList &parts, bool postCondition);
    static void exportResult(GermHost *host, const QByteArray &payload, bool postCondition);

    enum ResultFailure
    {
        ResultOk,
        ResultWrongConditions, // a source or condition that cannot be resolved
        ResultMalformedPeriod
    };
    // Appends one cell per result field of the form to every row (ids: the rows' record ids)
    // and adds into it the signed sums of the field's calculation sources, rounded to the
    // field's decimals after every source; a cell no source reaches stays empty. onlyRows reads
    // the sums of the rows' records alone (a page), else of every record, matched to the rows.
    // *running gets per result field the sum of everything added.
    static ResultFailure addResultSums(GermHost *host, QSqlDatabase *db, const omFormRes &form, const QVector<int> &ids,
                                       bool onlyRows, const QString &date, const QString &period,
                                       QVector<QStringList> *rows, QVector<double> *running);
    // Keeps the rows that pass the form's post-condition terms on its result fields (whose cells
    // begin at firstResult); a bracketed right side names an operand column. Terms on
    // post-calculations are passed over.
    static ResultFailure keepPostCondition(const omFormRes &form, int firstResult, const QHash<QString, int> &operands,
                                           QVector<QStringList> *rows);
    // Shows the failure of a result-row handler; its sub-answer is then empty.
    QString failShown(const QString &text, const char *diagnostic);

    QString saveRecord(bool add, const QString &table, int recordId, const QString &values, const QString &backLinks);

    GermHost *m_host;
    Enums::RCode m_code;
    int m_errorCode = 0;
    QString m_errorText;
};
