/*
 * Reads key|text dictionaries for seven languages from the program's resources and answers lookups
 * from them. loadAll refills the dictionaries, and a lookup in one that is still empty hands back
 * its key. The free function trc reaches the latest constructed Translator through a static
 * pointer and looks the text up in the current language.
 */
#include "Translator.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <atomic>

Translator *Translator::instance = nullptr;

void Translator::touch()
{
    // The counter is shared by all translators, so two instances never get the same revision
    // number.
    static std::atomic<quint64> lastRevision{0};
    m_revision = ++lastRevision;
}

Translator::Translator(const QString &languageCode, QObject *parent)
    : QObject(parent)
    , m_current(languageCode)
{
    touch();
    instance = this;
}

Translator::~Translator()
{
    // A translator constructed later may have taken over the pointer, which must then stay.
    if (instance == this)
        instance = nullptr;
}

void Translator::loadAll()
{
    m_languages.clear();
    for (auto *d : {&m_en, &m_ru, &m_kz, &m_lt, &m_by, &m_ua, &m_pl})
        d->clear();
    m_languages = QStringList{"en", "ru", "lt", "by", "ua", "kz", "pl"};
    loadLanguage(&m_en, "en");
    loadLanguage(&m_ru, "ru");
    loadLanguage(&m_by, "by");
    loadLanguage(&m_ua, "ua");
    loadLanguage(&m_lt, "lt");
    loadLanguage(&m_kz, "kz");
    loadLanguage(&m_pl, "pl");
}

void Translator::loadLanguage(QHash<QString, QString> *dictionary, const QString &code)
{
    // The revision moves before the file is opened, so it changes even when loading fails.
    touch();
    const QString path = QStringLiteral(":/lang/lang/%1.lng").arg(code);
    if (!QFile::exists(path)) {
        qDebug() << "lang file don't exist " << code;
        return;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;

    QTextStream in(&file);
    in.setCodec("UTF-8");
    in.setAutoDetectUnicode(false);
    bool first = true;
    while (!in.atEnd()) {
        QString line = in.readLine();
        if (first) {
            // With detection off, a byte order mark could otherwise become part of the first key.
            if (line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            first = false;
        }
        // readLine drops LF and CR LF; a CR left by a lone CR LF pair split is not ours to keep.
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QStringList parts = line.split(QLatin1Char('|'));
        // "a|b" is kept and "a|" gives an empty text, but "a|b|c" and blank lines are skipped.
        if (parts.size() != 2)
            continue;
        if (dictionary->contains(parts.at(0)))
            qDebug() << code << "duplicating TR key:" << parts.at(0);
        // The last duplicate wins; only the text is trimmed, so spaces around a key count.
        dictionary->insert(parts.at(0), parts.at(1).trimmed());
    }
    file.close();
}

const QHash<QString, QString> &Translator::dictionaryFor(const QString &lang) const
{
    if (lang == QLatin1String("ru"))
        return m_ru;
    if (lang == QLatin1String("lt"))
        return m_lt;
    if (lang == QLatin1String("by"))
        return m_by;
    if (lang == QLatin1String("ua"))
        return m_ua;
    if (lang == QLatin1String("kz"))
        return m_kz;
    if (lang == QLatin1String("pl"))
        return m_pl;
    // Unknown codes fall back to English.
    return m_en;
}

QString Translator::Tr(const QString &key, const QString &lang) const
{
    QString code = lang.toLower();
    if (code.isEmpty())
        code = m_current;
    const QHash<QString, QString> &dictionary = dictionaryFor(code);
    const auto it = dictionary.constFind(key);
    if (it == dictionary.constEnd()) {
        // A miss in English is not logged.
        if (code != QLatin1String("en"))
            qDebug() << code << "!lang.contains" << key;
        return key;
    }
    return it.value();
}

QString Translator::trCurrent(const QString &text) const
{
    return Tr(text, QString());
}

QString trc(const QString &text)
{
    return Translator::instance ? Translator::instance->trCurrent(text) : text;
}
