#include "testMain.h"

#include "control/ctrlSearch.h"
#include "control/scrollPlainTextEdit.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QVBoxLayout>

// The text editor's wheel scrolling and its search bar: cycling through the occurrences,
// marking them without touching the text or its undo steps, and the keys that open and close it.
class TestScrollPlainTextEdit : public QObject
{
    Q_OBJECT
private slots:
    void searchCyclesThroughTheOccurrences();
    void emptySearchLeavesMarksAndCursor();
    void searchLeavesTextAndUndoAlone();
    void barKeysAndButton();
    void escapeAndCtrlFWithAndWithoutBar_data();
    void escapeAndCtrlFWithAndWithoutBar();
    void wheelScrollsThreeLines_data();
    void wheelScrollsThreeLines();

private:
    static QLineEdit *searchLine(scrollPlainTextEdit *e) { return e->findChild<QLineEdit *>("editSearchStr"); }
    static QStringList marked(scrollPlainTextEdit *e)
    {
        QStringList texts;
        for (const auto &mark : e->extraSelections()) {
            if (mark.format.background().color() == QColor(Qt::yellow))
                texts << mark.cursor.selectedText();
        }
        return texts;
    }
};

void TestScrollPlainTextEdit::searchCyclesThroughTheOccurrences()
{
    scrollPlainTextEdit editor(nullptr, true);
    editor.setPlainText("ab xx AB\nyy ab and aB");
    // Four occurrences end at 2, 8, 14 and 21.
    const QList<int> positions{2, 8, 14, 21, 0, 2, 8};
    // The same text each time: occurrences in document order, the start once, then again.
    for (int position : positions) {
        editor.find("ab");
        QCOMPARE(editor.textCursor().position(), position);
        QVERIFY(!editor.textCursor().hasSelection());
        QCOMPARE(marked(&editor), (QStringList{"ab", "AB", "ab", "aB"}));
    }
    // Another text starts again at its first occurrence, and case is ignored.
    editor.find("YY");
    QCOMPARE(editor.textCursor().position(), 11);
    QCOMPARE(marked(&editor), QStringList{"yy"});
    // A text that is not there: no marks, the cursor at the start.
    editor.find("zz");
    QCOMPARE(editor.textCursor().position(), 0);
    QVERIFY(marked(&editor).isEmpty());
}

void TestScrollPlainTextEdit::emptySearchLeavesMarksAndCursor()
{
    scrollPlainTextEdit editor(nullptr, true);
    editor.setPlainText("one two one");
    editor.find("one");
    editor.find("one");
    QCOMPARE(editor.textCursor().position(), 11);
    editor.find(QString());
    QCOMPARE(editor.textCursor().position(), 11);
    QCOMPARE(marked(&editor), (QStringList{"one", "one"}));
    // The bar trims: blanks are an empty search too.
    editor.showSearchPopup();
    searchLine(&editor)->setText("   ");
    editor.searchBar()->btnFindClicked();
    QCOMPARE(editor.textCursor().position(), 11);
    QCOMPARE(marked(&editor).size(), 2);
}

void TestScrollPlainTextEdit::searchLeavesTextAndUndoAlone()
{
    scrollPlainTextEdit editor(nullptr, true);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    editor.setFocus();
    QTest::keyClicks(&editor, "cat dog cat");
    editor.find("cat");
    editor.find("cat");
    QCOMPARE(marked(&editor).size(), 2);
    editor.HideSearchPopup();
    QVERIFY(marked(&editor).isEmpty());
    // Hiding the marks took back nothing the user typed; the user's undo still does.
    QCOMPARE(editor.toPlainText(), QString("cat dog cat"));
    QVERIFY(editor.document()->isUndoAvailable());
    editor.undo();
    QVERIFY(editor.toPlainText() != QString("cat dog cat"));
    // The marks follow the text while the user types.
    editor.setPlainText("xx ab");
    editor.find("ab");
    editor.moveCursor(QTextCursor::Start);
    QTest::keyClicks(&editor, "12");
    QCOMPARE(marked(&editor), QStringList{"ab"});
    QCOMPARE(editor.extraSelections().first().cursor.selectionStart(), 5);
}

void TestScrollPlainTextEdit::barKeysAndButton()
{
    scrollPlainTextEdit editor(nullptr, true);
    editor.setPlainText("first line\nsecond line");
    editor.resize(400, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    ctrlSearch *bar = editor.searchBar();
    QVERIFY(bar && bar->isHidden());

    editor.setFocus();
    QTest::keyClick(&editor, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->y(), 0);
    QCOMPARE(bar->x() + bar->width(), editor.width() - 1);
    QTRY_VERIFY(searchLine(&editor)->hasFocus());

    // Return in the line searches the trimmed text and breaks no line of the editor.
    QSignalSpy finds(bar, &ctrlSearch::Find);
    QTest::keyClicks(searchLine(&editor), " line ");
    QTest::keyClick(searchLine(&editor), Qt::Key_Return);
    QCOMPARE(finds.count(), 1);
    QCOMPARE(finds.at(0).at(0).toString(), QString("line"));
    QCOMPARE(editor.textCursor().position(), 10);
    QCOMPARE(editor.toPlainText(), QString("first line\nsecond line"));
    bar->findChild<QPushButton *>("btnFind")->click();
    QCOMPARE(editor.textCursor().position(), 22);

    // Escape in the line hides the bar and its marks; the line keeps its text for next time.
    QTest::keyClick(searchLine(&editor), Qt::Key_Escape);
    QVERIFY(bar->isHidden());
    QVERIFY(marked(&editor).isEmpty());
    QTRY_VERIFY(editor.hasFocus());
    editor.showSearchPopup();
    QCOMPARE(searchLine(&editor)->text(), QString(" line "));
    // The search goes on where it was: past the last occurrence to the start.
    bar->btnFindClicked();
    QCOMPARE(editor.textCursor().position(), 0);
}

void TestScrollPlainTextEdit::escapeAndCtrlFWithAndWithoutBar_data()
{
    QTest::addColumn<bool>("withSearch");
    QTest::newRow("with a bar the editor keeps both keys") << true;
    QTest::newRow("without a bar both go on as usual") << false;
}

void TestScrollPlainTextEdit::escapeAndCtrlFWithAndWithoutBar()
{
    QFETCH(bool, withSearch);
    QDialog dialog;
    auto *editor = new scrollPlainTextEdit(&dialog, withSearch);
    (new QVBoxLayout(&dialog))->addWidget(editor);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(editor->searchBar() && editor->searchBar()->isVisible(), withSearch);
    QTest::keyClick(editor, Qt::Key_Escape);
    // Escape that the editor does not keep reaches the dialog, which closes.
    QCOMPARE(dialog.isVisible(), withSearch);
    if (withSearch)
        QVERIFY(editor->searchBar()->isHidden());
}

void TestScrollPlainTextEdit::wheelScrollsThreeLines_data()
{
    QTest::addColumn<int>("start"); // lines from the end (-1: from the top)
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("moved");
    QTest::newRow("down from the top") << -1 << -120 << 3;
    QTest::newRow("a zero delta goes down") << -1 << 0 << 3;
    QTest::newRow("down two lines from the end") << 2 << -120 << 2;
    QTest::newRow("down at the end moves nothing") << 0 << -120 << 0;
    QTest::newRow("up from the end") << 0 << 120 << -3;
    QTest::newRow("up at the top moves nothing") << -1 << 120 << 0;
}

void TestScrollPlainTextEdit::wheelScrollsThreeLines()
{
    QFETCH(int, start);
    QFETCH(int, delta);
    QFETCH(int, moved);
    // The editor's own steps, not the toolkit's wheel handling, which would move this far.
    QApplication::setWheelScrollLines(7);
    scrollPlainTextEdit editor(nullptr, false);
    QStringList lines;
    for (int i = 0; i < 60; ++i)
        lines << QString("line %1").arg(i);
    editor.setPlainText(lines.join('\n'));
    editor.resize(300, 150);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    QScrollBar *bar = editor.verticalScrollBar();
    QVERIFY(bar->maximum() > 10);
    bar->setValue(start < 0 ? 0 : bar->maximum() - start);
    const int before = bar->value();
    QWheelEvent wheel(QPointF(50, 50), editor.viewport()->mapToGlobal(QPoint(50, 50)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(editor.viewport(), &wheel);
    QCOMPARE(bar->value() - before, moved);
}

VEXA_TEST_MAIN(TestScrollPlainTextEdit)
#include "tst_scrollPlainTextEdit.moc"
