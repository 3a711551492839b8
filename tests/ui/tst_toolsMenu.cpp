/*
 * Opens the windows behind the Tools menu entries and checks the about box and the function
 * reference against fixed texts. A temporary base directory and English as the interface language
 * are set once, before the first main window is built. The about box tests then pass project data
 * or window settings to a dialog that is never shown and inspect its labels. The function
 * reference is tested through its HTML, which is split into sections and compared with the table
 * of functions the program knows.
 */
#include "DialogAnswerer.h"
#include "testMain.h"

#include "classes/TextFunc.h"
#include "classes/usefulFunctions.h"
#include "mainWindow/MainWindow.h"
#include "modal/modalAbout.h"
#include "modal/modalFunctionsHelp.h"
#include "structure/StructureOwner.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextEdit>

// The entries of the Tools menu, the about box and the function reference.
class TestToolsMenu : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void entriesOpenTheirWindows();
    void projectTextsShowLiterally();
    void projectLink_data();
    void projectLink();
    void withoutProjectNameTheBlockHides();
    void makerLinks_data();
    void makerLinks();
    void functionPageSections();
    void functionPageNumberFormsAreKnown();

private:
    // Lives as long as the test object, so the directory outlasts all the tests and is removed
    // with it.
    QTemporaryDir m_base;
    usefulFunctions m_useful;
};

// Qt Test runs this before the other slots. The base directory goes into the environment before
// the ini path is asked for, and the language is written before a window can read it; the English
// titles and captions expected below depend on that.
void TestToolsMenu::initTestCase()
{
    QVERIFY(m_base.isValid());
    qputenv("VEXA_BASE_DIR", m_base.path().toUtf8());
    Settings::writeIniValue(MainWindow::appIniPath(), "Lg", "en");
}

void TestToolsMenu::entriesOpenTheirWindows()
{
    MainWindow window;
    DialogAnswerer answerer;
    QStringList opened;
    // One answer is queued for each of the three dialogs before the first is triggered, so that
    // none is left waiting for a user.
    for (int i = 0; i < 3; ++i)
        answerer.answerWith([&opened](QWidget *dialog) {
            opened << dialog->objectName();
            // Queued, so the dialog is closed from its event loop after this handler has returned.
            QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
        });
    for (const char *name : {"actionSettings", "actionAbout", "actionFeedback"}) {
        auto action = window.menuWidget()->findChild<QAction *>(name);
        QVERIFY2(action && action->isEnabled(), name);
        action->trigger();
    }
    QCOMPARE(opened, (QStringList{"modalOptions", "modalAbout", "modalFeedback"}));
    QCOMPARE(answerer.seenTitles(), (QStringList{"Settings", "About", "Feedback"}));

    auto functions = window.menuWidget()->findChild<QAction *>("actionFunctions");
    QVERIFY(functions->isEnabled());
    // Triggered twice on purpose: each call opens a window of its own instead of raising the
    // first, so two are expected.
    functions->trigger();
    functions->trigger();
    QList<QWidget *> references;
    // The windows have no parent to search from, so they are picked out of the application's
    // top-level widgets by name and visibility.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (top->objectName() == "modalFunctionsHelp" && top->isVisible())
            references << top;
    QCOMPARE(references.size(), 2);
    for (QWidget *reference : references) {
        QVERIFY(reference->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!reference->parentWidget());
        QCOMPARE(reference->windowTitle(), QString("Function reference"));
        // Written in Russian whatever the interface language.
        QVERIFY(reference->findChild<QTextEdit *>("textEdit")->toPlainText().contains("Функции преобразования числа"));
        // Turns null once the window is destroyed, which is the only evidence that closing also
        // frees it.
        QPointer<QWidget> gone = reference;
        reference->close();
        // Deferred deletions wait for an event loop, and none is running here, so they are
        // delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!gone);
    }
}

// Each field holds markup or a script address that would look different if it were interpreted.
// The site in particular must stay text and not become a link.
void TestToolsMenu::projectTextsShowLiterally()
{
    MainWindow window;
    projectInfo info;
    info.name = "<b>Shop</b> & \"Co\"";
    info.author = "<img src=x onerror=alert(1)>";
    info.site = "javascript:alert('x')";
    info.email = "<a href=\"http://evil\">me</a>";
    info.remarks = "<script>alert(1)</script>\nline two";
    modalAbout about(&window, info);
    // The dialog is a local variable, so it must not delete itself when closed. The other about
    // box tests do the same.
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    // isVisibleTo() tells whether the block would appear if the dialog were shown, so the dialog
    // can stay closed.
    QVERIFY(about.findChild<QWidget *>("widgetProjectInfo")->isVisibleTo(&about));
    const QList<QPair<const char *, QString>> shown{{"lineProjectName", info.name}, {"lineAuthor", info.author},
                                                    {"lineSite", info.site},        {"lineEmail", info.email},
                                                    {"lineRemarks", info.remarks}};
    for (const auto &[name, text] : shown) {
        auto label = about.findChild<QLabel *>(name);
        QCOMPARE(label->text(), text);
        // text() returns the same string in either format, so only this check proves that the
        // label does not render the markup.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }
    QCOMPARE(about.findChild<QLabel *>("labelProject")->text(), QString("Project:"));
    QCOMPARE(about.findChild<QLabel *>("labelEmail")->text(), QString("Email:"));
    QCOMPARE(about.findChild<QLabel *>("labelCopyright")->text(), QString("© 2015 Vexa"));
    // Only the start is compared; what follows "from" is left open.
    QVERIFY(about.findChild<QLabel *>("labelVexaVersion")->text().startsWith("Vexa 4.5.23 from "));
}

// An empty link column means that the address is refused and the label shows it as plain text.
void TestToolsMenu::projectLink_data()
{
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("link");
    // The ampersand is escaped in both the target and the visible text, because the label reads
    // the result as HTML.
    QTest::newRow("https") << "https://shop.example/a?b=1&c=2" << "<a href=\"https://shop.example/a?b=1&amp;c=2\">https://shop.example/a?b=1&amp;c=2</a>";
    // The scheme is added to the target only; the visible text stays as the user wrote it.
    QTest::newRow("www. is read as http") << "www.shop.example" << "<a href=\"http://www.shop.example\">www.shop.example</a>";
    // The quote would end the href attribute and the tag would become part of the label, so the
    // whole address is refused and not repaired.
    QTest::newRow("markup in the address is no link") << "http://x.example/\"><b>" << "";
    QTest::newRow("javascript") << "javascript:alert(1)" << "";
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("no host") << "http://" << "";
    QTest::newRow("plain words") << "our shop" << "";
    QTest::newRow("empty") << "" << "";
}

// Checks webLink() by itself first, then that the label follows it: rich text with the link, or
// plain text with the address unchanged.
void TestToolsMenu::projectLink()
{
    QFETCH(QString, site);
    QFETCH(QString, link);
    QCOMPARE(modalAbout::webLink(site), link);
    MainWindow window;
    projectInfo info;
    info.name = "Shop";
    info.site = site;
    modalAbout about(&window, info);
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    auto label = about.findChild<QLabel *>("lineSite");
    QCOMPARE(label->textFormat(), link.isEmpty() ? Qt::PlainText : Qt::RichText);
    QCOMPARE(label->text(), link.isEmpty() ? site : link);
}

// The project name alone decides: with author and remarks filled in, the block is still hidden.
void TestToolsMenu::withoutProjectNameTheBlockHides()
{
    MainWindow window;
    projectInfo info;
    info.author = "Somebody";
    info.remarks = "Remarks without a project name";
    modalAbout about(&window, info);
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    QVERIFY(!about.findChild<QWidget *>("widgetProjectInfo")->isVisibleTo(&about));

    // The menu entry passes the loaded structure's description: none here.
    QCOMPARE(window.structure()->description.name, QString());
}

// The site address depends on the language, while the catalog labels depend only on whether a
// catalog address is set.
void TestToolsMenu::makerLinks_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("helpSite");
    QTest::addColumn<QString>("helpSiteRu");
    QTest::addColumn<QString>("catalog");
    QTest::addColumn<QString>("siteLink");
    QTest::addColumn<bool>("catalogShown");
    // The language code is appended to the general address, and the Russian address is ignored
    // even though it is set.
    QTest::newRow("pl adds its code") << "pl" << "https://vexa.example" << "https://vexa.example.ru" << ""
                                      << "https://vexa.example/pl" << false;
    QTest::newRow("en as it is") << "en" << "https://vexa.example" << "" << "https://shop.example"
                                 << "https://vexa.example" << true;
    QTest::newRow("ru has its own") << "ru" << "https://vexa.example" << "https://vexa.example.ru" << ""
                                    << "https://vexa.example.ru" << false;
    // There is no fallback to the general address: without a Russian one the site label is hidden.
    QTest::newRow("ru without its own") << "ru" << "https://vexa.example" << "" << "" << "" << false;
    QTest::newRow("nothing set") << "ua" << "" << "" << "" << "" << false;
}

void TestToolsMenu::makerLinks()
{
    QFETCH(QString, language);
    QFETCH(QString, helpSite);
    QFETCH(QString, helpSiteRu);
    QFETCH(QString, catalog);
    QFETCH(QString, siteLink);
    QFETCH(bool, catalogShown);
    MainWindow window;
    // The settings are changed on the window before the about box is built from it, as the dialog
    // is checked straight after construction.
    window.settings.language = language;
    window.settings.helpSite = helpSite;
    window.settings.helpSiteRu = helpSiteRu;
    window.settings.catalogSite = catalog;
    modalAbout about(&window, projectInfo());
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(about.siteAddress(), siteLink);
    auto site = about.findChild<QLabel *>("labelSiteVexa");
    QCOMPARE(site->isVisibleTo(&about), !siteLink.isEmpty());
    if (!siteLink.isEmpty())
        QVERIFY(site->text().contains(QString("href=\"%1\"").arg(siteLink)));
    // The caption and the link of the catalog have to appear or vanish together.
    QCOMPARE(about.findChild<QLabel *>("labelMarket")->isVisibleTo(&about), catalogShown);
    QCOMPARE(about.findChild<QLabel *>("labelSiteMarket")->isVisibleTo(&about), catalogShown);
}

// The section titles of the page with the entries under each.
static QList<QPair<QString, QStringList>> pageSections()
{
    // The lists span several lines, so the dot must match line breaks too. The lazy .*? stops at
    // the first closing ul; a greedy one would run on to the last list of the page.
    static const QRegularExpression title(R"re(<p class="title">([^<]*)</p>\s*<ul>(.*?)</ul>)re",
                                          QRegularExpression::DotMatchesEverythingOption);
    // An entry containing a nested tag does not match and would be missing from the counts.
    static const QRegularExpression entry(R"re(<li>([^<]*)</li>)re");
    QList<QPair<QString, QStringList>> sections;
    auto it = title.globalMatch(modalFunctionsHelp::pageHtml());
    while (it.hasNext()) {
        const auto match = it.next();
        QStringList entries;
        auto entries_ = entry.globalMatch(match.captured(2));
        while (entries_.hasNext())
            entries << entries_.next().captured(1);
        sections.append({match.captured(1), entries});
    }
    return sections;
}

void TestToolsMenu::functionPageSections()
{
    const auto sections = pageSections();
    // A failed comparison leaves the test here, so the at(i) calls below stay within range.
    QCOMPARE(sections.size(), 4);
    const QStringList titles{"Функции преобразования числа", "Функции преобразования даты и времени",
                             "Функции работы со строками", "Другие функции"};
    // Adding an entry to the page means raising the number at the same position as its title.
    const QList<int> counts{11, 10, 3, 8};
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(sections.at(i).first, titles.at(i));
        QCOMPARE(sections.at(i).second.size(), counts.at(i));
        for (const QString &line : sections.at(i).second)
            QVERIFY2(line.contains(" — "), qPrintable(line));
    }
}

// Guards against the page describing number functions that the program does not have.
void TestToolsMenu::functionPageNumberFormsAreKnown()
{
    const auto table = TextFunc().functionTable();
    QStringList forms;
    // value(0) yields an empty section if the page has none, so the count below fails instead of
    // an index. A line such as "abc(x) / def(x) — text" gives the forms "abc(" and "def(": the
    // part before the dash is split at the slashes and cut after the opening bracket.
    for (const QString &line : pageSections().value(0).second)
        for (const QString &form : line.section(" — ", 0, 0).split(" / "))
            forms << form.left(form.indexOf('(') + 1);
    // The 11 lines of the section hold 18 forms, since some lines name several. The count also
    // keeps the loop below from passing on an empty list.
    QCOMPARE(forms.size(), 18);
    for (const QString &form : forms)
        QVERIFY2(table.contains(form), qPrintable(form));
}

VEXA_TEST_MAIN(TestToolsMenu)
#include "tst_toolsMenu.moc"
