/*
 * Drives Word and Excel automation calls through OfficeObject and checks the resulting text,
 * positions, cells, clipboard and saved files. Test rows name a kind: "fake" puts the recording
 * backend in place, while a file suffix opens a fixture template with no backend set, and both are
 * held to the same expected values. Application sets up and takes down that choice around each
 * test that uses it, so the backend has to be set before its OfficeObject is made and cleared
 * after it is gone. The last two tests start from empty documents, without Application, and look
 * at what was saved. Positions in Word are character offsets that match indexes into the text read
 * from Content, which is why so many expectations are worked out with indexOf and size.
 */
#include "MessageCatcher.h"
#include "RecordingOfficeBackend.h"
#include "officeTestMain.h"

#include "office/CalcAutomation.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeFind.h"
#include "office/OfficeObject.h"

#include <QRegularExpression>

#include <QImage>
#include <QTemporaryDir>

namespace {

// Four paragraphs, read back from Word with "\r" where this has "\n" and with no mark after the
// last. The tests lean on its details: two placeholders that differ only in case, a literal ^&,
// three [x] in one paragraph and two [pic] in the last. The offsets are 0, 27, 63 and 89 for the
// paragraph starts, so a changed character moves the numbers used below.
const QString wordText = QStringLiteral("Dear [Name], [name] stays.\nFind ^& and [String(x=1?a:b)] here.\n"
                                        "[x] one [x] two [x] three\nPicture [pic] and [pic]");

// Each inner list is a row. The first sheet fills A1 to B3 with brackets everywhere but in A2, and
// its tilde and star are there for the escape cases; the second sheet has its only placeholder in
// B2, away from A1, so a picture put in the wrong cell shows.
const RecordingOfficeBackend::Sheets excelSheets = {
    {{"[Title]", "[title]"}, {"x", "[a~b]"}, {"[a*b]", "[Title] again"}},
    {{"plain", ""}, {"", "[x]"}},
};

// The Word or Excel application on the recording office ("fake") or on the program's office
// with a template of that suffix; the template's path comes back.
class Application
{
public:
    // The backend is made current before the OfficeObject is created, so that the object starts on
    // it. The recording backend gets its templates under made-up paths that are never read from
    // disk; the other kinds build a fixture path from control and suffix, so Word with "dot" gives
    // word.dot and Excel with "xlt" gives excel.xlt.
    Application(const QString &control, const QString &kind)
    {
        const bool word = control == QLatin1String("Word.Application");
        if (kind == QLatin1String("fake")) {
            path = word ? QStringLiteral("/templates/fake.dotx") : QStringLiteral("/templates/fake.xltx");
            fake.texts.insert(path, wordText);
            fake.sheets.insert(path, excelSheets);
            OfficeBackend::setCurrent(&fake);
        } else {
            path = QStringLiteral(VEXA_OFFICE_FIXTURES "/%1.%2").arg(word ? "word" : "excel", kind);
        }
        app = std::make_unique<OfficeObject>(control);
    }
    // Runs also when a failed QVERIFY leaves the test early, so no backend stays current for the
    // next test. The order matters: Quit needs the application, the application must go while its
    // backend is still current, and the backend is a member that dies right after this body.
    ~Application()
    {
        if (!app->isNull())
            app->dynamicCall("Quit()");
        app.reset();
        OfficeBackend::setCurrent(nullptr);
    }
    // Guards the checks on recorded calls, which only the recording backend can answer.
    bool isFake() const { return fake.isConnected(); }
    // A new document or workbook from the template.
    OfficeObject *add() const
    {
        // The path is read at the time of the call, not at construction, so a test may put another
        // template in path first. The result can be null, as it is for a template that does not
        // exist, and callers check it before use.
        if (app->control() == QLatin1String("Word.Application"))
            return app->querySubObject("Documents()")->querySubObject("Add(QVariant)", path);
        return app->querySubObject("Workbooks")->querySubObject("Add(const QString&)", path);
    }

    // Declared before app, so it is destroyed after it. Tests read its calls list directly.
    RecordingOfficeBackend fake;
    // Public and changeable: the table tests replace it with the wordtable fixture between
    // construction and add().
    QString path;
    std::unique_ptr<OfficeObject> app;
};

// For tests whose expectations do not depend on the kind: one row per kind and no other column.
// The test then fetches just "kind".
void addKinds(const QStringList &kinds)
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : kinds)
        QTest::newRow(qPrintable(kind)) << kind;
}

// The tag joins both parts, as in "dotx: whole word", so the same case stays distinguishable for
// each kind. The caller streams the remaining columns into the returned row, in the order in which
// they were added.
QTestData &kindRow(const QString &kind, const char *name)
{
    return QTest::newRow(qPrintable(kind + ": " + name)) << kind;
}

// Builds the arguments by position in the order of Word's Find.Execute, so these eleven values
// have to stay in step with the eleven parameters in execute11. In the calls below wrap 0 stops at
// the end of the range, replace 1 changes one match and replace 2 changes all of them.
QVariantList execute(const QString &what, bool matchCase, bool wholeWord, int wrap, const QString &with, int replace)
{
    return {what, matchCase, wholeWord, false, false, false, true, wrap, false, with, replace};
}

// The template with a table: text before, in and after it, as Word reads it.
const QString tableText = QStringLiteral("Head [Rows...]\r[A]\r\ax [B] y\r\atwo\rlines\r\a[...Rows]\r\a"
                                         "[C] after the table\r[End]");

// The signature has one QVariant for each value that execute() returns. Adding an argument to one
// means adding it to the other.
const char *const execute11 = "Execute(QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, QVariant, "
                              "QVariant, QVariant, QVariant, QVariant)";

// A marker found as the documents find their list markers: its range, grown by the paragraph
// mark (or cell end) that stands right behind it; the range's text.
QString findMarker(OfficeObject *document, const QString &marker, int *start, int *end)
{
    // Each lookup takes the whole document again. A search that succeeds narrows content to its
    // match, which is why Start and End can be read from content right afterwards, and why the
    // second search goes on behind the marker.
    OfficeObject *content = document->querySubObject("Content");
    OfficeObject *find = content->querySubObject("Find");
    // With exact set, the text is matched as it stands; the search for "^p" passes false, because
    // there the caret code has to mean a paragraph mark.
    const auto search = [find](const QString &text, bool exact) { return OfficeFind::wordFind(find, text, 1, exact); };
    if (!search(marker, true))
        return QString();
    *start = content->property("Start").toInt();
    *end = content->property("End").toInt();
    // The next paragraph mark counts only when it touches the marker. For [Rows...] the marker
    // ends at 14 and the mark at 15, so the end grows to 15; for [B] the marker ends at 25 and the
    // next mark at 28, so the end stays. With no mark left, as behind [End], the search fails and
    // the end stays too.
    if (search("^p", false) && content->property("End").toInt() - *end == 1)
        *end = content->property("End").toInt();
    // Read through a new range, since content may by now stand on a paragraph mark further on.
    // When the marker is missing the function has already returned a null string and left start
    // and end untouched, so callers check isNull() or compare the text.
    return document->querySubObject("Range(QVariant,QVariant)", *start, *end)->property("Text").toString();
}

} // namespace

// QtTest runs the private slots in the order they are declared, calling each _data function before
// the test of the same name, once for its table. The tests share nothing but the picture; each
// opens its own application and document.
class TestOfficeStandIns : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void wordReplacesExactly_data();
    void wordReplacesExactly();
    void wordFindsOnAndReplacesInsideARange_data();
    void wordFindsOnAndReplacesInsideARange();
    void wordPicturesTakeThePlaceholdersPlace_data();
    void wordPicturesTakeThePlaceholdersPlace();
    void wordCountsTablesInDocumentOrder_data();
    void wordCountsTablesInDocumentOrder();
    void wordRangesAroundATable_data();
    void wordRangesAroundATable();
    void excelFindsByRowsAndComesBack_data();
    void excelFindsByRowsAndComesBack();
    void excelReplacesLiterally_data();
    void excelReplacesLiterally();
    void excelPicturesGoToTheActiveCell_data();
    void excelPicturesGoToTheActiveCell();
    void wordCopiesAndPastesInsideTheOffice_data();
    void wordCopiesAndPastesInsideTheOffice();
    void wordDeletesCharactersBesideTheInsertionPoint_data();
    void wordDeletesCharactersBesideTheInsertionPoint();
    void excelRowsAreCopiedInsertedAndDeleted_data();
    void excelRowsAreCopiedInsertedAndDeleted();
    void excelFindsAndReplacesInsideABlock_data();
    void excelFindsAndReplacesInsideABlock();
    void wordCopiesDeletesAndPastesRanges_data();
    void wordCopiesDeletesAndPastesRanges();
    void excelCopiesInsertsAndDeletesRows();
    void missingTemplatesAndMembersGiveNothing();
    void quitClosesWhatWasNotShown();
    void newDocumentsTakeTextsTablesAndCells();
    void newWorkbooksTakeStringCells();

private:
    // Holds the picture for the whole run and removes it from disk when the test object goes.
    QTemporaryDir m_dir;
    QString m_picture;
};

// Writes the one image that both picture tests insert. If saving fails here, QtTest runs none of
// the test functions, so a missing picture cannot pass for a fault in the insertion.
void TestOfficeStandIns::initTestCase()
{
    QImage image(100, 40, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    m_picture = m_dir.filePath("picture.png");
    QVERIFY(image.save(m_picture));
}

// Each row replaces all matches with one call. "found" is what Execute has to return, and
// "expected" is just a stretch of the text around the place, long enough to show that the
// neighbours were left alone: with case kept, [Name] is still there beside the replaced [name].
void TestOfficeStandIns::wordReplacesExactly_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("what");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QString>("with");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("expected"); // a part of the text afterwards
    for (const QString kind : {"fake", "dotx", "dot"}) {
        const auto row = [&kind](const char *name) -> QTestData & { return kindRow(kind, name); };
        row("case kept") << "[name]" << true << false << "Ann" << true << "Dear [Name], Ann stays.";
        row("case ignored when asked") << "[name]" << false << false << "Ann" << true << "Dear Ann, Ann stays.";
        row("^& is literal") << "^&" << true << false << "amp" << true << "Find amp and";
        row("conditional placeholder") << "[String(x=1?a:b)]" << true << false << "b" << true << "Find ^& and b here.";
        // Codes in the replacement are read in part: ^p becomes a paragraph mark and ^^ a single
        // caret, while ^& comes out as two plain characters. So A^pB^^C^& is stored as A, a
        // paragraph mark, then B^C^&.
        row("^p and ^^ in the replacement") << "[Name]" << true << false << "A^pB^^C^&" << true
                                            << "Dear A\rB^C^&, [name] stays.";
        row("whole word") << "one" << true << true << "1" << true << "[x] 1 [x] two";
        // "tay" occurs inside "stays", so only the whole-word flag keeps it from matching; the
        // call has to return false and the sentence has to stay as it was.
        row("part of a word is no whole word") << "tay" << true << true << "x" << false << "[name] stays.";
    }
}

void TestOfficeStandIns::wordReplacesExactly()
{
    QFETCH(QString, kind);
    QFETCH(QString, what);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QString, with);
    QFETCH(bool, found);
    QFETCH(QString, expected);
    Application word("Word.Application", kind);
    QVERIFY(!word.app->isNull());
    OfficeObject *document = word.add();
    QVERIFY(document);
    // The search runs from the selection with wrap 0, so it relies on a new document having its
    // selection at the start. Were it further on, the first paragraph's cases would find nothing.
    OfficeObject *find = word.app->querySubObject("Selection")->querySubObject("Find");
    QVERIFY(find);
    QVariantList arguments = execute(what, matchCase, wholeWord, 0, with, 2);
    QCOMPARE(find->dynamicCall(execute11, arguments).toBool(), found);
    // The text is read through Content and not through the selection, which a replacement may have
    // moved.
    const QString text = document->querySubObject("Content")->property("Text").toString();
    QVERIFY2(text.contains(expected), qPrintable(text));
}

void TestOfficeStandIns::wordFindsOnAndReplacesInsideARange_data()
{
    addKinds({"fake", "dotx", "dot"});
}

// Covers three ways a search is bounded: by the selection it starts from, by wrapping, and by the
// range it belongs to. firstX is 63 and three is 83 in the shared text, and the later offsets are
// worked out from these two.
void TestOfficeStandIns::wordFindsOnAndReplacesInsideARange()
{
    QFETCH(QString, kind);
    Application word("Word.Application", kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    const QString text = document->querySubObject("Content")->property("Text").toString();
    const int firstX = text.indexOf("[x]");
    const int three = text.indexOf("three");
    QVERIFY(firstX > 0 && three > firstX);

    // From the start the search goes on to the first [x] and selects it.
    OfficeObject *selection = word.app->querySubObject("Selection");
    // The same find and selection objects serve the next steps too: they follow the selection when
    // a range selects something else, and the Text set once stays in force for the following
    // Execute calls.
    OfficeObject *find = selection->querySubObject("Find");
    find->setProperty("Text", "[x]");
    QVERIFY(find->dynamicCall("Execute()").toBool());
    QCOMPARE(selection->querySubObject("Range")->property("Start").toInt(), firstX);
    QCOMPARE(selection->querySubObject("Range")->property("End").toInt(), firstX + 3);

    // From the end it finds nothing, unless it wraps.
    document->querySubObject("Range(QVariant,QVariant)", text.size(), text.size())->dynamicCall("Select()");
    QVERIFY(!find->dynamicCall("Execute()").toBool());
    // Only Wrap changes between the failing and the succeeding call, with the selection still at
    // the end of the document, so the hit at 63 can only come from going round.
    find->setProperty("Wrap", 1);
    QVERIFY(find->dynamicCall("Execute()").toBool());
    QCOMPARE(selection->querySubObject("Range")->property("Start").toInt(), firstX);

    // Inside a range: one replacement, then all of the range's, none after it.
    OfficeObject *range = document->querySubObject("Range(QVariant,QVariant)", firstX, three);
    // The range covers two whole [x] and the third one up to just before "three". After one
    // replacement the range itself has shrunk to the match, so its text is "Y" and no longer the
    // whole stretch.
    QVariantList one = execute("[x]", true, false, 0, "Y", 1);
    QVERIFY(range->querySubObject("Find")->dynamicCall(execute11, one).toBool());
    QCOMPARE(range->property("Text").toString(), QString("Y"));
    // The text is two characters shorter now; the range ends before the third [x].
    range = document->querySubObject("Range(QVariant,QVariant)", firstX, three - 2 - 4);
    // The new range runs from 63 to 83 - 2 - 4 = 77: two characters went with the first
    // replacement and four more leave out the third "[x] ". Its text is "Y one [x] two ", so
    // replace all has a single match inside and must not reach the [x] that starts right at its
    // end.
    QVariantList all = execute("[x]", true, false, 0, "Z", 2);
    QVERIFY(range->querySubObject("Find")->dynamicCall(execute11, all).toBool());
    const QString after = document->querySubObject("Content")->property("Text").toString();
    QVERIFY2(after.contains("Y one Z two [x] three"), qPrintable(after));
    // After replacing all, the range still covers its whole stretch and has shrunk with it from 14
    // to 12 characters, unlike after a single replacement.
    QCOMPARE(range->property("Text").toString(), QString("Y one Z two "));
}

void TestOfficeStandIns::wordPicturesTakeThePlaceholdersPlace_data()
{
    addKinds({"fake", "dotx", "dot"});
}

// Repeats search and insertion until no placeholder is left. The found text is the selection, and
// AddPicture on the selection puts the picture in its place, so each round uses up one [pic].
void TestOfficeStandIns::wordPicturesTakeThePlaceholdersPlace()
{
    QFETCH(QString, kind);
    Application word("Word.Application", kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    OfficeObject *selection = word.app->querySubObject("Selection");
    OfficeObject *find = selection->querySubObject("Find");
    OfficeObject *shapes = selection->querySubObject("InlineShapes");
    find->dynamicCall("ClearFormatting()");
    find->setProperty("Text", "[pic]");
    find->setProperty("Wrap", 1);
    int pictures = 0;
    // Since the search wraps, a picture that did not replace its placeholder would let the same
    // [pic] be found for ever; the limit of 5 ends that, and the comparison with 2 then fails.
    while (find->dynamicCall("Execute()").toBool() && pictures < 5) {
        QVERIFY(shapes->dynamicCall("AddPicture(QString,QVariant,QVariant)", m_picture, false, true).toBool());
        ++pictures;
    }
    QCOMPARE(pictures, 2);
    const QString text = document->querySubObject("Content")->property("Text").toString();
    QVERIFY2(text.contains("[x] three\rPicture ") && !text.contains("[pic]"), qPrintable(text));
    if (word.isFake())
        QCOMPARE(word.fake.calls.filter("picture " + m_picture).size(), 2);
}

// Every row gives a marker and the text its range has after findMarker has grown it. There is no
// recording kind here, because that backend is given no template with a table. A marker that ends
// its cell gains the "\r" but not the "\a" behind it.
void TestOfficeStandIns::wordCountsTablesInDocumentOrder_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("marker");
    QTest::addColumn<QString>("found");
    for (const QString kind : {"dotx", "dot"}) {
        kindRow(kind, "ending a paragraph") << "[Rows...]" << "[Rows...]\r";
        kindRow(kind, "alone in a cell") << "[A]" << "[A]\r";
        kindRow(kind, "inside a cell") << "[B]" << "[B]";
        kindRow(kind, "ending a cell") << "[...Rows]" << "[...Rows]\r";
        kindRow(kind, "followed by text after the table") << "[C]" << "[C]";
        kindRow(kind, "the last text") << "[End]" << "[End]";
    }
}

void TestOfficeStandIns::wordCountsTablesInDocumentOrder()
{
    QFETCH(QString, kind);
    QFETCH(QString, marker);
    QFETCH(QString, found);
    Application word("Word.Application", kind);
    word.path = QStringLiteral(VEXA_OFFICE_FIXTURES "/wordtable.%1").arg(kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    // Checked first, because the positions below are compared with indexes into tableText. A cell
    // end takes two positions there, "\r" and "\a", so [C] behind the table starts at 51.
    QCOMPARE(document->querySubObject("Content")->property("Text").toString(), tableText);
    int start = -1;
    int end = -1;
    QCOMPARE(findMarker(document, marker, &start, &end), found);
    QCOMPARE(start, tableText.indexOf(marker));
    QCOMPARE(end, start + found.size());
}

void TestOfficeStandIns::wordRangesAroundATable_data()
{
    addKinds({"dotx", "dot"});
}

// Uses the two list markers as the program's lists would: what lies between them is the part to
// repeat, and the part with both markers is what gets taken out. Then it changes that region and
// looks at the text behind it.
void TestOfficeStandIns::wordRangesAroundATable()
{
    QFETCH(QString, kind);
    Application word("Word.Application", kind);
    word.path = QStringLiteral(VEXA_OFFICE_FIXTURES "/wordtable.%1").arg(kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    int s1 = -1, e1 = -1, s2 = -1, e2 = -1;
    QVERIFY(!findMarker(document, "[Rows...]", &s1, &e1).isNull());
    QVERIFY(!findMarker(document, "[...Rows]", &s2, &e2).isNull());
    // Start of the first marker before the end of the second, here 5 and 50. The grown ends are 15
    // for the first marker and 50 for the second.
    QVERIFY(s1 < e2);
    const auto textOf = [document](int start, int end) {
        return document->querySubObject("Range(QVariant,QVariant)", start, end)->property("Text").toString();
    };
    // From 15 to 40: the first marker's paragraph mark belongs to the marker and is left out, and
    // the last cell end before the closing marker is kept. The second comparison runs from 5 to 50
    // and stops between the "\r" and the "\a" of the closing marker's cell.
    QCOMPARE(textOf(e1, s2), QString("[A]\r\ax [B] y\r\atwo\rlines\r\a"));
    QCOMPARE(textOf(s1, e2), QString("[Rows...]\r[A]\r\ax [B] y\r\atwo\rlines\r\a[...Rows]\r"));

    // A replacement inside a cell moves what follows the table.
    OfficeObject *region = document->querySubObject("Range(QVariant,QVariant)", e1, s2);
    // "Bee^pBoo" becomes seven characters with a paragraph mark inside the cell, four more than
    // [B]. [C] must therefore be found at 55 instead of 51, which shows that positions are counted
    // anew after an edit.
    QVariantList once = execute("[B]", true, false, 0, "Bee^pBoo", 1);
    QVERIFY(region->querySubObject("Find")->dynamicCall(execute11, once).toBool());
    QString expected = tableText;
    expected.replace("[B]", "Bee\rBoo");
    QCOMPARE(document->querySubObject("Content")->property("Text").toString(), expected);
    int start = -1;
    int end = -1;
    QCOMPARE(findMarker(document, "[C]", &start, &end), QString("[C]"));
    QCOMPARE(start, expected.indexOf("[C]"));

    // A range over the bounds of a cell changes nothing.
    OfficeObject *across = document->querySubObject("Range(QVariant,QVariant)", expected.indexOf("y"),
                                                    expected.indexOf("two") + 1);
    across->setProperty("Text", "gone");
    QCOMPARE(document->querySubObject("Content")->property("Text").toString(), expected);
}

void TestOfficeStandIns::excelFindsByRowsAndComesBack_data()
{
    addKinds({"fake", "xltx", "xlt"});
}

// Walks through the hits with Find and FindNext. Going by rows from A1, the search starts behind
// that cell, so A1 is reported last: B1, B2, A3, B3, A1, with A2 skipped because its "x" has no
// bracket.
void TestOfficeStandIns::excelFindsByRowsAndComesBack()
{
    QFETCH(QString, kind);
    Application excel("Excel.Application", kind);
    OfficeObject *book = excel.add();
    QVERIFY(book);
    OfficeObject *sheets = book->querySubObject("Worksheets");
    QCOMPARE(sheets->dynamicCall("Count()").toInt(), 2);
    // Sheets are numbered from 1, and a number past the last sheet gives a null pointer instead of
    // some other sheet.
    QVERIFY(!sheets->querySubObject("Item( int )", 3));
    OfficeObject *sheet = sheets->querySubObject("Item( int )", 1);
    OfficeObject *cells = sheet->querySubObject("Cells()");
    OfficeObject *a1 = sheet->querySubObject("Range(const QVariant&)", "A1");
    OfficeObject *found = cells->querySubObject("Find(QVariant,QVariant,QVariant)", "[", a1->asVariant(), -4163);
    QStringList order;
    // FindNext comes round to the first hit instead of ending, so the loop stops when it sees row
    // 1, column 2 again. The limit of 10 keeps a search that never returns there from hanging the
    // test.
    while (found && order.size() < 10) {
        order << QStringLiteral("%1:%2").arg(found->property("Row").toInt()).arg(found->property("Column").toInt());
        found = cells->querySubObject("FindNext(QVariant)", found->asVariant());
        if (found && found->property("Row").toInt() == 1 && found->property("Column").toInt() == 2)
            break;
    }
    QCOMPARE(order, QStringList({"1:2", "2:2", "3:1", "3:2", "1:1"}));
    OfficeObject *second = sheets->querySubObject("Item( int )", 2)->querySubObject("Cells()");
    QVERIFY(!second->querySubObject("Find(QVariant)", "nothing here"));
}

void TestOfficeStandIns::excelReplacesLiterally_data()
{
    // The arguments are passed on just as listed: what, with, 2 for a part of the cell or 1 for
    // the whole cell, a further value and then MatchCase. In "expected" A2 is left out, since its
    // "x" plays no part in any row.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantList>("arguments");
    QTest::addColumn<QStringList>("expected"); // A1, B1, B2, A3, B3 afterwards
    for (const QString kind : {"fake", "xltx", "xlt"}) {
        const auto row = [&kind](const char *name) -> QTestData & { return kindRow(kind, name); };
        row("case kept") << QVariantList{"[Title]", "T", 2, 1, true}
                         << QStringList{"T", "[title]", "[a~b]", "[a*b]", "T again"};
        row("case ignored without MatchCase") << QVariantList{"[Title]", "T", 2, 1}
                                              << QStringList{"T", "T", "[a~b]", "[a*b]", "T again"};
        row("whole cells only") << QVariantList{"[Title]", "T", 1, 1, true}
                                << QStringList{"T", "[title]", "[a~b]", "[a*b]", "[Title] again"};
        // A tilde takes the next character literally, so "[a~~b]" stands for the cell text "[a~b]"
        // and "[a~*b]" for "[a*b]". The row with "[a~b]" shows that before an ordinary letter the
        // tilde stands for itself.
        row("~~ is a tilde") << QVariantList{"[a~~b]", "tilde", 2, 1, true}
                             << QStringList{"[Title]", "[title]", "tilde", "[a*b]", "[Title] again"};
        row("~* is a star") << QVariantList{"[a~*b]", "star", 2, 1, true}
                            << QStringList{"[Title]", "[title]", "[a~b]", "star", "[Title] again"};
        row("a lone tilde stays a tilde") << QVariantList{"[a~b]", "x", 2, 1, true}
                                          << QStringList{"[Title]", "[title]", "x", "[a*b]", "[Title] again"};
        // Eight arguments with both texts empty: the call has to succeed and leave each listed
        // cell as it was.
        row("formats only") << QVariantList{"", "", 2, 1, false, false, true, true}
                            << QStringList{"[Title]", "[title]", "[a~b]", "[a*b]", "[Title] again"};
    }
}

void TestOfficeStandIns::excelReplacesLiterally()
{
    QFETCH(QString, kind);
    QFETCH(QVariantList, arguments);
    QFETCH(QStringList, expected);
    Application excel("Excel.Application", kind);
    OfficeObject *book = excel.add();
    QVERIFY(book);
    OfficeObject *sheet = book->querySubObject("Worksheets")->querySubObject("Item( int )", 1);
    QStringList parameters;
    // The rows pass four, five or eight arguments, so the signature is built to the same length.
    // Four arguments give "Replace(QVariant, QVariant, QVariant, QVariant)", which is how
    // MatchCase gets left out.
    for (int i = 0; i < arguments.size(); ++i)
        parameters << "QVariant";
    const QString member = QStringLiteral("Replace(%1)").arg(parameters.join(", "));
    QVERIFY(sheet->querySubObject("Cells()")->dynamicCall(member.toLatin1().constData(), arguments).toBool());
    QStringList cells;
    for (const char *address : {"A1", "B1", "B2", "A3", "B3"})
        cells << sheet->querySubObject("Range(const QVariant&)", address)->dynamicCall("Value()").toString();
    QCOMPARE(cells, expected);
}

void TestOfficeStandIns::excelPicturesGoToTheActiveCell_data()
{
    addKinds({"fake", "xltx", "xlt"});
}

// Insert takes no position, so the picture goes to the active cell of the active sheet. Hence the
// order: activate the sheet, find the placeholder, activate its cell, empty it, then insert.
void TestOfficeStandIns::excelPicturesGoToTheActiveCell()
{
    QFETCH(QString, kind);
    Application excel("Excel.Application", kind);
    OfficeObject *book = excel.add();
    QVERIFY(book);
    OfficeObject *sheet = book->querySubObject("Worksheets")->querySubObject("Item( int )", 2);
    sheet->dynamicCall("Activate()");
    OfficeObject *cell = sheet->querySubObject("Cells()")->querySubObject("Find(QVariant)", "[x]");
    QVERIFY(cell);
    QVERIFY(cell->dynamicCall("Activate()").toBool());
    cell->dynamicCall("SetValue(QVariant)", QString());
    QVERIFY(sheet->querySubObject("Pictures()")->dynamicCall("Insert(QString)", m_picture).toBool());
    QCOMPARE(sheet->querySubObject("Range(const QVariant&)", "B2")->dynamicCall("Value()").toString(), QString());
    // The recorded place counts from zero: sheet 2, row 2, column 2 appear as 1:1:1. Joining the
    // filtered calls also makes a second picture show up as a failure.
    if (excel.isFake())
        QCOMPARE(excel.fake.calls.filter("picture").join(";"), QString("picture %1 at 1:1:1").arg(m_picture));
}

void TestOfficeStandIns::wordCopiesAndPastesInsideTheOffice_data()
{
    addKinds({"fake", "dotx", "dot"});
}

// A part of the document travels as a list part does: copied, cut out, pasted once per record at
// its place, each copy filled inside itself only.
void TestOfficeStandIns::wordCopiesAndPastesInsideTheOffice()
{
    QFETCH(QString, kind);
    Application word("Word.Application", kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    const QString text = document->querySubObject("Content")->property("Text").toString();
    const QStringList paragraphs = text.split('\r');
    QCOMPARE(paragraphs.size(), 4);
    // The part is the second and third paragraphs with their marks. s is 26 + 1 = 27 and e is 27 +
    // 36 + 26 = 89, so the part has 62 characters and the last paragraph starts where it ends.
    const int s = paragraphs.at(0).size() + 1;
    const int e = s + paragraphs.at(1).size() + 1 + paragraphs.at(2).size() + 1;
    const QString part = text.mid(s, e - s);

    OfficeObject *selection = word.app->querySubObject("Selection");
    document->querySubObject("Range(QVariant,QVariant)", s, e)->dynamicCall("Select()");
    QVERIFY(selection->dynamicCall("Copy()").toBool());
    // The clipboard has "\n" for the paragraph marks that the document gives as "\r", so the part
    // is converted before comparing.
    QCOMPARE(OfficeClipboard::text(), QString(part).replace('\r', '\n'));
    document->querySubObject("Range(QVariant,QVariant)", s, e)->dynamicCall("Delete()");
    QCOMPARE(document->querySubObject("Content")->property("Text").toString(), text.left(s) + text.mid(e));

    for (int i = 0; i < 3; ++i) {
        // For the first round nothing is selected anew: deleting the selected part leaves the
        // selection at s. Later rounds use the empty selection set at the end of this loop.
        OfficeObject *range = selection->querySubObject("Range");
        const int a = range->property("Start").toInt();
        QVERIFY(range->dynamicCall("Paste()").toBool());
        // Paste makes the range cover what it inserted, so its End is where the copy ends. In the
        // first round a is 27 and b is 89.
        const int b = range->property("End").toInt();
        QCOMPARE(b - a, part.size());
        OfficeObject *copy = document->querySubObject("Range(QVariant,QVariant)", a, b);
        copy->dynamicCall("Select()");
        // Replacing is done on a duplicate of the selection's range, bounded to this copy, so that
        // the copies already filled and the text behind keep their contents. Each of the three [x]
        // becomes two characters, as in "#1".
        QVariantList fill = execute("[x]", true, false, 0, QString("#%1").arg(i + 1), 2);
        QVERIFY(selection->querySubObject("Range")->querySubObject("Duplicate()")->querySubObject("Find")
                    ->dynamicCall(execute11, fill).toBool());
        // The copy's range follows its edits: it ends where the next copy goes.
        const int c = copy->property("End").toInt();
        // Three replacements take off one character each: the first copy ends at 86 instead of 89.
        // The next paste must start there; using the old b would put it three characters into the
        // last paragraph.
        QCOMPARE(c, b - 3);
        document->querySubObject("Range(QVariant,QVariant)", c, c)->dynamicCall("Select()");
    }
    // Built from the part by itself: the text before it, three copies with #1, #2 and #3, and the
    // text after it.
    QString expected = text.left(s);
    for (int i = 1; i <= 3; ++i)
        expected += QString(part).replace("[x]", QString("#%1").arg(i));
    expected += text.mid(e);
    QCOMPARE(document->querySubObject("Content")->property("Text").toString(), expected);
}

void TestOfficeStandIns::wordDeletesCharactersBesideTheInsertionPoint_data()
{
    // The sign of "count" gives the direction and "times" the number of calls. Without the
    // placeholder the paragraph starts "Dear , [name]" with the insertion point at 5: two
    // deletions forwards take the comma and the blank, five backwards take "Dear ".
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("times");
    QTest::addColumn<QString>("firstParagraph");
    for (const QString kind : {"fake", "dotx", "dot"}) {
        kindRow(kind, "forwards") << 1 << 2 << "Dear [name] stays.";
        kindRow(kind, "backwards") << -1 << 5 << ", [name] stays.";
        kindRow(kind, "nothing to delete") << 1 << 0 << "Dear , [name] stays.";
    }
}

// The placeholder goes as a Del placeholder does, then characters beside its place one by one.
void TestOfficeStandIns::wordDeletesCharactersBesideTheInsertionPoint()
{
    QFETCH(QString, kind);
    QFETCH(int, count);
    QFETCH(int, times);
    QFETCH(QString, firstParagraph);
    Application word("Word.Application", kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    document->querySubObject("Range(QVariant,QVariant)", 0, 0)->dynamicCall("Select()");
    OfficeObject *selection = word.app->querySubObject("Selection");
    OfficeObject *range = selection->querySubObject("Range");
    // Replacing by an empty string leaves the range empty at the place of the placeholder, so its
    // End, 5, is the insertion point for the deletions.
    QVariantList remove = execute("[Name]", true, false, 0, QString(), 1);
    QVERIFY(range->querySubObject("Find")->dynamicCall(execute11, remove).toBool());
    const int end = range->property("End").toInt();
    document->querySubObject("Range(QVariant,QVariant)", end, end)->dynamicCall("Select()");
    for (int i = 0; i < times; ++i)
        QCOMPARE(selection->dynamicCall("Delete(QVariant,QVariant)", 1, count).toInt(), 1);
    QCOMPARE(document->querySubObject("Content")->property("Text").toString().section('\r', 0, 0), firstParagraph);

    // At the end of the document nothing is left to delete forwards, at its start backwards.
    const int size = document->querySubObject("Content")->property("Text").toString().size();
    selection->dynamicCall("WholeStory()");
    QCOMPARE(selection->property("End").toInt(), size);
    // Collapsing with 0 goes to the end of the selection and with 1 to its start, as the check on
    // Start shows. The deletions return 0 there, the number of characters that went.
    selection->dynamicCall("Collapse(QVariant)", 0);
    QCOMPARE(selection->dynamicCall("Delete(QVariant,QVariant)", 1, 1).toInt(), 0);
    selection->dynamicCall("WholeStory()");
    selection->dynamicCall("Collapse(QVariant)", 1);
    QCOMPARE(selection->property("Start").toInt(), 0);
    QCOMPARE(selection->dynamicCall("Delete(QVariant,QVariant)", 1, -1).toInt(), 0);
    QCOMPARE(document->querySubObject("Content")->property("Text").toString().size(), size);
}

void TestOfficeStandIns::excelRowsAreCopiedInsertedAndDeleted_data()
{
    addKinds({"fake", "xltx", "xlt"});
}

// A band of rows repeated as the list bands are: copied, inserted above itself twice, the top
// copy deleted; then a column hidden.
void TestOfficeStandIns::excelRowsAreCopiedInsertedAndDeleted()
{
    QFETCH(QString, kind);
    Application excel("Excel.Application", kind);
    OfficeObject *book = excel.add();
    QVERIFY(book);
    OfficeObject *sheet = book->querySubObject("Worksheets")->querySubObject("Item( int )", 1);
    // The checks below go through the application's ActiveCell, Range and Rows, which work on the
    // active sheet, so the sheet under test has to be that one.
    sheet->dynamicCall("Activate()");
    // Reads the sheet from A1 to its last used cell, one string per row with the cells joined by
    // "|". A block of several cells gives its Value as a list of rows, and since the last cell is
    // asked for on each call, the list gets longer and shorter with the sheet.
    const auto rows = [&excel]() {
        OfficeObject *app = excel.app.get();
        OfficeObject *last = app->querySubObject("ActiveCell()")->querySubObject("SpecialCells(QVariant)", 11);
        QStringList texts;
        for (const QVariant &row : app->querySubObject("Range(QVariant,QVariant)", "A1", last->asVariant())
                                       ->property("Value")
                                       .toList())
            texts << row.toStringList().join('|');
        return texts;
    };
    const QStringList band{"x|[a~b]", "[a*b]|[Title] again"};

    sheet->querySubObject("Rows(QVariant)", "2:3")->dynamicCall("Select()");
    OfficeObject *selection = excel.app->querySubObject("Selection");
    QVERIFY(selection->dynamicCall("Copy()").toBool());
    // Cells are separated by a tab and each row, the last included, ends with a newline.
    QCOMPARE(OfficeClipboard::text(), QString("x\t[a~b]\n[a*b]\t[Title] again\n"));
    for (int i = 0; i < 2; ++i) {
        // Selecting rows 2 to 3 again makes the copy go in above whatever stands there now. The
        // band is copied only once, so the clipboard has to keep it through the first insertion.
        sheet->querySubObject("Rows(QVariant)", "2:3")->dynamicCall("Select()");
        QVERIFY(excel.app->querySubObject("Selection")->dynamicCall("Insert()").toBool());
    }
    // One title row and three bands. The selection still covers rows 2 to 3, now the topmost copy,
    // and that is what the following Delete removes, leaving five rows.
    QCOMPARE(rows(), QStringList{"[Title]|[title]"} + band + band + band);
    excel.app->querySubObject("Selection")->dynamicCall("Delete()");
    QCOMPARE(rows(), QStringList{"[Title]|[title]"} + band + band);
    excel.app->querySubObject("Rows(QVariant)", "5:5")->dynamicCall("Delete(QVariant)", -4121);
    // Row 5 was the second row of the last band, so the first row of that band is now the end of
    // the sheet.
    QCOMPARE(rows(), QStringList{"[Title]|[title]"} + band + QStringList{band.first()});

    // A single used cell gives its value, not rows.
    OfficeObject *a1 = sheet->querySubObject("Range(QVariant,QVariant)", "A1", "A1");
    QCOMPARE(a1->property("Value").type(), QVariant::String);

    OfficeObject *column = sheet->querySubObject("Columns(QVariant)", 2);
    QVERIFY(!column->property("Hidden").toBool());
    // The state is read back through a newly fetched column, so it must be kept by the sheet and
    // not just by this object; column 1 shows that hiding touches no neighbour.
    column->setProperty("Hidden", true);
    QVERIFY(sheet->querySubObject("Columns(QVariant)", 2)->property("Hidden").toBool());
    QVERIFY(!sheet->querySubObject("Columns(QVariant)", 1)->property("Hidden").toBool());
}

// Every row searches and replaces in the same block. "inside the rows only" is the telling one: A1
// matches [Title] as well, but block 3:3 may report and change B3 alone. In "nothing found" the
// block A2:B2 has no such text, so Find gives null and Replace false.
void TestOfficeStandIns::excelFindsAndReplacesInsideABlock_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QVariantList>("find"); // What, LookAt, MatchCase
    QTest::addColumn<QString>("found");     // row:column, or empty
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QStringList>("expected"); // A1, B1, B2, A3, B3 after replacing by "R"
    for (const QString kind : {"fake", "xltx", "xlt"}) {
        kindRow(kind, "case kept") << "A1:B3" << QVariantList{"[title]", 2, true} << "1:2" << true
                                   << QStringList{"[Title]", "R", "[a~b]", "[a*b]", "[Title] again"};
        kindRow(kind, "whole cells") << "A1:B3" << QVariantList{"[Title]", 1, true} << "1:1" << true
                                     << QStringList{"R", "[title]", "[a~b]", "[a*b]", "[Title] again"};
        kindRow(kind, "inside the rows only") << "3:3" << QVariantList{"[Title]", 2, true} << "3:2" << true
                                              << QStringList{"[Title]", "[title]", "[a~b]", "[a*b]", "R again"};
        kindRow(kind, "a star is no wildcard") << "A1:B3" << QVariantList{"[a~*b]", 2, true} << "3:1" << true
                                               << QStringList{"[Title]", "[title]", "[a~b]", "R", "[Title] again"};
        kindRow(kind, "nothing found") << "A2:B2" << QVariantList{"[Title]", 2, false} << "" << false
                                       << QStringList{"[Title]", "[title]", "[a~b]", "[a*b]", "[Title] again"};
    }
}

void TestOfficeStandIns::excelFindsAndReplacesInsideABlock()
{
    QFETCH(QString, kind);
    QFETCH(QString, block);
    QFETCH(QVariantList, find);
    QFETCH(QString, found);
    QFETCH(bool, replaced);
    QFETCH(QStringList, expected);
    Application excel("Excel.Application", kind);
    OfficeObject *book = excel.add();
    QVERIFY(book);
    OfficeObject *sheet = book->querySubObject("Worksheets")->querySubObject("Item( int )", 1);
    sheet->dynamicCall("Activate()");
    // A block with a column letter, as "A1:B3", is a cell address; one without, as "3:3", names
    // whole rows and has to be asked for through Rows.
    OfficeObject *cells = block.contains(QRegularExpression("[A-Z]"))
                              ? sheet->querySubObject("Range(const QVariant&)", block)
                              : sheet->querySubObject("Rows(QVariant)", block);
    QVERIFY(cells);
    // The search is told to start after the active cell, while the block limits what it may
    // return. The two first values and the last two of "find" land at places 1, 4 and 7, so the
    // order has to match the seven parameters of the call.
    QList<QVariant> arguments{find.at(0), excel.app->querySubObject("ActiveCell()")->asVariant(), -4163, find.at(1), 1, 1,
                              find.at(2)};
    OfficeObject *hit = cells->querySubObject("Find(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant)",
                                              arguments);
    // A null hit is turned into an empty string, so that "nothing found" can be compared like the
    // others.
    QCOMPARE(hit ? QString("%1:%2").arg(hit->property("Row").toInt()).arg(hit->property("Column").toInt()) : QString(),
             found);
    QCOMPARE(cells->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)", find.at(0), "R",
                                find.at(1), 1, find.at(2))
                 .toBool(),
             replaced);
    QStringList texts;
    for (const char *address : {"A1", "B1", "B2", "A3", "B3"})
        texts << sheet->querySubObject("Range(const QVariant&)", address)->dynamicCall("Value()").toString();
    QCOMPARE(texts, expected);
}

void TestOfficeStandIns::wordCopiesDeletesAndPastesRanges_data()
{
    addKinds({"fake", "dotx"});
}

// Copies, deletes and pastes through ranges, without selecting the text first. The clipboard has
// to keep the copied part through the deletion and both pastes.
void TestOfficeStandIns::wordCopiesDeletesAndPastesRanges()
{
    QFETCH(QString, kind);
    Application word("Word.Application", kind);
    OfficeObject *document = word.add();
    QVERIFY(document);
    const auto text = [document] { return document->querySubObject("Content")->property("Text").toString(); };
    // 63 in the shared text; the seven characters from there are "[x] one". It is taken before
    // "Dear " is deleted, since all positions move by 5 afterwards.
    const int from = text().indexOf("[x] one");
    QVERIFY(from > 0);
    document->querySubObject("Range(QVariant,QVariant)", from, from + 7)->dynamicCall("Copy()");
    QCOMPARE(OfficeClipboard::text(), QString("[x] one"));
    // "Dear " goes; the part kept is pasted twice where it stood, each paste covering its copy.
    document->querySubObject("Range(QVariant,QVariant)", 0, 5)->dynamicCall("Delete()");
    OfficeObject *at = document->querySubObject("Range(QVariant,QVariant)", 0, 0);
    at->dynamicCall("Paste()");
    QCOMPARE(at->property("Start").toInt(), 0);
    QCOMPARE(at->property("End").toInt(), 7);
    // Position 7 is the end of the first copy, so the second one follows it directly and [Name],
    // now the start of the old text, comes after 14 characters.
    document->querySubObject("Range(QVariant,QVariant)", 7, 7)->dynamicCall("Paste()");
    QVERIFY2(text().startsWith("[x] one[x] one[Name], [name] stays.\r"), qPrintable(text()));
    // A collapsed selection deletes one character before it, or after it.
    document->querySubObject("Range(QVariant,QVariant)", 7, 7)->dynamicCall("Select()");
    OfficeObject *selection = word.app->querySubObject("Selection");
    // The first call removes the "e" before position 7 and leaves the insertion point at 6; the
    // second removes the "[" that now stands behind it. "[x] one[x] one" thus becomes "[x] onx]
    // one".
    selection->dynamicCall("Delete(QVariant,QVariant)", 1, -1);
    selection->dynamicCall("Delete(QVariant,QVariant)", 1, 1);
    QVERIFY2(text().startsWith("[x] onx] one[Name]"), qPrintable(text()));
}

// Works on the top rows, with the copy inserted above the first row of the sheet, and reaches the
// sheet through ActiveSheet after activating it by number.
void TestOfficeStandIns::excelCopiesInsertsAndDeletesRows()
{
    Application excel("Excel.Application", "xltx");
    OfficeObject *book = excel.add();
    QVERIFY(book);
    book->querySubObject("Worksheets")->querySubObject("Item( int )", 1)->dynamicCall("Activate()");
    OfficeObject *sheet = excel.app->querySubObject("ActiveSheet");
    QVERIFY(sheet);
    QCOMPARE(sheet->property("Index").toInt(), 1);
    const auto cell = [sheet](const char *address) {
        return sheet->querySubObject("Range(const QVariant&)", QString(address))->dynamicCall("Value()").toString();
    };
    sheet->querySubObject("Rows(QVariant)", "1:2")->dynamicCall("Select()");
    excel.app->querySubObject("Selection")->dynamicCall("Copy()");
    QVERIFY2(OfficeClipboard::text().contains("[a~b]"), qPrintable(OfficeClipboard::text()));
    // The copy goes above the rows; they move down by its height.
    sheet->querySubObject("Rows(QVariant)", "1:2")->dynamicCall("Select()");
    excel.app->querySubObject("Selection")->dynamicCall("Insert()");
    // After the insertion rows 1 and 2 are the copy, rows 3 and 4 the originals, and the old row 3
    // has become row 5. One cell from rows 2 to 5 each is joined into a single string, so one
    // comparison shows the whole order.
    QCOMPARE(cell("B2") + cell("A3") + cell("B4") + cell("A5"), QString("[a~b][Title][a~b][a*b]"));
    // Replacing in rows touches no other row; deleting rows moves the rest up.
    sheet->querySubObject("Rows(QVariant)", "3:4")
        ->dynamicCall("Replace(QVariant, QVariant, QVariant, QVariant, QVariant)", "[Title]", "T", 2, 1, true);
    sheet->querySubObject("Rows(QVariant)", "1:2")->dynamicCall("Delete()");
    // Old row 3 with "T" is now row 1. "[Title] again" was in row 5, outside the replaced rows 3
    // to 4, and comes up to row 3 with its placeholder intact.
    QCOMPARE(cell("A1") + cell("B2") + cell("B3"), QString("T[a~b][Title] again"));
    // A row address that is not made of numbers gives a null pointer, and a column to the right of
    // the filled cells can still be asked for and is not hidden.
    QVERIFY(!sheet->querySubObject("Rows(QVariant)", "x:2"));
    QVERIFY(!sheet->querySubObject("Columns(QVariant)", 6)->property("Hidden").toBool());
}

// Failures have to come back as null pointers, invalid values or false, so that callers can test
// for them, with a message for each unknown name.
void TestOfficeStandIns::missingTemplatesAndMembersGiveNothing()
{
    Application word("Word.Application", "fake");
    MessageCatcher catcher;
    QVERIFY(!word.app->querySubObject("Documents()")->querySubObject("Add(QVariant)", "/templates/none.dotx"));
    QVERIFY(!word.app->dynamicCall("NoSuchMember(QVariant)", 1).isValid());
    QVERIFY(!word.app->querySubObject("NoSuchObject"));
    QVERIFY(!word.app->setProperty("NoSuchProperty", 1));
    // Exactly three: the unknown method, object and property. The template that does not exist
    // fails as well, but is not reported in these words.
    QCOMPARE(catcher.messages().filter("has no").size(), 3);
    QVERIFY(word.app->setProperty("Visible", false));
    word.app->setProperty("Caption", "-VexaWord-");
    QCOMPARE(word.app->property("Caption").toString(), QString("-VexaWord-"));
    word.app->querySubObject("Options()")->setProperty("CheckSpellingAsYouType", false);

    // An application name that is not supported gives a null object, and calling members on it is
    // allowed and yields nothing.
    OfficeObject other("Other.Application");
    QVERIFY(other.isNull());
    QVERIFY(!other.dynamicCall("Quit()").isValid());
    QVERIFY(!other.querySubObject("Documents()"));
}

// Makes one workbook before the application becomes visible and opens one after, then quits. The
// complete list of recorded calls is compared, so besides one show followed by one close nothing
// else may happen.
void TestOfficeStandIns::quitClosesWhatWasNotShown()
{
    Application excel("Excel.Application", "fake");
    OfficeObject *books = excel.app->querySubObject("Workbooks");
    QVERIFY(books->querySubObject("Add(const QString&)", excel.path));
    excel.app->setProperty("Visible", true);
    QVERIFY(books->querySubObject("Open(QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,QVariant,"
                                  "QVariant,QVariant)",
                                  excel.path, 1, false, 5, QString(), QString(), true, 2));
    excel.app->dynamicCall("Quit()");
    QCOMPARE(excel.fake.calls, QStringList({"show", "close"}));
}

// Starts from an empty document on the default office, as no backend is set here. Table, cell text
// and following paragraphs are added in turn, and the plain text is compared before saving.
void TestOfficeStandIns::newDocumentsTakeTextsTablesAndCells()
{
    QTemporaryDir out;
    OfficeObject word("Word.Application");
    QVERIFY(word.querySubObject("Documents()")->querySubObject("Add()"));
    OfficeObject *document = word.querySubObject("ActiveDocument()");
    QVERIFY(document);
    OfficeObject *tables = document->querySubObject("Tables()");
    // Adds a table of one row at the end of the document. The range has to be collapsed first,
    // since it otherwise stands for the whole text; a table with no columns is refused with a null
    // pointer.
    const auto addTable = [&](int columns) {
        OfficeObject *range = document->querySubObject("Range()");
        range->dynamicCall("Collapse(QVariant)", 0);
        QList<QVariant> arguments{range->asVariant(), 1, columns};
        return tables->querySubObject("Add(QVariant,QVariant,QVariant)", arguments);
    };
    QVERIFY(!addTable(0));
    OfficeObject *table = addTable(2);
    QVERIFY(table);
    table->querySubObject("Cell(QVariant,QVariant)", 1, 2)->querySubObject("Range()")->dynamicCall("InsertAfter(QString)", "B");
    QVERIFY(!table->querySubObject("Cell(QVariant,QVariant)", 1, 3));
    // "\n" starts a paragraph, as in Word; the range grows over what it was given.
    OfficeObject *range = document->querySubObject("Range()");
    range->dynamicCall("InsertAfter(QString)", "one\n\ntwo");
    QCOMPARE(range->property("Text").toString().right(8), QString("one\r\rtwo"));
    // The first cell is empty and leaves just its end, "\r\a"; the second is "B" with its end;
    // then come the three paragraphs, the middle one empty, with no mark after "two".
    QCOMPARE(document->querySubObject("Content")->property("Text").toString(), QString("\r\aB\r\aone\r\rtwo"));

    // The format code must be the one of the path's suffix.
    const QString dotx = out.filePath("new.dotx");
    // The same code 1 is refused for .dotx and accepted for .dot. The refusal must also leave no
    // file behind, which is checked before the second attempt.
    QList<QVariant> wrong{dotx, 1};
    QVERIFY(!document->dynamicCall("SaveAs(QVariant,QVariant)", wrong).toBool());
    QVERIFY(!QFileInfo::exists(dotx));
    const QString dot = out.filePath("new.dot");
    QList<QVariant> right{dot, 1};
    QVERIFY(document->dynamicCall("SaveAs(QVariant,QVariant)", right).toBool());
    QFile file(dot);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The first four bytes are compared because the name alone would not show which format was
    // written.
    QCOMPARE(file.read(4).toHex(), QByteArray("d0cf11e0"));
    word.dynamicCall("Quit()");
}

void TestOfficeStandIns::newWorkbooksTakeStringCells()
{
    QTemporaryDir out;
    OfficeObject excel("Excel.Application");
    OfficeObject *book = excel.querySubObject("Workbooks")->querySubObject("Add()");
    QVERIFY(book);
    OfficeObject *sheet = book->querySubObject("ActiveSheet()");
    QVERIFY(sheet);
    // The length of the text picks the column, so "=1+1" goes to D2 and "'x" to B2. Both would be
    // taken in a special way if typed into a sheet, the first as a formula and the second losing
    // its apostrophe.
    for (const QString &text : {QString("=1+1"), QString("'x")})
        sheet->querySubObject("Cells(const QVariant&,const QVariant&)", 2, text.size())->dynamicCall("SetValue(const QVariant&)", text);
    // Rows and columns count from 1, so row 0 gives a null pointer.
    QVERIFY(!sheet->querySubObject("Cells(const QVariant&,const QVariant&)", 0, 1));
    // Rows of values fill a range at once, as strings, cut to the range.
    OfficeObject *block = sheet->querySubObject("Range(const QVariant&,const QVariant&)", "A4", "B5");
    QVERIFY(block);
    QVERIFY(block->setProperty("Value", QVariantList{QVariantList{"=2+2", "p"}, QVariantList{"q", "r", "beyond"},
                                                     QVariantList{"below"}}));
    const auto text = [sheet](int row, int column) {
        return sheet->querySubObject("Cells(const QVariant&,const QVariant&)", row, column)->property("Value").toString();
    };
    // The block is two by two: "beyond" would be in C5 and "below" in A6, and both cells must be
    // empty. "=2+2" in A4 comes back as its text and not as 4.
    QCOMPARE(QStringList({text(4, 1), text(4, 2), text(5, 1), text(5, 2), text(5, 3), text(6, 1)}),
             QStringList({"=2+2", "p", "q", "r", "", ""}));
    // Column A fitted to a long text written before and after the first fit.
    OfficeObject *columnA = sheet->querySubObject("Columns(const QVariant&)", "A:A");
    QVERIFY(columnA);
    QVERIFY(columnA->dynamicCall("AutoFit()").toBool());
    sheet->querySubObject("Cells(const QVariant&,const QVariant&)", 1, 1)->dynamicCall("SetValue(const QVariant&)", QString(50, 'W'));
    QVERIFY(columnA->dynamicCall("AutoFit()").toBool());
    // Fitting works on a column; asked of a single cell it has to return false.
    QVERIFY(!sheet->querySubObject("Cells(const QVariant&,const QVariant&)", 1, 1)->dynamicCall("AutoFit()").toBool());
    // Written as strings, never as formulas.
    QCOMPARE(sheet->querySubObject("Cells(const QVariant&,const QVariant&)", 2, 4)->property("Value").toString(), QString("=1+1"));
    QCOMPARE(sheet->querySubObject("Cells(const QVariant&,const QVariant&)", 2, 2)->property("Value").toString(), QString("'x"));
    // As with documents, the code has to suit the suffix: 54 is refused for .xlt and accepted for
    // .xltx.
    QList<QVariant> wrong{out.filePath("new.xlt"), 54};
    QVERIFY(!book->dynamicCall("SaveAs(QVariant,QVariant)", wrong).toBool());
    QList<QVariant> right{out.filePath("new.xltx"), 54};
    QVERIFY(book->dynamicCall("SaveAs(QVariant,QVariant)", right).toBool());
    QVERIFY(QFileInfo(out.filePath("new.xltx")).size() > 0);
    excel.dynamicCall("Quit()");
    // Opens the saved file again after the application has quit, so the width checked comes from
    // the file and not from the workbook in memory.
    CalcAutomation saved;
    QVERIFY(saved.open(out.filePath("new.xltx"), true, true));
    // Column A, index 0, was fitted to fifty characters, while column C, index 2, got no text and
    // was never fitted. Comparing the two widths avoids an absolute number, which would depend on
    // the font.
    QVERIFY2(saved.columnWidth(0, 0) > 3 * saved.columnWidth(0, 2), qPrintable(QString::number(saved.columnWidth(0, 0))));
    saved.closeDocument();
}

// The test class is declared in this source file, so the moc output is included below it; without
// that the meta-object code would be missing and the program would not link.
VEXA_OFFICE_TEST_MAIN(TestOfficeStandIns)
#include "tst_officeStandIns.moc"
