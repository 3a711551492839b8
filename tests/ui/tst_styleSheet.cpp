#include "MessageCatcher.h"
#include "testMain.h"

#include "classes/Settings.h"

#include <QApplication>
#include <QComboBox>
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
    auto *window = new QWidget;
    auto *layout = new QVBoxLayout(window);
    auto add = [&](QWidget *w, const char *name) {
        w->setObjectName(QString::fromLatin1(name));
        layout->addWidget(w);
        return w;
    };
    add(new QWidget, "modalTop")->setMinimumSize(40, 20);
    add(new QWidget, "modalCenter");
    add(new QWidget, "modalBottom");
    add(new QLineEdit("text"), "editName");
    add(new QSpinBox, "spinCount");
    add(new QDoubleSpinBox, "dspin_3");
    add(new QTimeEdit, "time_4");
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
};

void TestStyleSheet::cleanup()
{
    qApp->setStyleSheet(QString());
}

void TestStyleSheet::brokenSheetIsNoticed()
{
    // The check below can fail: a sheet that does not parse is reported.
    MessageCatcher catcher;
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
    auto *other = new QPushButton(window.get());
    other->setObjectName("btn_Other");
    other->ensurePolished();
    QCOMPARE(prev->sizeHint().width() - other->sizeHint().width(), 24);
}

void TestStyleSheet::fontsFallBackToInstalledOnes()
{
    const QStringList installed = QFontDatabase().families();
    QVERIFY(!installed.isEmpty());
    for (const char *family : {"Tahoma", "arial"}) {
        const QFontInfo info(QFont(QString::fromLatin1(family), 9));
        QVERIFY2(installed.contains(info.family()), qPrintable(info.family()));
    }
    if (installed.contains("Liberation Sans"))
        QCOMPARE(QFontInfo(QFont("arial")).family(), QString("Liberation Sans"));
}

VEXA_TEST_MAIN(TestStyleSheet)
#include "tst_styleSheet.moc"
