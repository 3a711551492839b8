/*
 * Turns numbers, dates, times and periods into text of a chosen language. An object takes a shared
 * snapshot of word tables when it is constructed and looks single words up there by index, while
 * whole phrases are fetched from the Translator during the call. functionTable maps a function
 * token to the kind, capital flag and language that applyFunction works with. applyFunction reads
 * the number text, cuts its integer part into groups of three digits and lets groupWords word
 * them, with formIndex choosing the form of the counted noun. Words are joined with a blank in
 * front, and surplus blanks are removed at the end.
 */
#include "TextFunc.h"

#include "Enums.h"
#include "Translator.h"
#include "textUtils.h"

#include <QDate>
#include <QLocale>
#include <QMutex>
#include <QTime>

#include <initializer_list>

// The word tables of every language, built from one state of the dictionaries.
struct TextFunc::Tables
{
    // The Translator's revision these tables were built from; sharedTables compares it to decide
    // on a rebuild.
    quint64 revision = 0;
    QStringList languages;
    QHash<QString, Words> words;
};

namespace {

// Whole numbers of up to this many digits are written in words (the largest scale word is the
// billion); longer ones are written in digits rather than in wrong words.
const int maxWordDigits = 12;

// Without a Translator the key itself is the text, so a key such as "%1 euro" still works as a
// template for arg.
QString dictionaryText(const QString &key, const QString &lang)
{
    return Translator::instance ? Translator::instance->Tr(key, lang) : key;
}

// Gives six slots, so that a form index of 0 to 5 can be used directly. The stem "cent" reads the
// keys "cent0", "cent1", "cent234" and "cent5"; slots 2, 3 and 4 share one text.
QStringList formsOf(const Translator &t, const QString &stem, const QString &lang)
{
    const QString form234 = t.Tr(stem + QLatin1String("234"), lang);
    return {t.Tr(stem + QLatin1Char('0'), lang), t.Tr(stem + QLatin1Char('1'), lang), form234, form234,
            form234, t.Tr(stem + QLatin1Char('5'), lang)};
}

// A slot with a key gets its translation, a slot without one (null) the empty text.
QStringList wordsOf(const Translator &t, const QString &lang, std::initializer_list<const char *> keys)
{
    QStringList list;
    list.reserve(int(keys.size()));
    for (const char *key : keys)
        list << (key ? t.Tr(QLatin1String(key), lang) : QString());
    return list;
}

// Each list is indexed by the number it names, months by month minus one. The list sizes must
// agree with those in noWords, because the lookups use at() without testing the size.
TextFunc::Words buildWords(const Translator &t, const QString &lang)
{
    TextFunc::Words w;
    w.billionForms = formsOf(t, QStringLiteral("billion"), lang);
    w.millionForms = formsOf(t, QStringLiteral("million"), lang);
    w.thousandForms = formsOf(t, QStringLiteral("thousand"), lang);
    w.seniorForms = formsOf(t, QStringLiteral("senior"), lang);
    w.juniorForms = formsOf(t, QStringLiteral("junior"), lang);
    w.euroForms = formsOf(t, QStringLiteral("euro"), lang);
    w.centForms = formsOf(t, QStringLiteral("cent"), lang);
    w.intForms = formsOf(t, QStringLiteral("int"), lang);
    w.tenthForms = formsOf(t, QStringLiteral("ten"), lang);
    w.hundredthForms = formsOf(t, QStringLiteral("hundred"), lang);
    w.hundredWords = wordsOf(t, lang, {nullptr, "one hundred", "two hundred", "three hundred", "four hundred",
                                       "five hundred", "six hundred", "seven hundred", "eight hundred",
                                       "nine hundred"});
    // Slots 0 and 1 are empty because numbers up to 19 come whole from the unit words.
    w.tenWords = wordsOf(t, lang, {nullptr, nullptr, "twenty", "thirty", "forty", "fifty", "sixty", "seventy",
                                   "eighty", "ninety"});
    // Differs from the list below only in the keys for one and two, the numbers with a feminine
    // form of their own here.
    w.unitWordsFem = wordsOf(t, lang, {nullptr, "oneW", "twoW", "three", "four", "five", "six", "seven",
                                       "eight", "nine", "ten", "eleven", "twelve", "thirteen", "fourteen",
                                       "fifteen", "sixteen", "seventeen", "eighteen", "nineteen"});
    w.unitWords = wordsOf(t, lang, {nullptr, "one", "two", "three", "four", "five", "six", "seven", "eight",
                                    "nine", "ten", "eleven", "twelve", "thirteen", "fourteen", "fifteen",
                                    "sixteen", "seventeen", "eighteen", "nineteen"});
    w.zeroWord = t.Tr(QStringLiteral("zero"), lang);
    w.monthNames = wordsOf(t, lang, {"January", "February", "March", "April", "May", "June", "July", "August",
                                     "September", "October", "November", "December"});
    w.monthNamesGen = wordsOf(t, lang, {"JanuaryG", "FebruaryG", "MarchG", "AprilG", "MayG", "JuneG", "JulyG",
                                        "AugustG", "SeptemberG", "OctoberG", "NovemberG", "DecemberG"});
    // Indexed by day of the month up to 31. groupWords also takes the last word of an ordinal
    // number from it, so slots 1 to 19 serve years as well.
    w.ordDayWords = wordsOf(
        t, lang,
        {nullptr, "firstG", "secondG", "thirdG", "fourthG", "fifthG", "sixthG", "seventhG", "eighthG",
         "ninthG", "tenthG", "eleventhG", "twelfthG", "thirteenthG", "fourteenthG", "fifteenthG",
         "sixteenthG", "seventeenthG", "eighteenthG", "nineteenthG", "twentiethG", "twenty-firstG",
         "twenty-secondG", "twenty-thirdG", "twenty-fourthG", "twenty-fifthG", "twenty-sixthG",
         "twenty-seventhG", "twenty-eighthG", "twenty-ninthG", "thirtiethG", "thirty-firstG"});
    w.ordTenWords = wordsOf(t, lang, {nullptr, "tenthG", "twentiethG", "thirtiethG", "fortiethG", "fiftiethG",
                                      "sixtiethG", "seventiethG", "eightiethG", "ninetiethG"});
    w.ordHundredWords = wordsOf(t, lang, {nullptr, "oneHundredG", "twoHundredG", "threeHundredG",
                                          "fourHundredG", "fiveHundredG", "sixHundredG", "sevenHundredG",
                                          "eightHundredG", "nineHundredG"});
    w.yearForms = formsOf(t, QStringLiteral("years"), lang);
    w.monthForms = formsOf(t, QStringLiteral("months"), lang);
    w.dayForms = formsOf(t, QStringLiteral("days"), lang);
    // Two sets of forms for the hour; timeToWords picks one by its genitive argument.
    w.hourForms = formsOf(t, QStringLiteral("hour"), lang);
    w.hoursForms = formsOf(t, QStringLiteral("hours"), lang);
    return w;
}

QStringList emptySlots(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QString();
    return list;
}

// The tables of a language that has none: every slot there, every word empty.
TextFunc::Words noWords()
{
    // Six slots match the form indexes 0 to 5, and the sizes below match the lists of buildWords.
    // An unknown language therefore gives empty words instead of an index out of range. zeroWord
    // needs no entry, as a new QString is empty already.
    const QStringList forms = emptySlots(6);
    const QStringList digits = emptySlots(10);
    TextFunc::Words w;
    w.billionForms = w.millionForms = w.thousandForms = w.seniorForms = w.juniorForms = forms;
    w.euroForms = w.centForms = w.intForms = w.tenthForms = w.hundredthForms = forms;
    w.yearForms = w.monthForms = w.dayForms = w.hourForms = w.hoursForms = forms;
    w.hundredWords = w.tenWords = w.ordHundredWords = w.ordTenWords = digits;
    w.unitWords = w.unitWordsFem = emptySlots(20);
    w.ordDayWords = emptySlots(32);
    w.monthNames = w.monthNamesGen = emptySlots(12);
    return w;
}

// Returns null for a prefix without a counted noun, such as NP_None. Callers that pass a variable
// prefix must test for that or rule it out beforehand.
const QStringList *formsFor(const TextFunc::Words &w, TextFunc::NumPrefix prefix)
{
    switch (prefix) {
    case TextFunc::NP_Billion: return &w.billionForms;
    case TextFunc::NP_Million: return &w.millionForms;
    case TextFunc::NP_Thousand: return &w.thousandForms;
    case TextFunc::NP_Senior: return &w.seniorForms;
    case TextFunc::NP_Junior: return &w.juniorForms;
    case TextFunc::NP_Euro: return &w.euroForms;
    case TextFunc::NP_Cent: return &w.centForms;
    case TextFunc::NP_Int: return &w.intForms;
    case TextFunc::NP_Ten: return &w.tenthForms;
    case TextFunc::NP_Hundred: return &w.hundredthForms;
    default: return nullptr;
    }
}

// The form of a counted noun after a count. Most languages follow the last two digits (see
// TextFunc::pluralForm); English takes the singular only after exactly one ("21 days"); Polish
// takes the singular only after exactly one and the plural of 2..4 only outside 12..14;
// Lithuanian takes form 0 after 10..19.
int formIndex(const QString &lang, qint64 count)
{
    // Counts of either sign take the same form. For 21 the result is 5 in English and Polish but 1
    // by the general rule; for 12 it is 5 in Polish and 0 in Lithuanian; for 22 it is 2 in Polish.
    count = qAbs(count);
    const int lastTwo = int(count % 100);
    if (lang == QLatin1String("en"))
        return count == 1 ? 1 : 5;
    if (lang == QLatin1String("pl")) {
        // Zero has a form of its own in Polish, slot 0, and one takes slot 1.
        if (count == 0 || count == 1)
            return int(count);
        const int last = lastTwo % 10;
        // 104 ends in 4 and gives form 2, while 112 ends in 12 and gives form 5.
        return last >= 2 && last <= 4 && (lastTwo < 12 || lastTwo > 14) ? 2 : 5;
    }
    if (lang == QLatin1String("lt") && lastTwo >= 10 && lastTwo <= 19)
        return 0;
    return TextFunc::pluralForm(lastTwo);
}

// Whether the units before a unit word take their feminine forms ("одна тысяча", "одна гривня").
bool feminineUnits(const QString &lang, TextFunc::NumPrefix prefix, bool feminine)
{
    // For these two units the gender follows from the noun, so the caller's feminine flag is not
    // consulted; it counts for the remaining units.
    const bool thousandOrJunior = prefix == TextFunc::NP_Thousand || prefix == TextFunc::NP_Junior;
    // The thousand and the minor currency unit are masculine in Lithuanian and Polish.
    if (thousandOrJunior && (lang == QLatin1String("lt") || lang == QLatin1String("pl")))
        return false;
    if (thousandOrJunior)
        return true;
    if (lang == QLatin1String("ua") && prefix == TextFunc::NP_Senior)
        return true;
    return feminine;
}

// Runs of blanks left by empty words become one blank.
QString collapseBlanks(QString text)
{
    // One pass only halves a run, four blanks becoming two, hence the loop.
    while (text.contains(QLatin1String("  ")))
        text.replace(QLatin1String("  "), QLatin1String(" "));
    return text;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// A number text taken apart the way the number functions read it.
struct NumberText
{
    QString text;          // without blanks
    QStringList parts;     // split at the decimal point, empty parts dropped
    QString integer;       // the integer part without group separators
    bool negative = false;
    qint64 whole = 0;      // magnitude of the integer part (0 when it is not an integer)
    QString wholeDigits;   // its digits instead, when it has more than maxWordDigits
    QString fraction;      // the second part when there are exactly two
    QString minor;         // the two-digit minor text: "50" of 7.5, "56" of 7.567, "00" of 7
};

// The integer part with the locale's group separators taken out, when they stand between
// groups of three digits ("1,234,567" in English); otherwise unchanged.
QString withoutGroupSeparators(const QString &part, QChar decimal)
{
    // A part that already uses this character as its decimal point is left alone, since the same
    // character cannot separate groups too.
    const QChar group = QLocale().groupSeparator();
    if (group == decimal || !part.contains(group))
        return part;
    const QStringList groups = part.split(group);
    // The sign is taken off this copy only, to measure the first group; the joined result keeps
    // it, so "-1,234" becomes "-1234".
    QString first = groups.first();
    if (first.startsWith(QLatin1Char('-')) || first.startsWith(QLatin1Char('+')))
        first.remove(0, 1);
    // The first group has one to three digits and each later one exactly three. "12,34" is
    // returned with its comma, and readNumber then finds a character that is no digit and leaves
    // the whole at 0.
    if (first.isEmpty() || first.size() > 3)
        return part;
    for (int i = 1; i < groups.size(); ++i)
        if (groups.at(i).size() != 3)
            return part;
    return groups.join(QString());
}

// Fills the fields step by step and returns early when the text stops being a number. parts,
// integer, fraction and minor are set before the digits are checked, so applyFunction can still
// use them when whole has stayed 0.
NumberText readNumber(const QString &number)
{
    NumberText n;
    n.text.reserve(number.size());
    // isSpace also covers the no-break space, which some locales use between groups, so "1 234
    // 567" arrives here as one run of digits.
    for (const QChar c : number)
        if (!c.isSpace())
            n.text += c;
    const QChar point = QLocale().decimalPoint();
    // The locale's decimal point has priority; a text that does not contain it is split at "."
    // instead. With a decimal comma, both "7,5" and "7.5" give the parts 7 and 5.
    const QChar decimal = n.text.contains(point) ? point : QChar(QLatin1Char('.'));
    n.parts = n.text.split(decimal, Qt::SkipEmptyParts);
    n.minor = QStringLiteral("00");
    if (n.parts.isEmpty())
        return n;
    if (n.parts.size() == 2) {
        n.fraction = n.parts.at(1);
        // Cut, not rounded: "7.567" gives "56". A single digit counts tenths, so 5 becomes "50".
        n.minor = n.fraction.size() == 1 ? n.fraction + QLatin1Char('0') : n.fraction.left(2);
    }

    n.integer = withoutGroupSeparators(n.parts.first(), decimal);
    int start = 0;
    bool negative = false;
    if (n.integer.startsWith(QLatin1Char('-')) || n.integer.startsWith(QLatin1Char('+'))) {
        negative = n.integer.at(0) == QLatin1Char('-');
        start = 1;
    }
    // A sign with nothing after it has no digits to read; whole stays 0.
    if (start == n.integer.size())
        return n;
    for (int i = start; i < n.integer.size(); ++i)
        if (n.integer.at(i) < QLatin1Char('0') || n.integer.at(i) > QLatin1Char('9'))
            return n;
    // Leading zeros go before the length is measured, so that they do not push a small number over
    // the limit. The loop stops at the last digit, so "000" becomes "0".
    while (start < n.integer.size() - 1 && n.integer.at(start) == QLatin1Char('0'))
        ++start;
    const QString digits = n.integer.mid(start);
    // At most twelve digits reach toLongLong, far below its limit. Longer numbers are kept as
    // text, and whole remains 0, so callers test wholeDigits first.
    if (digits.size() > maxWordDigits)
        n.wholeDigits = digits;
    else
        n.whole = digits.toLongLong();
    // A zero integer part carries no minus, so "-0" is not worded as "minus zero".
    n.negative = negative && (n.whole != 0 || !n.wholeDigits.isEmpty());
    return n;
}

// The default locale, writing group separators even where it would leave them out by default.
QLocale groupingLocale()
{
    // A copy is changed here; the application's default locale keeps its own options.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// Accepts "<base>(" and "<base>_<CODE>(", with the code in capitals and known to the Translator.
// lang is written only for the second form; otherwise it keeps what the caller put there.
bool usesFunction(const QString &token, QLatin1String base, QString &lang)
{
    if (!token.startsWith(base) || !token.endsWith(QLatin1Char('(')))
        return false;
    if (token.size() == base.size() + 1)
        return true;
    if (!Translator::instance || token.at(base.size()) != QLatin1Char('_'))
        return false;
    // For "Date_EN(" and the base "Date" the code starts at 5 and is 8 - 4 - 2 = 2 characters
    // long: "EN".
    const QStringRef code = token.midRef(base.size() + 1, token.size() - base.size() - 2);
    for (const QString &candidate : Translator::instance->languages()) {
        if (code == candidate.toUpper()) {
            lang = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

// The object keeps the tables current at this moment. A later change of the dictionaries reaches
// new objects, not the words this one already holds.
TextFunc::TextFunc()
    : m_tables(sharedTables())
{
}

TextFunc::~TextFunc() = default;

// Builds the tables once per Translator revision and shares them between objects. Replacing
// current does not disturb older objects, whose shared pointers keep their own tables alive.
// Without a Translator the revision is 0 and the tables hold no language.
std::shared_ptr<const TextFunc::Tables> TextFunc::sharedTables()
{
    static QMutex mutex;
    static std::shared_ptr<const Tables> current;
    const Translator *translator = Translator::instance;
    // Read before the build: should the revision move on meanwhile, the tables carry the earlier
    // number and the next call builds them again.
    const quint64 revision = translator ? translator->revision() : 0;
    // Held during the build too, so that threads arriving together do not each build a set.
    QMutexLocker lock(&mutex);
    if (!current || current->revision != revision) {
        auto tables = std::make_shared<Tables>();
        tables->revision = revision;
        if (translator) {
            tables->languages = translator->languages();
            for (const QString &lang : qAsConst(tables->languages))
                tables->words.insert(lang, buildWords(*translator, lang));
        }
        current = tables;
    }
    return current;
}

QStringList TextFunc::languages() const
{
    return m_tables->languages;
}

// Null for a language without tables. The pointer leads into the tables this object holds, so it
// must not outlive the object.
const TextFunc::Words *TextFunc::words(const QString &lang) const
{
    const auto it = m_tables->words.constFind(lang);
    return it == m_tables->words.cend() ? nullptr : &it.value();
}

// An empty code means the current interface language. Given codes are lowered because the tables
// and the language rules compare with codes such as "pl".
QString TextFunc::resolve(const QString &lang) const
{
    if (!lang.isEmpty())
        return lang.toLower();
    return Translator::instance ? Translator::instance->currentLanguage() : QString();
}

const TextFunc::Words &TextFunc::wordsOrNone(const QString &lang) const
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const Words none = noWords();
    const Words *w = words(lang);
    return w ? *w : none;
}

// Gives 0 to 5, an index into the six forms. Below 20 the number itself decides, above that its
// last digit: 3 gives 3, 14 gives 5, 21 gives 1, 30 gives 0, and 111 is reduced to 11 and gives 5.
int TextFunc::pluralForm(int n)
{
    n = qAbs(n);
    if (n >= 100)
        n %= 100;
    return n < 20 ? qMin(n, 5) : qMin(n % 10, 5);
}

// Words a single group, so n is also the count that picks the noun's form. The result starts with
// a blank and may hold runs of blanks where a word was empty.
QString TextFunc::translateNumber(const QString &lang, int n, NumPrefix prefix, bool ordinal,
                                  bool feminine) const
{
    const QString code = resolve(lang);
    return groupWords(wordsOrNone(code), code, n, prefix, ordinal, feminine, n);
}

// count is the whole count the unit word follows: the group itself, or for the last group of an
// amount the whole amount (Polish says "tysiąc jeden złotych").
QString TextFunc::groupWords(const Words &w, const QString &lang, int n, NumPrefix prefix, bool ordinal,
                             bool feminine, qint64 count) const
{
    const QStringList *forms = formsFor(w, prefix);
    const QChar blank = QLatin1Char(' ');
    // The word tables reach no further than 999, so other values are written in digits, still
    // followed by their noun.
    if (n < 0 || n > 999) {
        QString text = blank + QString::number(n);
        if (forms)
            text += blank + forms->at(formIndex(lang, count));
        return text;
    }
    const int h = n / 100;
    const int r = n % 100;
    const int t = r / 10;
    const int u = r % 10;
    QString text;
    // Stays 0 when n is 0, so an amount like 2000, whose last group is 0, ends with form 0 of its
    // unit.
    int index = 0;
    if (n == 0) {
        // For the prefixes not listed a zero group adds no number word: in 2000 the thousands have
        // already said it. zeroWords covers an amount that is zero as a whole.
        if (prefix == NP_Junior || prefix == NP_Int || prefix == NP_Ten || prefix == NP_Hundred)
            text = blank + w.zeroWord;
    } else if (ordinal) {
        // With n = 124 this gives the words for 100 and 20 and the ordinal of 4. 120 takes the
        // ordinal of the tens, 300 that of the hundreds, and 115 the ordinal of 15 from the day
        // list.
        if (r >= 20 && u != 0) {
            // Only the last word is an ordinal, except in Polish, where the tens are one too.
            const QString &tens = lang == QLatin1String("pl") ? w.ordTenWords.at(t) : w.tenWords.at(t);
            text = blank + w.hundredWords.at(h) + blank + tens + blank + w.ordDayWords.at(u);
        } else if (r >= 20) {
            text = blank + w.hundredWords.at(h) + blank + w.ordTenWords.at(t) + blank;
        } else if (r == 0) {
            text = blank + w.ordHundredWords.at(h) + blank;
        } else {
            text = blank + w.hundredWords.at(h) + blank + w.ordDayWords.at(r);
        }
        index = formIndex(lang, count);
    } else {
        const QStringList &units = feminineUnits(lang, prefix, feminine) ? w.unitWordsFem : w.unitWords;
        // The unit list runs to 19, so 315 is the words for 300 and 15, while 342 needs three:
        // 300, 40 and 2. Zero digits hit empty slots and leave only blanks.
        if (r <= 19)
            text = blank + w.hundredWords.at(h) + blank + units.at(r);
        else
            text = blank + w.hundredWords.at(h) + blank + w.tenWords.at(t) + blank + units.at(u);
        // Uses count, not n: the last group of 1001 is 1, but in Polish 1001 takes form 5 and 1
        // takes form 1.
        index = formIndex(lang, count);
    }
    if (forms) {
        // The euro word takes form 0 after 10..19 in every language (Lithuanian "eurų").
        if (prefix == NP_Euro && r >= 10 && r <= 19)
            index = 0;
        text += blank + forms->at(index);
    }
    return text;
}

// Says zero with form 0 of a currency unit. The range test stands in for a null check: formsFor is
// dereferenced directly, so each enumerator from NP_Senior to NP_Cent must have forms there.
QString TextFunc::zeroWords(const QString &lang, NumPrefix prefix) const
{
    const Words &w = wordsOrNone(resolve(lang));
    QString text = QLatin1Char(' ') + w.zeroWord;
    if (prefix >= NP_Senior && prefix <= NP_Cent)
        text += QLatin1Char(' ') + formsFor(w, prefix)->at(0);
    return text;
}

// The language may be empty for the current one. A text with no parts, such as blanks alone, gives
// an empty result for each kind.
QString TextFunc::applyFunction(int kind, const QString &language, const QString &number, bool capital) const
{
    const QString lang = resolve(language);
    const NumberText num = readNumber(number);
    if (num.parts.isEmpty())
        return QString();
    const Words &w = wordsOrNone(lang);
    const QChar blank = QLatin1Char(' ');
    QString text;

    switch (kind) {
    case FK_Money: {
        const double major = QLocale::c().toDouble(num.integer);
        // The major amount gets the default locale's group separators and no decimals, the minor
        // one its two digits: in English "1234567.5" fills in 1,234,567 and 50.
        text = dictionaryText(QStringLiteral("%1 sen. %2 jun."), lang).arg(groupingLocale().toString(major, 'f', 0), num.minor);
        break;
    }
    case FK_Euro:
        // Uses the text as the caller gave it, blanks and separators included.
        text = dictionaryText(QStringLiteral("%1 euro"), lang).arg(number);
        break;
    case FK_Group: {
        // Put together again with "." so that the C locale can read it whichever decimal point was
        // typed. If that fails, the whole text is tried in the C locale and then in the default
        // one.
        const QString fixed = num.fraction.isEmpty() ? num.integer : num.integer + QLatin1Char('.') + num.fraction;
        bool ok = false;
        double value = QLocale::c().toDouble(fixed, &ok);
        if (!ok)
            value = QLocale::c().toDouble(num.text, &ok);
        if (!ok)
            value = QLocale().toDouble(num.text);
        // As many decimals as were typed, so "1234.50" keeps its last zero and becomes "1,234.50"
        // in English.
        text = groupingLocale().toString(value, 'f', num.parts.size() == 2 ? num.fraction.size() : 0);
        break;
    }
    case FK_NumW:
    case FK_NumW2:
    case FK_NumW3:
    case FK_MoneyW:
    case FK_MoneyW2:
    case FK_EuroW:
    case FK_EuroW2: {
        // The kinds share the wording of the integer part; unit is the noun that follows it, or
        // NP_None for a bare number.
        NumPrefix unit = NP_None;
        if (kind == FK_NumW3)
            unit = NP_Int;
        else if (kind == FK_MoneyW || kind == FK_MoneyW2)
            unit = NP_Senior;
        else if (kind == FK_EuroW || kind == FK_EuroW2)
            unit = NP_Euro;
        const bool feminine = kind == FK_NumW2 || kind == FK_NumW3;

        if (num.negative)
            text = dictionaryText(QStringLiteral("minus"), lang);
        if (!num.wholeDigits.isEmpty()) {
            text += blank + num.wholeDigits;
            if (unit != NP_None) {
                // Beyond the scales the count reads like its last three digits (never "one").
                const int lastThree = num.wholeDigits.right(3).toInt();
                // Adding 1000 keeps a number that ends in 001 from counting as exactly one: 1001
                // gives form 5 in English and Polish, where 1 would give the singular.
                text += blank + formsFor(w, unit)->at(formIndex(lang, 1000 + lastThree));
            }
        } else {
            const qint64 z = num.whole;
            // 1234567 splits into 0, 1 and 234, and the remaining 567 is worded last, together
            // with the unit. Twelve digits at most keep the billions within 999, the limit of
            // groupWords.
            const int groups[] = {int(z / 1000000000), int(z / 1000000 % 1000), int(z / 1000 % 1000)};
            const NumPrefix scales[] = {NP_Billion, NP_Million, NP_Thousand};
            for (int i = 0; i < 3; ++i)
                if (groups[i] != 0)
                    text += groupWords(w, lang, groups[i], scales[i], false, false, groups[i]);
            // A zero amount needs its own branches because groupWords would add no number word for
            // a bare number or for a main currency unit. It does say zero for NP_Int, which
            // therefore takes the last branch.
            if (z == 0 && unit == NP_None)
                text += blank + w.zeroWord;
            else if (z == 0 && unit != NP_Int)
                text += zeroWords(lang, unit);
            else
                text += groupWords(w, lang, int(z % 1000), unit, false, feminine, z);
        }

        const int minorValue = num.minor.toInt();
        switch (kind) {
        case FK_NumW3:
            // 7.5 adds 5 with the forms for tenths, 7.25 adds 25 with those for hundredths. The
            // number of digits decides, so "05" means 5 hundredths.
            if (num.fraction.size() == 1 || num.fraction.size() == 2) {
                const int value = num.fraction.toInt();
                text += groupWords(w, lang, value, num.fraction.size() == 1 ? NP_Ten : NP_Hundred, false, true, value);
            }
            break;
        case FK_MoneyW:
            text += blank + dictionaryText(QStringLiteral("%1 jun."), lang).arg(num.minor);
            break;
        case FK_MoneyW2:
            // The text is compared rather than the value, as minor is "00" both for a number
            // without a fraction and for a typed ".00".
            if (num.minor != QLatin1String("00"))
                text += groupWords(w, lang, minorValue, NP_Junior, false, false, minorValue);
            else
                text += blank + w.zeroWord + blank + w.juniorForms.at(0);
            break;
        case FK_EuroW:
            // The digits are printed as they are, "05" included, while the value 5 picks the form
            // of the noun.
            text += blank + num.minor + blank + w.centForms.at(formIndex(lang, minorValue));
            break;
        case FK_EuroW2:
            // groupWords leaves out the number word for zero cents, so that case writes zero and
            // form 0 itself.
            if (num.minor != QLatin1String("00"))
                text += groupWords(w, lang, minorValue, NP_Cent, false, false, minorValue);
            else
                text += blank + w.zeroWord + blank + w.centForms.at(0);
            break;
        default:
            break;
        }
        break;
    }
    default:
        // Fill without its width, or a name that is no function of ours: the value as it is.
        return number.trimmed();
    }

    // Trimmed before the capital is set, because the text starts with a blank and upperFirst is to
    // meet a letter.
    text = collapseBlanks(text.trimmed());
    return capital ? upperFirst(text) : text;
}

// The width counts the sign: "-42" at width 5 becomes "-0042". A text that already has the width
// is returned untouched, and the width itself is capped at MaxFillWidth.
QString TextFunc::fillZeros(const QString &number, int width)
{
    width = qMin(width, MaxFillWidth);
    if (number.size() >= width)
        return number;
    const NumberText num = readNumber(number);
    if (num.parts.isEmpty())
        return QString();
    // Leading zeros and group separators are gone from both sources, so the padding is counted
    // from the bare digits.
    const QString digits = num.wholeDigits.isEmpty() ? QString::number(num.whole) : num.wholeDigits;
    const int sign = num.negative ? 1 : 0;
    const QString zeros(qMax(0, width - sign - digits.size()), QLatin1Char('0'));
    return (num.negative ? QStringLiteral("-") : QString()) + zeros + digits;
}

QString TextFunc::monthName(const QString &lang, int month) const
{
    // The range is checked here because at() does not accept an index outside the list.
    if (month < 1 || month > 12)
        return QString();
    return wordsOrNone(resolve(lang)).monthNames.at(month - 1);
}

QString TextFunc::monthNameGenitive(const QString &lang, int month) const
{
    if (month < 1 || month > 12)
        return QString();
    return wordsOrNone(resolve(lang)).monthNamesGen.at(month - 1);
}

// The days are listed one by one, so 11, 12 and 13 fall through to "th" although they end in 1, 2
// and 3.
QString TextFunc::ordinalSuffix(int day)
{
    switch (day) {
    case 1:
    case 21:
    case 31:
        return QStringLiteral("st");
    case 2:
    case 22:
        return QStringLiteral("nd");
    case 3:
    case 23:
        return QStringLiteral("rd");
    default:
        return QStringLiteral("th");
    }
}

// Thousands are a cardinal and the rest an ordinal: 1999 is worded as 1 with the thousand noun,
// then 900, 90 and the ordinal of 9. The result starts with a blank, which dateToWords relies on
// when it appends the year to the month.
QString TextFunc::yearToWords(const QString &lang, int year) const
{
    const QString code = resolve(lang);
    // 2000 leaves a rest of 0, for which groupWords has no ordinal, so this year has an entry of
    // its own.
    if (year == 2000)
        return QLatin1Char(' ') + dictionaryText(QStringLiteral("twoThousandthG"), code);
    QString text;
    if (year / 1000 != 0)
        text = translateNumber(code, year / 1000, NP_Thousand);
    return text + translateNumber(code, year % 1000, NP_None, true);
}

QString TextFunc::dateToWords(const QString &language, const QString &date, const QString &format,
                              bool longForm) const
{
    // A text that does not fit the format, or names a day that does not exist, gives an empty
    // result.
    const QDate d = QDate::fromString(date, format);
    if (!d.isValid())
        return QString();
    const QString lang = resolve(language);
    const Words &w = wordsOrNone(lang);
    const QString month = w.monthNamesGen.at(d.month() - 1);
    if (!longForm)
        return dictionaryText(QStringLiteral("%1 %2, %3."), lang)
            .arg(month, QString::number(d.day()), QString::number(d.year()));
    // English keeps the day and the year in digits, as in "21st day of May, 2024".
    if (lang == QLatin1String("en"))
        return QStringLiteral("%1%2 day of %3, %4")
            .arg(QString::number(d.day()), ordinalSuffix(d.day()), month, QString::number(d.year()));
    const QChar blank = QLatin1Char(' ');
    // Lithuanian puts the year first and the day last. yearToWords starts with a blank, so it is
    // trimmed before its first letter is raised.
    if (lang == QLatin1String("lt"))
        return collapseBlanks(upperFirst(yearToWords(lang, d.year()).trimmed()) + blank
                              + dictionaryText(QStringLiteral("yearG"), lang) + blank + month + blank
                              + w.ordDayWords.at(d.day()) + blank + dictionaryText(QStringLiteral("day"), lang));
    // Day, month, year; no blank is added before the year because yearToWords brings one.
    return collapseBlanks(upperFirst(w.ordDayWords.at(d.day())) + blank + month + yearToWords(lang, d.year())
                          + blank + dictionaryText(QStringLiteral("yearG"), lang));
}

QString TextFunc::timeToWords(const QString &language, const QString &time, bool genitive) const
{
    // Both "0930" and "09:30" are accepted.
    QTime t = QTime::fromString(time, QStringLiteral("HHmm"));
    if (!t.isValid())
        t = QTime::fromString(time, QStringLiteral("HH:mm"));
    if (!t.isValid())
        return QString();
    const QString lang = resolve(language);
    const Words &w = wordsOrNone(lang);
    const QStringList &hourWords = genitive ? w.hoursForms : w.hourForms;
    // Hours and minutes stay in two digits; the value, not its padded text, picks the form of the
    // hour noun.
    return collapseBlanks(QStringLiteral("%1 %2 %3 %4")
                              .arg(twoDigits(t.hour()), hourWords.at(formIndex(lang, t.hour())),
                                   twoDigits(t.minute()), dictionaryText(QStringLiteral("min."), lang)));
}

QString TextFunc::periodToWords(const QString &language, int years, int months, int days, int periodFormat) const
{
    const QString lang = resolve(language);
    const Words &w = wordsOrNone(lang);
    const auto part = [&lang](int n, const QStringList &forms) {
        // Trimmed so that a language without words leaves just the number, with no blank after it.
        return QString(QString::number(n) + QLatin1Char(' ') + forms.at(formIndex(lang, n))).trimmed();
    };
    // The single-unit formats return at once and so also show a zero, unlike the combined ones
    // below, which leave out parts that are not above zero.
    if (periodFormat == Enums::PF_Years)
        return part(years, w.yearForms);
    if (periodFormat == Enums::PF_Days)
        return part(days, w.dayForms);
    QStringList parts;
    if (years > 0)
        parts << part(years, w.yearForms);
    if (months > 0)
        parts << part(months, w.monthForms);
    if (days > 0 && periodFormat != Enums::PF_YearsMonths)
        parts << part(days, w.dayForms);
    // A period with nothing to show gives an empty text.
    return parts.isEmpty() ? QString() : parts.join(QLatin1Char(' '));
}

QHash<QString, TextFunc::FuncInfo> TextFunc::functionTable() const
{
    // Built at the first call and kept by the object, so the language forms are those of the
    // Translator's languages at that time.
    if (!m_functions.isEmpty())
        return m_functions;
    static const struct
    {
        const char *name;
        int kind;
        bool capital;             // in the plain form
        bool capitalWithLanguage; // in the language forms
        bool hasLanguageForms;
    } names[] = {
        {"NumW", FK_NumW, true, true, true},        {"numW", FK_NumW, false, false, true},
        {"NumW2", FK_NumW2, true, true, true},      {"numW2", FK_NumW2, false, false, true},
        {"NumW3", FK_NumW3, true, true, true},      {"numW3", FK_NumW3, false, false, true},
        {"Group", FK_Group, false, false, true},    {"Money", FK_Money, true, false, true},
        {"MoneyW", FK_MoneyW, true, true, true},    {"moneyW", FK_MoneyW, false, false, true},
        {"MoneyW2", FK_MoneyW2, true, true, true},  {"moneyW2", FK_MoneyW2, false, false, true},
        {"Euro", FK_Euro, true, true, true},        {"EuroW", FK_EuroW, true, true, true},
        {"euroW", FK_EuroW, false, false, true},    {"EuroW2", FK_EuroW2, true, true, true},
        {"euroW2", FK_EuroW2, false, false, true},  {"Fill", FK_Fill, false, false, false},
    };
    // The key includes the bracket, as in "NumW(". An empty language lets applyFunction use the
    // current one.
    for (const auto &n : names)
        m_functions.insert(QLatin1String(n.name) + QLatin1Char('('), FuncInfo{n.kind, n.capital, QString()});
    const QStringList codes = Translator::instance ? Translator::instance->languages() : QStringList();
    for (const QString &code : codes) {
        for (const auto &n : names) {
            // Fill works on digits alone and gets no language forms.
            if (!n.hasLanguageForms)
                continue;
            // The name carries the code in capitals, "NumW_EN(", while the stored language is in
            // small letters as the tables expect. The capital flag may differ from the plain form,
            // as it does for Money.
            const QString name = QLatin1String(n.name) + QLatin1Char('_') + code.toUpper() + QLatin1Char('(');
            m_functions.insert(name, FuncInfo{n.kind, n.capitalWithLanguage, code.toLower()});
        }
    }
    return m_functions;
}

// "DateW2(" is not taken for this function: after the base comes "W", neither the bracket nor an
// underscore.
bool TextFunc::uses_Date(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("Date"), lang);
}

bool TextFunc::uses_DateW2(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("DateW2"), lang);
}

// "TimeW2(" is refused here for the "2" after the base, so the order in which a caller tries these
// tests does not matter.
bool TextFunc::uses_TimeW(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("TimeW"), lang);
}

bool TextFunc::uses_TimeW2(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("TimeW2"), lang);
}

bool TextFunc::uses_MonthW(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("MonthW"), lang);
}

// The comparison is case-sensitive, which keeps "monthW(" apart from "MonthW(".
bool TextFunc::uses_monthWlower(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("monthW"), lang);
}

bool TextFunc::uses_monthW2(const QString &token, QString &lang)
{
    return usesFunction(token, QLatin1String("monthW2"), lang);
}
