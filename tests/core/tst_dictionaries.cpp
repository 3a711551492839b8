/*
 * Tests the dictionary files in two forms: as raw bytes from the Qt resources, for encoding and
 * line layout, and as key-to-translation hashes loaded through Translator, for content. The
 * content tests lean on each other: one makes the six translated languages share a single key set,
 * so another can check English against Russian alone. Required keys come from two sources, lists
 * built here and a scan of the program's sources for trc() calls. The reverse file is read as raw
 * lines and has its own rules for values.
 */
#include "MessageCatcher.h"
#include "testMain.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTextCodec>

// Checks the shipped dictionaries themselves: their line form, and that every text the program
// shows through them is there in every language.
class TestDictionaries : public QObject
{
    Q_OBJECT
private slots:
    void filesFollowLineRules_data();
    void filesFollowLineRules();
    void loadingReportsNothing();
    void requiredKeysPresent_data();
    void requiredKeysPresent();
    void everyLanguageTranslatesTheSameTexts();
    void englishHoldsOnlyTextsThatDiffer();
    void placeholdersSurviveTranslation();
    void reverseDictionaryEntries();
    void everyTranslatedLiteralIsInEveryDictionary();

private:
    static const QStringList translatedCodes;
    static QHash<QString, QString> entries(const QString &code);
};

// English is not listed, because its file holds just the texts that differ from their keys and so
// cannot be held to the same key set.
const QStringList TestDictionaries::translatedCodes{"ru", "lt", "by", "ua", "kz", "pl"};

// Loads into a fresh hash on each call, so one test's result cannot leak into another.
// Translator::instance must already be set.
QHash<QString, QString> TestDictionaries::entries(const QString &code)
{
    QHash<QString, QString> dictionary;
    Translator::instance->loadLanguage(&dictionary, code);
    return dictionary;
}

// A file that cannot be opened gives an empty array, which the callers turn into a failure: one
// checks for emptiness, the other finds 0 lines where it expects 49.
static QByteArray resourceBytes(const QString &code)
{
    QFile file(QStringLiteral(":/lang/lang/%1.lng").arg(code));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

void TestDictionaries::filesFollowLineRules_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("byteOrderMark");
    // Whether a file starts with a byte order mark is fixed per file, so saving one in an editor
    // that adds or drops the mark fails the test.
    for (const char *code : {"en", "ru", "by", "ua"})
        QTest::newRow(code) << QString(code) << false;
    for (const char *code : {"kz", "lt", "pl"})
        QTest::newRow(code) << QString(code) << true;
    QTest::newRow("reverse") << "reverse" << false;
}

void TestDictionaries::filesFollowLineRules()
{
    QFETCH(QString, code);
    QFETCH(bool, byteOrderMark);
    QByteArray bytes = resourceBytes(code);
    QVERIFY(!bytes.isEmpty());
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), byteOrderMark);
    if (byteOrderMark)
        bytes.remove(0, 3);

    // The converter state counts malformed sequences; a plain fromUtf8() would replace them
    // without reporting it.
    QTextCodec::ConverterState state;
    const QString text = QTextCodec::codecForName("UTF-8")->toUnicode(bytes.constData(), bytes.size(), &state);
    QCOMPARE(state.invalidChars, 0);
    QVERIFY2(text.endsWith("\r\n"), "the last line ends in CR LF");

    QStringList lines = text.split("\r\n");
    // Since the text ends in CR LF, the split leaves one empty string at the end. Without the
    // check above, this could drop a real line instead.
    lines.removeLast();
    QSet<QString> keys;
    int lineNumber = 0;
    for (const QString &line : qAsConst(lines)) {
        ++lineNumber;
        const QString where = QStringLiteral("%1 line %2: %3").arg(code).arg(lineNumber).arg(line);
        // The split takes CR LF pairs, so a lone CR or LF stays inside a line and is caught here.
        QVERIFY2(!line.contains('\r') && !line.contains('\n'), qPrintable(where));
        const QStringList parts = line.split('|');
        // An entry is key|translation with exactly one bar. A line with two bars gives three
        // parts, does not match the separator pattern and fails.
        if (parts.size() != 2) {
            // Separators between groups: a line of dashes, or a section title in the reverse file.
            static const QRegularExpression separator("^(-+|// [A-Z]+)$");
            QVERIFY2(separator.match(line).hasMatch(), qPrintable(where));
            continue;
        }
        QVERIFY2(!keys.contains(parts.at(0)), qPrintable("repeated key: " + where));
        keys.insert(parts.at(0));
        // Blanks are checked on the translation side alone, as a key may need them: "Unknown
        // string type " ends in one. An empty translation passes.
        QVERIFY2(parts.at(1) == parts.at(1).trimmed(), qPrintable("blanks around translation: " + where));
    }
    QVERIFY(!keys.isEmpty());
}

void TestDictionaries::loadingReportsNothing()
{
    // The catcher has to exist before the first load, or messages from that load would be missed.
    MessageCatcher catcher;
    for (const QString &code : Translator::instance->languages())
        QVERIFY(!entries(code).isEmpty());
    QVERIFY2(catcher.messages().isEmpty(), qPrintable(catcher.messages().join('\n')));
}

// Builds the keys that carry a tail, such as "oneW" or "JanuaryG", which sets them apart from the
// plain words in plainKeys(). The English file must have these too, and by
// englishHoldsOnlyTextsThatDiffer() its text for them cannot be the key itself.
static QStringList suffixedKeys()
{
    QStringList keys{"oneW",    "twoW",     "localW",   "serverW",   "lowerW",    "upperW",
                     "subordinatedW", "equalW", "definedW", "(unlimitedW)", "onM", "offM",
                     "onN",     "offN",     "allN",     "localN",    "mixedN",    "GeneralN",
                     "VisibleN", "ClosedF", "OpenAF",   "editableP", "visibleP",  "monthG",
                     "yearG",   "twoThousandthG"};
    for (const char *month : {"January", "February", "March", "April", "May", "June", "July",
                              "August", "September", "October", "November", "December"})
        keys << QString(month) + "G";
    const QStringList ordinals{"first",      "second",     "third",      "fourth",   "fifth",
                               "sixth",      "seventh",    "eighth",     "ninth",    "tenth",
                               "eleventh",   "twelfth",    "thirteenth", "fourteenth", "fifteenth",
                               "sixteenth",  "seventeenth", "eighteenth", "nineteenth", "twentieth"};
    for (const QString &o : ordinals)
        keys << o + "G";
    // Adds "twenty-firstG" to "twenty-ninthG" from the first nine ordinals. With the twenty before
    // and the two after, the ordinals run from 1 to 31 without a gap; beyond that there are just
    // the round tens from fortieth to ninetieth.
    for (int i = 0; i < 9; ++i)
        keys << "twenty-" + ordinals.at(i) + "G";
    keys << "thirtiethG" << "thirty-firstG";
    for (const char *tens : {"fortieth", "fiftieth", "sixtieth", "seventieth", "eightieth", "ninetieth"})
        keys << QString(tens) + "G";
    for (const char *h : {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine"})
        keys << QString(h) + "HundredG";
    // Each stem is joined with each of the four endings, so "years" gives "years0", "years1",
    // "years234" and "years5".
    for (const char *stem : {"years", "months", "days", "hour", "hours", "billion", "million",
                             "thousand", "senior", "junior", "euro", "cent", "int", "ten", "hundred"})
        for (const char *form : {"0", "1", "234", "5"})
            keys << QString(stem) + form;
    return keys;
}

static QStringList plainKeys()
{
    QStringList keys{"zero", "minus", "%1 sen. %2 jun.", "%1 jun.", "%1 euro", "min.", "%1 %2, %3.", "day"};
    const QStringList units{"one",    "two",     "three",    "four",     "five",     "six",     "seven",
                            "eight",  "nine",    "ten",      "eleven",   "twelve",   "thirteen", "fourteen",
                            "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"};
    keys << units;
    // The first nine units give "one hundred" to "nine hundred". These are separate keys from
    // "oneHundredG" and its like, so a dictionary needs both.
    for (int i = 0; i < 9; ++i)
        keys << units.at(i) + " hundred";
    keys << QStringList{"twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    keys << QStringList{"January", "February", "March", "April", "May", "June", "July", "August",
                        "September", "October", "November", "December"};
    // Fixed texts and code names.
    keys << QStringList{"Object not found", "Wrong request format", "Wrong conditions",
                        "Database operation failed", "Error save structure", "Data read error",
                        "~Objects and forms", "String", "Number", "Date", "Time", "Switch", "Composite",
                        "Object", "Label", "Combination", "File", "Paint", "Calculation", "Period",
                        "Link to field", "Reminder", "Text", "Web link", "Link to folder", "Password",
                        "Map", "Tags", "Link to file", "Phone", "Unknown string type ", "no", "visible",
                        "hidden", "show", "hide", "Years months days", "Years", "Days", "Years months",
                        "up to date", "by date", "after date", "from the date", "Create", "Edit",
                        "Delete", "List object", "Equal link object"};
    return keys;
}

void TestDictionaries::requiredKeysPresent_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("keys");
    for (const QString &code : translatedCodes)
        QTest::newRow(qPrintable(code)) << code << suffixedKeys() + plainKeys();
    // English is asked for the suffixed keys alone; a plain key whose English text equals the key
    // must not be in its file at all.
    QTest::newRow("en: every suffixed key") << "en" << suffixedKeys();
}

void TestDictionaries::requiredKeysPresent()
{
    QFETCH(QString, code);
    QFETCH(QStringList, keys);
    const auto dictionary = entries(code);
    // Missing keys are gathered first, so one failure names all of them for that language.
    QStringList missing;
    for (const QString &key : keys)
        if (!dictionary.contains(key))
            missing << key;
    QVERIFY2(missing.isEmpty(), qPrintable(code + " lacks: " + missing.join(", ")));
}

// Takes the union of all keys and subtracts each language's own set. A text added to the Russian
// file alone therefore makes the test fail at "lt", the next code in the list, and the run stops
// there.
void TestDictionaries::everyLanguageTranslatesTheSameTexts()
{
    QSet<QString> all;
    QHash<QString, QSet<QString>> keysOf;
    for (const QString &code : translatedCodes) {
        const auto keys = entries(code).keys();
        keysOf[code] = QSet<QString>(keys.begin(), keys.end());
        all += keysOf[code];
    }
    for (const QString &code : translatedCodes) {
        QStringList missing = (all - keysOf[code]).values();
        // A set has no stable order, so sorting keeps the failure message the same between runs.
        missing.sort();
        QVERIFY2(missing.isEmpty(), qPrintable(code + " lacks: " + missing.join(" | ")));
    }
}

void TestDictionaries::englishHoldsOnlyTextsThatDiffer()
{
    const auto english = entries("en");
    const auto russian = entries("ru");
    for (auto it = english.cbegin(); it != english.cend(); ++it) {
        QVERIFY2(it.key() != it.value(), qPrintable("en shows its own key: " + it.key()));
        // Russian can stand for the other translations, because
        // everyLanguageTranslatesTheSameTexts() holds them all to one key set.
        QVERIFY2(russian.contains(it.key()), qPrintable("en only: " + it.key()));
    }
}

void TestDictionaries::placeholdersSurviveTranslation()
{
    static const QRegularExpression placeholder("%\\d");
    // The found marks are sorted but not made unique: a translation of "%1 sen. %2 jun." may put
    // %2 first, but dropping or doubling a mark fails.
    auto placeholders = [](const QString &text) {
        QStringList found;
        auto it = placeholder.globalMatch(text);
        while (it.hasNext())
            found << it.next().captured();
        found.sort();
        return found;
    };
    for (const QString &code : Translator::instance->languages()) {
        const auto dictionary = entries(code);
        for (auto it = dictionary.cbegin(); it != dictionary.cend(); ++it) {
            // An empty translation has no marks to compare and is passed over.
            if (it.value().isEmpty())
                continue;
            QVERIFY2(placeholders(it.key()) == placeholders(it.value()),
                     qPrintable(code + ": " + it.key() + " -> " + it.value()));
        }
    }
}

void TestDictionaries::reverseDictionaryEntries()
{
    const QString text = QString::fromUtf8(resourceBytes("reverse"));
    QStringList lines = text.split("\r\n");
    lines.removeLast();
    // Both counts are exact: 45 entries and 4 lines that are not entries. A new entry changes both
    // numbers, a new separator or title just this one.
    QCOMPARE(lines.size(), 49);
    int entryCount = 0;
    for (const QString &line : qAsConst(lines)) {
        const QStringList parts = line.split('|');
        if (parts.size() == 2) {
            ++entryCount;
            // The value has to look like a function name of letters and digits, with an optional
            // _RU, _UA or _EN at the end; any other underscore fails.
            static const QRegularExpression function("^[A-Za-z][A-Za-z0-9]*(_(RU|UA|EN))?$");
            QVERIFY2(function.match(parts.at(1)).hasMatch(), qPrintable(line));
        }
    }
    QCOMPARE(entryCount, 45);
}

// Every text the code passes to trc() as a literal ("a" "b" joined as the compiler joins them) must be
// translated in every language, so no window shows an English word among translated ones.
static QStringList translatedLiterals()
{
    // Captures the run of adjacent literals right after trc(, with or without QStringLiteral
    // around it. A call that starts with a variable does not match, so such texts have to be
    // listed by hand in the key lists above.
    static const QRegularExpression call(
        QStringLiteral(R"re(\btrc\(\s*(?:QStringLiteral\(\s*)?((?:"(?:[^"\\]|\\.)*"\s*)+))re"));
    static const QRegularExpression piece(QStringLiteral(R"re("((?:[^"\\]|\\.)*)")re"));
    QStringList found;
    // The variable has to name a directory beside src. If it is unset, the path becomes "/../src",
    // and the size check in the caller guards against a scan that finds nothing.
    const QString sourceRoot = qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/../src");
    QDirIterator files(sourceRoot, {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(file.readAll());
        auto calls = call.globalMatch(text);
        while (calls.hasNext()) {
            QString key;
            // Joins the insides of the quotes and drops the blanks between them: "Link " "to file"
            // becomes "Link to file".
            auto pieces = piece.globalMatch(calls.next().captured(1));
            while (pieces.hasNext())
                key += pieces.next().captured(1);
            // The scan sees the source spelling, so an escaped quote, line feed or backslash has
            // to become the character itself before the lookup. Other escapes stay as written.
            key.replace(QLatin1String("\\\""), QLatin1String("\""))
                .replace(QLatin1String("\\n"), QLatin1String("\n"))
                .replace(QLatin1String("\\\\"), QLatin1String("\\"));
            found << key;
        }
    }
    found.removeDuplicates();
    return found;
}

void TestDictionaries::everyTranslatedLiteralIsInEveryDictionary()
{
    const QStringList literals = translatedLiterals();
    // Without a lower limit, an empty scan would leave nothing to look up and the test would pass
    // without checking anything.
    QVERIFY2(literals.size() > 100, "the source scan finds the program's texts");
    for (const QString &code : translatedCodes) {
        const auto dictionary = entries(code);
        QStringList missing;
        for (const QString &key : literals)
            if (!dictionary.contains(key))
                missing << key;
        QVERIFY2(missing.isEmpty(), qPrintable(code + " lacks: " + missing.join(" | ")));
    }
}

VEXA_TEST_MAIN(TestDictionaries)
#include "tst_dictionaries.moc"
