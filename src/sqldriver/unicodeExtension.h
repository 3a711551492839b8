#pragma once

#include <QLocale>
#include <QString>

struct sqlite3;

// The Unicode extension of the project base driver: per connection it replaces SQLite's
// ASCII-only UPPER, LOWER, LIKE and NOCASE by Unicode ones and adds UNACCENT and the
// collation LOCALE (the interface language's order). No schema object may use any of them:
// other programs open the same file without them. The functions are registered "direct only",
// so SQLite itself refuses them inside views, triggers and index expressions.

// The locale whose order LOCALE follows for an interface language code
// ("by" Belarusian, "ua" Ukrainian, "kz" Kazakh; "en", "ru", "lt", "pl" as they are).
QLocale collationLocale(const QString &languageCode);

// Registers the functions and collations on the connection; false with a message when
// SQLite refuses one of them.
bool installUnicodeExtension(sqlite3 *db, const QString &languageCode, QString *error);
