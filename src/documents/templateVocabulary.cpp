/*
 * Turns the bracketed placeholders of a template into plain text, a picture path or a file path.
 * Separate scanners find the placeholders in document or cell text. prepareReplaceHashes sends
 * each one through resolve, which handles plain names itself and passes those with "(" to
 * resolveFunction. From there conditions, date fields and other fields part ways, and barcodes end
 * in drawBarcode, which writes a PNG into the barcode folder. A result without a value stays out
 * of the hashes, whereas an empty text is a real replacement. Refused and written pictures are
 * gathered in members across calls.
 */
#include "templateVocabulary.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omField.h"
#include "OM/fieldDisplay.h"
#include "classes/Ean13.h"
#include "classes/PictureDensity.h"
#include "classes/TextFunc.h"
#include "classes/Translator.h"
#include "classes/barcode/Barcode.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"

#include <QDate>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QPainter>

namespace {

const QString kBarcode = QStringLiteral("Barcode(");
const QString kCode25 = QStringLiteral("Code25(");
const QString kCode128 = QStringLiteral("Code128(");

// Dots per metre of 96 dots per inch.
const int kDotsPerMeter96 = 3780;
// The highest Code 128 picture a page shows, in pixels of 96 dots an inch (26 cm).
const int kMaxBarcodeHeight = 1000;

// The source's fieldValue takes a path with its brackets, while its constant and fieldKind take it
// without them. This adds them to a path cut out of a function's arguments.
QString key(const QString &path)
{
    return QLatin1Char('[') + path + QLatin1Char(']');
}

templateVocabulary::Result text(const QString &value)
{
    return {templateVocabulary::Text, value};
}

QString twoDigits(int n)
{
    return n < 10 ? QStringLiteral("0%1").arg(n) : QString::number(n);
}

} // namespace

templateVocabulary::Source::~Source() = default;

// The date format is taken at construction. Values are later read as dates in this format, so a
// value written in another one counts as no date.
templateVocabulary::templateVocabulary(const Source &source, TextFunc &textFunc, const QString &barcodeFolder)
    : m_source(source)
    , m_textFunc(textFunc)
    , m_barcodeFolder(barcodeFolder)
    , m_dateFormat(usefulFunctions::instance ? usefulFunctions::instance->dateFormat() : QStringLiteral("dd.MM.yyyy"))
{
}

templateVocabulary::~templateVocabulary() = default;

// Starts from empty hashes, so nothing of an earlier call stays. The keys keep their brackets,
// ready to be searched for in the document. A placeholder without a value enters none of the three
// and so is not replaced.
void templateVocabulary::prepareReplaceHashes(const QStringList &placeholders, ReplaceHashes *hashes)
{
    hashes->texts.clear();
    hashes->images.clear();
    hashes->files.clear();
    for (const QString &placeholder : placeholders) {
        const Result result = resolve(placeholder);
        switch (result.kind) {
        case Text:
            hashes->texts.insert(placeholder, result.value);
            break;
        case Image:
            hashes->images.insert(placeholder, result.value);
            break;
        case File:
            hashes->files.insert(placeholder, result.value);
            break;
        case NoValue:
            break;
        }
    }
}

templateVocabulary::Result templateVocabulary::resolve(const QString &placeholder)
{
    if (placeholder.size() < 2 || !placeholder.startsWith(QLatin1Char('[')) || !placeholder.endsWith(QLatin1Char(']')))
        return Result();
    if (!placeholder.contains(QLatin1Char('('))) {
        QString value;
        // A field wins over a constant of the same name.
        if (m_source.fieldValue(placeholder, &value))
            return text(value);
        if (m_source.constant(placeholder.mid(1, placeholder.size() - 2), &value))
            return text(value);
        qDebug() << "not field, not constant" << placeholder;
        return Result();
    }
    return resolveFunction(placeholder);
}

// The function name keeps its "(", as the comparisons below expect. In "[Fill(No,5)]" the "("
// stands at 5 and the last ")" at 10, so the function is "Fill(" and the arguments are "No,5".
// Searching for the last ")" lets a path hold parentheses of its own.
templateVocabulary::Result templateVocabulary::resolveFunction(const QString &placeholder)
{
    const int open = placeholder.indexOf(QLatin1Char('('));
    const int close = placeholder.lastIndexOf(QLatin1Char(')'));
    // Also catches a missing ")", where close is -1.
    if (close < open)
        return Result();
    const QString function = placeholder.mid(1, open);
    QString arguments = placeholder.mid(open + 1, close - open - 1);

    // Has to come before the other branches: a "?" makes the arguments a condition, and the text
    // as a whole is then no field path.
    if (arguments.contains(QLatin1Char('?')))
        return resolveCondition(function, arguments);

    if (function == QLatin1String("Fill(")) {
        // The last comma splits off the width, so the path may hold commas itself.
        const int comma = arguments.lastIndexOf(QLatin1Char(','));
        if (comma < 0)
            return Result();
        QString value;
        if (!m_source.fieldValue(key(arguments.left(comma)), &value)) {
            qDebug() << " !exportFieldValues.contains(" << key(arguments.left(comma)) << ")";
            return Result();
        }
        bool ok = false;
        const int width = arguments.mid(comma + 1).toInt(&ok);
        return ok ? text(TextFunc::fillZeros(value, width)) : Result();
    }

    int height = 0;
    // "[Code128(No,120)]" gives the path "No" and the height 120. With any other number of pieces
    // the whole text stays the path, and a second piece that is no number leaves the height 0,
    // which barcodeSize turns into 80.
    if (function == kCode128) {
        const QStringList pieces = arguments.split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (pieces.size() == 2) {
            arguments = pieces.at(0);
            bool number = false;
            const qint64 asked = pieces.at(1).trimmed().toLongLong(&number);
            // A height no page shows keeps its placeholder, and is told.
            if (number && !barcodeHeightFits(asked)) {
                // m_document may be null and is then passed over. Each list takes a placeholder
                // once, however often it is resolved.
                for (QStringList *list : {&m_refused, m_document}) {
                    if (list && !list->contains(placeholder))
                        *list << placeholder;
                }
                return Result();
            }
            height = number ? int(asked) : 0;
        }
    }
    QString value;
    if (!m_source.fieldValue(key(arguments), &value)) {
        qDebug() << " !exportFieldValues.contains(" << key(arguments) << ")";
        return Result();
    }

    // The table is asked before the fixed names below, so an entry of it takes precedence over a
    // function of the same name there.
    const QHash<QString, TextFunc::FuncInfo> table = m_textFunc.functionTable();
    const auto entry = table.constFind(function);
    if (entry != table.constEnd())
        return text(m_textFunc.applyFunction(entry->kind, entry->lang, value, entry->capital));
    if (function == QLatin1String("Lower("))
        return text(value.toLower());
    if (function == QLatin1String("Upper("))
        return text(value.toUpper());
    QString lang;
    if (TextFunc::uses_Date(function, lang))
        return text(m_textFunc.dateToWords(lang, value, m_dateFormat, false));
    if (TextFunc::uses_DateW2(function, lang))
        return text(m_textFunc.dateToWords(lang, value, m_dateFormat, true));
    if (TextFunc::uses_TimeW(function, lang))
        return text(m_textFunc.timeToWords(lang, value, false));
    if (TextFunc::uses_TimeW2(function, lang))
        return text(m_textFunc.timeToWords(lang, value, true));
    if (function == QLatin1String("Image(")) {
        const QString path = m_source.imagePath(value);
        // A picture that is not found becomes an empty text, which removes the placeholder;
        // Result() would leave it standing.
        return path.isEmpty() ? text(QString()) : Result{Image, path};
    }
    if (function == QLatin1String("File("))
        return value.isEmpty() ? text(QString()) : Result{File, value};

    const Source::FieldKind kind = m_source.fieldKind(arguments);
    if (kind == Source::UnknownField)
        return Result();
    // A number in place of a name asks for one character: "3(" without its bracket reads as
    // position 3, and "-1(" as -1.
    bool isPosition = false;
    const int position = function.chopped(1).toInt(&isPosition);
    if (kind == Source::DateField)
        return resolveOnDate(function, value, isPosition, position);
    return resolveOnOther(function, value, isPosition, position, height);
}

// Handles "String(" and "Image(" only, and needs both branches. "[String(Paid=1?"yes":"no")]"
// compares the field Paid with "1" and gives yes or no without the quotes.
templateVocabulary::Result templateVocabulary::resolveCondition(const QString &function, const QString &arguments)
{
    Condition condition;
    if (!parseCondition(arguments, &condition) || !condition.hasBranches)
        return Result();
    const bool isString = function == QLatin1String("String(");
    if (!isString && function != QLatin1String("Image("))
        return Result();
    QString value;
    if (!m_source.fieldValue(key(condition.path), &value)) {
        qDebug() << "!exportFieldValues.contains(" << key(condition.path) << ")";
        return Result();
    }
    const QString branch = conditionHolds(value, condition.value) ? condition.thenText : condition.elseText;
    if (!isString) {
        const QString path = m_source.imagePath(branch);
        return path.isEmpty() ? text(QString()) : Result{Image, path};
    }
    // The order decides what a branch means: a quoted text is taken literally, then a field path
    // gives its value, and what is neither stands as typed. The test is for null, not for empty,
    // so a branch of two quotes gives an empty text and is not looked up as a field.
    const QString literal = quotedLiteral(branch);
    if (!literal.isNull())
        return text(literal);
    QString fieldText;
    if (m_source.fieldValue(key(branch), &fieldText))
        return text(fieldText);
    return text(branch);
}

templateVocabulary::Result templateVocabulary::resolveOnDate(const QString &function, const QString &value,
                                                             bool isPosition, int position)
{
    const QDate date = QDate::fromString(value, m_dateFormat);
    // An empty or unreadable date gives an empty text whatever the function, so the placeholder
    // goes even when the function is unknown.
    if (value.isEmpty() || !date.isValid())
        return text(QString());
    // Counts over the date without its separators: dd.MM.yyyy becomes eight digits, and position 3
    // is the first digit of the month. Unlike positionCharacter, a negative or too large position
    // here gives no value, and so does 0.
    if (isPosition) {
        QString digits = date.toString(m_dateFormat);
        const QString separator = usefulFunctions::separatorOfFormat(m_dateFormat);
        if (!separator.isEmpty())
            digits.remove(separator);
        if (position < 1 || position > digits.size())
            return Result();
        return text(quoted(digits.at(position - 1)));
    }
    if (function == QLatin1String("Day("))
        return text(twoDigits(date.day()));
    if (function == QLatin1String("Month("))
        return text(twoDigits(date.month()));
    if (function == QLatin1String("Year("))
        return text(QString::number(date.year()));
    QString lang;
    if (TextFunc::uses_MonthW(function, lang))
        return text(m_textFunc.monthName(lang, date.month()));
    if (TextFunc::uses_monthWlower(function, lang))
        return text(m_textFunc.monthName(lang, date.month()).toLower());
    if (TextFunc::uses_monthW2(function, lang))
        return text(m_textFunc.monthNameGenitive(lang, date.month()).toLower());
    qDebug() << "1 not implemented:" << function;
    return Result();
}

templateVocabulary::Result templateVocabulary::resolveOnOther(const QString &function, const QString &value,
                                                              bool isPosition, int position, int height)
{
    if (isPosition)
        return text(quoted(positionCharacter(value, position)));
    // Barcode and Code25 take only values that read as numbers; Code128 takes any text. A value
    // that does not fit leaves the placeholder without a result.
    if (function == kBarcode || function == kCode25 || function == kCode128) {
        if (function != kCode128 && !readsAsNumber(value))
            return Result();
        return picture(function, value, height);
    }
    qDebug() << "2 not implemented:" << function;
    return Result();
}

// The path is noted even when drawBarcode found the file already drawn, so the contains test keeps
// m_written free of repeats.
templateVocabulary::Result templateVocabulary::picture(const QString &function, const QString &value, int height)
{
    const QString path = drawBarcode(function, value, height, m_barcodeFolder);
    if (path.isEmpty())
        return Result();
    if (!m_written.contains(path))
        m_written << path;
    return Result{Image, path};
}

// While m_quoteDigits is on, a single digit gets an apostrophe in front: "7" becomes "'7", while
// "A" and an empty text stay as they are.
QString templateVocabulary::quoted(const QString &character) const
{
    bool digit = false;
    if (m_quoteDigits && character.size() == 1)
        character.toInt(&digit);
    return digit ? QLatin1Char('\'') + character : character;
}

Enums::TemplateType templateVocabulary::templateKindOfSuffix(const QString &suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("dot") || s == QLatin1String("dotx") || s == QLatin1String("dotm"))
        return Enums::TT_Word;
    if (s == QLatin1String("xlt") || s == QLatin1String("xltx") || s == QLatin1String("xltm"))
        return Enums::TT_Excel;
    if (s == QLatin1String("ott"))
        return Enums::TT_Writer;
    if (s == QLatin1String("ots"))
        return Enums::TT_Calc;
    return Enums::TT_None;
}

Enums::TemplateType templateVocabulary::templateKindOfFile(const QString &fileName)
{
    return templateKindOfSuffix(QFileInfo(fileName).suffix());
}

// Each placeholder runs from a "[" to the next "]", and the search goes on behind it, so "[a[b]"
// is one placeholder here, while cellPlaceholders also gives the "[b]" inside it. Results keep the
// order of first occurrence, without repeats. A "[" that is not closed ends the search.
QStringList templateVocabulary::documentPlaceholders(const QString &text)
{
    QStringList result;
    // The views point into text, which outlives the set, so no copy is made for a repeated
    // placeholder.
    QSet<QStringView> seen;
    int from = 0;
    while (from < text.size()) {
        const int open = text.indexOf(QLatin1Char('['), from);
        if (open < 0)
            break;
        const int close = text.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            break;
        const QStringView placeholder = QStringView(text).mid(open, close - open + 1);
        if (!seen.contains(placeholder)) {
            seen.insert(placeholder);
            result << placeholder.toString();
        }
        from = close + 1;
    }
    return result;
}

// Every "[" starts a candidate: "[a[b]" gives "[a[b]" and "[b]". Candidates longer than
// MaxCellPlaceholder are passed over, but the search goes on behind them. Repeats stay in;
// spreadsheetPlaceholders removes them over all cells.
QStringList templateVocabulary::cellPlaceholders(const QString &cellText)
{
    QStringList result;
    int open = cellText.indexOf(QLatin1Char('['));
    int close = -1;
    while (open >= 0) {
        // The "]" found for an earlier "[" closes every "[" before it.
        if (close < open)
            close = cellText.indexOf(QLatin1Char(']'), open);
        if (close < 0)
            break;
        if (close - open + 1 <= MaxCellPlaceholder)
            result << cellText.mid(open, close - open + 1);
        open = cellText.indexOf(QLatin1Char('['), open + 1);
    }
    return result;
}

QStringList templateVocabulary::spreadsheetPlaceholders(const QStringList &cellTexts)
{
    QStringList result;
    QSet<QString> seen;
    for (const QString &cell : cellTexts) {
        for (const QString &placeholder : cellPlaceholders(cell)) {
            if (!seen.contains(placeholder)) {
                seen.insert(placeholder);
                result << placeholder;
            }
        }
    }
    return result;
}

QString templateVocabulary::listStartMarker(const QString &listName)
{
    return QStringLiteral("[%1...]").arg(listName);
}

QString templateVocabulary::listEndMarker(const QString &listName)
{
    return QStringLiteral("[...%1]").arg(listName);
}

QString templateVocabulary::calcEndMark()
{
    return QStringLiteral("~~~");
}

QString templateVocabulary::filterPlaceholder(const QString &path, const QString &part, bool withPoint)
{
    return withPoint ? QStringLiteral("[%1.%2]").arg(path, part) : QStringLiteral("[%1%2]").arg(path, part);
}

// Reads "[Del(12)]" as a plain count and "[Del(Sum=0?-5)]" as the path Sum, the value "0" and the
// count -5. The caller's deletion is written only on success. The compared value keeps its spaces
// here, whereas parseCondition trims them.
bool templateVocabulary::parseDeletion(const QString &placeholder, Deletion *deletion)
{
    const QString head = QStringLiteral("[Del(");
    if (!placeholder.startsWith(head) || !placeholder.endsWith(QLatin1String(")]")))
        return false;
    const QString arguments = placeholder.mid(head.size(), placeholder.size() - head.size() - 2);
    Deletion result;
    QString count = arguments;
    if (arguments.contains(QLatin1Char('?'))) {
        if (!splitCondition(arguments, &result.path, &result.value, &count))
            return false;
        result.conditional = true;
    }
    bool ok = false;
    result.count = count.toInt(&ok);
    if (!ok || result.count == 0)
        return false;
    *deletion = result;
    return true;
}

// Exactly one "?" may follow the "=", and a further "=" with text behind it is refused, even
// inside a branch. An empty value is allowed: "A=?3" gives the path A, an empty value and "3". The
// outputs are written only on success.
bool templateVocabulary::splitCondition(const QString &arguments, QString *path, QString *value, QString *rest)
{
    const QStringList sides = arguments.split(QLatin1Char('='), Qt::SkipEmptyParts);
    if (sides.size() != 2)
        return false;
    const QStringList pieces = sides.at(1).split(QLatin1Char('?'));
    if (pieces.size() != 2)
        return false;
    *path = sides.at(0);
    *value = pieces.at(0);
    *rest = pieces.at(1);
    return true;
}

bool templateVocabulary::parseCondition(const QString &arguments, Condition *condition)
{
    Condition result;
    QString branches;
    if (!splitCondition(arguments, &result.path, &result.value, &branches))
        return false;
    result.value = result.value.trimmed();
    // The first colon divides the branches, so "a:b:c" gives "a" and "b:c". Without a colon the
    // condition still reads, with hasBranches false, and the text behind the "?" is not kept.
    const int colon = branches.indexOf(QLatin1Char(':'));
    result.hasBranches = colon >= 0;
    if (result.hasBranches) {
        result.thenText = branches.left(colon);
        result.elseText = branches.mid(colon + 1);
    }
    *condition = result;
    return true;
}

// Compares as text, except that "0" also matches any text that reads as zero: "0.00" holds against
// "0", but "1.00" does not hold against "1".
bool templateVocabulary::conditionHolds(const QString &fieldText, const QString &comparedValue)
{
    if (fieldText == comparedValue)
        return true;
    double number = 1;
    return comparedValue == QLatin1String("0") && readsAsNumber(fieldText, &number) && number == 0;
}

// Accepts straight, angle and curly quotes, where the closing one must belong to the opening one.
// Null means that the branch is not quoted; a lone quote character is too short to count.
QString templateVocabulary::quotedLiteral(const QString &branch)
{
    static const QList<QPair<QChar, QChar>> quotes = {
        {QLatin1Char('"'), QLatin1Char('"')}, {QChar(0x00AB), QChar(0x00BB)}, {QChar(0x201C), QChar(0x201D)}};
    if (branch.size() < 2)
        return QString();
    for (const auto &q : quotes) {
        if (branch.startsWith(q.first) && branch.endsWith(q.second))
            return branch.mid(1, branch.size() - 2);
    }
    return QString();
}

// Counts from 1, or from the end when negative: in "ABC" 1 is A and -1 is C. Position 0 and those
// outside, such as 4 or -4, give an empty text.
QString templateVocabulary::positionCharacter(const QString &text, int n)
{
    const int index = n >= 1 ? n - 1 : text.size() + n;
    if (n == 0 || index < 0 || index >= text.size())
        return QString();
    return text.at(index);
}

QString templateVocabulary::wordText(const QString &value)
{
    QString result = value;
    // The order matters: doubling "^" after the line breaks would spoil each inserted "^p", and
    // replacing "\n" before "\r\n" would leave the "\r" behind. "a^b\r\nc" becomes "a^^b^pc".
    result.replace(QLatin1Char('^'), QLatin1String("^^"));
    result.replace(QLatin1String("\r\n"), QLatin1String("^p"));
    result.replace(QLatin1Char('\n'), QLatin1String("^p"));
    return result;
}

// Reads in the C locale, so the user's own number format plays no part. The output may be null and
// is written only on success.
bool templateVocabulary::readsAsNumber(const QString &value, double *number)
{
    bool ok = false;
    const double n = QLocale::c().toDouble(value, &ok);
    if (ok && number)
        *number = n;
    return ok;
}

// A date is judged by the field itself, while a link is judged by the field it shows. A link to a
// date therefore comes out as OtherField, and the date functions do not apply to it. A link that
// shows no field is OtherField as well.
templateVocabulary::Source::FieldKind templateVocabulary::fieldKindOf(const omStructureLookup *structure,
                                                                     const omObject *owner, const omField *field)
{
    if (!field)
        return Source::UnknownField;
    const auto calculation = dynamic_cast<const omCalcField *>(field);
    if (field->kind == Enums::FFT_Date || (calculation && calculation->resultKind == 2))
        return Source::DateField;
    const bool link = field->kind == Enums::FFT_Object || field->kind == Enums::FFT_LinkToField;
    const omField *shown = link ? fieldDisplay::shownField(structure, owner, field) : field;
    if (!shown)
        return Source::OtherField;
    switch (shown->kind) {
    case Enums::FFT_Number:
    case Enums::FFT_Calculation:
    case Enums::FFT_Date:
    case Enums::FFT_Time:
        return Source::OtherField;
    default:
        return Source::TextField;
    }
}

// The least size of 3 asks for something between the brackets. "[Fill(" counts as text without a
// look at its field; placeholders with another function do not count.
bool templateVocabulary::givesText(const Source &source, const QString &placeholder)
{
    if (placeholder.size() < 3 || !placeholder.startsWith(QLatin1Char('[')) || !placeholder.endsWith(QLatin1Char(']')))
        return false;
    if (placeholder.startsWith(QLatin1String("[Fill(")))
        return true;
    return !placeholder.contains(QLatin1Char('('))
           && source.fieldKind(placeholder.mid(1, placeholder.size() - 2)) == Source::TextField;
}

QString templateVocabulary::valueText(const omStructureLookup *structure, const QString &raw, const omObject *object,
                                      const omField *field)
{
    return fieldDisplay::formatValue(structure, raw, object, field, false, true);
}

// Replaces the characters that Windows forbids in file names by "_". An unknown function gives
// null, which drawBarcode uses to refuse it before drawing.
QString templateVocabulary::barcodeFileName(const QString &function, const QString &value)
{
    QString safe = value;
    for (const QChar c : QStringLiteral("\\/:*?\"<>|"))
        safe.replace(c, QLatin1Char('_'));
    if (function == kBarcode)
        return QStringLiteral("barcode_%1.png").arg(safe);
    if (function == kCode25)
        return QStringLiteral("barcode_code25_%1.png").arg(safe);
    if (function == kCode128)
        return QStringLiteral("barcode_code128_%1.png").arg(safe);
    return QString();
}

// With 3.78 dots a millimetre, 37.29 by 25.93 mm comes to 140.96 by 98.02 pixels, cut down to 140
// by 98.
QSize templateVocabulary::ean13PixelSize()
{
    const double dotsPerMm = kDotsPerMeter96 / 1000.0;
    return QSize(int(37.29 * dotsPerMm), int(25.93 * dotsPerMm));
}

// The height counts for Code 128 only, where 0 stands for the default of 80.
QSize templateVocabulary::barcodeSize(const QString &function, int height)
{
    if (function == kBarcode)
        return ean13PixelSize();
    if (function == kCode25)
        return QSize(180, 60);
    return QSize(250, height != 0 ? height : 80);
}

QString templateVocabulary::refusedPicturesText(const QStringList &placeholders)
{
    if (placeholders.isEmpty())
        return QString();
    // The placeholders go in after trc, so trc gets the same fixed text each time.
    return trc(QStringLiteral("These placeholders ask for a picture larger than a page and stay in the document as "
                              "typed: %1"))
        .arg(placeholders.join(QStringLiteral(", ")));
}

// 0 fits because it asks for the default height; 1000 still fits, while 1001 and negative heights
// do not.
bool templateVocabulary::barcodeHeightFits(qint64 height)
{
    return height >= 0 && height <= kMaxBarcodeHeight;
}

QString templateVocabulary::drawBarcode(const QString &function, const QString &value, int height,
                                        const QString &folder)
{
    if (barcodeFileName(function, value).isEmpty() || folder.isEmpty() || !barcodeHeightFits(height))
        return QString();
    // One file of the folder whatever the value holds (control characters, length).
    const QString name = sanitizeFileName(barcodeFileName(function, value));
    const QString path = QDir(folder).absoluteFilePath(name);
    // Drawn finer than it shows: every module a whole number of pixels, the place on the page
    // that of the picture at 96 dots an inch.
    const int factor = PictureDensity::barcodeFactor;
    const QSize shown = barcodeSize(function, height);
    const QSize size = shown * factor;
    // The folder is the job's own: a picture of the value at this size is already drawn there
    // (a value repeated over records or placeholders).
    if (QImageReader(path).size() == size)
        return path;
    const QString data = value.trimmed();
    QImage image;
    if (function == kBarcode) {
        QImage canvas(size, QImage::Format_RGB32);
        // Set before the painter opens on the canvas, since a painter takes its resolution from
        // the device.
        canvas.setDotsPerMeterX(PictureDensity::dotsPerMeter(factor));
        canvas.setDotsPerMeterY(PictureDensity::dotsPerMeter(factor));
        Ean13 ean(data);
        QPainter painter(&canvas);
        ean.draw(QRectF(QPointF(0, 0), QSizeF(size)), &painter, false);
        // The threshold makes each pixel plain black or white; a dither pattern would blur the
        // edges of the bars.
        image = canvas.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    } else {
        // The modules as at 96 dots an inch (what fits stays what fits), each pixel then drawn
        // as factor by factor pixels.
        const int type = function == kCode25 ? Barcode::Interleaved2of5Type : Barcode::Code128Auto;
        // The fast scaling repeats pixels without smoothing, so bar edges stay sharp. A null image
        // means that the value could not be drawn and ends in an empty path below.
        image = Barcode(type, data, shown.width(), shown.height(), Qt::black, Qt::white).Draw();
        if (!image.isNull())
            image = image.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    }
    if (!image.isNull()) {
        // Raising the pixel count and the density by the same factor leaves the size on the page
        // unchanged.
        image.setDotsPerMeterX(PictureDensity::dotsPerMeter(factor));
        image.setDotsPerMeterY(PictureDensity::dotsPerMeter(factor));
        PictureDensity::markTrueSize(&image);
    }
    if (image.isNull())
        return QString();
    // A failed write gives an empty path, which picture() turns into a result without a value.
    if (!image.save(path, "PNG")) {
        qWarning() << "templateVocabulary::drawBarcode: cannot write" << path;
        return QString();
    }
    return path;
}
