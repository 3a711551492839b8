#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// Small stateless text helpers shared by every subsystem. Names marked "translated" come in the
// current interface language; "?" marks a code that has no name.

// The dictionary code of a locale language: "by", "en" (also for the C locale), "kz", "lt", "pl",
// "ua"; any other "ru".
QString langCodeFromLocale(QLocale::Language language);
// The name of a dictionary language as its speakers write it, first letter upper-cased
// ("Русский", "Polski", "English"). The code is compared exactly; an unknown code names Russian.
QString languageDisplayName(const QString &code);

// Translated name of a field kind (Enums::FormFieldType).
QString fieldTypeName(int kind);
// Translated name of a String field's subtype; "Email" is the same in every language.
QString stringSubtypeName(int subtype);
// Translated "no", "visible", "hidden" for 0, 1, 2.
QString visibilityName(int code);
// Translated "show" or "hide".
QString showHideName(bool show);
// Translated display format of a Period field (Enums::PeriodFormat); empty for any other code.
QString periodFormatName(int format);
// "<", "<=", ">", ">=" for 2..5; the translated "all" for any other code.
QString compareOpName(int op);
// Translated date condition of a result field for 2..5; the translated "all" for any other code.
QString dateConditionName(int condition);
// Translated record action of a form button: 1 create, 3 edit, 4 delete.
QString accessActionName(int action);
// Translated kind of an object (Enums::ObjectType).
QString linkKindName(int type);

// The name made safe as one file name: \ / : * ? " < > | and control characters become "_",
// "." and ".." become "_", and a name longer than a file system allows is shortened (its
// extension kept).
QString sanitizeFileName(const QString &name);
// Named HTML entities turned back into their characters, as if "&amp;" were decoded over the
// whole text first and then each of the others (so "&amp;lt;" gives "<", "&amp;amp;" gives
// "&amp;"), in one pass; numeric references are left as they are. With blankShortReferences, a
// reference "&#" of two or three letters or digits and ";" of the text as given becomes a blank
// first.
QString decodeHtmlEntities(const QString &text, bool blankShortReferences = false);

// The text with its first character upper-cased.
QString upperFirst(QString text);

// Wildcard patterns of the pictures a record can show.
QStringList imageFileFilters();
// Wildcard patterns of Word, Excel, Writer and Calc templates.
QStringList templateFileFilters();
