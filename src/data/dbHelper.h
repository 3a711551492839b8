#pragma once

#include "classes/OutsideXml.h"
#include "classes/projectInfo.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlError>
#include <QString>
#include <QDomDocument>
#include <QStringList>
#include <QVariant>
#include <QVector>

#include <utility>
#include <vector>

struct sqlite3;

class DataHost;
class omForm;
class omObject;
class omXmlElement;

// The project base layout and the operations on it: tables "t<oid>" (record id "f0" and one
// column "f<fid>" per stored field, a Date field with "f<fid>_d" and "f<fid>_m" besides), link
// tables "t<a>_<b>" of equal-link objects, plain indexes "ix_<table>_<column>", and "struct".
// Every table and column name is built from integer ids and fixed words; a name of any other
// form is refused before it reaches a statement. No schema object uses a function or a
// collation of the driver: other programs open the same file.
namespace DB {

// "%1(%2)": the database's text of the error and the driver's text.
QString ErrorText(const QSqlError &error);
// What the user is told of a failed statement on the base: its cause where the error names one
// (no space left on the disk of the base's folder, a folder or base that cannot be written, a
// column or table of the structure missing from the base), else the generic text given.
QString FailureText(const QSqlError &error, const QSqlDatabase &base, const QString &generic);

// The column type of a field kind: "TEXT", "REAL default 0", "INTEGER default 0" (Date, which
// also has its day and month columns), "INTEGER" (Object); empty for kinds without a column.
QString ColumnSqlType(int kind);

// "t<digits>" or "t<digits>_<digits>".
bool IsTableName(const QString &table);
// "f<digits>", "f<digits>_d" or "f<digits>_m".
bool IsColumnName(const QString &column);
// "ix_<table>_<column>".
QString IndexName(const QString &table, const QString &column);

// A stored value as answer text: TEXT as it is, INTEGER in decimal, REAL in fixed notation with
// the fewest digits that read back the same (no exponent, no trailing ".0"), NULL as "".
QString ValueText(const QVariant &value);

// The exclusive-lock probe: "PRAGMA locking_mode = EXCLUSIVE", "BEGIN EXCLUSIVE", a read of the
// schema, "COMMIT". Held when all but the first succeed; the connection then holds the file
// against every other program until it is closed. A failure is Locked when another program holds
// the file, Damaged when the file is no intact base.
enum class Probe { Held, Locked, Damaged };
Probe ProbeExclusive(QSqlDatabase *base);
// ProbeExclusive gives Held.
bool LockExclusive(QSqlDatabase *base);
// The error says the file is no intact SQLite base: not a database, or damaged.
bool IsDamage(const QSqlError &error);

// The table of an object: "t<oid>" for a list object, "t<a>_<b>" (a the smaller id) for an
// equal-link object with exactly two in-link fields; empty for the objects-and-forms object (id 0)
// and an equal-link object without two in-link fields, which have no table.
QString TableName(const omObject *object);
// The columns of the object's table that get an index: f1 and f2 of a link table, the key field,
// every Object field and every unique String field, each once.
QStringList IndexedColumns(const omObject *object);

// The column names of a table in their order; empty when there is no such table.
QStringList TableColumns(QSqlDatabase *base, const QString &table);

// Creates the object's table when missing, then every missing column of its fields in field
// order, then the missing indexes; failures are diagnostic lines ("Edit table error: %1.").
// True when the table and every column of its fields are there (an index may still lack).
bool AddColumns(QSqlDatabase *base, const omObject *object);

// "struct (guid TEXT, version TEXT)", and "guid" added to a "struct" made without it. A failure
// of the first statement is given in *error when asked.
bool EnsureStructTable(QSqlDatabase *base, QSqlError *error = nullptr);

// "CREATE TABLE IF NOT EXISTS t<oid> (f0 INTEGER PRIMARY KEY AUTOINCREMENT)", with the column
// definitions given ("f3 TEXT") after f0.
bool CreateTableWithPK(QSqlDatabase *base, int objectId, const QStringList &columns = {});
// The link table t<a>_<b> (a the smaller id) with f1 and f2 and their indexes.
bool CreateTable(QSqlDatabase *base, int a, int b);

// "ALTER TABLE <table> ADD <column> <type>"; empty text, or the error text.
QString AddColumn(QSqlDatabase *base, const QString &table, const QString &column, const QString &type);
// The column(s) of one field of t<oid> when missing (a Date's day and month columns too, an
// Object field's index); empty text, or the error text.
QString AddFieldColumn(QSqlDatabase *base, int objectId, int fieldId, int kind);

// Drops a column, its indexes and, for a Date column, its day and month columns, in one
// transaction; every row, the sequence and the other indexes stay. A column that is not there
// is nothing to drop. Empty text, or the error text.
QString DeleteColumn(QSqlDatabase *base, int objectId, const QString &column);
QString DeleteColumn(QSqlDatabase *base, const QString &table, const QString &column);

// "DROP TABLE <table>"; its indexes and its sequence go with it.
bool DeleteTable(QSqlDatabase *base, const QString &table);

// Rebuilds the table with the column of the new type, in a transaction of its own (never
// inside one of the caller's), keeping every row, the sequence and the indexes. Empty text,
// or the error text.
QString ModifyColumnType(QSqlDatabase *base, int objectId, const QString &column, const QString &type);
QString ModifyColumnType(QSqlDatabase *base, const QString &table, const QString &column, const QString &type);

// The ids of the base's record tables "t<id>" (link tables "t<a>_<b>" are not counted), in
// ascending order; empty when the base cannot be read.
QList<int> ObjectTableIds(QSqlDatabase *base);

// "SELECT COUNT(*) FROM <table>"; 0 when it fails.
int RowCount(QSqlDatabase *base, const QString &table);
// The number of records of the table whose column of the field holds a value: a text that is
// not empty, a number or a date other than 0, a link to a record; -1 when it cannot be read.
int RowsWithValue(QSqlDatabase *base, const QString &table, int fieldId, int kind);
// Record id to the value text of f<fid>, for every record of the table.
QHash<int, QString> ReadColumn(QSqlDatabase *base, const QString &table, int fieldId);

// The largest structure text read, in characters, far beyond any real project; the deepest
// nesting of its elements (a structure is a few levels deep); and the most attributes of one
// element (a real element has a few dozen at most).
const int MaxStructureTextSize = 64 * 1024 * 1024;
const int MaxStructureDepth = OutsideXml::MaxDepth;
const int MaxStructureAttributes = 128;

// Whether a structure text may be built into a document: well-formed with a root element, no
// document type (so no entity declarations), elements nested at most MaxStructureDepth deep and
// carrying at most MaxStructureAttributes attributes each, at most MaxStructureTextSize
// characters. Checked with a stream reader, so a hostile text costs neither stack nor memory,
// after a count of the attributes on the raw text, for the readers compare the attributes of an
// element with each other in time that grows with the square of their number; a refused text is
// named in a diagnostic line. maxSize stands for MaxStructureTextSize where a test needs a
// smaller limit.
bool StructureTextSafe(const QString &text, int maxSize = MaxStructureTextSize);
// The document of a structure text that passes StructureTextSafe; false otherwise.
bool ParseStructureText(const QString &text, QDomDocument *document);

// Digests of element texts, sorted, each of an element that passed the checks of StructureTextSafe
// as a child of a structure's first "OO" or "VF" where neither the root nor that list declares a
// namespace: an element written again with the same text at such a place needs no second reading.
using PieceDigests = std::vector<size_t>;
size_t PieceDigest(QStringView piece);

// A structure text as the structure owner writes it, and where in it the elements of its objects
// (children of the root's "OO") and of its forms (children of its "VF") stand, each given by its
// start and length; with no pieces the text stands as a whole.
struct ComposedStructure
{
    QString text;
    std::vector<std::pair<int, int>> objectPieces;
    std::vector<std::pair<int, int>> formPieces;
    // The rewrite every load makes (RewriteStructureText) leaves the text as it stands.
    bool rewriteKeepsIt = false;
};
// Whether the next load of the container at path reads exactly the composed text, whose UTF-8
// form is bytes. When the text comes back from its UTF-8 form as it stands (no zero character,
// no lone surrogate, no byte order mark at its start) and the rewrite leaves it, the container's
// bytes are compared with bytes; otherwise the container is read as a load reads it.
bool ContainerReadsAs(const QString &path, const QByteArray &bytes, const ComposedStructure &structure);
// Whether a composed structure text passes StructureTextSafe. Read are the text with its pieces
// left out, and each piece whose digest is not among the proven ones inside a root and list of
// its own; for a text whose skeleton passes and whose pieces each do, passes as a whole. When it
// passes, *proven becomes the digests of its pieces.
bool ComposedStructureSafe(const ComposedStructure &structure, PieceDigests *proven);

// A structure text read into its parts in one pass, so that a load builds a document of one
// object or form at a time and never of the whole text: its memory stays a small multiple of the
// text.
struct StructureParts
{
    StructureParts() = default;
    ~StructureParts();
    StructureParts(const StructureParts &) = delete;
    StructureParts &operator=(const StructureParts &) = delete;

    // The root element with its attributes, its first "CC" whole, and its first "OO" with its
    // attributes but without children.
    QDomDocument skeleton;
    // The objects of the element children of the first "OO" (null for a child without id, which
    // makes none) and the forms of those of the first "VF" (children that make no form left
    // out), in order; they go with the parts unless taken.
    QList<omObject *> objects;
    QList<omForm *> forms;
    // The digests of the elements of the objects and the forms.
    PieceDigests pieces;
};
// Reads a structure text into its parts in the same pass that checks it as StructureTextSafe
// does; false, with the same diagnostic line and no parts, when the text is refused.
bool SplitStructureText(const QString &text, StructureParts *parts);
// The object or the form of an element; null when the element has no id (objects), or no type,
// id, object id or name, or a type that is no form (forms).
omObject *ReadObject(const omXmlElement &element);
omForm *ReadForm(const omXmlElement &element);

// The structure text of a project: the structure container "Vexa4_5.vst" of its folder, else the
// same file read as plain text, as UTF-8 up to the first zero byte. Never creates the file; a
// missing one gives the empty text silently, one that cannot be read is reported through the
// host ("Cannot open file %1"). Every "&#" reference of two or three letters or digits becomes a
// blank, then named entities are decoded; the four-digit references of the structure writers
// pass unchanged. Bytes that are no UTF-8 become U+FFFD and set *invalidBytes.
QString LoadStructureText(DataHost *host, const QString &project, bool *invalidBytes = nullptr);
// The objects of a structure text (the elements of its "OO"), new instances the caller owns;
// an object without id is left out. Empty when the text is no XML.
QList<omObject *> StructureObjects(const QString &structureText);
// The forms of a structure text (the elements of its "VF"), new instances the caller owns; an
// element without type, id, object id or name, or of a type that is no form, is left out.
QList<omForm *> StructureForms(const QString &structureText);
// The text of a structure container at a path, up to its first zero byte; empty when it cannot
// be read. Bytes that are no UTF-8 become U+FFFD and set *invalidBytes.
QString ReadStructureContainer(const QString &path, bool *invalidBytes = nullptr);
// The two rewrites every stored structure text goes through, when it is stored and when it is
// read: "&#" references of two or three letters or digits become a blank, then named entities
// are decoded.
QString RewriteStructureText(const QString &text);

// The project description of a structure's root element: the attributes "pname", "pauth",
// "psite", "pemail", "pcode", "ppass" and "prem", each verbatim, empty when missing; the archive
// path stays empty.
projectInfo ReadProjectProperties(const QDomElement &root);

// Copies the base of the open connection page by page into a new base at copy (SQLite's online
// backup, in one step, so the copy is one consistent state of the base). False with the reason.
bool BackupInto(QSqlDatabase &base, const QString &copy, QString *error);
bool BackupInto(sqlite3 *source, const QString &copy, QString *error);

// Bytes decoded as UTF-8 up to the first NUL, as every structure and configuration text is read.
QString TextUpToZero(const QByteArray &bytes);

} // namespace DB
