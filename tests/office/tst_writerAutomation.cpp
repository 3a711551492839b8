/*
 * Exercises WriterAutomation against a real office: opening templates, replacing and repeating
 * text, keeping and pasting parts, inserting pictures and tables, saving and handing over
 * documents. The setup starts the one office session that the tests share, and each test then
 * opens documents through automation objects of its own. Results are read back in two ways, from
 * the open document's text, or from the saved file through a Python script or the zip reader. Text
 * positions play a large part, since the range methods take offsets into the text that
 * documentText returns at that moment.
 */
#include "FileOpenerRecorder.h"
#include "externalTool.h"
#include "officeTestMain.h"

#include "classes/zip/ZipReader.h"
#include "documents/templateVocabulary.h"
#include "office/OfficeClipboard.h"
#include "office/OfficeStarter.h"
#include "office/TextRegionCopies.h"
#include "office/WriterAutomation.h"

#include <QDir>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The macro is a string literal that the compiler joins with the one after it, so the folder is
// fixed when the test is built.
QString fixture(const QString &suffix)
{
    return QStringLiteral(VEXA_OFFICE_FIXTURES "/writer.") + suffix;
}

// What tests/office/data/inspect.py reports of a saved document: its lines with the prefix (the
// prefix taken off). Pictures go into pictureFolder when one is given.
QStringList inspected(const QString &document, const QString &prefix, const QString &pictureFolder = QString())
{
    QStringList arguments{qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + "/office/data/inspect.py", document};
    if (!pictureFolder.isEmpty())
        arguments << pictureFolder;
    const ToolResult r = runTool("python3", arguments);
    QStringList lines;
    for (const QString &line : QString::fromUtf8(r.out).split('\n', Qt::SkipEmptyParts)) {
        // The blank after the prefix belongs to the match, so a prefix does not catch a longer
        // word that starts the same way. With "cell" the line "cell first" gives "first", cut at 4
        // + 1 characters.
        if (line.startsWith(prefix + ' '))
            lines << line.mid(prefix.size() + 1);
    }
    return lines;
}

// The body and the count of edits of a saved text document.
QString bodyAndEdits(const QString &document)
{
    const MyZip::ZipReader reader(document);
    const QString content = QString::fromUtf8(reader.fileData("content.xml"));
    const QRegularExpressionMatch edits =
        QRegularExpression("<meta:editing-cycles>([0-9]+)<").match(QString::fromUtf8(reader.fileData("meta.xml")));
    // Cuts from the body's start to the end of the file, which leaves out what content.xml has
    // before the body, such as the automatic styles. Without a body the result is null, so a
    // broken file does not pass for an equal one.
    const int body = content.indexOf("<office:body>");
    return body < 0 ? QString() : content.mid(body) + " edits " + (edits.hasMatch() ? edits.captured(1) : "none");
}

} // namespace

class TestWriterAutomation : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void templatesOpenAsUntitledCopies_data();
    void templatesOpenAsUntitledCopies();
    void regionIsRepeatedInPlace_data();
    void regionIsRepeatedInPlace();
    void missingMarkerChangesNothing();
    void keptPartsFollowTheTemplate_data();
    void keptPartsFollowTheTemplate();
    void rangesFollowEveryEdit_data();
    void rangesFollowEveryEdit();
    void picturesAreEmbeddedAtTheirSize();
    void tablesAreMadeAndFilled();
    void savedTemplatesKeepTheirKind_data();
    void savedTemplatesKeepTheirKind();
    void showingHandsOverASavedCopy_data();
    void showingHandsOverASavedCopy();
    void unloadableFileOpensNothing();
    void documentsOfATemplateAreTheTemplate();
};

void TestWriterAutomation::initTestCase()
{
    VEXA_REQUIRE_TOOL("python3");
    // If the session does not start, Qt Test skips the test functions, so none of them checks for
    // the office again.
    QVERIFY2(OfficeSession::instance().start(), qPrintable(OfficeSession::instance().lastError()));
}

void TestWriterAutomation::templatesOpenAsUntitledCopies_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ott") << "ott";
    QTest::newRow("dotx") << "dotx";
    QTest::newRow("dot") << "dot";
}

void TestWriterAutomation::templatesOpenAsUntitledCopies()
{
    QFETCH(QString, suffix);
    WriterAutomation writer;
    QVERIFY(writer.open(fixture(suffix), true, true));
    const QString text = writer.documentText();
    // The two spellings differ in case alone and are both expected in the text, which makes this
    // sentence the test for case-sensitive replacing further down.
    QVERIFY2(text.contains("Dear [Name], [name] stays."), qPrintable(text));
    // The placeholders come in the order of the text, and [Name] and [name] count as two. Only the
    // first four are compared, so the fixture may have more after them.
    QCOMPARE(templateVocabulary::documentPlaceholders(text).mid(0, 4),
             (QStringList{"[Name]", "[name]", "[list...]", "[N]"}));
    // One call has to reach every place: the salutation and the row inside the list region. [name]
    // must stay as it is.
    writer.replaceAll("[Name]", "Smith");
    QVERIFY(writer.documentText().contains("Dear Smith, [name] stays."));
    QVERIFY(writer.documentText().contains("Row [N] of Smith"));
    writer.closeDocument();
    QVERIFY(!writer.hasDocument());
}

void TestWriterAutomation::regionIsRepeatedInPlace_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::newRow("ott") << "ott";
    QTest::newRow("dotx") << "dotx";
}

void TestWriterAutomation::regionIsRepeatedInPlace()
{
    QFETCH(QString, suffix);
    WriterAutomation writer;
    QVERIFY(writer.open(fixture(suffix), true, true));
    // The call returns the text between the markers and also puts it on the office clipboard. It
    // takes the region out of the document as well, and the position it leaves is where
    // pasteCopied writes.
    const QString region = writer.copyBetween("[list...]", "[...list]");
    QVERIFY2(region.contains("Row [N] of [Name]"), qPrintable(region));
    QCOMPARE(OfficeClipboard::text(), region);
    QVERIFY(!writer.documentText().contains("list]"));
    // The replacements apply to the pasted copy alone, which is why the same region can take
    // another number each time. The copies have to follow one another in the order of the calls.
    for (const QString n : {"1", "2", "3"})
        writer.pasteCopied({{"[N]", n}, {"[Name]", "Smith"}});
    const QString text = writer.documentText();
    // The rows are checked by their positions. A missing row gives -1, which cannot be greater
    // than the position before it, so its own comparison fails.
    const int first = text.indexOf("Row 1 of Smith");
    QVERIFY2(first > text.indexOf("stays."), qPrintable(text));
    QVERIFY2(text.indexOf("Row 2 of Smith") > first, qPrintable(text));
    QVERIFY2(text.indexOf("Row 3 of Smith") > text.indexOf("Row 2 of Smith"), qPrintable(text));
    QVERIFY2(text.indexOf("Pictures:") > text.indexOf("Row 3 of Smith"), qPrintable(text));
    // Outside the copies the placeholder stays as typed.
    QVERIFY(text.contains("Dear [Name], [name] stays."));
    // The region's own row left with copyBetween and each copy had its [N] replaced, so none may
    // remain.
    QCOMPARE(text.count("[N]"), 0);
    writer.closeDocument();
}

// In each of the two calls one marker exists and the other does not. The result must be null, and
// the marker that was found must not have been removed on the way.
void TestWriterAutomation::missingMarkerChangesNothing()
{
    WriterAutomation writer;
    QVERIFY(writer.open(fixture("ott"), true, true));
    const QString before = writer.documentText();
    QVERIFY(writer.copyBetween("[list...]", "[...nothing]").isNull());
    QVERIFY(writer.copyBetween("[nothing...]", "[...list]").isNull());
    QCOMPARE(writer.documentText(), before);
    writer.closeDocument();
}

void TestWriterAutomation::keptPartsFollowTheTemplate_data()
{
    // What happens after a document of the template kept "first part" as it was loaded.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kept"); // the text the part's package holds then
    QTest::newRow("the same template again") << "none" << "first part";
    QTest::newRow("the template saved again with other text") << "template" << "other part";
    QTest::newRow("an edit before the part is kept") << "edit" << "fresh part";
}

// The office packages a part kept from a template as it was loaded once; the next document of
// the same template takes that package, never one of another content or of an edited document.
void TestWriterAutomation::keptPartsFollowTheTemplate()
{
    QFETCH(QString, change);
    QFETCH(QString, kept);
    QTemporaryDir folder;
    const QString path = folder.filePath("kept.ott");
    // Writes to the same path each time, so a second call changes the template's content under an
    // unchanged name. That is the case in which a part remembered by its path alone would be out
    // of date.
    const auto saveTemplate = [&](const QString &first) {
        WriterAutomation maker;
        QVERIFY(maker.open("private:factory/swriter", true, false));
        QVERIFY(maker.insertText(first + " part\nthe rest", true));
        QVERIFY(maker.saveAs(path));
        maker.closeDocument();
    };
    // "first part", "other part" and "fresh part" have ten characters each, with a first word of
    // five. The ranges 0 to 5 and 0 to 10 therefore fit all three, and new test words have to keep
    // these lengths.
    const auto keptText = [&](bool edit) -> QString {
        WriterAutomation writer;
        if (!writer.open(path, true, true))
            return QString();
        // The edit comes before keepRange, so the part kept differs from the template's although
        // the template file has not changed.
        if (edit)
            writer.replaceRange(0, 5, "fresh");
        writer.keepRange(0, 10);
        const QString body = TextRegionCopies::bodyXml(writer.keptPackage());
        writer.closeDocument();
        return body;
    };
    saveTemplate("first");
    // This first document also gives the office the chance to package the part as loaded. Without
    // it the second call would have nothing to reuse, and the rows would prove little.
    QVERIFY(keptText(false).contains("first part"));
    if (change == "template")
        saveTemplate("other");
    const QString body = keptText(change == "edit");
    QVERIFY2(body.contains(kept), qPrintable(body));
    // Looking for the old words as well makes a package taken from the earlier content show up as
    // a failure of its own.
    if (kept != "first part")
        QVERIFY2(!body.contains("first part"), qPrintable(body));
}

void TestWriterAutomation::rangesFollowEveryEdit_data()
{
    // Steps on "alpha [A] beta [B]\ngamma [C] end", each on the text as it then stands:
    // "range:X=Y" replaces the first X by Y through its position, "all:X=Y" replaces every X,
    // "keep:X" keeps X for pasting, "paste:X" pastes it where X begins (the office puts a space
    // between pasted words), "picture:X" puts a picture (read as U+FFFC) in place of X.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    // The ranges go from front to back, and each replacement changes the length of the text before
    // the next one. The \r in the second value has to come out as a line break.
    QTest::newRow("ranges one behind the other")
        << QStringList{"range:[A]=one", "range:[B]=two\rlines", "range:[C]=three"}
        << "alpha one beta two\nlines\ngamma three end";
    // Goes back to the front after an edit near the end, so a position remembered from the last
    // edit cannot simply be carried forward.
    QTest::newRow("a range before the last one")
        << QStringList{"range:[C]=three", "range:[A]=one", "range:gamma=g"} << "alpha one beta [B]\ng three end";
    // Replacing alpha makes the text longer before [C], so the positions behind it move without a
    // range edit having caused it.
    QTest::newRow("a replacement of all before the last range")
        << QStringList{"range:[B]=two", "all:alpha=a much longer alpha", "range:[C]=three"}
        << "a much longer alpha [A] beta two\ngamma three end";
    QTest::newRow("a paste before the last range")
        << QStringList{"keep:beta", "range:[B]=two", "paste:alpha", "range:[C]=three"}
        << "beta alpha [A] beta two\ngamma three end";
    QTest::newRow("a paste behind the last range")
        << QStringList{"keep:beta", "range:[A]=one", "paste:end", "range:[C]=three"}
        << "alpha one beta [B]\ngamma three beta end";
    // Positions count a picture once one is in, though the text before had none.
    QTest::newRow("a range behind a picture")
        << QStringList{"range:[A]=one", "picture:[B]", "range:[C]=three"}
        << QString("alpha one beta %1\ngamma three end").arg(QChar(0xFFFC));
    // After the picture, beta is pasted right before [C] and gets no space there, so the line
    // reads "gamma beta[C] end". Replacing [C] by three then gives "gamma betathree end".
    QTest::newRow("a range behind a pasted picture")
        << QStringList{"picture:[A]", "keep:beta", "paste:[C]", "range:[C]=three"}
        << QString("alpha %1 beta [B]\ngamma betathree end").arg(QChar(0xFFFC));
}

// Plays the steps one after the other on a single document, so what an earlier edit does to the
// positions carries over to the later ones. Each kind of step stands for one method of
// WriterAutomation.
void TestWriterAutomation::rangesFollowEveryEdit()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    QTemporaryDir job;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString pictureFile = job.filePath("pic.png");
    QVERIFY(picture.save(pictureFile));
    WriterAutomation writer;
    QVERIFY(writer.open("private:factory/swriter", true, false));
    QVERIFY(writer.insertText("alpha [A] beta [B]\ngamma [C] end", true));
    for (const QString &step : steps) {
        const QString kind = step.section(':', 0, 0);
        // A step is split at its first colon and then at the equals sign: "range:[A]=one" gives
        // range, [A] and one. A step without an equals sign, such as "keep:beta", leaves the third
        // part empty.
        const QString what = step.section(':', 1).section('=', 0, 0);
        const QString with = step.section('=', 1);
        // The position is looked up again before each step in the text as it now stands. In the
        // starting text [A] is found at 6, so the range runs from 6 to 9. The edit must land on
        // the same characters that documentText counted.
        const int at = writer.documentText().indexOf(what);
        QVERIFY2(at >= 0, qPrintable(step));
        if (kind == "range")
            writer.replaceRange(at, at + int(what.size()), with);
        else if (kind == "all")
            writer.replaceAll(what, with);
        else if (kind == "keep")
            QCOMPARE(writer.keepRange(at, at + int(what.size())), what);
        else if (kind == "picture")
            QVERIFY(writer.pictureAt(at, at + int(what.size()), pictureFile, 15));
        else
            QVERIFY(writer.pasteKept(at));
    }
    // Line ends may come back as \r, so they are made equal before comparing, and line ends around
    // the whole text are ignored.
    QCOMPARE(writer.documentText().replace('\r', '\n').trimmed(), text);
    writer.closeDocument();
}

void TestWriterAutomation::picturesAreEmbeddedAtTheirSize()
{
    VEXA_REQUIRE_TOOL("zbarimg");
    QTemporaryDir out;
    const QString saved = out.filePath("pictures.odt");
    {
        // This folder lives as long as the block. Both the picture and the drawn barcode are in
        // it, so a document that merely linked to them would have lost them when it is read below.
        QTemporaryDir job;
        QImage picture(100, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString pic = job.filePath("pic.png");
        QVERIFY(picture.save(pic));
        const QString code = templateVocabulary::drawBarcode("Code128(", "Hello", 0, job.path());
        QVERIFY(!code.isEmpty());
        WriterAutomation writer;
        QVERIFY(writer.open(fixture("ott"), true, true));
        writer.insertImage("[pic]", pic, 100, 40);
        writer.insertImage("[code]", code, 250, 80);
        writer.insertImage("[none]", pic, 100, 40);
        QVERIFY(!writer.documentText().contains("[pic]"));
        QVERIFY(writer.saveAs(saved));
        writer.closeDocument();
    } // the job's pictures are gone now
    QTemporaryDir pictures;
    QStringList sizes = inspected(saved, "frame", pictures.path());
    // Sorted as text, so the comparison does not depend on the order in which the script reports
    // the frames.
    sizes.sort();
    // 100 x 40 pixels as 1500 x 600, whatever the picture's resolution.
    QCOMPARE(sizes, (QStringList{"1500 x 600", "1500 x 600", "1500 x 600", "3750 x 1200"}));
    const QStringList files = QDir(pictures.path()).entryList(QDir::Files);
    // Four frames but two picture files: the picture used in three frames is written once.
    QCOMPARE(files.size(), 2);
    for (const QString &file : files) {
        const QImage image(pictures.filePath(file));
        // The barcode as drawn: four times 96 dots an inch.
        if (image.size() != QSize(1000, 320))
            continue;
        QCOMPARE(barcodeRead(image, out.path(), true), QString("Hello"));
        return;
    }
    QFAIL("the barcode is not in the document");
}

// The last argument of insertText chooses the place: false writes into the selected cell, true
// writes at the end of the document, outside the table.
void TestWriterAutomation::tablesAreMadeAndFilled()
{
    QTemporaryDir out;
    const QString saved = out.filePath("table.odt");
    WriterAutomation writer;
    QVERIFY(writer.open("private:factory/swriter", true, false));
    QVERIFY(writer.insertTable("Made", 3));
    QVERIFY(writer.selectTable("Made"));
    QVERIFY(writer.insertText("first", false));
    QVERIFY(writer.selectCell(2, 0));
    QVERIFY(writer.insertText("last", false));
    QVERIFY(writer.insertText("after the table", true));
    QVERIFY(writer.saveAs(saved));
    writer.closeDocument();
    // The middle cell was never written and is reported as "-". The first and the last text must
    // have stayed in their own cells, and the text after the table must not show up in one.
    QCOMPARE(inspected(saved, "cell"), (QStringList{"first", "-", "last"}));
    // A second automation object opens the saved file, so the check is on what was stored and not
    // on the document that was being edited.
    WriterAutomation again;
    QVERIFY(again.open(saved, true, false));
    QVERIFY(again.documentText().endsWith("after the table"));
    again.closeDocument();
}

void TestWriterAutomation::savedTemplatesKeepTheirKind_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("type");
    QTest::newRow("ott") << "ott" << "application/vnd.oasis.opendocument.text-template";
    QTest::newRow("dotx") << "dotx" << "application/vnd.openxmlformats-officedocument.wordprocessingml.template.main+xml";
}

// The document starts out as a new, empty one and not from a template, so the suffix given to
// saveAs alone has to decide the kind that is written.
void TestWriterAutomation::savedTemplatesKeepTheirKind()
{
    QFETCH(QString, suffix);
    QFETCH(QString, type);
    QTemporaryDir out;
    const QString saved = out.filePath("kind." + suffix);
    WriterAutomation writer;
    QVERIFY(writer.open("private:factory/swriter", true, false));
    QVERIFY(writer.insertText("[Name]", true));
    QVERIFY(writer.saveAs(saved));
    writer.closeDocument();
    QCOMPARE(inspected(saved, "type"), QStringList{type});
}

void TestWriterAutomation::showingHandsOverASavedCopy_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("shownSuffix");
    QTest::newRow("Writer template") << "ott" << "odt";
    QTest::newRow("Word template") << "dotx" << "docx";
}

// Showing ends the automation's hold on the document: a copy is saved in the shown folder, handed
// to the desktop, and the writer has no document left. The copy is an ordinary document, .odt for
// an .ott and .docx for a .dotx.
void TestWriterAutomation::showingHandsOverASavedCopy()
{
    QFETCH(QString, suffix);
    QFETCH(QString, shownSuffix);
    // Has to exist before setVisible is called, as it records the file that would otherwise go to
    // the desktop's own program.
    FileOpenerRecorder desktop;
    WriterAutomation writer;
    QVERIFY(writer.open(fixture(suffix), true, true));
    writer.replaceAll("[Name]", "Shown");
    QVERIFY(writer.setVisible(true));
    QVERIFY(!writer.hasDocument());
    QCOMPARE(desktop.opened.size(), 1);
    const QString shown = desktop.opened.first();
    QVERIFY2(shown.startsWith(OfficeStarter::shownFolder() + "/writer "), qPrintable(shown));
    QVERIFY(shown.endsWith("." + shownSuffix));
    QVERIFY(QFileInfo::exists(shown));
    // The shown folder is not a temporary folder of this test, so the copy has to be removed by
    // hand.
    QFile::remove(shown);
}

void TestWriterAutomation::unloadableFileOpensNothing()
{
    QTemporaryDir dir;
    QFile broken(dir.filePath("broken.ott"));
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write("PK\x03\x04 not a document");
    // Closed before the office tries to load it, so the bytes are on disk and the refusal is about
    // the content.
    broken.close();
    WriterAutomation writer;
    QVERIFY(!writer.open(broken.fileName(), true, true));
    QVERIFY(!writer.hasDocument());
    QVERIFY(!writer.open(dir.filePath("missing.ott"), true, true));
    // Neither the broken nor the missing file sets the failed state: open answers with false and
    // nothing more.
    QVERIFY(!writer.failed());
}

// Each document of a template holds the template as the office reads the file, the first one
// and those after it; the office counts one edit for a document new from its template, and one
// for its store, as it counts them for a template read from its file.
void TestWriterAutomation::documentsOfATemplateAreTheTemplate()
{
    QTemporaryDir folder;
    WriterAutomation file;
    // The last argument is false here and true in the loop below. This reads the file itself and
    // gives the reference for the documents made from it.
    QVERIFY(file.open(fixture("ott"), true, false));
    QVERIFY(file.saveAs(folder.filePath("file.odt")));
    file.closeDocument();
    const QString asFile = bodyAndEdits(folder.filePath("file.odt"));
    QVERIFY(asFile.contains("[Name]"));
    // The reference's own count of edits is cut off, because the documents below have a count of
    // their own. The search goes from the end, so the same words inside the body would do no harm.
    const QString body = asFile.left(asFile.lastIndexOf(" edits "));
    // Two passes, because the first document of a template and a later one may come about in
    // different ways and must still have the same body.
    for (int document = 0; document < 2; ++document) {
        // A new recorder for each pass, so exactly one opened file is expected both times.
        FileOpenerRecorder desktop;
        WriterAutomation writer;
        QVERIFY(writer.open(fixture("ott"), true, true));
        QVERIFY(writer.setVisible(true));
        QCOMPARE(desktop.opened.size(), 1);
        QCOMPARE(bodyAndEdits(desktop.opened.first()), body + " edits 2");
        QFile::remove(desktop.opened.first());
    }
}

// The moc output follows this line because the test class is declared in this source file; without
// it the slots would have no meta-object code to link against.
VEXA_OFFICE_TEST_MAIN(TestWriterAutomation)
#include "tst_writerAutomation.moc"
