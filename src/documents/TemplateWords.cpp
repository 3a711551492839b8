/*
 * Turns a list of English keys into the reverse map, from a word as typed in a template back to
 * its key. One meanings overload does the work with a translation function passed to it; the other
 * feeds it the running Translator. The work takes two passes: the first collects which keys claim
 * a word, the second settles the word on one key or none.
 */
#include "TemplateWords.h"

#include "classes/Translator.h"

QHash<QString, QString> TemplateWords::meanings(const QStringList &keys, const QStringList &languages,
                                                const QString &current, const Translate &translate,
                                                const Taken &taken)
{
    // Every key each word is written for, and the words of the current language.
    QHash<QString, QStringList> claims;
    QHash<QString, QString> currentWords;
    for (const QString &key : keys) {
        QStringList words{key};
        for (const QString &language : languages)
            words << translate(key, language).trimmed();
        for (const QString &word : qAsConst(words)) {
            // The same word in two languages counts as one claim, so it is not mistaken for a
            // conflict.
            if (!word.isEmpty() && !claims.value(word).contains(key))
                claims[word] << key;
        }
        currentWords.insert(translate(key, current).trimmed(), key);
    }
    QHash<QString, QString> result;
    for (auto it = claims.constBegin(); it != claims.constEnd(); ++it) {
        const QString &word = it.key();
        QString key;
        // If "Fin" is End in one language and Start in another, the current language decides; if
        // it uses neither, "Fin" is dropped.
        if (it.value().size() == 1)
            key = it.value().first();
        else if (it.value().contains(currentWords.value(word)))
            key = currentWords.value(word);
        else if (it.value().contains(word))
            key = word;
        if (key.isEmpty())
            continue;
        if (taken && currentWords.value(word) != key && taken(word))
            continue;
        result.insert(word, key);
    }
    return result;
}

QHash<QString, QString> TemplateWords::meanings(const QStringList &keys, const Taken &taken)
{
    const Translator *translator = Translator::instance;
    if (!translator)
        return meanings(keys, {}, QString(), [](const QString &key, const QString &) { return key; }, taken);
    return meanings(keys, translator->languages(), translator->currentLanguage(),
                    [translator](const QString &key, const QString &language) { return translator->Tr(key, language); },
                    taken);
}

QStringList TemplateWords::pictureKeys()
{
    return {QStringLiteral("yes"), QStringLiteral("no")};
}
