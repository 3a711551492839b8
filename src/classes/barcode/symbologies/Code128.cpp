/*
 * Encodes text as Code 128 by way of formattedData, a list of strings in which data elements and
 * symbol names such as "START_A" stand side by side. Encode first cuts the data into elements,
 * then inserts the names, and only then looks each entry up in the table, collecting patterns and
 * symbol values. The check symbol is computed from those values, so it comes after the lookup. In
 * automatic mode startCharacter records that a start symbol was already chosen; it begins empty in
 * a new object.
 */
#include "Code128.h"

#include <QDebug>

namespace {

// Bar and space widths of the symbols 0 to 106, from the published symbology. The stop symbol
// lists its first 11 modules; Encode adds the final bar.
const char *const kWidths[107] = {
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213",
    "221312", "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132",
    "221231", "213212", "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211",
    "212123", "212321", "232121", "111323", "131123", "131321", "112313", "132113", "132311", "211313",
    "231113", "231311", "112133", "112331", "132131", "113123", "113321", "133121", "313121", "211331",
    "231131", "213113", "213311", "213131", "311123", "311321", "331121", "312113", "312311", "332111",
    "314111", "221411", "431111", "111224", "111422", "121124", "121421", "141122", "141221", "112214",
    "112412", "122114", "122411", "142112", "142211", "241211", "221114", "413111", "241112", "134111",
    "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112", "421211", "212141",
    "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311", "113141",
    "114131", "311141", "411131", "211412", "211214", "211232", "233111"};

// Each digit is a run length, and runs alternate between dark and light, starting dark: "212222"
// becomes "11011001100".
QString modules(const char *widths)
{
    QString result;
    bool bar = true;
    for (const char *w = widths; *w; ++w) {
        result += QString(*w - '0', bar ? QLatin1Char('1') : QLatin1Char('0'));
        bar = !bar;
    }
    return result;
}

} // namespace

Code128::Code128(const QString &data, int mode)
    : BarcodeCommon(data)
    , mode(mode)
    , table(107, QStringList({QString(), QString(), QString(), QString(), QString()}))
{
    buildPatternTable();
}

void Code128::buildPatternTable()
{
    const QChar fnc1(0x00C8), fnc2(0x00C9), fnc3(0x00CA), fnc4(0x00CB);
    for (int v = 0; v < 107; ++v) {
        QStringList &row = table[v];
        // The stop symbol gets no value, so a search by value cannot return it.
        row[ValueColumn] = v < 106 ? QString::number(v) : QString();
        row[PatternColumn] = modules(kWidths[v]);
        // Values 0 to 63 mean the same character in sets A and B. Above 64 they part: 65 is U+0001
        // in set A and "a" in set B.
        if (v < 96) {
            if (v < 64)
                row[SetA] = QChar(0x20 + v);
            else if (v > 64)
                row[SetA] = QChar(v - 64);
            row[SetB] = QChar(0x20 + v);
        }
        if (v < 100)
            row[SetC] = QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0'));
    }
    // Runs after the loop to overwrite the texts of the special symbols, leaving their value and
    // pattern alone. A code-set name stands in the columns of the sets one can switch from, so
    // "CODE_A" is in columns B and C.
    const auto set = [this](int v, const QString &a, const QString &b, const QString &c) {
        table[v][SetA] = a;
        table[v][SetB] = b;
        table[v][SetC] = c;
    };
    set(96, fnc3, fnc3, QStringLiteral("96"));
    set(97, fnc2, fnc2, QStringLiteral("97"));
    set(98, QStringLiteral("SHIFT"), QStringLiteral("SHIFT"), QStringLiteral("98"));
    set(99, QStringLiteral("CODE_C"), QStringLiteral("CODE_C"), QStringLiteral("99"));
    set(100, QStringLiteral("CODE_B"), fnc4, QStringLiteral("CODE_B"));
    set(101, fnc4, QStringLiteral("CODE_A"), QStringLiteral("CODE_A"));
    set(102, fnc1, fnc1, fnc1);
    set(103, QStringLiteral("START_A"), QStringLiteral("START_A"), QStringLiteral("START_A"));
    set(104, QStringLiteral("START_B"), QStringLiteral("START_B"), QStringLiteral("START_B"));
    set(105, QStringLiteral("START_C"), QStringLiteral("START_C"), QStringLiteral("START_C"));
    set(106, QStringLiteral("STOP"), QStringLiteral("STOP"), QStringLiteral("STOP"));
}

bool Code128::isNumberCharacter(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return true;
    if (c.unicode() <= 0x7F)
        return false;
    // Beyond ASCII the Unicode category decides, so a superscript two counts as a number too.
    const QChar::Category cat = c.category();
    return cat == QChar::Number_DecimalDigit || cat == QChar::Number_Letter || cat == QChar::Number_Other;
}

void Code128::breakUpDataForEncoding()
{
    formattedData.clear();
    if (mode == 1 || mode == 2) {
        for (const QChar c : qAsConst(rawData))
            formattedData << QString(c);
        return;
    }
    QString data = rawData;
    if (mode == 3) {
        if (!isNumericOnly(rawData)) {
            qWarning() << "EC128-6: Only numeric values can be encoded with C128-C.";
            return;
        }
        // Set C encodes digits in pairs, so an odd count needs a leading zero: "123" is cut into
        // "01" and "23". Only the local copy is padded; rawData stays as given.
        if (data.size() % 2 == 1)
            data.prepend(QLatin1Char('0'));
    }
    // Holds the first digit of a pair until the next character decides: a second digit completes
    // the pair, anything else sends it out alone. In automatic mode "A123" gives "A", "12", "3".
    QString pending;
    for (const QChar c : qAsConst(data)) {
        if (isNumberCharacter(c)) {
            if (pending.isEmpty()) {
                pending = c;
            } else {
                formattedData << pending + c;
                pending.clear();
            }
            continue;
        }
        if (!pending.isEmpty()) {
            formattedData << pending;
            pending.clear();
        }
        formattedData << QString(c);
    }
    if (!pending.isEmpty())
        formattedData << pending;
}

QList<QStringList> Code128::findRows(int column, const QString &text) const
{
    QList<QStringList> rows;
    for (const QStringList &row : table) {
        if (row.at(column) == text)
            rows << row;
    }
    return rows;
}

QList<QStringList> Code128::findStartorCodeCharacter(const QString &element, int *column)
{
    QList<QStringList> rows;
    // Two characters can only be a digit pair here, which calls for set C.
    if (element.size() == 2) {
        *column = SetA;
        if (startCharacter.isEmpty()) {
            startCharacter = findRows(SetA, QStringLiteral("START_C")).value(0);
            rows << startCharacter;
        } else {
            rows << findRows(SetA, QStringLiteral("CODE_C")).value(0);
        }
        return rows;
    }
    // Looks for the element in the texts of sets A and B. A match in A skips the test of B in the
    // same row, so "A", which both sets hold at value 33, asks for set A, while "a" is found in
    // set B alone.
    bool inA = false;
    bool inB = false;
    for (const QStringList &row : qAsConst(table)) {
        if (inA && inB)
            break;
        if (!inA && row.at(SetA) == element) {
            inA = true;
            *column = SetB;
            if (startCharacter.isEmpty()) {
                startCharacter = findRows(SetA, QStringLiteral("START_A")).value(0);
                rows << startCharacter;
            } else {
                rows << findRows(SetB, QStringLiteral("CODE_A")).value(0);
            }
            continue;
        }
        if (!inB && row.at(SetB) == element) {
            inB = true;
            *column = SetA;
            if (startCharacter.isEmpty()) {
                startCharacter = findRows(SetA, QStringLiteral("START_B")).value(0);
                rows << startCharacter;
            } else {
                rows << findRows(SetA, QStringLiteral("CODE_B")).value(0);
            }
        }
    }
    if (rows.isEmpty())
        qWarning() << "EC128-2: Could not determine start character.";
    return rows;
}

void Code128::insertStartandCodeCharacters()
{
    // A fixed mode needs one start symbol and no switches.
    if (mode >= 1 && mode <= 3) {
        static const char *const starts[] = {"START_A", "START_B", "START_C"};
        formattedData.prepend(QLatin1String(starts[mode - 1]));
        return;
    }
    // Tracks the set in force as the letter after the underscore. "A", "12", "3" becomes START_A,
    // "A", CODE_C, "12", CODE_A, "3".
    QString currentSet;
    for (int i = 0; i < formattedData.size(); ++i) {
        int column = SetA;
        const QList<QStringList> rows = findStartorCodeCharacter(formattedData.at(i), &column);
        if (rows.isEmpty())
            continue;
        bool stays = false;
        if (!currentSet.isEmpty()) {
            for (const QStringList &row : rows) {
                // The names end in their set's letter, so an element asking for the set already in
                // force needs no new symbol.
                stays = stays || row.at(SetA).endsWith(currentSet) || row.at(SetB).endsWith(currentSet)
                        || row.at(SetC).endsWith(currentSet);
            }
        }
        if (stays)
            continue;
        const QString name = rows.first().at(column);
        currentSet = name.mid(name.indexOf(QLatin1Char('_')) + 1);
        formattedData.insert(i, name);
        // Steps over the inserted name, so that the loop goes on with the next element instead of
        // meeting this one again.
        ++i;
    }
}

QStringList Code128::encodingRow(const QString &element) const
{
    // A fixed mode's number is also its column number. In automatic mode set A can be tried first,
    // because a printable character it shares with set B has the same row in both.
    const QList<int> columns = mode == 0 ? QList<int>({SetA, SetB, SetC}) : QList<int>({mode});
    for (const int column : columns) {
        const QList<QStringList> rows = findRows(column, element);
        if (!rows.isEmpty())
            return rows.first();
    }
    return QStringList();
}

QString Code128::Encode()
{
    breakUpDataForEncoding();
    insertStartandCodeCharacters();
    encodedValues.clear();
    QString result;
    for (const QString &element : qAsConst(formattedData)) {
        const QStringList row = encodingRow(element);
        // One element without a row fails the whole encoding: "a" in mode 1, for example, as set A
        // has no lower case.
        if (row.isEmpty()) {
            qWarning().noquote() << "EC128-5: Could not find encoding of a value( " + element + " ) in C128 type "
                                        + QString::number(mode);
            return QString();
        }
        // Recorded in step with the patterns, start symbol first; the check digit weights rely on
        // this order.
        encodedValues << row.at(ValueColumn).toInt();
        result += row.at(PatternColumn);
    }
    result += calculateCheckDigit();
    result += findRows(SetA, QStringLiteral("STOP")).value(0).value(PatternColumn);
    // The final bar of the stop symbol, which brings it to 13 modules.
    result += QStringLiteral("11");
    return result;
}

QString Code128::calculateCheckDigit() const
{
    // The values of the rows the elements were encoded with: in set B an FNC4 is 100, not the
    // 101 it has in set A.
    int sum = 0;
    // The start symbol and the first symbol after it both weigh 1, the next 2, and so on. For "12"
    // in set C that is 105 + 12 = 117, and 117 % 103 gives check value 14.
    for (int i = 0; i < encodedValues.size(); ++i)
        sum += encodedValues.at(i) * qMax(i, 1);
    const QList<QStringList> rows = findRows(ValueColumn, QString::number(sum % 103));
    return rows.isEmpty() ? QString() : rows.first().at(PatternColumn);
}
