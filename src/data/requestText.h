#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringRef>
#include <QVector>

// The text form of requests and answers: the separators, splitting, and the strict reading and
// writing of the numbers that travel in them. Senders, readers and the local engine share it.
namespace Req {

// Each separator is a literal string; nothing is escaped.
extern const QString Batch;    // "|||"  sub-requests of a batch, and their answers
extern const QString Part;     // "||;"  parts of one (sub-)request or answer
extern const QString Item;     // "||:"  entries of a list part
extern const QString Pair;     // "||,"  two halves of an entry, steps of a column path, cells
extern const QString Element;  // "||."  field and value of a condition, steps of a key path
extern const QString SubValue; // "||+"  object and field of a key-path step, record-dialog items
extern const QString Message;  // "||m;" error text and data of a record-dialog sub-answer
extern const QString Step;     // "||*"  steps of a link chain
extern const QString StepPart; // "||^"  the five parts of one link-chain step

// A payload as text: UTF-8 up to its first NUL byte.
QString payloadText(const QByteArray &payload);

// Split keeping empty pieces (positions matter) or dropping them (lists).
QStringList splitKeep(const QString &text, const QString &separator);
QStringList splitDrop(const QString &text, const QString &separator);
// splitKeep as pieces of the text, without copies and with a plain scan: for the cells of the
// many rows of a list answer. expected: the number of pieces to make room for.
QVector<QStringRef> splitKeepRefs(const QStringRef &text, const QString &separator, int expected = 0);

// An integer as the protocol writes it: an optional "-" and decimal digits, nothing else, within
// the range of int. *value is set only on success.
bool readInt(const QString &text, int *value);
// An integer of at least 0: an object, field or column id that names may be built from.
bool readId(const QString &text, int *value);
// A decimal number of a filter bound: optional "-", digits with "." or "," as decimal point; no
// exponent, no blanks, finite.
bool readDecimal(const QString &text, double *value);

// A number written for an SQL condition: the shortest form that reads back the same value.
QString sqlNumber(double value);
// Fixed notation with exactly the given decimals (the number as it reads, halves away from
// zero), "." as point, no group separators and no "-" before a value that rounds to zero.
QString fixedNumber(double value, int decimals);
// Decimals a total or sum may ask for; more is a malformed request.
constexpr int MaxDecimals = 30;

// The column of a field: "f<id>" ("f0" is the record id).
QString column(int fieldId);

// A text typed by a user, made fit to travel: every "||" is taken out (the separators begin with
// it) and a "|" left at the end is dropped, so the text cannot run into the separator after it.
QString cleanTyped(const QString &typed);

// A file, template or sub-folder name that came in an answer or a record is used as a path only
// when it is one plain path component: not empty, not "." or "..", and without "/", "\\", ":"
// or a NUL character, so that it can neither leave the folder it is meant for nor name a drive.
bool isPlainName(const QString &name);

// Values that travel quote-doubled: every "" becomes ".
QString unDouble(const QString &value);
// A text as an SQL string literal: single quotes, every single quote doubled.
QString sqlLiteral(const QString &text);

} // namespace Req
