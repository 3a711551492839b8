/*
 * Checks how dictionaries are read, chosen and looked up, working on the object behind
 * Translator::instance. The line rules are tested by reading the small language "xx" into a hash
 * of the test's own, the lookups by asking Tr() on the shared object. That object outlives the
 * single test, so a test that changes its current language or the pointer itself puts the old
 * value back. Reports are compared as text, through a MessageCatcher created before the call that
 * should log.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/Translator.h"

class TestTranslator : public QObject
{
    Q_OBJECT
private slots:
    void dictionaryLineRules_data();
    void dictionaryLineRules();
    void malformedLinesAddNothing();
    void repeatedKeyIsReportedAndLaterWins();
    void missingDictionaryIsReported();
    void lookupChoosesDictionaryByCode_data();
    void lookupChoosesDictionaryByCode();
    void missingKeyIsReportedExceptInEnglish_data();
    void missingKeyIsReportedExceptInEnglish();
    void loadAllTwiceGivesSameDictionaries();
    void instancePointerFollowsLifetime();

private:
    QHash<QString, QString> loadTestDictionary(QStringList *messages = nullptr);
};

QHash<QString, QString> TestTranslator::loadTestDictionary(QStringList *messages)
{
    QHash<QString, QString> dictionary;
    // Created before the load, because a repeated key is reported while the dictionary is being
    // read.
    MessageCatcher catcher;
    Translator::instance->loadLanguage(&dictionary, "xx");
    if (messages)
        *messages = catcher.messages();
    return dictionary;
}

void TestTranslator::dictionaryLineRules_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("translation");
    QTest::newRow("first key after byte-order mark") << "First" << "Erste";
    QTest::newRow("translation trimmed") << "Yes" << "Ja";
    QTest::newRow("empty translation is an entry") << "a" << "";
    QTest::newRow("empty key") << "" << "b";
    QTest::newRow("key keeps its leading blank")
        << " - data will not be imported<br/>" << "- Daten werden nicht importiert<br/>";
    // The shorter "Open" must not appear as well; malformedLinesAddNothing checks that it is
    // absent.
    QTest::newRow("suffixed key stands alone") << "OpenAF" << "Offen";
    QTest::newRow("last line ends in bare LF") << "Twice" << "two";
}

void TestTranslator::dictionaryLineRules()
{
    QFETCH(QString, key);
    QFETCH(QString, translation);
    const auto dictionary = loadTestDictionary();
    QVERIFY2(dictionary.contains(key), qPrintable(key));
    QCOMPARE(dictionary.value(key), translation);
}

void TestTranslator::malformedLinesAddNothing()
{
    const auto dictionary = loadTestDictionary();
    QVERIFY(!dictionary.contains("Open"));
    QVERIFY(!dictionary.contains("line without a bar"));
    QVERIFY(!dictionary.contains("--------------------------"));
    QVERIFY(!dictionary.contains(QString(QChar(0xFEFF)) + "First"));
    // value() gives a null string for a missing key, and QCOMPARE takes null and empty strings as
    // equal. That "a" really is an entry is proved by contains() in dictionaryLineRules.
    QCOMPARE(dictionary.value("a"), QString());
    // Seven keys have a row in dictionaryLineRules_data and one more has none. A malformed line
    // that became an entry under some unexpected key would raise this count.
    QCOMPARE(dictionary.size(), 8);
}

void TestTranslator::repeatedKeyIsReportedAndLaterWins()
{
    QStringList messages;
    const auto dictionary = loadTestDictionary(&messages);
    QCOMPARE(dictionary.value("Twice"), QString("two"));
    QCOMPARE(messages, QStringList{"\"xx\" duplicating TR key: \"Twice\""});
}

void TestTranslator::missingDictionaryIsReported()
{
    // The entry put in beforehand shows that a failed load neither empties nor fills the caller's
    // hash.
    QHash<QString, QString> dictionary{{"kept", "as it was"}};
    MessageCatcher catcher;
    Translator::instance->loadLanguage(&dictionary, "zz");
    QCOMPARE(catcher.messages(), QStringList{"lang file don't exist  \"zz\""});
    QCOMPARE(dictionary.size(), 1);
}

// In each row with a code, the current language would give another text than the expected one, so
// a lookup that ignored the code would fail: with "en" current, "RU" must give "Да" and not "Yes".
void TestTranslator::lookupChoosesDictionaryByCode_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty code takes the current language") << "ru" << "" << "Да";
    QTest::newRow("code is lower-cased") << "en" << "RU" << "Да";
    QTest::newRow("ukrainian") << "en" << "ua" << "Так";
    QTest::newRow("polish") << "ru" << "pl" << "Tak";
    QTest::newRow("lithuanian") << "ru" << "lt" << "Taip";
    QTest::newRow("unknown code uses english") << "ru" << "de" << "Yes";
    QTest::newRow("english shows the key") << "ru" << "en" << "Yes";
}

void TestTranslator::lookupChoosesDictionaryByCode()
{
    QFETCH(QString, current);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    Translator *t = Translator::instance;
    const QString saved = t->currentLanguage();
    t->setCurrentLanguage(current);
    QCOMPARE(t->Tr("Yes", lang), expected);
    t->setCurrentLanguage(saved);
}

void TestTranslator::missingKeyIsReportedExceptInEnglish_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QStringList>("messages");
    const QString key = "No such text anywhere";
    QTest::newRow("english: silent") << "en" << QStringList();
    QTest::newRow("russian: reported") << "ru"
                                       << QStringList{"\"ru\" !lang.contains \"No such text anywhere\""};
    // The report names the code that was asked for, "de", although the lookup falls back to
    // English.
    QTest::newRow("unknown code: english dictionary, but reported")
        << "de" << QStringList{"\"de\" !lang.contains \"No such text anywhere\""};
}

void TestTranslator::missingKeyIsReportedExceptInEnglish()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, messages);
    MessageCatcher catcher;
    // A text without translation comes back unchanged in each of the three rows; only the report
    // differs.
    QCOMPARE(Translator::instance->Tr("No such text anywhere", lang), QString("No such text anywhere"));
    QCOMPARE(catcher.messages(), messages);
}

void TestTranslator::loadAllTwiceGivesSameDictionaries()
{
    Translator *t = Translator::instance;
    const QString before = t->Tr("Yes", "kz");
    // Created after the first lookup, so it sees the messages of the second load alone.
    MessageCatcher catcher;
    t->loadAll();
    QCOMPARE(t->Tr("Yes", "kz"), before);
    QCOMPARE(t->languages(), (QStringList{"en", "ru", "lt", "by", "ua", "kz", "pl"}));
    // No key may count as repeated just because an earlier load had already read it.
    QVERIFY2(!catcher.contains("duplicating"), qPrintable(catcher.messages().join('\n')));
}

void TestTranslator::instancePointerFollowsLifetime()
{
    Translator *outer = Translator::instance;
    {
        // The constructor takes over the pointer, and the destructor sets it to null instead of
        // bringing back the outer object. The test therefore restores it by hand at the end;
        // otherwise later users of the pointer in this process would find null.
        Translator inner("pl");
        QCOMPARE(Translator::instance, &inner);
        // loadAll() is not called on the inner object, and trc gives the key, not the "Tak" that
        // Tr finds for Polish.
        QCOMPARE(trc("Yes"), QString("Yes"));
    }
    QCOMPARE(Translator::instance, nullptr);
    // With no Translator at all, trc still has to answer, and gives the text it was handed.
    QCOMPARE(trc("Yes"), QString("Yes"));
    Translator::instance = outer;
}

VEXA_TEST_MAIN(TestTranslator)
#include "tst_translator.moc"
