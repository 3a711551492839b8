#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

// Numbers, money amounts, dates, times and periods in words in every dictionary language, and
// the table of template text functions (NumW(, MoneyW_RU(, ...) with the tests that recognise
// the date and time functions.
//
// The word tables come from the translator's dictionaries. They are built once and shared
// read-only by every TextFunc made against the same dictionaries, so building one for a single
// call costs next to nothing; an instance is still meant for one thread at a time.
class TextFunc : public QObject
{
    Q_OBJECT
public:
    // The unit word written after a group of three digits.
    enum NumPrefix {
        NP_None = 0,
        NP_Billion = 1,
        NP_Million = 2,
        NP_Thousand = 3,
        NP_Senior = 4,  // the major currency unit
        NP_Junior = 5,  // its hundredth part
        NP_Euro = 6,
        NP_Cent = 7,
        NP_Int = 8,     // whole units of a decimal number
        NP_Ten = 9,     // tenths
        NP_Hundred = 10 // hundredths
    };

    // Kinds of the number and money template functions (code 5 is not used).
    enum FuncKind {
        FK_NumW = 0,
        FK_MoneyW = 1,
        FK_MoneyW2 = 2,
        FK_Money = 3,
        FK_Group = 4,
        FK_NumW2 = 6,
        FK_Euro = 7,
        FK_EuroW = 8,
        FK_EuroW2 = 9,
        FK_Fill = 10,
        FK_NumW3 = 11
    };

    // One entry of the function table.
    struct FuncInfo
    {
        int kind = -1;
        bool capital = false;
        QString lang; // lower-case code, empty for the current language
        bool operator==(const FuncInfo &o) const
        {
            return kind == o.kind && capital == o.capital && lang == o.lang;
        }
    };

    // The word tables of one language. A forms table has six slots indexed by the plural-form
    // index 0..5 (slots 2, 3 and 4 hold the same word); the other lists are indexed as noted.
    struct Words
    {
        QStringList billionForms, millionForms, thousandForms, seniorForms, juniorForms;
        QStringList euroForms, centForms, intForms, tenthForms, hundredthForms;
        QStringList hundredWords;    // by the hundreds digit; slot 0 empty
        QStringList tenWords;        // by the tens digit; slots 0 and 1 empty
        QStringList unitWordsFem;    // 0..19; slots 1 and 2 in the feminine
        QStringList unitWords;       // 0..19
        QStringList ordHundredWords; // genitive ordinals of the hundreds, by digit
        QStringList ordTenWords;     // genitive ordinals of the tens, by digit
        QStringList ordDayWords;     // genitive ordinals 0..31
        QStringList monthNames;      // by month - 1
        QStringList monthNamesGen;   // by month - 1
        QString zeroWord;
        QStringList yearForms, monthForms, dayForms, hourForms, hoursForms;
    };

    TextFunc();
    ~TextFunc() override;

    // The languages the tables were built for (the translator's list at that moment).
    QStringList languages() const;
    // The tables of a language of that list; null for any other code.
    const Words *words(const QString &lang) const;

    // Plural-form index 0..5 of a count: 0 after 0 and whole tens, 1 after 1, 21, ..., 2..4 after
    // 2..4, 22..24, ..., 5 after 5..19, 25..29, ...
    static int pluralForm(int n);
    // One group 0..999 in words, followed by the unit word of the prefix; every word is preceded
    // by one space (also an empty one). Ordinal mode writes the genitive ordinal of the group.
    QString translateNumber(const QString &lang, int n, NumPrefix prefix, bool ordinal = false,
                            bool feminine = false) const;
    // The zero word and, for the money prefixes, the unit word after zero; each after a space.
    QString zeroWords(const QString &lang, NumPrefix prefix) const;
    // The text of one number or money function call (FuncKind) on a number text.
    QString applyFunction(int kind, const QString &lang, const QString &number, bool capital) const;
    // The integer part of a number padded with zeros to width; a text of width characters or
    // more comes back unchanged. A width beyond MaxFillWidth is taken as MaxFillWidth: a template
    // or a composite asking for millions of zeros gets no text of that size.
    static constexpr int MaxFillWidth = 100000;
    static QString fillZeros(const QString &number, int width);

    // Month names for 1..12; a null text for any other month.
    QString monthName(const QString &lang, int month) const;
    QString monthNameGenitive(const QString &lang, int month) const;
    // "st", "nd", "rd" or "th" of a day of the month.
    static QString ordinalSuffix(int day);
    // The year as a genitive ordinal in words, starting with a space.
    QString yearToWords(const QString &lang, int year) const;
    // A date read with format, in words (short or long form); null when it does not read.
    QString dateToWords(const QString &lang, const QString &date, const QString &format,
                        bool longForm) const;
    // A time "HHmm" or "HH:mm" in words; genitive picks the second table of hour words.
    QString timeToWords(const QString &lang, const QString &time, bool genitive) const;
    // A period in words by its display format (Enums::PeriodFormat); null when nothing counts.
    QString periodToWords(const QString &lang, int years, int months, int days, int periodFormat) const;

    // The number and money function names, each with its "(", built on the first call.
    QHash<QString, FuncInfo> functionTable() const;

    // Whether a token cut from a call is that date or time function, in its plain form or with
    // a language suffix ("TimeW_LT("), which then sets lang to the code.
    static bool uses_Date(const QString &token, QString &lang);
    static bool uses_DateW2(const QString &token, QString &lang);
    static bool uses_TimeW(const QString &token, QString &lang);
    static bool uses_TimeW2(const QString &token, QString &lang);
    static bool uses_MonthW(const QString &token, QString &lang);
    static bool uses_monthWlower(const QString &token, QString &lang);
    static bool uses_monthW2(const QString &token, QString &lang);

private:
    struct Tables;
    static std::shared_ptr<const Tables> sharedTables();

    QString resolve(const QString &lang) const;
    const Words &wordsOrNone(const QString &lang) const;
    QString groupWords(const Words &w, const QString &lang, int n, NumPrefix prefix, bool ordinal,
                       bool feminine, qint64 count) const;

    std::shared_ptr<const Tables> m_tables;
    mutable QHash<QString, FuncInfo> m_functions;

    Q_DISABLE_COPY(TextFunc)
};
