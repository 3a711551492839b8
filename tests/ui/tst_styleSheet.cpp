/*
 * Puts style sheets on the application and checks what Qt makes of them: whether they parse, and
 * which colours, fonts, paddings and popup sizes the widgets end up with. Most checks look widgets
 * up by object name, because the sheet picks its rules by those names. Parse errors surface as Qt
 * messages once widgets are polished, so a MessageCatcher is created before the sheet is set and a
 * window is shown before the messages are read. The sheet belongs to qApp and so is shared by the
 * tests, and cleanup takes it off after each one.
 */
#include "FormEditorWidgets.h"
#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/Settings.h"
#include "control/ctrlPopupCombi.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A window with a widget of every kind the sheet styles, named as the program names them.
QWidget *sampleWindow()
{
    // The caller owns the window. The layout makes the added widgets its children, so deleting the
    // window frees them all.
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    // Hands the widget back so that a call can be chained to it, and names it before it is first
    // polished, when the name selectors are matched.
    auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        layout->addWidget(w);
        return w;
    };
    // An empty widget has no size of its own. The minimum keeps pixel (5, 5), which a test reads,
    // inside the picture.
    add(new QWidget, "modalTop")->setMinimumSize(40, 20);
    add(new QWidget, "modalCenter");
    add(new QWidget, "modalBottom");
    add(new QLineEdit("text"), "editName");
    add(new QSpinBox, "spinCount");
    add(new QDoubleSpinBox, "dspin_3");
    add(new QTimeEdit, "time_4");
    // Disabled, like tbl_list below, so that the disabled state is styled as well.
    add(new QDateEdit, "date_5")->setEnabled(false);
    add(new QTextBrowser, "htmlDetail");
    add(new QScrollArea, "scroll_fields");
    add(new QComboBox, "boxKind");
    add(new QPlainTextEdit, "plainTextEdit");
    add(new QListWidget, "listItems");
    add(new QTreeWidget, "treeItems");
    add(new QTableWidget(3, 3), "tbl_list")->setEnabled(false);
    add(new QLabel("plain"), "label");
    add(new QLabel("caption"), "ll_caption");
    // Checked, so that the rules for the checked state apply to these buttons.
    for (const char *name : {"tool_1", "btn_Filter", "radio_1", "radio_ccc1"}) {
        auto *b = new QToolButton;
        b->setCheckable(true);
        b->setChecked(true);
        add(b, name);
    }
    for (const char *name : {"ctrl_Ok", "obj_Clean", "obj_Add", "obj_Color", "obj_Combi", "obj_Time", "obj_Tags",
                             "btn_Prev", "btn_Next", "goto_Obj", "goto_Map", "goto_Email", "goto_Web", "goto_Tree",
                             "goto_Dir", "goto_File"})
        add(new QPushButton, name);
    auto *tabs = new QTabWidget;
    tabs->addTab(new QWidget, "One");
    tabs->addTab(new QWidget, "Two");
    add(tabs, "tabPages");
    auto *splitter = new QSplitter(Qt::Vertical);
    splitter->addWidget(new QWidget);
    splitter->addWidget(new QWidget);
    add(splitter, "splitter");
    add(new QGroupBox("Group"), "boxGroup");
    add(new QFrame, "horLine");
    add(new QMenuBar, "menuBar");
    add(new QWidget, "mm_menu");
    return window;
}

} // namespace

class TestStyleSheet : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void brokenSheetIsNoticed();
    void parsesWithoutWarnings();
    void fontsFallBackToInstalledOnes();
    void comboBoxPopups_data();
    void comboBoxPopups();
    void checkListsShowTheirMarks();
};

void TestStyleSheet::cleanup()
{
    // Also runs after a failed test, so a broken sheet cannot reach the next one.
    qApp->setStyleSheet(QString());
}

void TestStyleSheet::brokenSheetIsNoticed()
{
    // The check below can fail: a sheet that does not parse is reported.
    MessageCatcher catcher;
    // The closing brace is left out on purpose. The application's sheet is parsed when a widget
    // needs its rules, hence the window shown afterwards.
    qApp->setStyleSheet("QWidget { color: red; ");
    std::unique_ptr<QWidget> window(sampleWindow());
    window->show();
    QCoreApplication::processEvents();
    QVERIFY(catcher.contains("Could not parse"));
}

void TestStyleSheet::parsesWithoutWarnings()
{
    MessageCatcher catcher;
    const Settings settings;
    qApp->setStyleSheet(settings.styleSheet());
    std::unique_ptr<QWidget> window(sampleWindow());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QCoreApplication::processEvents();
    QVERIFY2(!catcher.contains("Could not parse"), qPrintable(catcher.messages().join('\n')));
    // Wider than the check before it: any message that mentions a stylesheet fails the test, with
    // all messages printed.
    QVERIFY2(!catcher.contains("stylesheet"), qPrintable(catcher.messages().join('\n')));

    // The sheet is in force: dialog frames are grey, captions small italic blue.
    auto *top = window->findChild<QWidget *>("modalTop");
    QCOMPARE(top->grab().toImage().pixelColor(5, 5), QColor("#d6d6d6"));
    auto *caption = window->findChild<QLabel *>("ll_caption");
    QVERIFY(caption->font().italic());
    QCOMPARE(caption->font().pointSize(), 8);
    QCOMPARE(caption->palette().color(QPalette::WindowText), QColor("#3366CC"));
    QCOMPARE(window->findChild<QLineEdit *>("editName")->font().pointSize(), 9);
    // Object names are matched by their beginning: btn_Prev has the padding of its own rule
    // (18 pixels a side) where any other btn_ button has that of btn_ (6 a side).
    auto *prev = window->findChild<QPushButton *>("btn_Prev");
    // Not in the layout and never shown, so it has to be polished by hand. Without ensurePolished
    // its size hint could lack the padding.
    auto *other = new QPushButton(window.get());
    other->setObjectName("btn_Other");
    other->ensurePolished();
    // Neither button has a text, so only the padding differs: 2 * 18 - 2 * 6 = 24.
    QCOMPARE(prev->sizeHint().width() - other->sizeHint().width(), 24);
}

void TestStyleSheet::fontsFallBackToInstalledOnes()
{
    const QStringList installed = QFontDatabase().families();
    QVERIFY(!installed.isEmpty());
    // QFontInfo tells the family really used, not the one asked for, so a missing family passes as
    // long as its substitute is installed.
    for (const char *family : {"Tahoma", "arial"}) {
        const QFontInfo info(QFont(QString::fromLatin1(family), 9));
        QVERIFY2(installed.contains(info.family()), qPrintable(info.family()));
    }
    // Checked only on machines that have this family; elsewhere another substitute is just as
    // good.
    if (installed.contains("Liberation Sans"))
        QCOMPARE(QFontInfo(QFont("arial")).family(), QString("Liberation Sans"));
}

void TestStyleSheet::comboBoxPopups_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("width");
    // The first row has more names than a popup shows at once. In the second the box is far
    // narrower than a name, so the popup must grow beyond it.
    QTest::newRow("a long list in a wide box") << 30 << 300;
    QTest::newRow("two names in a narrow box") << 2 << 40;
}

// An open list shows as many rows as it may (ten) or all it has, its names whole, and the current
// one in light letters on the selection colour.
void TestStyleSheet::comboBoxPopups()
{
    QFETCH(int, items);
    QFETCH(int, width);
    MessageCatcher catcher;
    const Settings settings;
    qApp->setStyleSheet(settings.styleSheet());
    QWidget window;
    window.setObjectName("modalCenter");
    auto layout = new QVBoxLayout(&window);
    auto box = new QComboBox;
    box->setObjectName("boxKind");
    box->setFixedWidth(width);
    QStringList names;
    for (int i = 1; i <= items; ++i)
        names << QString("Bobby Blue-Eye %1").arg(i);
    box->addItems(names);
    // Row 1 exists in both data rows, and its colours are read further down.
    box->setCurrentIndex(1);
    layout->addWidget(box);
    layout->addStretch();
    window.resize(400, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    box->showPopup();
    QAbstractItemView *view = box->view();
    // The popup may take a moment to appear, so this polls instead of checking once.
    QTRY_VERIFY(view->isVisible());
    // With the usual limit of ten, 30 names give 10 rows to check and 2 names give 2.
    const int rows = qMin(items, box->maxVisibleItems());
    for (int row = 0; row < rows; ++row)
        QVERIFY2(view->viewport()->rect().contains(view->visualRect(box->model()->index(row, 0))), qPrintable(QString::number(row)));
    const QFontMetrics metrics(view->font());
    // The last name is as long as any: it has the highest number and so the most digits.
    QVERIFY(view->viewport()->width() > metrics.horizontalAdvance(names.last()));
    // Taken from the viewport, because visualRect gives its rectangles in viewport coordinates.
    const QImage image = view->viewport()->grab().toImage();
    const QRect current = view->visualRect(box->model()->index(1, 0));
    // Two pixels inside the right edge at half height, clear of the letters, so this is the bare
    // selection colour.
    const QColor background = image.pixelColor(current.right() - 2, current.center().y());
    QCOMPARE(background, QColor("#2b70c4"));
    bool lightLetters = false;
    // Searches the area of the name and stops at the first light pixel. The background #2b70c4 has
    // a lightness of about 120, (196 + 43) / 2, so it cannot pass for a letter at the limit of
    // 200.
    for (int x = current.left(); x < current.left() + metrics.horizontalAdvance(names.at(1)) && !lightLetters; ++x) {
        for (int y = current.top(); y <= current.bottom() && !lightLetters; ++y)
            lightLetters = image.pixelColor(x, y).lightness() > 200;
    }
    QVERIFY(lightLetters);
    box->hidePopup();
    QVERIFY2(!catcher.contains("Negative sizes"), qPrintable(catcher.messages().join('\n')));
}

// The check lists of the form editors show which entries are checked.
void TestStyleSheet::checkListsShowTheirMarks()
{
    const Settings settings;
    qApp->setStyleSheet(settings.styleSheet());
    QWidget parent;
    parent.show();
    // Three entries with only "Edit" ticked. It is the second one, so radio_ccc_2 must be checked
    // and radio_ccc_1, "Create", must not.
    auto list = new ctrlPopupCombi(&parent, {"Create", "Edit", "Delete"}, {"Edit"});
    list->show();
    QVERIFY(QTest::qWaitForWindowExposed(list));
    auto unchecked = list->findChild<QToolButton *>("radio_ccc_1");
    auto checked = list->findChild<QToolButton *>("radio_ccc_2");
    QVERIFY(checked->isChecked() && !unchecked->isChecked());
    // The mark stands left of the text, where both rows are otherwise alike.
    QVERIFY(FormEditorWidgets::checkMarkPixels(checked) > 8);
    QCOMPARE(FormEditorWidgets::checkMarkPixels(unchecked), 0);
    // Each name is whole beside its mark.
    for (QToolButton *button : {checked, unchecked})
        QVERIFY(button->width() >= button->sizeHint().width());
    // Saves a picture for viewing by eye when the variable names a folder; no check depends on it.
    if (!qEnvironmentVariableIsEmpty("VEXA_GRAB_DIR"))
        list->grab().save(QDir(qEnvironmentVariable("VEXA_GRAB_DIR")).filePath("checkList.png"));
    // Deleted ahead of its parent, which is allowed: a QObject leaves its parent's child list when
    // it dies, so it is not deleted twice.
    delete list;
}

VEXA_TEST_MAIN(TestStyleSheet)
#include "tst_styleSheet.moc"
