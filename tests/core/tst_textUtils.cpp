/*
 * Checks the helpers that turn codes, languages, file names and HTML text into the strings a user
 * sees. Except for the file filter lists, the checks are table-driven: a slot ending in _data
 * fills rows, and Qt Test calls the slot of the same name without that ending once for each row.
 * Some tables carry the function to call as a column, so one short body serves many helpers.
 * Translated texts are compared in English first and then in Russian, with a local CurrentLanguage
 * object in place. Rows therefore rely on English being current when they start.
 */
#include "CurrentLanguage.h"
#include "testMain.h"

#include "classes/Str.h"
#include "classes/textUtils.h"

#include <QImage>
#include <functional>

// The class is declared in a source file, so its moc output has to be included at the end of that
// file; without it the meta-object code is not linked. Qt Test finds the checks as private slots
// and pairs a table with its check by name alone, so renaming one means renaming the other.
class TestTextUtils : public QObject
{
    Q_OBJECT
private slots:
    void fixedTexts_data();
    void fixedTexts();
    void fieldKindNameAndIcon_data();
    void fieldKindNameAndIcon();
    void codeNames_data();
    void codeNames();
    void languageCodes_data();
    void languageCodes();
    void languageDisplayNames_data();
    void languageDisplayNames();
    void sanitizeFileName_data();
    void sanitizeFileName();
    void longFileNamesAreShortened_data();
    void longFileNamesAreShortened();
    void decodeHtmlEntities_data();
    void decodeHtmlEntities();
    void fileFilters();
};

using TextFn = std::function<QString()>;
// Qt Test stores table cells by meta-type, so a std::function can be a column only after this
// declaration. It has to stand at global scope and before the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(TextFn)

void TestTextUtils::fixedTexts_data()
{
    // The column holds the function, not its result. The text has to be produced inside the check,
    // once under each language; a string stored here would be fixed before the language changes.
    QTest::addColumn<TextFn>("fn");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    QTest::newRow("object not found") << TextFn(&Str::msgObjectNotFound) << "Object not found"
                                      << "Объект не найден";
    QTest::newRow("wrong request format") << TextFn(&Str::msgWrongRequestFormat)
                                          << "Wrong request format" << "Неверный формат запроса";
    QTest::newRow("wrong conditions") << TextFn(&Str::msgWrongConditions) << "Wrong conditions"
                                      << "Неверные условия";
    QTest::newRow("database operation failed") << TextFn(&Str::msgDatabaseOperationFailed)
                                               << "Database operation failed"
                                               << "Ошибка операции с базой данных";
    QTest::newRow("error save structure") << TextFn(&Str::msgErrorSaveStructure)
                                          << "Error save structure" << "Ошибка сохранения структуры";
    QTest::newRow("data read error") << TextFn(&Str::msgDataReadError) << "Data read error"
                                     << "Ошибка чтения данных";
    // The leading tilde is expected in both languages, so it belongs to the translated string and
    // has to be kept in the translation too.
    QTest::newRow("objects and forms keep their tilde") << TextFn(&Str::msgObjectsAndForms)
                                                        << "~Objects and forms" << "~Объекты и формы";
}

void TestTextUtils::fixedTexts()
{
    QFETCH(TextFn, fn);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(fn(), english);
    // Created only after the English comparison, because the same function is called again and now
    // has to answer in Russian. The object lives until the end of the check, and the next row
    // again expects English first.
    CurrentLanguage ru("ru");
    QCOMPARE(fn(), russian);
}

void TestTextUtils::fieldKindNameAndIcon_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("icon");
    // The codes have gaps, so the number is written beside each name instead of being taken from
    // the position in the array. The icon column holds only the base name: "radio" for kind 8
    // becomes ":/field/img/field/radio.png".
    const struct {
        int kind;
        const char *name;
        const char *icon;
    } kinds[] = {
        {1, "String", "string"},      {2, "Number", "number"},         {3, "Date", "date"},
        {5, "Time", "time"},          {8, "Switch", "radio"},          {9, "Composite", "composite"},
        {10, "Object", "object"},     {20, "Label", "label"},          {21, "Combination", "combi"},
        {22, "File", "file"},         {23, "Paint", "color"},          {24, "Calculation", "calc"},
        {25, "Period", "period"},     {26, "Link to field", "field_link"}, {27, "Reminder", "reminder"},
    };
    for (const auto &k : kinds)
        QTest::newRow(k.name) << k.kind << QString(k.name)
                              << QString(":/field/img/field/%1.png").arg(k.icon);
    // Codes in the gaps (4, 6, 7, 11), at both ends (0, 28) and below zero (-1) must give "?" as
    // the name and an empty icon path. A new kind that takes one of these numbers has to move from
    // this list to the table above.
    for (int none : {0, 4, 6, 7, 11, 28, -1})
        QTest::addRow("no kind %d", none) << none << "?" << QString();
}

void TestTextUtils::fieldKindNameAndIcon()
{
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(QString, icon);
    QCOMPARE(fieldTypeName(kind), name);
    QCOMPARE(Str::fieldTypeIcon(kind), icon);
    // An empty path marks a code without a kind, and there is no picture to load for it. For real
    // kinds the path alone proves little, so the image is loaded from the resources, which must be
    // linked into the test, and has to measure 16 by 16 pixels.
    if (!icon.isEmpty()) {
        const QImage picture(icon);
        QVERIFY2(!picture.isNull(), qPrintable(icon));
        QCOMPARE(picture.size(), QSize(16, 16));
    }
    CurrentLanguage ru("ru");
    // The Russian names are not listed in the table. For a real kind it is enough that the name
    // differs from the English one, which catches a missing translation; "?" has to stay the same
    // in both languages.
    if (name == "?")
        QCOMPARE(fieldTypeName(kind), name);
    else
        QVERIFY2(fieldTypeName(kind) != name, qPrintable(name));
}

using CodeNameFn = std::function<QString(int)>;
// Needed for the same reason as for TextFn: the helpers that take a code travel through the table
// as values.
Q_DECLARE_METATYPE(CodeNameFn)

void TestTextUtils::codeNames_data()
{
    QTest::addColumn<CodeNameFn>("fn");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("russian");
    const CodeNameFn subtype = &stringSubtypeName;
    QTest::newRow("subtype string") << subtype << 1 << "String" << "Строка";
    QTest::newRow("subtype text") << subtype << 2 << "Text" << "Текст";
    // The same word stands in both language columns on purpose, so a translation added for it
    // would fail this row.
    QTest::newRow("subtype email is never translated") << subtype << 3 << "Email" << "Email";
    QTest::newRow("subtype web link") << subtype << 4 << "Web link" << "Веб-ссылка";
    QTest::newRow("subtype folder") << subtype << 5 << "Link to folder" << "Ссылка на папку";
    QTest::newRow("subtype password") << subtype << 6 << "Password" << "Пароль";
    QTest::newRow("subtype map") << subtype << 7 << "Map" << "Карта";
    QTest::newRow("subtype tags") << subtype << 8 << "Tags" << "Теги";
    QTest::newRow("subtype file") << subtype << 9 << "Link to file" << "Ссылка на файл";
    QTest::newRow("subtype phone") << subtype << 10 << "Phone" << "Телефон";
    // An unknown subtype does not collapse to "?": the number is put into the text, and the
    // sentence around it is translated. Code 11 gives "Unknown string type 11".
    QTest::newRow("unknown subtype names its code")
        << subtype << 11 << "Unknown string type 11" << "Неизвестный тип строки 11";
    const CodeNameFn visibility = &visibilityName;
    QTest::newRow("visibility no") << visibility << 0 << "no" << "нет";
    QTest::newRow("visibility visible") << visibility << 1 << "visible" << "видимый";
    QTest::newRow("visibility hidden") << visibility << 2 << "hidden" << "скрытый";
    QTest::newRow("visibility unknown") << visibility << 3 << "?" << "?";
    // showHideName takes a truth value while the column type passes an int, so the lambda
    // converts: 1 becomes true and gives "show", 0 becomes false and gives "hide".
    const CodeNameFn showHide = [](int show) { return showHideName(show != 0); };
    QTest::newRow("show") << showHide << 1 << "show" << "показать";
    QTest::newRow("hide") << showHide << 0 << "hide" << "скрыть";
    const CodeNameFn period = &periodFormatName;
    QTest::newRow("period ymd") << period << 1 << "Years months days" << "Годы месяцы дни";
    QTest::newRow("period years") << period << 2 << "Years" << "Годы";
    QTest::newRow("period days") << period << 3 << "Days" << "Дни";
    QTest::newRow("period ym") << period << 4 << "Years months" << "Годы месяцы";
    // Unknown codes are answered differently from helper to helper: an empty string here, "?" for
    // visibility, access actions and link kinds, "all" for comparisons. Callers may depend on the
    // difference, so keep it when the helpers are brought closer together.
    QTest::newRow("period unknown is empty, not ?") << period << 0 << "" << "";
    const CodeNameFn compare = &compareOpName;
    QTest::newRow("compare 0 is all") << compare << 0 << "all" << "все";
    QTest::newRow("compare 1 is all") << compare << 1 << "all" << "все";
    QTest::newRow("compare <") << compare << 2 << "<" << "<";
    QTest::newRow("compare <=") << compare << 3 << "<=" << "<=";
    QTest::newRow("compare >") << compare << 4 << ">" << ">";
    QTest::newRow("compare >=") << compare << 5 << ">=" << ">=";
    // Codes on both sides of the range 2 to 5 read as "all", so 6 behaves like 0 and 1 and does
    // not produce "?".
    QTest::newRow("compare 6 is all") << compare << 6 << "all" << "все";
    const CodeNameFn dateCondition = &dateConditionName;
    QTest::newRow("date condition 0 is all") << dateCondition << 0 << "all" << "все";
    QTest::newRow("up to date") << dateCondition << 2 << "up to date" << "до даты";
    QTest::newRow("by date") << dateCondition << 3 << "by date" << "на дату";
    QTest::newRow("after date") << dateCondition << 4 << "after date" << "после даты";
    QTest::newRow("from the date") << dateCondition << 5 << "from the date" << "с даты";
    const CodeNameFn access = &accessActionName;
    QTest::newRow("create") << access << 1 << "Create" << "Создать";
    QTest::newRow("action 2 has no name") << access << 2 << "?" << "?";
    QTest::newRow("edit") << access << 3 << "Edit" << "Изменить";
    QTest::newRow("delete") << access << 4 << "Delete" << "Удалить";
    const CodeNameFn linkKind = &linkKindName;
    QTest::newRow("list object") << linkKind << 1 << "List object" << "Объект-список";
    QTest::newRow("equal link object") << linkKind << 2 << "Equal link object"
                                       << "Объект равноправной связи";
    QTest::newRow("link kind unknown") << linkKind << 0 << "?" << "?";
}

void TestTextUtils::codeNames()
{
    QFETCH(CodeNameFn, fn);
    QFETCH(int, code);
    QFETCH(QString, english);
    QFETCH(QString, russian);
    QCOMPARE(fn(code), english);
    CurrentLanguage ru("ru");
    QCOMPARE(fn(code), russian);
}

void TestTextUtils::languageCodes_data()
{
    // The language travels as an int and is cast back to QLocale::Language in the check, which
    // spares a meta-type for the enum.
    QTest::addColumn<int>("language");
    QTest::addColumn<QString>("code");
    // The codes are the program's own and not always those of ISO 639: Belarusian is "by" and not
    // "be", Kazakh "kz" and not "kk", Ukrainian "ua" and not "uk". Replacing them with QLocale's
    // names would break these rows.
    QTest::newRow("belarusian") << int(QLocale::Belarusian) << "by";
    QTest::newRow("english") << int(QLocale::English) << "en";
    QTest::newRow("kazakh") << int(QLocale::Kazakh) << "kz";
    QTest::newRow("lithuanian") << int(QLocale::Lithuanian) << "lt";
    QTest::newRow("polish") << int(QLocale::Polish) << "pl";
    QTest::newRow("ukrainian") << int(QLocale::Ukrainian) << "ua";
    QTest::newRow("russian") << int(QLocale::Russian) << "ru";
    QTest::newRow("german falls back to russian") << int(QLocale::German) << "ru";
    // The C locale does not take the Russian fallback that German gets in the row above; it counts
    // as English.
    QTest::newRow("C locale reads as english") << int(QLocale::C) << "en";
}

void TestTextUtils::languageCodes()
{
    QFETCH(int, language);
    QFETCH(QString, code);
    QCOMPARE(langCodeFromLocale(QLocale::Language(language)), code);
}

void TestTextUtils::languageDisplayNames_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    // Each language is named in its own script, whatever language is current, so the check needs
    // no CurrentLanguage object. A code outside the known ones, such as "de", gives the Russian
    // name.
    QTest::newRow("russian") << "ru" << "Русский";
    QTest::newRow("ukrainian") << "ua" << "Українська";
    QTest::newRow("belarusian") << "by" << "Беларуская";
    QTest::newRow("kazakh") << "kz" << "Қазақ тілі";
    QTest::newRow("lithuanian") << "lt" << "Lietuvių";
    QTest::newRow("polish") << "pl" << "Polski";
    QTest::newRow("english from its own word") << "en" << "English";
    QTest::newRow("upper-case code is not a code") << "RU" << "Русский";
    QTest::newRow("unknown code names russian") << "de" << "Русский";
}

void TestTextUtils::languageDisplayNames()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QCOMPARE(languageDisplayName(code), name);
}

void TestTextUtils::sanitizeFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("safe");
    QTest::newRow("separators and wildcards") << "a/b:c?.docx" << "a_b_c_.docx";
    // Replacement is one for one: nine forbidden characters give nine underscores, and neighbours
    // are not merged.
    QTest::newRow("all nine characters") << "\\/:*?\"<>|" << "_________";
    QTest::newRow("clean name unchanged") << "Invoice 12 (copy).docx" << "Invoice 12 (copy).docx";
    QTest::newRow("cyrillic unchanged") << "Счёт №5.xlsx" << "Счёт №5.xlsx";
    QTest::newRow("current folder") << "." << "_";
    // A name that is exactly "." or ".." would mean a folder, so the whole name becomes one
    // underscore, not one per dot. Dots within a longer name, as in "..a..", are left alone.
    QTest::newRow("parent folder") << ".." << "_";
    QTest::newRow("dots inside a name stay") << "..a.." << "..a..";
    // Tab, line feed, carriage return, 0x7F and 0x1B each become an underscore. The last two are
    // appended as QChar, and they account for the two underscores at the end.
    QTest::newRow("control characters") << QString("a\tb\nc\rd") + QChar(0x7F) + QChar(0x1B)
                                        << "a_b_c_d__";
    QTest::newRow("empty stays empty") << "" << "";
}

void TestTextUtils::sanitizeFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, safe);
    // The leading :: is required: inside the class the plain name finds the slot, which takes no
    // arguments, and hides the helper.
    QCOMPARE(::sanitizeFileName(name), safe);
}

void TestTextUtils::longFileNamesAreShortened_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("latin with extension") << QString(300, 'a') + ".docx" << ".docx";
    // This letter takes two bytes in UTF-8, so the name is 200 * 2 + 4 = 404 bytes long although
    // it has only 204 characters. A limit counted in characters would let it through.
    QTest::newRow("cyrillic with extension") << QString(200, QChar(0x0416)) + ".pdf" << ".pdf";
    // Each of these characters is four bytes in UTF-8 and two QChars in a QString. At most 60 of
    // the 100 fit into 240 bytes, and the cut must not fall between the two halves of a pair.
    QTest::newRow("astral characters are not split")
        << QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100) << QString::fromUtf8("\xF0\x9F\x98\x80");
    // The 40 characters after the dot are too many to be kept as an extension. The result has to
    // end in "b", so the cut falls before the dot and the tail is lost.
    QTest::newRow("long tail is no extension") << QString(250, 'b') + "." + QString(40, 'c')
                                               << QString("b");
}

void TestTextUtils::longFileNamesAreShortened()
{
    QFETCH(QString, name);
    QFETCH(QString, suffix);
    const QString safe = ::sanitizeFileName(name);
    QVERIFY2(safe.toUtf8().size() <= 240, qPrintable(QString::number(safe.toUtf8().size())));
    // The lower bound catches a cut that throws away more than it must. Whole characters need at
    // most four bytes, so stopping before one that does not fit leaves the result close to 240.
    QVERIFY(safe.toUtf8().size() > 230);
    QVERIFY(safe.endsWith(suffix));
    // What stands before the suffix has to be an unchanged beginning of the original name, so
    // characters are dropped only from the end of the stem.
    QVERIFY(name.startsWith(safe.left(safe.size() - suffix.size())));
    // A character cut in half would not survive the round trip through UTF-8.
    QCOMPARE(QString::fromUtf8(safe.toUtf8()), safe);
}

void TestTextUtils::decodeHtmlEntities_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("blankShortReferences");
    QTest::addColumn<QString>("decoded");
    QTest::newRow("markup characters") << "&lt;b&gt; &amp; &quot;x&quot; &apos;y&apos;" << false
                                       << "<b> & \"x\" 'y'";
    QTest::newRow("quotes and symbols")
        << "&laquo;a&raquo;&cent;&pound;&curren;&sect;&copy;&reg;&deg;&plusmn;&para;&iquest;&divide;" << false
        << QString::fromUtf8("«a»¢£¤§©®°±¶¿÷");
    QTest::newRow("nbsp is an ordinary blank") << "a&nbsp;b" << false << "a b";
    QTest::newRow("case counts") << "&AMP;&Lt;" << false << "&AMP;&Lt;";
    QTest::newRow("escaped amp runs once") << "&amp;amp;" << false << "&amp;";
    // The outcome depends on the order of the replacements: "&amp;" is resolved first, so
    // "&amp;gt;" becomes "&gt;" and then ">". The row above shows that "&amp;" itself gets a
    // single pass, as "&amp;amp;" stops at "&amp;".
    QTest::newRow("escaped entity decoded twice") << "&amp;gt;" << false << ">";
    QTest::newRow("twice escaped entity decoded twice") << "&amp;amp;lt;&&amp;quot;" << false << "&amp;lt;&\"";
    QTest::newRow("numeric references stay") << "&#169;&#xA9;" << false << "&#169;&#xA9;";
    QTest::newRow("unknown entity stays") << "&hellip;&amp;hellip;&" << false << "&hellip;&hellip;&";
    QTest::newRow("names without their semicolon stay") << "&lt &amp &quot" << false << "&lt &amp &quot";
    // A short reference has two or three characters between "&#" and the semicolon. "&#12;",
    // "&#xA;" and "&#Ab1;" become blanks, while "&#1234;" is too long, "&#1;" too short, and the
    // last one lacks its semicolon.
    QTest::newRow("short references become blanks")
        << "a&#12;b&#xA;c&#Ab1;d&#1234;e&#1;f&#12" << true << "a b c d&#1234;e&#1;f&#12";
    QTest::newRow("short references stay unless asked") << "a&#12;b" << false << "a&#12;b";
    // Blanking has to look at the text before "&amp;" is resolved. "&amp;#12;" turns into "&#12;"
    // and stays, while the "&#12;" written in the input becomes a blank.
    QTest::newRow("a short reference only where it was written")
        << "&amp;#12;&#&#12;&lt;" << true << "&#12;&# <";
}

void TestTextUtils::decodeHtmlEntities()
{
    QFETCH(QString, text);
    QFETCH(bool, blankShortReferences);
    QFETCH(QString, decoded);
    QCOMPARE(::decodeHtmlEntities(text, blankShortReferences), decoded);
}

void TestTextUtils::fileFilters()
{
    // The inner parentheses keep the commas of the braced list from being read as further macro
    // arguments. QStringList compares in order, so moving a filter fails the check just as
    // removing one does.
    QCOMPARE(imageFileFilters(), (QStringList{"*.png", "*.jpg", "*.jpeg"}));
    QCOMPARE(templateFileFilters(),
             (QStringList{"*.dot", "*.dotx", "*.dotm", "*.xlt", "*.xltx", "*.xltm", "*.ott", "*.ots"}));
}

VEXA_TEST_MAIN(TestTextUtils)
#include "tst_textUtils.moc"
