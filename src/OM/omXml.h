#pragma once

#include "OM/omXmlElement.h"

#include <QHash>
#include <QList>
#include <QString>

struct projectInfo;

// Helpers every writer and reader of structure text uses.
//
// Structure text is built by concatenation, never by a DOM serializer: the structure owner and
// the base layer rewrite a stored text before parsing it (short character references become
// blanks, named entities are decoded), which only four-digit numeric references survive.
namespace omXml {

// The value as it may stand inside a double-quoted attribute: & < > " tab LF CR become four-digit
// numeric references; characters XML cannot carry at all are dropped.
QString esc(const QString &value);

// ` name="value"` (the blank before) and `name="value" ` (the blank after); the value escaped.
QString attr(const char *name, const QString &value);
QString attr(const char *name, int value);
QString attrAfter(const char *name, const QString &value);
QString attrAfter(const char *name, int value);
// The same ` name="value"` appended to out.
void appendAttr(QString *out, const char *name, const QString &value);
void appendAttr(QString *out, const char *name, int value);

// Base64 (standard alphabet, padded) of the UTF-8 form.
QString toBase64(const QString &text);
// Whether a stored text is taken for Base64: only Base64 characters, a length that is a multiple
// of 4 and longer than 3.
bool isBase64Like(const QString &text);
// Decoded when the text looks like Base64, else unchanged.
QString fromBase64Tested(const QString &text);
// Decoded unconditionally; invalid characters are passed over.
QString fromBase64(const QString &text);

// The shortest "%g"-style text that reads back to the same double: "." as decimal point, no
// trailing zeros, exponent form below 0.0001 and from one million on.
QString number(double value);
// A decimal integer; 0 when the text is not one.
int toInt(const QString &text);
// Split at ",", empty parts dropped, the parts that read as integers kept in order; repeats
// removed (the first stays) when asked.
QList<int> intList(const QString &text, bool unique);
QString joinInts(const QList<int> &values);

// The element CC with one `<C n="…" v="…" />` per constant, sorted by name (plain character code
// order) so that equal structures give equal files; empty without constants.
QString constantsElement(const QHash<QString, QString> &constants);

// The root start tag of a structure text: `<DB ver="…" pname="…" pauth="…" psite="…" pemail="…"
// pcode="…" ppass="…" prem="…">` (two blanks before pcode), every value escaped.
QString rootStartTag(const QString &ver, const projectInfo &info);
// The text with the start tag of its root element (from its "<" to the ">" that ends it, not one
// inside an attribute value) replaced by tag; every other byte kept. What comes before the root
// (the declaration, processing instructions, comments, a document type with its internal subset)
// is passed over as a whole. The text unchanged when it has no root element.
QString replaceRootStartTag(const QString &text, const QString &tag);

// Reading. An attribute counts as present whatever its value.
bool has(const omXmlElement &element, const char *name);
QString text(const omXmlElement &element, const char *name);
// Present: the member takes the value (an integer read with toInt); absent: unchanged.
bool readInt(const omXmlElement &element, const char *name, int *member);
bool readText(const omXmlElement &element, const char *name, QString *member);
// Present: the member takes the value through the Base64 test; absent: unchanged.
bool readTested(const omXmlElement &element, const char *name, QString *member);
// Present: the integer value; absent: the given default.
int intOr(const omXmlElement &element, const char *name, int absent);

// Pieces of form fields, each ending in one blank.
// `l="1" ` when the field is a list column.
QString listPiece(bool inList);
// `f="%1" ` when the filter mode is not 0.
QString filterPiece(int filterMode);
// `name="text" ` when the text is not empty.
QString textPiece(const char *name, const QString &text);
// `name="text" ` when the filter mode is not 0 and the text is not empty.
QString filterTextPiece(int filterMode, const char *name, const QString &text);
// Reads a text that counts only under a filter: when the filter mode is not 0 and it is present.
void readFilterText(const omXmlElement &element, int filterMode, const char *name, QString *member);
// The two initial number conditions, written only under a filter and for an operator.
QString conditionPieces(int filterMode, int op1, int value1, int op2, int value2);
// Reads the two conditions when the filter mode is not 0 and their operator is present.
void readConditions(const omXmlElement &element, int filterMode, int *op1, int *value1, int *op2,
                    int *value2);

} // namespace omXml
