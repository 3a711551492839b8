#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The program's own words in templates: the placeholders [Date], [Start] and [End] of a result
// form's filters and the names of the project pictures "yes" and "no" ([Image(Paid=1?yes:no)])
// are written in the interface language of whoever made the template. A template works the same
// in every interface language: each of these words is known in every language of the program.
class TemplateWords
{
public:
    // The translation of an English key into a language.
    using Translate = std::function<QString(const QString &key, const QString &language)>;
    // Whether a word names something else a template can name (a field, a constant).
    using Taken = std::function<bool(const QString &word)>;

    // The words that stand for the keys, word -> key: each key itself and its translation in
    // every language. A word two languages give to two keys means what the current language
    // gives it, else what English (the keys themselves) gives it; a word neither settles means
    // none of them and stays in a document as typed. A word that taken names means that other
    // thing, unless the current language writes the key so (as it always has).
    static QHash<QString, QString> meanings(const QStringList &keys, const QStringList &languages,
                                            const QString &current, const Translate &translate,
                                            const Taken &taken = Taken());
    // The same with the program's dictionaries and its interface language; without them, each
    // key stands for itself.
    static QHash<QString, QString> meanings(const QStringList &keys, const Taken &taken = Taken());

    // The keys of the project pictures the program makes: "yes" and "no".
    static QStringList pictureKeys();
};
