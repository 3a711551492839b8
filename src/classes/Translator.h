#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

// The one process-wide translator. Interface texts are written in English and
// looked up in one of seven dictionaries compiled in as resources; the English
// text is the key, and a text without a translation is shown unchanged.
class Translator : public QObject
{
    Q_OBJECT
public:
    explicit Translator(const QString &languageCode, QObject *parent = nullptr);
    ~Translator() override;

    static Translator *instance;

    // Empties everything and reads all seven dictionaries.
    void loadAll();
    // Reads ":/lang/lang/<code>.lng" into the dictionary, adding to what it holds.
    void loadLanguage(QHash<QString, QString> *dictionary, const QString &code);

    // The translation of key into lang; an empty lang means the current language.
    QString Tr(const QString &key, const QString &lang = QString()) const;
    QString trCurrent(const QString &text) const;

    const QStringList &languages() const { return m_languages; }
    // Changes whenever a dictionary is (re)loaded and differs between translator objects, so
    // whatever is built from the dictionaries can tell when it must be built again.
    quint64 revision() const { return m_revision; }
    QString currentLanguage() const { return m_current; }
    // Set once by the main window after the settings are read.
    void setCurrentLanguage(const QString &code) { m_current = code; }

private:
    const QHash<QString, QString> &dictionaryFor(const QString &lang) const;

    void touch();

    QStringList m_languages;
    QString m_current;
    quint64 m_revision = 0;
    QHash<QString, QString> m_en;
    QHash<QString, QString> m_ru;
    QHash<QString, QString> m_kz;
    QHash<QString, QString> m_lt;
    QHash<QString, QString> m_by;
    QHash<QString, QString> m_ua;
    QHash<QString, QString> m_pl;

    Q_DISABLE_COPY(Translator)
};

// Translates into the current language; the text itself when no translator exists.
QString trc(const QString &text);
