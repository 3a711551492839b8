/*
 * Checks the way of an object's records into a CSV file and back. CsvWriter turns stored values
 * into displayed cells; CsvImport maps the header's captions to fields and turns cells into stored
 * forms, joined into a text for the engine. The tests use one structure held in memory, with the
 * German locale as default, because numbers are shown and read by the locale. Many expected values
 * come from another source, such as fieldDisplay, QDate, QLocale, python3 or the sqlite3 shell.
 * One test writes a file and imports it again, which must give the stored values back.
 */
#include "externalTool.h"
#include "testMain.h"

#include "OM/field/omCalcField.h"
#include "OM/field/omFLinkField.h"
#include "OM/field/omNumberField.h"
#include "OM/field/omObjField.h"
#include "OM/field/omStringField.h"
#include "OM/fieldDisplay.h"
#include "OM/omObject.h"
#include "OM/omStructureLookup.h"
#include "classes/DecimalRound.h"
#include "classes/Enums.h"
#include "data/CsvDigits.h"
#include "data/CsvImport.h"
#include "data/CsvWriter.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTextCodec>

using namespace Enums;

namespace {

// Clients (3): every kind the import takes, a label, a link to the city's title and two
// calculations; Cities (4) are known by their title.
class Clients : public omStructureLookup
{
public:
    Clients()
    {
        cities.fields << omField::createField(FFT_String, 2, "Title");
        // The prefix is part of the column's caption: the header says "N.Name", and the import
        // does not take a bare "Name" for this field.
        add(FFT_String, 5, "Name", "N.");
        add(FFT_Date, 6, "Born");
        auto city = static_cast<omObjField *>(add(FFT_Object, 7, "City"));
        city->linkedObjectId = 4;
        // Two decimals turn a stored 1234.5 into 1234,50 when shown in German, and a read 1234,5
        // into a stored 1234.50.
        static_cast<omNumberField *>(add(FFT_Number, 9, "Sum"))->decimals = 2;
        add(FFT_Switch, 10, "Status");
        add(FFT_Combination, 11, "Groups");
        add(FFT_Time, 12, "Start");
        add(FFT_Label, 17, "Note");
        // Goes through field 7, the link to a city, to field 2 of that city, its title.
        auto title = static_cast<omFLinkField *>(add(FFT_LinkToField, 18, "City title"));
        title->linkFieldId = 7;
        title->linkedFieldId = 2;
        auto day = static_cast<omCalcField *>(add(FFT_Calculation, 19, "Due"));
        day->resultKind = 2;
        auto share = static_cast<omCalcField *>(add(FFT_Calculation, 20, "Share"));
        share->decimals = 1;
        // SS_Text makes Notes a text of several lines, while Name stays a one-line text; the
        // import treats line breaks in the two differently.
        static_cast<omStringField *>(add(FFT_String, 21, "Notes"))->subtype = SS_Text;
    }
    omObject *getObject(int id) const override
    {
        // The method is const but returns writable objects, hence the casts. Ids other than 3 and
        // 4 give null.
        return id == 3 ? const_cast<omObject *>(&clients) : id == 4 ? const_cast<omObject *>(&cities) : nullptr;
    }
    // Puts the new field into clients and returns the same pointer, so the caller can set what
    // belongs to its kind. The casts in the constructor rely on the kind passed in the same call.
    omField *add(int kind, int id, const QString &name, const QString &prefix = QString())
    {
        omField *field = omField::createField(kind, id, name);
        field->prefix = prefix;
        clients.fields << field;
        return field;
    }
    // The order of the ids becomes the order of the file's columns.
    QList<const omField *> fields(const QList<int> &ids) const
    {
        QList<const omField *> list;
        for (int id : ids)
            list << clients.fieldById(id);
        return list;
    }

    omObject clients{3, "Clients", 1};
    omObject cities{4, "Cities", 1};
};

// Dates are stored as Julian day numbers; this one is 2456659.
const int day2014 = QDate(2014, 1, 1).toJulianDay();

} // namespace

// The CSV file of an object's records: what the writer makes of stored values, that standard
// readers read it back, and how the import reads a file into the import text.
class TestCsvExchange : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cells_data();
    void cells();
    void displayFormsAreTheWindowsOnes();
    void civilDatesAreQDatesOnes();
    void fileReadsBackInPythonAndSqlite();
    void unwritableFileIsReported();
    void records_data();
    void records();
    void zeroCharacterIsRefused();
    void recordShownCut_data();
    void recordShownCut();
    void undecodableLines_data();
    void undecodableLines();
    void longSeparatorCutsNoValue();
    void storedFormHoldingTheSeparatorIsRefused();
    void usableSeparators_data();
    void usableSeparators();
    void headerMapping();
    void preparedValues_data();
    void preparedValues();
    void numbersReadAsTheLocaleReadsThem_data();
    void numbersReadAsTheLocaleReadsThem();
    void exportedFileImportsAsStored();
    void lineBreaksInTheImportText_data();
    void lineBreaksInTheImportText();

private:
    Clients m_structure;
};

void TestCsvExchange::init()
{
    // The default locale belongs to the whole process, and one test sets others, so it is set anew
    // before each test and row. In German the comma is the decimal sign and the point groups
    // thousands.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void TestCsvExchange::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

void TestCsvExchange::cells_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("cell");
    QTest::newRow("plain") << "Ann" << ";" << "Ann";
    QTest::newRow("empty") << "" << ";" << "";
    QTest::newRow("separator") << "a;b" << ";" << "\"a;b\"";
    // The German decimal comma is the separator here, so an ordinary number needs quotes.
    QTest::newRow("decimal comma, comma separator") << "1234,50" << "," << "\"1234,50\"";
    QTest::newRow("quote") << "Say \"hi\"" << ";" << "\"Say \"\"hi\"\"\"";
    QTest::newRow("carriage return") << "a\rb" << ";" << "\"a\rb\"";
    QTest::newRow("long separator") << "a::b:c" << "::" << "\"a::b:c\"";
    QTest::newRow("part of a long separator") << "a:b" << "::" << "a:b";
    // With the separator behind it the cell would read "a:::", and a reader cutting at the first
    // "::" would get "a" and a next value beginning with a colon. Quotes prevent that although the
    // value holds no whole separator.
    QTest::newRow("ends in a beginning of a long separator") << "a:" << "::" << "\"a:\"";
    // Behind a separator this reads ":::a"; the cut at the first "::" leaves ":a", so no quotes
    // are needed.
    QTest::newRow("begins with an end of a long separator") << ":a" << "::" << ":a";
}

void TestCsvExchange::cells()
{
    QFETCH(QString, value);
    QFETCH(QString, separator);
    QFETCH(QString, cell);
    QCOMPARE(CsvWriter::cell(value, separator), cell);
}

void TestCsvExchange::displayFormsAreTheWindowsOnes()
{
    // The writer works each column's form out once; it must show what the window shows.
    const QList<int> ids{5, 6, 7, 9, 10, 11, 12, 18, 19, 20};
    const CsvWriter writer(&m_structure, &m_structure.clients, m_structure.fields(ids), ";");
    // Numbers and day numbers the writer shows digit by digit and those it leaves to the locale:
    // halves, negative zero, leading zeros, exponents, blanks, more digits than shown, years
    // before 1000.
    const QStringList raws{"", "0", "x", "12", "1234.5", "-0.25", QString::number(day2014), "#vip##new#", "0905",
                           "2460", "abc", "0.125", "-0", "-0.0", "007", "1e3", " 12", "12.345", "0.05",
                           "100000000000000000000", "99999999999.99", "-1234.5", "+7", "1721426", "-5"};
    // c is the writer's column and ids.at(c) the field behind it. Each raw value goes through all
    // ten columns, also where it does not fit, such as "abc" in the date column.
    for (int c = 0; c < ids.size(); ++c) {
        for (const QString &raw : raws) {
            const QString expected = fieldDisplay::formatValue(&m_structure, raw, &m_structure.clients,
                                                               m_structure.clients.fieldById(ids.at(c)), false, true);
            QVERIFY2(writer.displayValue(c, raw) == expected,
                     qPrintable(QString("field %1, value '%2': '%3' != '%4'")
                                    .arg(ids.at(c)).arg(raw, writer.displayValue(c, raw), expected)));
        }
    }
}

void TestCsvExchange::civilDatesAreQDatesOnes()
{
    // Every day of one 400-year cycle (all leap-year rules), then days spread from the first
    // Julian day to the last an int holds.
    QList<qint64> days;
    // The cycle is 2000 to 2399; starting in December 1999 and ending in January 2400 crosses both
    // of its edges.
    for (qint64 day = QDate(1999, 12, 25).toJulianDay(); day < QDate(2400, 1, 10).toJulianDay(); ++day)
        days << day;
    // A step of 79213 days, about 217 years, gives some 27000 days. The counter has 64 bits, so
    // the last addition goes past the int maximum without overflow and ends the loop.
    for (qint64 day = 0; day <= std::numeric_limits<int>::max(); day += 79213)
        days << day;
    // Stepping from 0 lands on neither of these two, so they are added by hand.
    days << 1 << std::numeric_limits<int>::max();
    for (const qint64 day : qAsConst(days)) {
        int year = 0;
        int month = 0;
        int dayOfMonth = 0;
        QVERIFY(CsvDigits::civilDate(day, &year, &month, &dayOfMonth));
        const QDate expected = QDate::fromJulianDay(day);
        if (year != expected.year() || month != expected.month() || dayOfMonth != expected.day())
            QFAIL(qPrintable(QString("day %1: %2-%3-%4 != %5").arg(day).arg(year).arg(month).arg(dayOfMonth)
                                 .arg(expected.toString(Qt::ISODate))));
    }
    int year = 0;
    int month = 0;
    int dayOfMonth = 0;
    QVERIFY(!CsvDigits::civilDate(-1, &year, &month, &dayOfMonth));
    // The highest accepted day is 2147483647. 1LL makes the sum 64 bits wide, as an int addition
    // would overflow before the call.
    QVERIFY(!CsvDigits::civilDate(std::numeric_limits<int>::max() + 1LL, &year, &month, &dayOfMonth));
}

void TestCsvExchange::fileReadsBackInPythonAndSqlite()
{
    VEXA_REQUIRE_TOOL("python3");
    VEXA_REQUIRE_TOOL("sqlite3");
    QTemporaryDir folder;
    const QString path = folder.filePath("clients.csv");
    // With a comma between the columns, 1234,50 and "vip, new" hold the separator in their
    // displayed form and have to be quoted.
    const CsvWriter writer(&m_structure, &m_structure.clients, m_structure.fields({5, 6, 9, 11, 18}), ",");
    // Stored values as the engine answers them: an empty line is a record whose values are all
    // empty, the last line has no line end.
    const QString lines = QStringList{QString("Ann,%1,1234.5,#vip##new#,Minsk").arg(day2014), "Say \"hi\",,,,",
                                      "B\rob,0,7,#a#,Riga"}
                              .join('\n');
    QString error;
    int skipped = -1;
    QList<QPair<int, int>> progress;
    // The added fourth line has two values for five columns. It is left out of the file and
    // counted as skipped, but the progress still runs to 4 of 4.
    QVERIFY(writer.write(path, (lines + "\nshort,line").toUtf8(), &error, &skipped,
                         [&](int j, int n) { progress << qMakePair(j, n); }));
    QCOMPARE(skipped, 1);
    QCOMPARE(progress.last(), qMakePair(4, 4));

    // newline='' leaves line ends to Python's csv module, so the carriage return in "B\rob"
    // arrives unchanged. The last print counts CRLF pairs in the file's bytes.
    const ToolResult read = runTool("python3", {"-c", "import csv, json, sys\n"
                                                      "rows = list(csv.reader(open(sys.argv[1], newline='', encoding='utf-8')))\n"
                                                      "print(json.dumps(rows))\n"
                                                      "print(open(sys.argv[1], 'rb').read().count(b'\\r\\n'))",
                                                path});
    QCOMPARE(read.exitCode, 0);
    const QList<QByteArray> out = read.out.trimmed().split('\n');
    // Records end in a line feed alone: the file holds no CRLF pair, and the carriage return
    // inside the name stands by itself.
    QCOMPARE(out.value(1), QByteArray("0"));
    const QJsonArray rows = QJsonDocument::fromJson(out.value(0)).array();
    // Worked out from the stored lines: the header holds the captions, day 0 becomes an empty
    // cell, 7 becomes 7,00 and #vip##new# becomes "vip, new".
    const QJsonArray expected{
        QJsonArray{"N.Name", "Born", "Sum", "Groups", "City title"},
        QJsonArray{"Ann", "01.01.2014", "1234,50", "vip, new", "Minsk"},
        QJsonArray{"Say \"hi\"", "", "", "", ""},
        QJsonArray{"B\rob", "", "7,00", "a", "Riga"},
    };
    QCOMPARE(rows, expected);

    // The shell's import takes the header for the column names and every record as written.
    const ToolResult imported = runTool(
        "sqlite3", {":memory:", "-cmd", QString(".import --csv \"%1\" t").arg(path),
                    "SELECT json_group_array(json_array(\"N.Name\", Born, Sum, Groups, \"City title\")) FROM t"});
    QCOMPARE(imported.exitCode, 0);
    // mid(1) leaves out the header row, which the shell has used up as column names.
    QCOMPARE(QJsonDocument::fromJson(imported.out).array(), QJsonArray::fromVariantList(expected.toVariantList().mid(1)));
}

void TestCsvExchange::unwritableFileIsReported()
{
    QTemporaryDir folder;
    const CsvWriter writer(&m_structure, &m_structure.clients, m_structure.fields({5}), ";");
    QString error;
    // The folder "missing" is not there and the writer must not make it, so the file cannot be
    // opened and the error has to be filled.
    QVERIFY(!writer.write(folder.filePath("missing/clients.csv"), "Ann", &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(folder.filePath("missing/clients.csv")));
}

void TestCsvExchange::records_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("read"); // per record: "<line>:<values joined by |>" or "bad <line>"
    QTest::newRow("final newline") << "N.Name;Sum\nAnn;1\nBob;2\n" << QStringList{"2:Ann|1", "3:Bob|2"};
    QTest::newRow("no final newline") << "N.Name;Sum\nAnn;1" << QStringList{"2:Ann|1"};
    QTest::newRow("CRLF and empty lines at the end") << "N.Name;Sum\r\nAnn;1\r\n\r\n\r\n" << QStringList{"2:Ann|1"};
    QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "N.Name;Sum\nAnn;1\n" << QStringList{"2:Ann|1"};
    // prepare() turns a number into its stored form before it enters the import text, so a
    // separator in the cell is not passed on. A string would carry it along and be cut there,
    // which is why the next row is bad.
    QTest::newRow("quoted separator in a number") << "N.Name;Sum\nAnn;\"1;5\"\n" << QStringList{"2:Ann|1;5"};
    QTest::newRow("quoted separator in a string") << "N.Name;Sum\n\"a;b\";1\nBob;2\n" << QStringList{"bad 2"};
    QTest::newRow("doubled quotes") << "N.Name;Sum\n\"Say \"\"hi\"\"\";1\n" << QStringList{"2:Say \"hi\"|1"};
    QTest::newRow("quoted line break") << "N.Name;Sum\n\"a\nb\";1\nBob;2\n" << QStringList{"2:a\nb|1", "4:Bob|2"};
    QTest::newRow("too few values") << "N.Name;Sum\nAnn;1\nBob\nCy;3\n" << QStringList{"2:Ann|1", "bad 3"};
    // Between records an empty line is a record with one value instead of two and stops the
    // reading; at the end of the file, as in the CRLF row, empty lines are ignored.
    QTest::newRow("empty line inside") << "N.Name;Sum\nAnn;1\n\nBob;2\n" << QStringList{"2:Ann|1", "bad 3"};
    // The open quote takes in the rest of the file; the line told is the one where the record
    // starts.
    QTest::newRow("quote never closed") << "N.Name;Sum\nAnn;\"1\nBob;2\n" << QStringList{"bad 2"};
    // A quotation mark opens a quoted value only as the first character; further on it is a
    // character like others.
    QTest::newRow("quote inside a value") << "N.Name;Sum\nO\"Neil;1\n" << QStringList{"2:O\"Neil|1"};
    QTest::newRow("zero character in the first value")
        << QString("N.Name;Sum\nAnn;1\nB") + QChar(0) + "ob;2\nCy;3\n" << QStringList{"2:Ann|1", "bad 3"};
    // The line told is the one the zero character stands on, 4, and not 3, where the record
    // starts.
    QTest::newRow("zero character on the second line of a quoted value")
        << QString("N.Name;Sum\nAnn;1\n\"a\nb") + QChar(0) + "\";2\n" << QStringList{"2:Ann|1", "bad 4"};
}

void TestCsvExchange::records()
{
    QFETCH(QString, text);
    QFETCH(QStringList, read);
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    reader.setText(text);
    QCOMPARE(reader.captions(), (QStringList{"N.Name", "Sum"}));
    QStringList seen;
    QStringList values;
    int line = 0;
    // Nothing is read after the first malformed record, so a "bad" entry is always the last in the
    // list.
    for (CsvImport::Read r = reader.next(&values, &line); r != CsvImport::End; r = reader.next(&values, &line)) {
        if (r == CsvImport::Malformed) {
            seen << QString("bad %1").arg(line);
            QVERIFY(reader.lineError(line, values).contains(QString("line %1").arg(line), Qt::CaseInsensitive));
            break;
        }
        seen << QString("%1:").arg(line) + values.join('|');
    }
    QCOMPARE(seen, read);
}

void TestCsvExchange::zeroCharacterIsRefused()
{
    // No text of the program carries a zero character: the record holding one stops the import,
    // which names its line.
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    reader.setText(QString("N.Name;Sum\nAnn;1\nA") + QChar(0) + "nn;1\nBob;2\n");
    // The argument comes back as the first line of the import text, "-1" here and "1" in
    // headerMapping().
    const CsvImport::Text text = reader.importText(-1);
    QCOMPARE(text.records, 1);
    QCOMPARE(text.errorLine, 3);
    QVERIFY2(text.error.startsWith("Line 3 holds a zero character"), qPrintable(text.error));
    // The record read before the bad one stays in the text, and Bob, who follows it, does not
    // appear.
    QCOMPARE(text.text, QString("-1\nN.Name;Sum\nAnn;1.00\n"));
}

void TestCsvExchange::recordShownCut_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown"); // the message after its first line
    // Three values for two columns make the record malformed, so that the message shows it.
    QTest::newRow("a short record whole") << "N.Name;Sum\nAnn;1;<x>\n" << "Ann<b>;</b>1<b>;</b>&lt;x&gt;";
    const QString a200(200, 'a');
    // 197 letters, a separator, a 1 and a separator make exactly 200 characters, the longest
    // record shown without dots.
    QTest::newRow("a record of 200 characters whole")
        << "N.Name;Sum\n" + a200.left(197) + ";1;\n" << a200.left(197) + "<b>;</b>1<b>;</b>";
    // "Ann;" uses 4 of the 200 characters, so 196 of the next value remain. The tags around the
    // separator are not counted.
    QTest::newRow("a longer value cut")
        << "N.Name;Sum\nAnn;" + a200 + "<;x\n" << "Ann<b>;</b>" + a200.left(196) + "...";
    QString lines = "N.Name;Sum\nAnn;\"1\n";
    // The quote in front of the 1 is never closed, so all these lines belong to one value.
    for (int i = 0; i < 100000; ++i)
        lines += "Bob said <hi>;" + QString::number(i) + "\n";
    // The text behind the open quote. It is cut to 196 characters first and escaped afterwards, so
    // "&lt;" counts as the one character it stands for and is not cut in two.
    const QString unclosed = lines.mid(lines.indexOf('"') + 1);
    QTest::newRow("a quotation mark never closed in a long file")
        << lines << "Ann<b>;</b>" + unclosed.left(196).toHtmlEscaped() + "...";
}

// The message of a record that cannot be read shows the record's beginning: at most 200
// characters of it, the separators in bold, what comes from the file escaped.
void TestCsvExchange::recordShownCut()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    reader.setText(text);
    const CsvImport::Text result = reader.importText(-1);
    // In every row the record that cannot be read is the first one after the header.
    QCOMPARE(result.errorLine, 2);
    // Skips the five characters of "<br/>", leaving what follows the message's first line.
    QCOMPARE(result.error.mid(result.error.indexOf("<br/>") + 5), shown);
}

void TestCsvExchange::undecodableLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("codec");
    QTest::addColumn<int>("line");
    const QByteArray cyrillic = QTextCodec::codecForName("Windows-1251")->fromUnicode("Имя;Город\nАнна;Минск\n");
    // 0 means that all lines could be decoded.
    QTest::newRow("UTF-8 read as UTF-8") << QByteArray("Name\n\xc3\xa9t\xc3\xa9\n") << "UTF-8" << 0;
    QTest::newRow("Windows-1251 read as UTF-8") << cyrillic << "UTF-8" << 1;
    QTest::newRow("Windows-1251 read as Windows-1251") << cyrillic << "Windows-1251" << 0;
    QTest::newRow("a stray byte on line 3") << QByteArray("Name\nAnn\nB\xffob\nCy\n") << "UTF-8" << 3;
    // D0 begins a character of two bytes, and the file ends before the second.
    QTest::newRow("a character cut at the end") << QByteArray("Name\nAnn\n\xd0") << "UTF-8" << 3;
    QTest::newRow("a character cut at a line end") << QByteArray("Name\n\xd0\n\xd0\x90\n") << "UTF-8" << 2;
}

void TestCsvExchange::undecodableLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, codec);
    QFETCH(int, line);
    QCOMPARE(CsvImport::undecodableLine(bytes, QTextCodec::codecForName(codec.toUtf8())), line);
}

void TestCsvExchange::longSeparatorCutsNoValue()
{
    // The import text joins values by the separator and the engine cuts at the first one: a value
    // that ends in a beginning of it ("a:" before "::") cannot travel unless it is the last.
    const auto importText = [this](const QString &text) {
        CsvImport reader(&m_structure.clients, "::", "dd.MM.yyyy");
        reader.setText(text);
        return reader.importText(-1);
    };
    const CsvImport::Text cut = importText("N.Name::Sum\n\":a\"::1\n\"a:\"::2\n");
    QCOMPARE(cut.records, 1);
    QCOMPARE(cut.errorLine, 3);
    QCOMPARE(cut.text, QString("-1\nN.Name::Sum\n:a::1.00\n"));
    // With the columns exchanged, "a:" is the last value and no separator follows it.
    const CsvImport::Text last = importText("Sum::N.Name\n2::\"a:\"\n");
    QCOMPARE(last.error, QString());
    QCOMPARE(last.text, QString("-1\nSum::N.Name\n2.00::a:\n"));
}

void TestCsvExchange::storedFormHoldingTheSeparatorIsRefused()
{
    // 28.05.2026 travels as 2461189: with "1" between the values the engine would cut it.
    CsvImport reader(&m_structure.clients, "1", "dd.MM.yyyy");
    reader.setText("N.Name1Born\nAnn28.05.2026\nBob1\n");
    const CsvImport::Text text = reader.importText(-1);
    QCOMPARE(text.errorLine, 2);
    QCOMPARE(text.records, 0);
}

void TestCsvExchange::usableSeparators_data()
{
    QTest::addColumn<QString>("separator");
    QTest::addColumn<bool>("usable");
    QTest::newRow("semicolon") << ";" << true;
    QTest::newRow("tab") << "\t" << true;
    QTest::newRow("long") << "::" << true;
    // A digit rules a separator out only as its first character; the vertical bar does so in
    // second place too, as the row with ";|" shows.
    QTest::newRow("a digit after the first character") << "x1" << true;
    QTest::newRow("empty") << "" << false;
    // Digits, the minus sign, the point and the number sign occur in stored values such as -0.25
    // and #a##b#, where a separator beginning with one could not be told apart.
    QTest::newRow("a digit") << "1" << false;
    QTest::newRow("a minus sign") << "-;" << false;
    QTest::newRow("a point") << "." << false;
    QTest::newRow("a number sign") << "#" << false;
    QTest::newRow("a vertical bar") << ";|" << false;
    QTest::newRow("a quotation mark") << "\"" << false;
    QTest::newRow("a carriage return") << "\r" << false;
}

void TestCsvExchange::usableSeparators()
{
    QFETCH(QString, separator);
    QFETCH(bool, usable);
    QCOMPARE(CsvWriter::usableSeparator(separator), usable);
}

void TestCsvExchange::headerMapping()
{
    // Unknown captions, a label, a caption without its prefix and a second column of one field
    // are not imported; the rest go to their fields in file order.
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    reader.setText("Sum;Nothing;Note;Name;N.Name;Sum;City\n");
    // Columns are numbered by their place in the file from 0, and the ones left out keep their
    // numbers: the first Sum is 0, "N.Name" 4 and City 6.
    QCOMPARE(reader.mappedColumns(), (QList<int>{0, 4, 6}));
    QCOMPARE(reader.columnField(0)->id, 9);
    QCOMPARE(reader.columnField(4)->id, 5);
    QCOMPARE(reader.columnField(6)->id, 7);
    // The second Sum has no field of its own, as the first one has taken it.
    QCOMPARE(reader.columnField(5), nullptr);
    const CsvImport::Text text = reader.importText(1);
    // The header of the import text names just the mapped columns, in file order.
    QCOMPARE(text.text, QString("1\nSum;N.Name;City\n"));
    QCOMPARE(text.records, 0);
}

void TestCsvExchange::preparedValues_data()
{
    QTest::addColumn<int>("fieldId");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("problem");
    const QString day = QString::number(day2014);
    QTest::newRow("string trimmed") << 5 << "  Ann " << "Ann" << 0;
    // Quotes are doubled in the stored form although the value is not enclosed in quotes there.
    QTest::newRow("quotes doubled") << 5 << "Say \"hi\"" << "Say \"\"hi\"\"" << 0;
    // A break becomes two blanks, written as CRLF or as a line feed alone. At the end of the
    // value, as in the next row, it is trimmed away and not reported.
    QTest::newRow("line break in a one-line text") << 5 << "a\r\nb" << "a  b" << int(CsvImport::LineBreak);
    QTest::newRow("line break at the end of a one-line text") << 5 << "a\n" << "a" << 0;
    QTest::newRow("date") << 6 << "01.01.2014" << day << 0;
    QTest::newRow("date one digit") << 6 << "1.1.2014" << day << 0;
    // An empty date and an unreadable one are both stored as 0; only the reported problem tells
    // them apart.
    QTest::newRow("date empty") << 6 << "" << "0" << 0;
    QTest::newRow("date year first") << 6 << "2014-01-01" << day << 0;
    // The short year 14 is taken as 2014.
    QTest::newRow("date with a short year") << 6 << "1.1.14" << day << 0;
    QTest::newRow("date with slashes") << 6 << "1/1/2014" << day << 0;
    QTest::newRow("date of no form") << 6 << "2014x" << "0" << int(CsvImport::NotADate);
    QTest::newRow("date impossible") << 6 << "31.02.2014" << "0" << int(CsvImport::NotADate);
    QTest::newRow("number in the locale") << 9 << "1234,5" << "1234.50" << 0;
    QTest::newRow("number with groups") << 9 << "1.234,5" << "1234.50" << 0;
    // In German the point groups thousands, and -0.25 is no such grouping; the C locale is tried
    // next and reads it.
    QTest::newRow("number with a point") << 9 << "-0.25" << "-0.25" << 0;
    QTest::newRow("number empty") << 9 << "" << "0.00" << 0;
    QTest::newRow("number wrong") << 9 << "ten" << "0.00" << int(CsvImport::NotANumber);
    // A time is stored as four digits without the colon. One that cannot be read becomes an empty
    // text, not 0000, which would be midnight.
    QTest::newRow("time") << 12 << "09:05" << "0905" << 0;
    QTest::newRow("time without its leading zero") << 12 << "9:15" << "0915" << 0;
    QTest::newRow("time with a blank between") << 12 << "9 15" << "0915" << 0;
    QTest::newRow("time not one") << 12 << "9 o'clock" << "" << int(CsvImport::NotATime);
    QTest::newRow("time empty") << 12 << "" << "" << 0;
    // Each item is enclosed in number signs; a cell that already has this form, as in the next
    // row, is taken unchanged.
    QTest::newRow("combination as exported") << 11 << "vip, new" << "#vip##new#" << 0;
    QTest::newRow("combination stored form") << 11 << "#a##b#" << "#a##b#" << 0;
    QTest::newRow("combination empty") << 11 << "" << "" << 0;
    QTest::newRow("object text") << 7 << "O\"Neil" << "O\"\"Neil" << 0;
    QTest::newRow("switch") << 10 << "1" << "1" << 0;
    // Trimming takes away Unicode blanks too, here a no-break space and an ideographic one.
    QTest::newRow("string between no-break spaces") << 5 << QString::fromUtf8("\u00a0Ann\u3000") << "Ann" << 0;
    QTest::newRow("string in Cyrillic") << 5 << QString::fromUtf8(" \u041f\u0451\u0442\u0440 ")
                                        << QString::fromUtf8("\u041f\u0451\u0442\u0440") << 0;
    QTest::newRow("string with a blank inside only") << 5 << QString::fromUtf8("a\u00a0b") << QString::fromUtf8("a\u00a0b") << 0;
    QTest::newRow("date between blanks") << 6 << QString::fromUtf8("\t01.01.2014\u00a0") << day << 0;
    // These are the Arabic-Indic digits of 01.01.2014.
    QTest::newRow("date in other digits") << 6 << QString::fromUtf8("\u0660\u0661.\u0660\u0661.\u0662\u0660\u0661\u0664")
                                          << day << 0;
    QTest::newRow("date with more after it") << 6 << "01.01.2014x" << "0" << int(CsvImport::NotADate);
    QTest::newRow("time between blanks") << 12 << " 23:59 " << "2359" << 0;
    QTest::newRow("time out of range") << 12 << "24:00" << "" << int(CsvImport::NotATime);
    // Each item is trimmed, the two empty ones are dropped and quotes are doubled, which leaves a,
    // b and ""c"".
    QTest::newRow("combination with blanks and empty items") << 11 << " a ,, b ,\"c\" , " << "#a##b##\"\"c\"\"#" << 0;
    QTest::newRow("combination beyond ASCII") << 11 << QString::fromUtf8("\u00e9t\u00e9,\u00a0hiver")
                                              << QString::fromUtf8("#\u00e9t\u00e9##hiver#") << 0;
    // Unlike a string, the text of a link keeps its outer blanks; only the break is replaced and
    // reported.
    QTest::newRow("object text with a line break") << 7 << " a\nb " << " a  b " << int(CsvImport::LineBreak);
}

void TestCsvExchange::preparedValues()
{
    QFETCH(int, fieldId);
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QFETCH(int, problem);
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    CsvImport::Problem found = CsvImport::NoProblem;
    QCOMPARE(reader.prepare(m_structure.clients.fieldById(fieldId), value, &found), stored);
    QCOMPARE(int(found), problem);
}

void TestCsvExchange::numbersReadAsTheLocaleReadsThem_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany);
    QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia);
    QTest::newRow("ar_EG") << QLocale(QLocale::Arabic, QLocale::Egypt);
    QTest::newRow("C") << QLocale::c();
}

void TestCsvExchange::numbersReadAsTheLocaleReadsThem()
{
    // A number of the file is what the locale reads (or else the C locale), written with the
    // field's two decimals, rounded as it reads ("1,005" is 1.01): the plain ones are read digit
    // by digit, the rest by QLocale.
    QFETCH(QLocale, locale);
    // Replaces the German locale set by init(); cleanup() puts the C locale back after each row.
    QLocale::setDefault(locale);
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    const omField *sum = m_structure.clients.fieldById(9);
    // The same text may read differently by locale: "1.234,5" is a number in German, "1,234.5" in
    // American English. The pair U+0661 U+0662 is 12 in Arabic-Indic digits.
    const QStringList raws{"12", "-0.25", "0,5", "0.125", "1,005", "007", "-0", "-0.00", "1e3", " 12 ", "12.345",
                           "1.234,5", "1,234.5", "99999999999.99", "999999999999.99", "100000000000000000000", "+7",
                           "0", "-", ".5", "5.", QString::fromUtf8("\u0661\u0662"), QString::fromUtf8("1\u00a0234,5"),
                           "ten", ""};
    for (const QString &raw : raws) {
        const QString text = raw.trimmed();
        bool ok = false;
        double number = locale.toDouble(text, &ok);
        if (!ok)
            number = QLocale::c().toDouble(text, &ok);
        // A text that neither locale reads counts as 0 and is expected as 0.00.
        const QString expected = DecimalRound::fixed(ok ? number : 0, 2);
        CsvImport::Problem problem = CsvImport::NoProblem;
        const QString stored = reader.prepare(sum, raw, &problem);
        QVERIFY2(stored == expected, qPrintable(QString("'%1': '%2' != '%3'").arg(raw, stored, expected)));
        // An empty text is no number to QLocale either, but the import must not report it, hence
        // the second condition.
        QCOMPARE(problem == CsvImport::NotANumber, !ok && !text.isEmpty());
    }
}

void TestCsvExchange::exportedFileImportsAsStored()
{
    // What the export writes, the import stores as it was: every importable kind, values with
    // the separator or quotes in their display form, in the de_DE locale with "," separating.
    const QList<int> ids{5, 6, 7, 9, 10, 11, 12};
    const QList<QStringList> stored{
        {"Ann", QString::number(day2014), "Minsk", "1234.50", "1", "#vip##new#", "0905"},
        {"Say \"hi\"", "0", "", "-0.25", "0", "", "2359"},
        {"", QString::number(day2014 + 400), "O\"Neil", "0.00", "", "#a#", ""},
    };
    // No stored value here holds a comma, so each joined line can be cut back into seven values.
    // The commas that need quotes appear only in displayed forms such as 1234,50 and "vip, new".
    QStringList lines;
    for (const QStringList &row : stored)
        lines << row.join(',');
    QTemporaryDir folder;
    const QString path = folder.filePath("clients.csv");
    QString error;
    QVERIFY(CsvWriter(&m_structure, &m_structure.clients, m_structure.fields(ids), ",").write(path, lines.join(QLatin1Char('\n')).toUtf8(), &error));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));

    CsvImport reader(&m_structure.clients, ",", "dd.MM.yyyy");
    reader.setText(QString::fromUtf8(file.readAll()));
    const CsvImport::Text text = reader.importText(-1);
    QCOMPARE(text.error, QString());
    QCOMPARE(text.problems, 0);
    QStringList expected{"-1", "N.Name,Born,City,Sum,Status,Groups,Start"};
    for (QStringList row : stored) {
        // The import text has each quotation mark doubled and otherwise equals the stored values.
        // row is a copy, so the list itself stays unchanged.
        row.replaceInStrings("\"", "\"\"");
        expected << row.join(',');
    }
    QCOMPARE(text.text, expected.join('\n') + '\n');
}

void TestCsvExchange::lineBreaksInTheImportText_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line"); // the record's line of the import text
    QTest::addColumn<int>("lineBreaks");
    // CRLF and a line feed alike become one carriage return, and as nothing is lost nothing is
    // counted.
    QTest::newRow("a multi-line text keeps its breaks") << true << "N.Name;Notes\nAnn;\"2026\r\n27\nend\"\n"
                                                         << "Ann;2026\r27\rend" << 0;
    // With keeping turned off, even Notes gets two blanks for the break, and one value is counted.
    QTest::newRow("where the engine may not read them, blanks and told")
        << false << "N.Name;Notes\nAnn;\"2026\n27\"\n" << "Ann;2026  27" << 1;
    QTest::newRow("a one-line text: blanks and told") << true << "N.Name;Notes\n\"Ann\nLee\";x\n" << "Ann  Lee;x" << 1;
    QTest::newRow("a break at the end only: nothing lost") << true << "N.Name;Notes\n\"Ann\n\";x\n" << "Ann;x" << 0;
}

// A quoted value with a line break: a multi-line text keeps the break (a carriage return of its
// own in the import text, whose lines end in "\n"); in a one-line field the break becomes two
// blanks and is counted among the values the user is told of.
void TestCsvExchange::lineBreaksInTheImportText()
{
    QFETCH(bool, keep);
    QFETCH(QString, file);
    QFETCH(QString, line);
    QFETCH(int, lineBreaks);
    CsvImport reader(&m_structure.clients, ";", "dd.MM.yyyy");
    reader.setKeepLineBreaks(keep);
    reader.setText(file);
    const CsvImport::Text text = reader.importText(-1);
    QCOMPARE(text.error, QString());
    QCOMPARE(text.text, "-1\nN.Name;Notes\n" + line + "\n");
    QCOMPARE(text.problemCounts.lineBreaks, lineBreaks);
    // The total equals the count of line breaks, so no other problem was reported.
    QCOMPARE(text.problems, lineBreaks);
}

VEXA_TEST_MAIN(TestCsvExchange)
#include "tst_csvExchange.moc"
