/*
 * Checks, against fixed expected strings, how TextFunc turns numbers, money, dates, times and
 * periods into words in several languages, and how it pads numbers and recognises function names.
 * The private slots of the one test class are the tests; a slot ending in _data supplies the rows
 * that the slot of the same name fetches and checks. The class has no data members, so each test
 * makes the TextFunc objects it needs. What the tests do share is process-wide: the default
 * QLocale, the current language and the dictionaries behind Translator::instance, which two of the
 * tests load again.
 */
#include "CurrentLanguage.h"
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/TextFunc.h"

#include <QtConcurrent>
#include <functional>
#include <numeric>

// Makes a locale the default one while it lives (decimal point and group separator of numbers).
class DefaultLocale
{
public:
    explicit DefaultLocale(const QString &name)
    {
        // An empty name leaves the default locale as it is. The rows of applyFunction_data use
        // this when the locale plays no part.
        if (!name.isEmpty())
            QLocale::setDefault(QLocale(name));
    }
    // The QtTest check macros return from the test function on failure, so putting the locale back
    // in the destructor also covers failed rows. Otherwise one failing row would change the number
    // format for the rows after it.
    ~DefaultLocale() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale takes on the default locale of that moment. Members are
    // initialised before the constructor body runs, so this holds the old default even though
    // setDefault() is called there.
    QLocale m_saved;
};

// QtTest finds the tests through the slot list that moc generates, and runs them in the order of
// declaration. A new test must be declared under private slots, or it compiles and is not run.
class TestTextFunc : public QObject
{
    Q_OBJECT
private slots:
    void wordTables_data();
    void wordTables();
    void emptySlotsAndUnknownLanguages();
    void tablesAreSharedAndFollowTheDictionaries();
    void periodsOnWorkerThreads();
    void pluralForm_data();
    void pluralForm();
    void translateNumber_data();
    void translateNumber();
    void applyFunction_data();
    void applyFunction();
    void emptyLanguageMeansCurrent();
    void fillZeros_data();
    void fillZeros();
    void monthNamesAndSuffixes();
    void yearToWords();
    void dateToWords_data();
    void dateToWords();
    void timeToWords_data();
    void timeToWords();
    void periodToWords_data();
    void periodToWords();
    void functionTable_data();
    void functionTable();
    void functionTableSize();
    void dateAndTimeFunctionTests_data();
    void dateAndTimeFunctionTests();
};

using WordsMember = QStringList TextFunc::Words::*;
// QtTest keeps row values by metatype, so a pointer to a member of Words can be a column only
// after this declaration. It has to stand at global scope and before the first addColumn or QFETCH
// with the type.
Q_DECLARE_METATYPE(WordsMember)

void TestTextFunc::wordTables_data()
{
    // The values streamed into each row must follow the order and exact types of these columns.
    // The member column lets one test body look at whichever word list the row names.
    QTest::addColumn<QString>("lang");
    QTest::addColumn<WordsMember>("member");
    QTest::addColumn<QStringList>("expected");
    using W = TextFunc::Words;
    // Each ...Forms list has six slots, picked by the result of pluralForm(): slot 0 serves counts
    // such as 0, 20 and 100, slots 1 to 4 the last digit, slot 5 the counts from 5 and the teens.
    // So 21 takes slot 1 and 11 takes slot 5.
    const QStringList millionRu{"миллиардов", "миллиард", "миллиарда", "миллиарда", "миллиарда", "миллиардов"};
    QTest::newRow("ru billion: slots 2..4 share one word") << "ru" << WordsMember(&W::billionForms) << millionRu;
    QTest::newRow("en senior")
        << "en" << WordsMember(&W::seniorForms)
        << QStringList{"dollars", "dollar", "dollars", "dollars", "dollars", "dollars"};
    QTest::newRow("ru junior") << "ru" << WordsMember(&W::juniorForms)
                               << QStringList{"копеек", "копейка", "копейки", "копейки", "копейки", "копеек"};
    QTest::newRow("ua senior is feminine")
        << "ua" << WordsMember(&W::seniorForms)
        << QStringList{"гривень", "гривня", "гривні", "гривні", "гривні", "гривень"};
    // Lithuanian keeps the genitive plural in slot 0 alone, while slot 5 repeats slots 2 to 4.
    // Counts such as 11 therefore can't use the slot 5 that pluralForm() gives; the later rows
    // expect "vienuolika eurų", which is slot 0.
    QTest::newRow("lt euro") << "lt" << WordsMember(&W::euroForms)
                             << QStringList{"eurų", "euras", "eurai", "eurai", "eurai", "eurai"};
    QTest::newRow("lt thousand")
        << "lt" << WordsMember(&W::thousandForms)
        << QStringList{"tūkstančių", "tūkstantis", "tūkstančiai", "tūkstančiai", "tūkstančiai", "tūkstančiai"};
    // Slot 1 is right for a count of exactly 1 only. Polish 21 needs "tysięcy" although
    // pluralForm(21) is 1, as the 21000 row of applyFunction_data shows.
    QTest::newRow("pl thousand") << "pl" << WordsMember(&W::thousandForms)
                                 << QStringList{"tysięcy", "tysiąc", "tysiące", "tysiące", "tysiące", "tysięcy"};
    QTest::newRow("ru int") << "ru" << WordsMember(&W::intForms)
                            << QStringList{"целых", "целая", "целые", "целые", "целые", "целых"};
    // A language without these words still has six slots, each an empty string, and not an empty
    // list, so indexing by plural form stays within range.
    QTest::newRow("lt has no fraction words") << "lt" << WordsMember(&W::tenthForms) << QStringList{"", "", "", "", "", ""};
    QTest::newRow("kz has no fraction words") << "kz" << WordsMember(&W::intForms) << QStringList{"", "", "", "", "", ""};
    // Indexed by the hundreds digit itself: 3 gives "триста". Slot 0 is empty because a number
    // below 100 has no word there.
    QTest::newRow("ru hundreds")
        << "ru" << WordsMember(&W::hundredWords)
        << QStringList{"", "сто", "двести", "триста", "четыреста", "пятьсот", "шестьсот", "семьсот", "восемьсот", "девятьсот"};
    // Indexed by the tens digit. Slot 1 is empty as well as slot 0, since 10 to 19 are single
    // words and come from unitWords.
    QTest::newRow("en tens") << "en" << WordsMember(&W::tenWords)
                             << QStringList{"", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"};
    QTest::newRow("ru hour") << "ru" << WordsMember(&W::hourForms)
                             << QStringList{"часов", "час", "часа", "часа", "часа", "часов"};
    // The genitive hours, used after words such as "until". Slot 1 holds "часа", so 21 becomes "21
    // часа" here but "21 час" with hourForms; timeToWords_data has a row for each.
    QTest::newRow("ru hours") << "ru" << WordsMember(&W::hoursForms)
                              << QStringList{"часов", "часа", "часов", "часов", "часов", "часов"};
    QTest::newRow("en years") << "en" << WordsMember(&W::yearForms)
                              << QStringList{"years", "year", "years", "years", "years", "years"};
    // Twelve entries from January at index 0, so the month number has to be lowered by one before
    // it is used as an index.
    QTest::newRow("ru genitive months")
        << "ru" << WordsMember(&W::monthNamesGen)
        << QStringList{"января", "февраля", "марта", "апреля", "мая", "июня", "июля", "августа",
                       "сентября", "октября", "ноября", "декабря"};
    QTest::newRow("en genitive months are the plain names")
        << "en" << WordsMember(&W::monthNamesGen)
        << QStringList{"January", "February", "March", "April", "May", "June", "July", "August",
                       "September", "October", "November", "December"};
    QTest::newRow("ru tens ordinals")
        << "ru" << WordsMember(&W::ordTenWords)
        << QStringList{"", "десятого", "двадцатого", "тридцатого", "сорокового", "пятидесятого",
                       "шестидесятого", "семидесятого", "восьмидесятого", "девяностого"};
    // The English entries are the key names themselves, such as "oneHundred", with slot 0 empty as
    // in the other languages. The row pins that, so a change in the dictionary or in the lookup
    // shows up here.
    QTest::newRow("en hundreds ordinals stay unshown keys")
        << "en" << WordsMember(&W::ordHundredWords)
        << QStringList{"", "oneHundred", "twoHundred", "threeHundred", "fourHundred", "fiveHundred",
                       "sixHundred", "sevenHundred", "eightHundred", "nineHundred"};
}

// One body serves all the word lists: the row names a member of Words, and ->* reads that member
// from the table of the row's language.
void TestTextFunc::wordTables()
{
    QFETCH(QString, lang);
    QFETCH(WordsMember, member);
    QFETCH(QStringList, expected);
    TextFunc tf;
    const TextFunc::Words *w = tf.words(lang);
    // words() gives a null pointer for a language it has no table for, so this check must come
    // before the pointer is used.
    QVERIFY(w);
    QCOMPARE(w->*member, expected);
}

// Checks the rules that hold for the tables of every language, whatever their words: list sizes,
// the slots that must be empty and the ones that must not. The end of the test covers codes
// without a table.
void TestTextFunc::emptySlotsAndUnknownLanguages()
{
    TextFunc tf;
    QCOMPARE(tf.languages(), Translator::instance->languages());
    for (const QString &lang : tf.languages()) {
        const TextFunc::Words *w = tf.words(lang);
        QVERIFY(w);
        // The indices 0 to 19 are the numbers themselves, so that the teens are read as one word
        // and need no tens word.
        QCOMPARE(w->unitWords.size(), 20);
        // Index 31 must exist because the day of the month is the index; slot 0 stays unused and
        // empty.
        QCOMPARE(w->ordDayWords.size(), 32);
        // Joining the words of a number relies on these empty slots: a zero digit then adds no
        // word of its own.
        QVERIFY(w->hundredWords.at(0).isEmpty() && w->tenWords.at(0).isEmpty() && w->tenWords.at(1).isEmpty());
        QVERIFY(w->unitWords.at(0).isEmpty() && w->unitWordsFem.at(0).isEmpty());
        QVERIFY(w->ordDayWords.at(0).isEmpty() && w->ordTenWords.at(0).isEmpty()
                && w->ordHundredWords.at(0).isEmpty());
        // Index 0 is left out because zero has no word in this list. The language goes into the
        // failure text, since the loop would not show otherwise which table has the gap.
        for (int i = 1; i < 20; ++i)
            QVERIFY2(!w->unitWords.at(i).isEmpty(), qPrintable(lang));
        // Only 1 and 2 may differ by gender, so from index 3 on both lists must agree. A feminine
        // form entered at a higher index fails here.
        QCOMPARE(w->unitWordsFem.mid(3), w->unitWords.mid(3));
    }
    QCOMPARE(tf.words("ru")->unitWordsFem.mid(1, 2), (QStringList{"одна", "две"}));
    // Days above 20 are stored as complete phrases, here two words in one slot, and not put
    // together from tens and units.
    QCOMPARE(tf.words("ru")->ordDayWords.at(22), QString("двадцать второго"));
    QCOMPARE(tf.words("en")->ordDayWords.at(22), QString("twenty second"));
    QVERIFY(!tf.words("de"));
    // The code is matched with its case: "ru" has a table and "RU" has none.
    QVERIFY(!tf.words("RU"));
    // Without words a language still gets an answer, never a crash.
    QCOMPARE(tf.applyFunction(TextFunc::FK_MoneyW, "de", "21.5", true), QString("50 cents."));
    // This comparison treats a null and an empty string as equal. monthNamesAndSuffixes() is the
    // test that insists on null for months out of range.
    QCOMPARE(tf.monthName("xx", 3), QString());
}

// Instances made from the same dictionaries share one set of tables, and a new load of a
// dictionary makes later instances use a new set. The test tells the two cases apart by comparing
// the pointers that words() returns.
void TestTextFunc::tablesAreSharedAndFollowTheDictionaries()
{
    TextFunc first;
    TextFunc second;
    // Both sides are pointers, so this asks for the very same table and not just for equal words.
    QCOMPARE(first.words("ru"), second.words("ru"));

    // Reading a dictionary again means the next instance builds its tables anew, while the
    // instances already made keep theirs.
    QHash<QString, QString> scratch;
    // The entries go into a scratch hash that is not read afterwards; what counts is that the
    // dictionary was loaded again.
    Translator::instance->loadLanguage(&scratch, "ru");
    // Has to exist before the third instance is made, because that is when a word missing from a
    // dictionary would be reported.
    MessageCatcher catcher;
    TextFunc third;
    // Every word the tables look up is in every dictionary.
    QVERIFY2(catcher.messages().isEmpty(), qPrintable(catcher.messages().join('\n')));
    // The difference in address means something because the first instance is still alive and
    // keeps its table, so the new table can't have been given the same memory.
    QVERIFY(third.words("ru") != first.words("ru"));
    QCOMPARE(third.words("ru")->unitWords, first.words("ru")->unitWords);
    // The older instances must not move over to the new tables, or pointers taken from words()
    // earlier would no longer point at the table in use.
    QCOMPARE(first.words("ru"), second.words("ru"));
}

// Compares the results of many short-lived instances on pool threads with those of a single
// instance on the test thread. A race while the tables are built would show as a wrong or
// incomplete text, or as a crash.
void TestTextFunc::periodsOnWorkerThreads()
{
    // The recalculation of period fields makes a TextFunc per value on pool threads, the first
    // ones while the tables are still being built.
    QHash<QString, QString> scratch;
    // Loading a dictionary again makes the next instance build its tables anew. Without it the
    // tables of earlier tests would still be in use, and the threads would only read them. One
    // language is enough, though the periods are written in another.
    Translator::instance->loadLanguage(&scratch, "en");
    QVector<int> days(2000);
    std::iota(days.begin(), days.end(), 0);
    // The std::function names the result type, which QtConcurrent needs to know for the mapped
    // function. The lambda makes its own TextFunc on each call, so the threads share only what the
    // instances share among themselves.
    const std::function<QString(int)> period = [](int d) {
        TextFunc tf;
        return tf.periodToWords("ru", d % 30, d % 12, d % 28, 1);
    };
    // Blocks until all values are done and keeps the order of the input, so periods.at(d) is the
    // text for day number d even though the threads finish in no fixed order.
    const QStringList periods = QtConcurrent::blockingMapped<QStringList>(days, period);
    TextFunc tf;
    for (int d : qAsConst(days))
        QCOMPARE(periods.at(d), tf.periodToWords("ru", d % 30, d % 12, d % 28, 1));
    // Worked out by hand, so that the test doesn't rest only on comparing the code with itself: 65
    // % 30 is 5 years, 65 % 12 is 5 months and 65 % 28 is 9 days.
    QCOMPARE(periods.at(65), QString("5 лет 5 месяцев 9 дней"));
}

void TestTextFunc::pluralForm_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<int>("form");
    // Pairs of a count and its slot. The last two digits decide: 111 ends in 11 and gives 5 like
    // the other teens, 121 ends in 21 and gives 1, 1023 gives 3. Counts such as 20, 100 and 1000
    // give 0 and not 5, which lets a language use a separate word there.
    const int cases[][2] = {{0, 0},  {1, 1},  {2, 2},  {4, 4},   {5, 5},   {11, 5},  {19, 5},
                            {20, 0}, {21, 1}, {22, 2}, {25, 5},  {100, 0}, {111, 5}, {121, 1},
                            {1000, 0}, {1012, 5}, {1023, 3}};
    // Uses the count as the row name, so each count may appear only once if the names are to stay
    // distinct.
    for (const auto &c : cases)
        QTest::addRow("%d", c[0]) << c[0] << c[1];
}

// The function is called without a language. Polish and Lithuanian counts that break this scheme
// have to be adjusted by its callers.
void TestTextFunc::pluralForm()
{
    QFETCH(int, n);
    QFETCH(int, form);
    QCOMPARE(TextFunc::pluralForm(n), form);
}

void TestTextFunc::translateNumber_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("n");
    // A number of TextFunc::NumPrefix, which picks the counted noun put after the words. In these
    // rows 0 adds none, 3 adds thousands, 4 the main currency unit, 5 its hundredth part and 6
    // euros.
    QTest::addColumn<int>("prefix");
    QTest::addColumn<bool>("ordinal");
    QTest::addColumn<bool>("feminine");
    QTest::addColumn<QString>("expected");
    // The blanks in front belong to the result: the text starts with a blank for the hundreds, and
    // the missing hundreds word leaves a second one before the teens. Callers put such pieces
    // together and have to tidy the blanks themselves.
    QTest::newRow("ordinal 15") << "ru" << 15 << 0 << true << false << "  пятнадцатого";
    QTest::newRow("ordinal 920") << "ru" << 920 << 0 << true << false << " девятьсот двадцатого ";
    // With no tens or units after it, the hundreds word itself takes the ordinal ending. In 920
    // and 915 it stays cardinal and the last word carries the ending.
    QTest::newRow("ordinal 900") << "ru" << 900 << 0 << true << false << " девятьсотого ";
    QTest::newRow("ordinal 915") << "ru" << 915 << 0 << true << false << " девятьсот пятнадцатого";
    QTest::newRow("ordinal 23 keeps cardinal tens") << "ru" << 23 << 0 << true << false << "  двадцать третьего";
    // Polish turns both words into ordinals, "dwudziestego trzeciego", where Russian changes only
    // the last one. The long date of 22.03.2023 depends on this.
    QTest::newRow("polish ordinal 23 has ordinal tens")
        << "pl" << 23 << 0 << true << false << "  dwudziestego trzeciego";
    QTest::newRow("5 thousand keeps its blanks") << "ru" << 5 << 3 << false << false << "  пять тысяч";
    QTest::newRow("100 roubles keeps its blanks") << "ru" << 100 << 4 << false << false << " сто  рублей";
    // The gender comes from the prefix here and not from the flag: feminine is false, yet 2
    // becomes "две" because the Russian word for thousand is feminine. The next two rows show
    // languages where it is masculine.
    QTest::newRow("thousand takes feminine units") << "ru" << 2 << 3 << false << false << "  две тысячи";
    QTest::newRow("lithuanian thousand is masculine") << "lt" << 2 << 3 << false << false << "  du tūkstančiai";
    QTest::newRow("polish thousand is masculine") << "pl" << 1 << 3 << false << false << "  jeden tysiąc";
    // Zero is written as a word for the hundredth part of the currency. With the thousand prefix
    // just the noun is left, and without a prefix there is no text at all, so a caller that wants
    // "Ноль" has to add it.
    QTest::newRow("zero with the junior prefix") << "ru" << 0 << 5 << false << false << " ноль копеек";
    QTest::newRow("zero with the thousand prefix") << "ru" << 0 << 3 << false << false << " тысяч";
    QTest::newRow("zero without prefix") << "ru" << 0 << 0 << false << false << "";
    QTest::newRow("feminine flag") << "ru" << 21 << 0 << false << true << "  двадцать одна";
    // 11 takes slot 0 of the Lithuanian list; the slot 5 that pluralForm(11) gives would read
    // "eurai".
    QTest::newRow("euro after 11 in form 0") << "lt" << 11 << 6 << false << false << "  vienuolika eurų";
    // Words cover one group of three digits. A larger number is written in digits, and the noun
    // still follows its last two digits: 1500 ends in 00, so slot 0 gives "рублей".
    QTest::newRow("no group: digits") << "ru" << 1500 << 4 << false << false << " 1500 рублей";
}

// Compares the raw text without trimming it, so the blanks at both ends and between the words are
// part of what is checked.
void TestTextFunc::translateNumber()
{
    QFETCH(QString, lang);
    QFETCH(int, n);
    QFETCH(int, prefix);
    QFETCH(bool, ordinal);
    QFETCH(bool, feminine);
    QFETCH(QString, expected);
    TextFunc tf;
    QCOMPARE(tf.translateNumber(lang, n, TextFunc::NumPrefix(prefix), ordinal, feminine), expected);
}

void TestTextFunc::applyFunction_data()
{
    // An int and not the enum, because the function table hands the kind over as an int and one
    // row passes -1, which stands for no function.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("number");
    QTest::addColumn<bool>("capital");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("expected");
    // Kept as int variables so that the streamed values have exactly the type of the kind column;
    // an enum value streamed directly would not match it.
    const int numW = TextFunc::FK_NumW, numW2 = TextFunc::FK_NumW2, numW3 = TextFunc::FK_NumW3;
    const int moneyW = TextFunc::FK_MoneyW, moneyW2 = TextFunc::FK_MoneyW2, money = TextFunc::FK_Money;
    const int euro = TextFunc::FK_Euro, euroW = TextFunc::FK_EuroW, euroW2 = TextFunc::FK_EuroW2;
    const int group = TextFunc::FK_Group;

    // The worked examples.
    QTest::newRow("NumW ru ignores the fraction") << numW << "ru" << "1234.56" << true << ""
                                                  << "Одна тысяча двести тридцать четыре";
    QTest::newRow("NumW ru negative") << numW << "ru" << "-5" << true << "" << "Минус пять";
    QTest::newRow("NumW ru 2") << numW << "ru" << "2" << true << "" << "Два";
    // NumW2 differs from NumW in gender: 2 becomes "Две" and not "Два".
    QTest::newRow("NumW2 ru 2") << numW2 << "ru" << "2" << true << "" << "Две";
    QTest::newRow("MoneyW ru 1234.5") << moneyW << "ru" << "1234.5" << true << ""
                                      << "Одна тысяча двести тридцать четыре рубля 50 коп.";
    QTest::newRow("MoneyW ru 1000") << moneyW << "ru" << "1000" << true << "" << "Одна тысяча рублей 00 коп.";
    QTest::newRow("MoneyW ru 0") << moneyW << "ru" << "0" << true << "" << "Ноль рублей 00 коп.";
    // English adds the plural for every amount but 1. The row for 21.01 below expects "Twenty one
    // dollars", although pluralForm(21) points at the singular slot.
    QTest::newRow("MoneyW en 1.5") << moneyW << "en" << "1.5" << true << "" << "One dollar 50 cents.";
    QTest::newRow("MoneyW2 en 21.01") << moneyW2 << "en" << "21.01" << true << ""
                                      << "Twenty one dollars one cent";
    QTest::newRow("MoneyW2 ru 21.01") << moneyW2 << "ru" << "21.01" << true << ""
                                      << "Двадцать один рубль одна копейка";
    QTest::newRow("MoneyW2 ru 0") << moneyW2 << "ru" << "0" << true << "" << "Ноль рублей ноль копеек";
    QTest::newRow("EuroW ru 3.05") << euroW << "ru" << "3.05" << true << "" << "Три евро 05 центов";
    QTest::newRow("EuroW2 ru 3.05") << euroW2 << "ru" << "3.05" << true << "" << "Три евро пять центов";
    QTest::newRow("NumW3 ru 12.5") << numW3 << "ru" << "12.5" << true << "" << "Двенадцать целых пять десятых";
    QTest::newRow("NumW3 ru 1.25") << numW3 << "ru" << "1.25" << true << ""
                                   << "Одна целая двадцать пять сотых";
    // The fraction is put into words for one digit (tenths) and two digits (hundredths). With
    // three digits, as in 2.125, only the whole part and its noun are left.
    QTest::newRow("NumW3 ru 2.125 writes no fraction") << numW3 << "ru" << "2.125" << true << "" << "Две целые";
    QTest::newRow("Euro en") << euro << "en" << "12.50" << true << "" << "€12.50";
    QTest::newRow("Euro ru") << euro << "ru" << "12.50" << true << "" << "12.50 €";
    QTest::newRow("NumW lt 2000: masculine units") << numW << "lt" << "2000" << true << "" << "Du tūkstančiai";
    QTest::newRow("EuroW lt 11") << euroW << "lt" << "11" << true << "" << "Vienuolika eurų 00 centų";
    QTest::newRow("MoneyW ua 1: feminine hryvnia") << moneyW << "ua" << "1" << true << ""
                                                   << "Одна гривня 00 коп.";
    // The language of the words and the format of the digits are independent: the text is Russian,
    // but the separators follow the default QLocale, here 1,234.5.
    QTest::newRow("Group in an English locale") << group << "ru" << "1234.5" << false << "en_US" << "1,234.5";
    QTest::newRow("Money ru in an English locale") << money << "ru" << "1234.5" << true << "en_US"
                                                   << "1,234 руб. 50 коп.";
    // The fraction is cut after two digits and not rounded: .567 gives 56. Rounding would give 57,
    // and for .999 it would have to carry into the main unit.
    QTest::newRow("minor of 7.567") << moneyW << "ru" << "7.567" << true << "" << "Семь рублей 56 коп.";
    QTest::newRow("minor of 7") << moneyW << "ru" << "7" << true << "" << "Семь рублей 00 коп.";
    QTest::newRow("capital false") << numW << "ru" << "2" << false << "" << "два";
    QTest::newRow("Money EN keeps the sign in the digits") << money << "en" << "-12.3" << false << ""
                                                           << "$-12.30";

    // The other languages.
    QTest::newRow("MoneyW by") << moneyW << "by" << "1234.5" << true << ""
                               << "Адна тысяча дзвесце трыццаць чатыры рублі 50 кап.";
    QTest::newRow("MoneyW2 by") << moneyW2 << "by" << "2.02" << true << "" << "Два рублі дзве капейкі";
    QTest::newRow("MoneyW kz") << moneyW << "kz" << "1234.5" << true << ""
                               << "Бір мың екі жүз отыз төрт теңге 50 тиын";
    QTest::newRow("NumW3 ua") << numW3 << "ua" << "2.5" << true << "" << "Дві цілих п’ять десятих";
    QTest::newRow("MoneyW2 ua") << moneyW2 << "ua" << "2.02" << true << "" << "Дві гривні дві копійки";
    QTest::newRow("NumW3 en") << numW3 << "en" << "1.25" << true << "" << "One and twenty five hundredths";
    QTest::newRow("EuroW2 en") << euroW2 << "en" << "3.01" << true << "" << "Three euro one cent";
    QTest::newRow("NumW3 pl") << numW3 << "pl" << "1.5" << true << "" << "Jedna cała pięć dziesiątych";
    // Lithuanian has empty lists for whole and fraction nouns, so only the two numbers remain: 12
    // and 5 give "Dvylika penki", without a doubled blank between them.
    QTest::newRow("NumW3 lt has no unit words") << numW3 << "lt" << "12.5" << true << "" << "Dvylika penki";

    // Polish and Lithuanian counted nouns.
    QTest::newRow("pl 21 thousand") << numW << "pl" << "21000" << true << "" << "Dwadzieścia jeden tysięcy";
    QTest::newRow("pl 22 thousand") << numW << "pl" << "22000" << true << "" << "Dwadzieścia dwa tysiące";
    QTest::newRow("pl 12 thousand") << numW << "pl" << "12000" << true << "" << "Dwanaście tysięcy";
    QTest::newRow("pl 21 zloty") << moneyW << "pl" << "21" << true << "" << "Dwadzieścia jeden złotych 00 gr";
    QTest::newRow("pl 1 zloty") << moneyW << "pl" << "1" << true << "" << "Jeden złoty 00 gr";
    // The noun follows the whole amount and not its last group. The group 001 alone would ask for
    // "złoty", but 1001 takes "złotych", while the single thousand before it keeps the singular
    // "tysiąc".
    QTest::newRow("pl 1001 zloty") << moneyW << "pl" << "1001" << true << ""
                                   << "Jeden tysiąc jeden złotych 00 gr";
    QTest::newRow("pl 24 zloty 1 grosz") << moneyW2 << "pl" << "24.01" << true << ""
                                         << "Dwadzieścia cztery złote jeden grosz";
    QTest::newRow("pl 14 grosze") << moneyW2 << "pl" << "0.14" << true << "" << "Zero złotych czternaście groszy";
    QTest::newRow("lt 11 thousand") << numW << "lt" << "11000" << true << "" << "Vienuolika tūkstančių";
    QTest::newRow("lt 15 litas") << moneyW << "lt" << "15" << true << "" << "Penkiolika litų 00 ct";
    QTest::newRow("lt 21 litas 1 centas") << moneyW2 << "lt" << "21.01" << true << ""
                                          << "Dvidešimt vienas litas vienas centas";
    // The rule for the teens also holds when the number is written in digits: 12 takes "centų"
    // from slot 0.
    QTest::newRow("lt 12 cents in digits") << euroW << "lt" << "5.12" << true << "" << "Penki eurai 12 centų";

    // 64-bit amounts and digits beyond the scales.
    QTest::newRow("three billion") << moneyW << "ru" << "3000000000" << true << ""
                                   << "Три миллиарда рублей 00 коп.";
    // Four groups of three digits, from units to billions, is the most that is written in words;
    // one more gives the digits of the next rows. The values are far above 32 bits, so an int on
    // the way would spoil them.
    QTest::newRow("largest amount in words") << numW << "en" << "999999999999" << true << ""
                                             << "Nine hundred ninety nine billion nine hundred ninety nine million "
                                                "nine hundred ninety nine thousand nine hundred ninety nine";
    QTest::newRow("beyond the billions: digits") << moneyW << "ru" << "1000000000000" << true << ""
                                                 << "1000000000000 рублей 00 коп.";
    QTest::newRow("negative beyond the billions") << numW << "ru" << "-5000000000000" << true << ""
                                                  << "Минус 5000000000000";
    // This number doesn't fit a 64-bit integer either, so the digits of the input have to come
    // through as text.
    QTest::newRow("beyond 64 bits") << numW << "ru" << "123456789012345678901234" << true << ""
                                    << "123456789012345678901234";
    // The last digit is 1, but the amount isn't, so Polish needs "złotych" even when the number is
    // only given in digits.
    QTest::newRow("beyond the scales, polish count") << moneyW << "pl" << "2000000000001" << true << ""
                                                     << "2000000000001 złotych 00 gr";

    // Group separators.
    QTest::newRow("blanks between groups") << moneyW << "ru" << "1 234.50" << true << ""
                                           << "Одна тысяча двести тридцать четыре рубля 50 коп.";
    // The escape takes exactly four hex digits, so the text is 1, a no-break space, then 234,50.
    // In ru_RU that blank separates groups and the comma is the decimal sign, which makes the
    // value 1234.50.
    QTest::newRow("russian locale: no-break space and comma")
        << moneyW << "ru" << QString("1\u00a0234,50") << true << "ru_RU"
        << "Одна тысяча двести тридцать четыре рубля 50 коп.";
    QTest::newRow("english locale: commas between groups") << numW << "en" << "1,234,567.5" << true << "en_US"
                                                           << "One million two hundred thirty four thousand "
                                                              "five hundred sixty seven";
    // A comma counts as a group separator only if three digits follow it. In "12,34" two follow,
    // so the text isn't taken as a number and reads as zero, and not as 1234 or 12.
    QTest::newRow("comma not between groups stays unread") << numW << "en" << "12,34" << true << "en_US"
                                                           << "Zero";
    QTest::newRow("Group reads separated groups") << group << "ru" << "1 234 567.25" << false << "en_US"
                                                  << "1,234,567.25";

    // What the number functions make of other input.
    QTest::newRow("empty text") << numW << "ru" << "" << true << "" << QString();
    QTest::newRow("only a point") << moneyW << "ru" << "." << true << "" << QString();
    QTest::newRow("NumW of zero is the zero word") << numW << "ru" << "0.5" << true << "" << "Ноль";
    QTest::newRow("NumW3 of a half") << numW3 << "ru" << "0.5" << true << "" << "Ноль целых пять десятых";
    QTest::newRow("not a number reads as zero") << moneyW << "en" << "abc" << true << ""
                                                << "Zero dollars 00 cents.";
    QTest::newRow("Fill without width keeps the value") << int(TextFunc::FK_Fill) << "ru" << "12.5" << true
                                                        << "" << "12.5";
    // The value comes back without the blanks around it, and neither the kind nor the empty
    // language adds anything.
    QTest::newRow("unknown function keeps the value") << -1 << "" << " 42 " << false << "" << "42";
}

// Runs one row through the general entry point. Besides the text it checks that the result is null
// only where expected and that the call writes no message.
void TestTextFunc::applyFunction()
{
    QFETCH(int, kind);
    QFETCH(QString, lang);
    QFETCH(QString, number);
    QFETCH(bool, capital);
    QFETCH(QString, locale);
    QFETCH(QString, expected);
    // Set before the conversion and held in a named variable; an unnamed temporary would put the
    // old locale back at the end of this line.
    DefaultLocale useLocale(locale);
    TextFunc tf;
    // Made after the TextFunc, so messages from its construction are not counted, only those that
    // come later.
    MessageCatcher catcher;
    const QString result = tf.applyFunction(kind, lang, number, capital);
    QCOMPARE(result, expected);
    // QCOMPARE sees a null and an empty QString as equal, so the difference needs a check of its
    // own. The other tests that compare isNull() do so for the same reason.
    QCOMPARE(result.isNull(), expected.isNull());
    QVERIFY2(catcher.messages().isEmpty(), qPrintable(catcher.messages().join('\n')));
}

// An empty language code stands for the current language in all the functions called here:
// numbers, month names, dates and periods.
void TestTextFunc::emptyLanguageMeansCurrent()
{
    TextFunc tf;
    // Made after tf, so a language remembered in the constructor of TextFunc could be the wrong
    // one; it has to be looked up when a function is called.
    CurrentLanguage ru("ru");
    QCOMPARE(tf.applyFunction(TextFunc::FK_NumW, "", "2", true), QString("Два"));
    // words() knows no "RU", yet the call must give Russian words. The current language is Russian
    // too, so this line doesn't tell whether the code is lower-cased or replaced by the current
    // one.
    QCOMPARE(tf.applyFunction(TextFunc::FK_NumW, "RU", "2", true), QString("Два"));
    QCOMPARE(tf.monthName("", 1), QString("Январь"));
    QCOMPARE(tf.dateToWords("", "05.01.2015", "dd.MM.yyyy", false), QString("5 января 2015 г."));
    QCOMPARE(tf.periodToWords("", 2, 0, 0, 2), QString("2 года"));
}

void TestTextFunc::fillZeros_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << "5" << 3 << "005";
    // Two steps show here: "12.7" is shorter than 5, so it is cut to its whole part 12 and then
    // padded to 00012. In the next row the same text is already 4 long, so it is returned as it
    // is, fraction included.
    QTest::newRow("fraction dropped") << "12.7" << 5 << "00012";
    QTest::newRow("as long as the width: unchanged") << "12.7" << 4 << "12.7";
    // The minus stays in front and takes one of the four places, which leaves two zeros: -005.
    QTest::newRow("minus counted in the width") << "-5" << 4 << "-005";
    QTest::newRow("longer: unchanged") << "12345" << 3 << "12345";
    // A text that isn't a number counts as 0 and is padded like one. Only an empty text gives
    // null.
    QTest::newRow("not a number") << "ab" << 4 << "0000";
    QTest::newRow("empty") << "" << 3 << QString();
    QTest::newRow("beyond 32 bits") << "4000000000" << 12 << "004000000000";
    // The width is limited to MaxFillWidth. Without the limit, 2000000000 characters of two bytes
    // each would ask for about 4 GB of memory.
    QTest::newRow("absurd width: as wide as a fill may be")
        << "7" << 2000000000 << QString(TextFunc::MaxFillWidth - 1, QLatin1Char('0')) + "7";
    // The limit applies to the padding and not to the value: a text that is already longer than
    // MaxFillWidth must not be cut.
    QTest::newRow("longer than a fill may be: unchanged")
        << QString(TextFunc::MaxFillWidth + 5, QLatin1Char('1')) << 2000000000
        << QString(TextFunc::MaxFillWidth + 5, QLatin1Char('1'));
}

// Needs no instance, as fillZeros() is static and uses no language tables.
void TestTextFunc::fillZeros()
{
    QFETCH(QString, number);
    QFETCH(int, width);
    QFETCH(QString, expected);
    const QString result = TextFunc::fillZeros(number, width);
    QCOMPARE(result, expected);
    QCOMPARE(result.isNull(), expected.isNull());
}

void TestTextFunc::monthNamesAndSuffixes()
{
    TextFunc tf;
    QCOMPARE(tf.monthName("ru", 1), QString("Январь"));
    QCOMPARE(tf.monthNameGenitive("ru", 1), QString("января"));
    QCOMPARE(tf.monthName("pl", 10), QString("Październik"));
    QCOMPARE(tf.monthNameGenitive("lt", 1), QString("sausio"));
    // Months count from 1, so 0 and 13 are the nearest values outside the range. Both must give
    // null and must not reach the twelve-entry list with an index of -1 or 12.
    QVERIFY(tf.monthName("ru", 0).isNull());
    QVERIFY(tf.monthName("ru", 13).isNull());
    QVERIFY(tf.monthNameGenitive("en", 13).isNull());
    // The teens 11 to 13 take "th" against their last digit. 32 gives "th" as well, so the rule by
    // last digit ends with the days of a month; 0 falls to "th" too.
    const struct {
        int day;
        const char *suffix;
    } suffixes[] = {{1, "st"},  {2, "nd"},  {3, "rd"},  {4, "th"},  {11, "th"}, {12, "th"}, {13, "th"},
                    {21, "st"}, {22, "nd"}, {23, "rd"}, {31, "st"}, {32, "th"}, {0, "th"}};
    for (const auto &s : suffixes)
        QCOMPARE(TextFunc::ordinalSuffix(s.day), QString(s.suffix));
}

// The year is made of a cardinal thousands part and an ordinal rest. Years that end in 000 have no
// rest, and the test covers both kinds.
void TestTextFunc::yearToWords()
{
    TextFunc tf;
    // 2000 has an ordinal word of its own and so doesn't come from the thousands list.
    QCOMPARE(tf.yearToWords("ru", 2000), QString(" двухтысячного"));
    const QString y3000 = tf.yearToWords("ru", 3000);
    // For 3000 there is no such word: the text stays cardinal and ends with the counted noun. The
    // full text goes into the failure message because a bare check would not show it.
    QVERIFY2(y3000.trimmed().endsWith("тысячи"), qPrintable(y3000));
    QCOMPARE(y3000.simplified(), QString("три тысячи"));
    QCOMPARE(tf.yearToWords("ru", 1999).simplified(), QString("одна тысяча девятьсот девяносто девятого"));
    // The text is two results of the number translation joined together: "  две тысячи" for 2
    // thousands and "  пятнадцатого" for the ordinal 15, each with its own blanks in front. The
    // other checks use simplified() to leave the blanks out.
    QCOMPARE(tf.yearToWords("ru", 2015), QString("  две тысячи  пятнадцатого"));
}

// The order of day, month and year depends on the language, as do the closing words, so every
// language has a short and a long row.
void TestTextFunc::dateToWords_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("longForm");
    QTest::addColumn<QString>("expected");
    QTest::newRow("short ru") << "ru" << "05.01.2015" << false << "5 января 2015 г.";
    QTest::newRow("short en") << "en" << "05.01.2015" << false << "January 5, 2015.";
    QTest::newRow("long en") << "en" << "05.01.2015" << true << "5th day of January, 2015";
    QTest::newRow("long en 22nd") << "en" << "22.03.2014" << true << "22nd day of March, 2014";
    // The long text starts with a capital and has single blanks, although yearToWords() returns
    // 2015 with doubled ones. They have to be tidied after the parts are joined.
    QTest::newRow("long ru") << "ru" << "05.01.2015" << true << "Пятого января две тысячи пятнадцатого года";
    QTest::newRow("long ru 2000") << "ru" << "01.01.2000" << true << "Первого января двухтысячного года";
    QTest::newRow("long ru 2020") << "ru" << "31.12.2020" << true
                                  << "Тридцать первого декабря две тысячи двадцатого года";
    // Lithuanian starts with the year, so the capital falls on the year and not on the day.
    QTest::newRow("long lt") << "lt" << "05.01.2015" << true << "Du tūkstančiai penkioliktą metų sausio penktą diena";
    QTest::newRow("short ua") << "ua" << "05.01.2015" << false << "5 січня 2015 р.";
    QTest::newRow("long ua") << "ua" << "05.01.2015" << true << "П’ятого січня дві тисячі п’ятнадцятого року";
    QTest::newRow("short by") << "by" << "05.01.2015" << false << "5 студзеня 2015 г.";
    QTest::newRow("long by") << "by" << "05.01.2015" << true << "Пятага студзеня дзве тысячы пятнаццатага года";
    QTest::newRow("short kz") << "kz" << "05.01.2015" << false << "2015 ж. 5 қаңтар";
    QTest::newRow("long kz") << "kz" << "05.01.2015" << true << "Бесінші қаңтар екі мың он бесінші жыл";
    QTest::newRow("short lt") << "lt" << "05.01.2015" << false << "2015 m. sausio 5 d.";
    QTest::newRow("short pl") << "pl" << "05.01.2015" << false << "5 stycznia 2015 r.";
    QTest::newRow("long pl") << "pl" << "05.01.2015" << true << "Piątego stycznia dwa tysiące piętnastego roku";
    QTest::newRow("long pl: tens of the year are ordinal") << "pl" << "22.03.2023" << true
                                                           << "Dwudziestego drugiego marca dwa tysiące dwudziestego trzeciego roku";
    // The 31st of February matches the format but is no date. Both forms must give null and not
    // move on to a day in March.
    QTest::newRow("invalid date, short") << "ru" << "31.02.2015" << false << QString();
    QTest::newRow("invalid date, long") << "ru" << "31.02.2015" << true << QString();
    QTest::newRow("empty date") << "en" << "" << true << QString();
}

// The format is the same for all rows; the text is read with it first, and the words are built
// from the date that results.
void TestTextFunc::dateToWords()
{
    QFETCH(QString, lang);
    QFETCH(QString, date);
    QFETCH(bool, longForm);
    QFETCH(QString, expected);
    TextFunc tf;
    const QString result = tf.dateToWords(lang, date, "dd.MM.yyyy", longForm);
    QCOMPARE(result, expected);
    QCOMPARE(result.isNull(), expected.isNull());
}

void TestTextFunc::timeToWords_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("genitive");
    QTest::addColumn<QString>("expected");
    // The time may come with or without the colon. The hour keeps both digits in the result, but
    // its noun follows the number: 09 counts as 9 and takes "часов".
    QTest::newRow("ru 0905") << "ru" << "0905" << false << "09 часов 05 мин.";
    QTest::newRow("ru 21:30") << "ru" << "21:30" << false << "21 час 30 мин.";
    // The genitive changes only the hour noun, from hourForms to hoursForms. The Kazakh row below
    // has the flag set as well and keeps "сағат".
    QTest::newRow("ru 21:30 genitive") << "ru" << "21:30" << true << "21 часа 30 мин.";
    QTest::newRow("en 01:15") << "en" << "01:15" << false << "01 hour 15 min.";
    QTest::newRow("ua 21:30") << "ua" << "21:30" << false << "21 година 30 хв.";
    // Polish uses the singular for exactly 1, so 21 takes "godzin", while 22 takes "godziny" from
    // slot 2.
    QTest::newRow("pl 21:30") << "pl" << "21:30" << false << "21 godzin 30 min.";
    QTest::newRow("pl 22:00") << "pl" << "2200" << false << "22 godziny 00 min.";
    QTest::newRow("lt 11:05") << "lt" << "11:05" << false << "11 valandų 05 min.";
    QTest::newRow("kz 09:05") << "kz" << "0905" << true << "09 сағат 05 мин.";
    // The hours end at 23, so 24:00 gives null and is not turned into 00:00.
    QTest::newRow("24:00 is no time") << "ru" << "24:00" << false << QString();
    QTest::newRow("2500 is no time") << "ru" << "2500" << false << QString();
    QTest::newRow("empty") << "ru" << "" << false << QString();
}

void TestTextFunc::timeToWords()
{
    QFETCH(QString, lang);
    QFETCH(QString, time);
    QFETCH(bool, genitive);
    QFETCH(QString, expected);
    TextFunc tf;
    const QString result = tf.timeToWords(lang, time, genitive);
    QCOMPARE(result, expected);
    QCOMPARE(result.isNull(), expected.isNull());
}

void TestTextFunc::periodToWords_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("years");
    QTest::addColumn<int>("months");
    QTest::addColumn<int>("days");
    // 1 writes years, months and days, 2 only years, 3 only days, and 4 years and months. Any
    // other number is handled like 1.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ru ymd") << "ru" << 2 << 3 << 5 << 1 << "2 года 3 месяца 5 дней";
    QTest::newRow("ru ym") << "ru" << 2 << 3 << 5 << 4 << "2 года 3 месяца";
    // With a single unit a zero is still written, as "0 лет" or "0 дней". With several units zero
    // parts are left out, and the result is null if none remains.
    QTest::newRow("ru 0 years") << "ru" << 0 << 0 << 0 << 2 << "0 лет";
    QTest::newRow("ru zero years skipped") << "ru" << 0 << 11 << 1 << 1 << "11 месяцев 1 день";
    QTest::newRow("ru all zero") << "ru" << 0 << 0 << 0 << 1 << QString();
    // The 9 days don't count here: format 4 looks at years and months only, and both are zero.
    QTest::newRow("ru ym all zero") << "ru" << 0 << 0 << 9 << 4 << QString();
    // 411 ends in 11, so it takes "дней" like the teens; the last digit alone would give "день".
    QTest::newRow("ru days") << "ru" << 0 << 0 << 411 << 3 << "411 дней";
    QTest::newRow("ru 0 days") << "ru" << 0 << 0 << 0 << 3 << "0 дней";
    QTest::newRow("any other format is ymd") << "ru" << 1 << 1 << 21 << 7 << "1 год 1 месяц 21 день";
    QTest::newRow("en") << "en" << 1 << 2 << 1 << 1 << "1 year 2 months 1 day";
    QTest::newRow("en 21 years 31 days") << "en" << 21 << 0 << 31 << 1 << "21 years 31 days";
    QTest::newRow("ua") << "ua" << 1 << 11 << 21 << 1 << "1 рік 11 місяців 21 день";
    QTest::newRow("by") << "by" << 2 << 3 << 5 << 1 << "2 гады 3 месяцы 5 дзён";
    QTest::newRow("kz") << "kz" << 2 << 3 << 5 << 1 << "2 жыл 3 ай 5 күн";
    QTest::newRow("lt 11 months 15 days") << "lt" << 1 << 11 << 15 << 1 << "1 metai 11 mėnesių 15 dienų";
    QTest::newRow("lt 21 days") << "lt" << 0 << 0 << 21 << 1 << "21 diena";
    QTest::newRow("pl 22 and 21 years") << "pl" << 22 << 0 << 21 << 1 << "22 lata 21 dni";
    QTest::newRow("pl 21 years") << "pl" << 21 << 1 << 0 << 4 << "21 lat 1 miesiąc";
    // Without a table the numbers are kept and only the nouns are missing, so the values aren't
    // lost.
    QTest::newRow("language without words") << "xx" << 2 << 3 << 5 << 1 << "2 3 5";
}

// The three parts are passed on as they stand in the row; 411 days are not converted into months
// or years.
void TestTextFunc::periodToWords()
{
    QFETCH(QString, lang);
    QFETCH(int, years);
    QFETCH(int, months);
    QFETCH(int, days);
    QFETCH(int, format);
    QFETCH(QString, expected);
    TextFunc tf;
    const QString result = tf.periodToWords(lang, years, months, days, format);
    QCOMPARE(result, expected);
    QCOMPARE(result.isNull(), expected.isNull());
}

void TestTextFunc::functionTable_data()
{
    // The key includes the opening parenthesis. That keeps "NumW(" apart from "NumW2(" and
    // "NumW_RU(", which begin with the same letters.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("capital");
    QTest::addColumn<QString>("lang");
    // The kind is written as a plain number here, so a change in the order of the enum fails in
    // these rows even though the code would still compile.
    QTest::newRow("NumW") << "NumW(" << true << 0 << true << "";
    // A small first letter is an entry of its own with the same kind and capital set to false, so
    // the result starts in lower case.
    QTest::newRow("numW") << "numW(" << true << 0 << false << "";
    QTest::newRow("NumW_RU") << "NumW_RU(" << true << 0 << true << "ru";
    QTest::newRow("MoneyW2_UA") << "MoneyW2_UA(" << true << 2 << true << "ua";
    QTest::newRow("moneyW2_UA") << "moneyW2_UA(" << true << 2 << false << "ua";
    QTest::newRow("Money has a capital") << "Money(" << true << 3 << true << "";
    QTest::newRow("Money_EN has none") << "Money_EN(" << true << 3 << false << "en";
    QTest::newRow("Group") << "Group(" << true << 4 << false << "";
    QTest::newRow("Group_PL") << "Group_PL(" << true << 4 << false << "pl";
    QTest::newRow("NumW3_KZ") << "NumW3_KZ(" << true << 11 << true << "kz";
    QTest::newRow("Euro_BY") << "Euro_BY(" << true << 7 << true << "by";
    QTest::newRow("euroW2_LT") << "euroW2_LT(" << true << 9 << false << "lt";
    QTest::newRow("Fill") << "Fill(" << true << 10 << false << "";
    // Fill pads digits and writes no words, so it has only the plain entry. For rows with present
    // set to false, the other columns are not compared.
    QTest::newRow("Fill has no language form") << "Fill_RU(" << false << -1 << false << "";
    QTest::newRow("lower-case code") << "NumW_ru(" << false << -1 << false << "";
    QTest::newRow("lower-case name") << "numw(" << false << -1 << false << "";
    QTest::newRow("without parenthesis") << "NumW" << false << -1 << false << "";
    QTest::newRow("unknown language") << "NumW_DE(" << false << -1 << false << "";
}

void TestTextFunc::functionTable()
{
    QFETCH(QString, name);
    QFETCH(bool, present);
    QFETCH(int, kind);
    QFETCH(bool, capital);
    QFETCH(QString, lang);
    TextFunc tf;
    const auto table = tf.functionTable();
    QCOMPARE(table.contains(name), present);
    // value() returns a default entry for a missing key, so comparing the fields makes sense only
    // for names that are in the table.
    if (present) {
        QCOMPARE(table.value(name).kind, kind);
        QCOMPARE(table.value(name).capital, capital);
        QCOMPARE(table.value(name).lang, lang);
    }
}

void TestTextFunc::functionTableSize()
{
    TextFunc tf;
    const auto first = tf.functionTable();
    // The number fits 17 spellings, each plain and with one of seven language codes, plus the
    // single Fill entry: 17 * 8 + 1 = 137. A new language or function name changes it, and this
    // line with it.
    QCOMPARE(first.size(), 137);
    // The same content is required from a second call and from another instance, so nobody has to
    // keep a copy for fear of differences.
    QVERIFY(first == tf.functionTable());
    TextFunc other;
    QVERIFY(first == other.functionTable());
    // Money and Money_EN give the same digits.
    const auto money = first.value("Money("), moneyEn = first.value("Money_EN(");
    // Both calls use the language of Money_EN, so the entries differ only in the capital flag. It
    // can't matter here, because the result consists of a sign and digits.
    QCOMPARE(tf.applyFunction(money.kind, moneyEn.lang, "5", money.capital),
             tf.applyFunction(moneyEn.kind, moneyEn.lang, "5", moneyEn.capital));
}

using NameTest = bool (*)(const QString &, QString &);
// The tests are passed through a column as plain function pointers, which works because the uses_
// functions are static members. As with WordsMember, the type has to be declared before addColumn.
Q_DECLARE_METATYPE(NameTest)

void TestTextFunc::dateAndTimeFunctionTests_data()
{
    QTest::addColumn<NameTest>("test");
    QTest::addColumn<QString>("token");
    QTest::addColumn<bool>("matches");
    QTest::addColumn<QString>("lang");
    QTest::newRow("Date") << NameTest(&TextFunc::uses_Date) << "Date(" << true << "";
    QTest::newRow("Date_PL") << NameTest(&TextFunc::uses_Date) << "Date_PL(" << true << "pl";
    // The whole token has to match, so a name that merely begins the same way is refused. The same
    // goes for text in front of it, as in "xDate(".
    QTest::newRow("DateW2 is not Date") << NameTest(&TextFunc::uses_Date) << "DateW2(" << false << "";
    QTest::newRow("DateW2") << NameTest(&TextFunc::uses_DateW2) << "DateW2(" << true << "";
    QTest::newRow("DateW2_XX") << NameTest(&TextFunc::uses_DateW2) << "DateW2_XX(" << false << "";
    QTest::newRow("TimeW") << NameTest(&TextFunc::uses_TimeW) << "TimeW(" << true << "";
    QTest::newRow("TimeW_LT") << NameTest(&TextFunc::uses_TimeW) << "TimeW_LT(" << true << "lt";
    QTest::newRow("TimeW2 is not TimeW") << NameTest(&TextFunc::uses_TimeW) << "TimeW2(" << false << "";
    QTest::newRow("TimeW2_UA") << NameTest(&TextFunc::uses_TimeW2) << "TimeW2_UA(" << true << "ua";
    QTest::newRow("MonthW") << NameTest(&TextFunc::uses_MonthW) << "MonthW(" << true << "";
    // The first letter decides between two functions here, MonthW and monthW, so the comparison
    // must respect case.
    QTest::newRow("monthW is not MonthW") << NameTest(&TextFunc::uses_MonthW) << "monthW(" << false << "";
    QTest::newRow("monthW lower") << NameTest(&TextFunc::uses_monthWlower) << "monthW(" << true << "";
    QTest::newRow("monthW_KZ lower") << NameTest(&TextFunc::uses_monthWlower) << "monthW_KZ(" << true << "kz";
    QTest::newRow("monthW2 is not monthW") << NameTest(&TextFunc::uses_monthWlower) << "monthW2(" << false << "";
    QTest::newRow("monthW2") << NameTest(&TextFunc::uses_monthW2) << "monthW2(" << true << "";
    QTest::newRow("MonthW2 capital is not monthW2") << NameTest(&TextFunc::uses_monthW2) << "MonthW2(" << false << "";
    QTest::newRow("lower-case code") << NameTest(&TextFunc::uses_TimeW) << "TimeW_lt(" << false << "";
    QTest::newRow("inside a longer text") << NameTest(&TextFunc::uses_Date) << "xDate(" << false << "";
    QTest::newRow("without parenthesis") << NameTest(&TextFunc::uses_Date) << "Date" << false << "";
}

// Calls the function from the row and checks its answer and the language it writes to its second
// argument.
void TestTextFunc::dateAndTimeFunctionTests()
{
    QFETCH(NameTest, test);
    QFETCH(QString, token);
    QFETCH(bool, matches);
    QFETCH(QString, lang);
    QString found;
    QCOMPARE(test(token, found), matches);
    // On a mismatch the expected language is empty, so this also checks that a refused token
    // leaves the argument untouched.
    QCOMPARE(found, lang);
    QString kept = "ru";
    // The second call starts with a language already set, which the first one can't show: there an
    // argument left alone and one that was cleared both look empty.
    if (matches && lang.isEmpty()) {
        QVERIFY(test(token, kept));
        QCOMPARE(kept, QString("ru")); // the plain form leaves the caller's language alone
    }
}

VEXA_TEST_MAIN(TestTextFunc)
#include "tst_textFunc.moc"
