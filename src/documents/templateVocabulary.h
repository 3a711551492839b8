#pragma once

#include "classes/Enums.h"

#include <QHash>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class TextFunc;
class omField;
class omObject;
class omStructureLookup;

// The language of office templates, shared by every document export and the template generator.
//
// A placeholder is the text from a "[" to the next "]", brackets included, compared exactly and
// case-sensitively. Its forms: a field path or a project constant ([Customer.City], [VAT]); a
// template function on a field ([NumW(Sum)], [Date_EN(Born)], [Fill(No,6)], [Code128(Code,40)]);
// a position ([3(Born)]: one character of the value); a conditional ([String(Sex=M?«Mr»:«Mrs»)],
// [Image(Kind=A?logoA:logoB)]); the form views' list regions ("[Name...]" ... "[...Name]"),
// totals ("[total.Name]"), filter values ("[Path.1]") and deletions ([Del(3)], [Del(P=V?-2)]).
//
// The static part scans texts, tells template kinds and makes marker texts. An object resolves
// the placeholders of one document against a Source (the record's values, the link tree, the
// project's constants and images) into the three replace hashes that every filler reads:
// texts, picture files and attached file names. Barcode pictures are drawn into the folder the
// caller gives (a folder of the job's own); only files actually written are handed out.
class templateVocabulary
{
public:
    // What the resolver reads of a document's data.
    class Source
    {
    public:
        // DateField: a Date, or a Calculation whose result is a date. TextField: a field whose
        // values are texts (a String, a Switch, a Combination, a Composite, a Period in words, a
        // file name...; an Object or a Link to field that shows one). OtherField: a number, a
        // Calculation of one, a time, or a value shown in a form of its own.
        enum FieldKind { UnknownField, DateField, TextField, OtherField };
        virtual ~Source();
        // The document text of a field: key is "[" + field path + "]". False when the record has
        // no such value.
        virtual bool fieldValue(const QString &key, QString *value) const = 0;
        // What a field path (without brackets) names: a field of the link tree of that kind, or
        // nothing.
        virtual FieldKind fieldKind(const QString &path) const = 0;
        // A project constant by name.
        virtual bool constant(const QString &name, QString *value) const = 0;
        // The absolute path of the project image of that name (a .png, .jpg or .jpeg whose
        // base name is the name); empty when there is none.
        virtual QString imagePath(const QString &name) const = 0;
    };

    enum ResultKind { NoValue, Text, Image, File };
    struct Result
    {
        ResultKind kind = NoValue;
        QString value; // the text, the picture's absolute path or the attached file's name
    };

    // The three tables a filler receives, keyed by the whole placeholder text.
    struct ReplaceHashes
    {
        QHash<QString, QString> texts;  // placeholder -> replacement text
        QHash<QString, QString> images; // placeholder -> absolute picture path
        QHash<QString, QString> files;  // placeholder -> attached file name (in "_files")
    };

    // textFunc supplies the words; barcodeFolder receives the barcode pictures. The date format
    // is the application's ("dd.MM.yyyy" without the utility object).
    templateVocabulary(const Source &source, TextFunc &textFunc, const QString &barcodeFolder);
    ~templateVocabulary();

    // Spreadsheets keep a one-digit position result as text when it carries a leading "'".
    void setQuoteDigits(bool quote) { m_quoteDigits = quote; }
    void setDateFormat(const QString &format) { m_dateFormat = format; }

    Result resolve(const QString &placeholder);
    // Resolves every placeholder of the list into the hashes (which are emptied first).
    void prepareReplaceHashes(const QStringList &placeholders, ReplaceHashes *hashes);
    // The barcode pictures written so far, absolute paths.
    const QStringList &writtenBarcodes() const { return m_written; }
    // The placeholders kept because they ask for a picture larger than a page shows (a Code 128
    // height above 1000), each once, in the order met.
    const QStringList &refusedPictures() const { return m_refused; }
    // A document's list of them over all its vocabularies (its rows, its sheets): each refusal
    // is added there too, once.
    void collectRefusals(QStringList *document) { m_document = document; }
    // What the user is told once a document is made with placeholders refused so; empty for
    // none.
    static QString refusedPicturesText(const QStringList &placeholders);

    // --- Template kinds
    // By the suffix (without dot, any case): dot/dotx/dotm Word, xlt/xltx/xltm Excel, ott Writer,
    // ots Calc, anything else TT_None.
    static Enums::TemplateType templateKindOfSuffix(const QString &suffix);
    static Enums::TemplateType templateKindOfFile(const QString &fileName);

    // --- Scanning
    // The placeholders of a text document, each once, in order of first occurrence: after each
    // placeholder the scan goes on behind its "]", so [a[b] is one placeholder.
    static QStringList documentPlaceholders(const QString &text);
    // The placeholders of one spreadsheet cell, repeats kept: the next "[" is looked for one
    // character after the previous one, so [a[b] gives [a[b] and [b]. A text longer than the
    // office finds in a cell (MaxCellPlaceholder characters) is no placeholder.
    static QStringList cellPlaceholders(const QString &cellText);
    static const int MaxCellPlaceholder = 255;
    // The placeholders of all cells, each once, in order of first occurrence.
    static QStringList spreadsheetPlaceholders(const QStringList &cellTexts);

    // --- Marker texts
    static QString listStartMarker(const QString &listName);  // "[%1...]"
    static QString listEndMarker(const QString &listName);    // "[...%1]"
    // "~~~": the first cell of the row below the rows a Calc starter wrote; a document made from
    // the template leaves that row out.
    static QString calcEndMark();
    // "[%1.%2]" ("[Path.1]", "[Path.D]"); without the point "[%1%2]" (the balance form's D and M).
    static QString filterPlaceholder(const QString &path, const QString &part, bool withPoint = true);

    // --- Forms
    // A deletion [Del(N)] or [Del(Path=Value?N)] with N a non-zero integer.
    struct Deletion
    {
        bool conditional = false;
        QString path;
        QString value;
        int count = 0; // negative: before the place (characters) / not used for rows
    };
    static bool parseDeletion(const QString &placeholder, Deletion *deletion);

    // A conditional form's arguments "Path=Value?Then:Else". False unless they split into a
    // path and the rest at "=", the rest into the compared value and the branches at "?".
    struct Condition
    {
        QString path;
        QString value;     // trimmed
        bool hasBranches = false;
        QString thenText;
        QString elseText;
    };
    static bool parseCondition(const QString &arguments, Condition *condition);
    // Equal when the text equals the compared value, or the value is "0" and the text reads as
    // a number equal to zero (plain notation, "." as decimal point).
    static bool conditionHolds(const QString &fieldText, const QString &comparedValue);
    // A branch in straight, «» or “” quotes without them; else null.
    static QString quotedLiteral(const QString &branch);

    // The N-th character (from 1; from the end when negative) of a text; empty outside it.
    static QString positionCharacter(const QString &text, int n);

    // --- Values
    // The kind of a field of an object (owner), that of the field it shows for an Object or a
    // Link to field (OtherField when that cannot be followed); UnknownField for none.
    static Source::FieldKind fieldKindOf(const omStructureLookup *structure, const omObject *owner, const omField *field);
    // Whether the placeholder gives a text that a spreadsheet keeps as a text, however it reads:
    // the value of a text field ("[Code]" of a TextField) or one filled with zeros
    // ("[Fill(No,6)]").
    static bool givesText(const Source &source, const QString &placeholder);
    // A value in Word's replacement syntax: "^" doubled, then every line break as "^p".
    static QString wordText(const QString &value);
    // Whether a value reads as a number in plain notation with "." as decimal point.
    static bool readsAsNumber(const QString &value, double *number = nullptr);
    // The document text of a stored value (Part of the value table): numbers in the locale with
    // the field's decimals and no group separators, dates in the date format (none for 0), times
    // "HH:mm", combinations joined by ", ", the rest as stored.
    static QString valueText(const omStructureLookup *structure, const QString &raw, const omObject *object,
                             const omField *field);

    // --- Barcode pictures
    // "barcode_%1.png", "barcode_code25_%1.png", "barcode_code128_%1.png" for "Barcode(",
    // "Code25(", "Code128(" (the value with \ / : * ? " < > | as "_"); empty for anything else.
    static QString barcodeFileName(const QString &function, const QString &value);
    // EAN-13 pictures: 37.29 mm by 25.93 mm at 96 dots per inch, 140 x 98 pixels.
    static QSize ean13PixelSize();
    // The size a barcode picture takes, in pixels of 96 dots an inch: EAN-13 as above, Code25
    // 180 x 60, Code128 250 wide and height high (0: 80).
    static QSize barcodeSize(const QString &function, int height);
    // Whether a Code 128 height (0 the default) is one a page shows: 0 to 1000.
    static bool barcodeHeightFits(qint64 height);
    // Draws the picture of "Barcode(", "Code25(" or "Code128(" for the value into the folder and
    // returns its absolute path; empty when nothing could be drawn or written, or the height
    // does not fit. The picture is drawn at PictureDensity::barcodeFactor times 96 dots an inch
    // and says so, every module a whole number of pixels; on the page it takes barcodeSize. A
    // picture of the value at that size already in the folder is not drawn again.
    static QString drawBarcode(const QString &function, const QString &value, int height, const QString &folder);

private:
    // "Path=Value?Rest": the text cut at "=" (empty pieces dropped) into two, the second at "?".
    static bool splitCondition(const QString &arguments, QString *path, QString *value, QString *rest);
    Result resolveFunction(const QString &placeholder);
    Result resolveCondition(const QString &function, const QString &arguments);
    Result resolveOnDate(const QString &function, const QString &text, bool isPosition, int position);
    Result resolveOnOther(const QString &function, const QString &text, bool isPosition, int position, int height);
    Result picture(const QString &function, const QString &value, int height);
    QString quoted(const QString &character) const;

    const Source &m_source;
    TextFunc &m_textFunc;
    QString m_barcodeFolder;
    QString m_dateFormat;
    bool m_quoteDigits = false;
    QStringList m_written;
    QStringList m_refused;
    QStringList *m_document = nullptr;
};
