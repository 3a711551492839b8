/*
 * Drives the designer panel through its own widgets and checks the texts they show. The page tests
 * select an entry in listObjForm, append what the page's boxes, lists, tables and grids hold to
 * the shared m_dump, and end in compareWithGolden, which empties the dump and compares it with a
 * stored file. The table-driven fallbacks and the save test instead read single values through
 * shown(). One DesignerWindow serves these tests, so the project one of them opens stays open for
 * the next, and the order of the slots matters.
 */
#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "structureText.h"
#include "testMain.h"

#include "classes/Str.h"
#include "mainWindow/MainWindow.h"
#include "structure/StructureOwner.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The resource pictures the pages show, by a short name; compared at the size the pages use.
QString pictureName(const QImage &image)
{
    // A null image gives an empty name, which withIcon takes as "no icon", while a picture that
    // matches nothing below is reported as "unknown picture".
    if (image.isNull())
        return QString();
    // A picture missing from this list is dumped as "unknown picture", so one newly used on a page
    // has to be added here. The first match wins: if two entries look the same at the compared
    // size, the earlier one gives the name.
    QStringList paths{":/om/img/om/obj_list.png", ":/om/img/om/obj_link.png", ":/om/img/om/form.png",
                      ":/img/img/yes.png",        ":/img/img/plus.png",      ":/img/img/minus.png",
                      ":/btn/img/btn/sort_asc.png", ":/btn/img/btn/sort_desc.png"};
    for (int kind : {1, 2, 3, 5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27})
        paths << Str::fieldTypeIcon(kind);
    // QImage equality needs the same format as well as the same pixels, so both sides are brought
    // to ARGB32 before they are compared.
    const QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    for (const QString &path : paths) {
        // Each candidate is rendered at the size of the image in hand, since a 16 pixel icon can't
        // equal the full-size resource. The name is the file name without folder and suffix, so
        // ":/btn/img/btn/sort_asc.png" is written as "sort_asc".
        if (QIcon(path).pixmap(shown.size()).toImage().convertToFormat(QImage::Format_ARGB32) == shown)
            return QFileInfo(path).baseName();
    }
    return QStringLiteral("unknown picture");
}

QString iconName(const QIcon &icon)
{
    return icon.isNull() ? QString() : pictureName(icon.pixmap(16).toImage());
}

// Line breaks shown as "\n", so that every dump line is one line.
QString oneLine(const QString &text)
{
    return QString(text).replace(QLatin1Char('\n'), QLatin1String("\\n"));
}

QString withIcon(const QIcon &icon, const QString &text)
{
    // The brackets appear only with an icon: a cell "Total" without one stays "Total", and with
    // the plus picture it becomes "[plus] Total".
    const QString name = iconName(icon);
    return name.isEmpty() ? text : QLatin1Char('[') + name + QLatin1String("] ") + text;
}

} // namespace

// The pages of the Constructor panel on the worked example of the structure documents: every
// object, form, field, result field, source and filter field selected in turn, each page written
// out as text and compared with the golden files in tests/ui/data/designer.
class TestDesignerPages : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs the slots in the order they are declared. The page tests and screenshots need
    // the worked example opened here, while fallbacks and storedTextsShowAsStored open projects of
    // their own in the same window, so they have to stay behind them.
    void initTestCase();
    void cleanupTestCase();
    void formAfterConstruction();
    void objectPages();
    void linkFormPage();
    void resultFormPage();
    void balanceFormPage();
    void screenshots();
    void fallbacks_data();
    void fallbacks();
    void storedTextsShowAsStored();

private:
    // Looks a widget or layout up by type and object name and never returns null, so callers use
    // the result unchecked. A missing name ends the whole test program through qFatal, because
    // QVERIFY leaves with a plain return and can't be used in a function that returns a pointer.
    template <class T>
    T *find(const QString &name) const
    {
        T *widget = m_designer->find<T>(name);
        if (!widget)
            qFatal("no widget %s", qPrintable(name));
        return widget;
    }
    void line(const QString &name);
    void list(const QString &name);
    void table(const QString &name);
    void grid(const QString &name);
    // Selects each entry of a list in turn and writes the heading with its text, then what
    // dumpEach writes.
    void eachEntry(const QString &name, const QString &heading, const std::function<void(QListWidgetItem *)> &dumpEach);
    void compareWithGolden(const QString &file);

    // The text of a value the pages show: a line box by name, "grid:<layout>:<label>" for the
    // value of a property row, "list:<list>" and "row:<table>:<row>" for the texts of a list or a
    // table row, "rows:<table>" for its row count.
    QString shown(const QString &probe) const;

    // Owned by this class: created in initTestCase and deleted in cleanupTestCase.
    DesignerWindow *m_designer = nullptr;
    // The lines gathered since the last compareWithGolden. The dump helpers only append, so the
    // order of their calls in a test is the order of the lines in its golden file.
    QStringList m_dump;
    // Set once fallbacks has opened its project, so that its many data rows share one opening.
    bool m_oddOpen = false;
};

void TestDesignerPages::initTestCase()
{
    m_designer = new DesignerWindow;
    // If this fails, Qt Test runs none of the test slots, so they can rely on an open project.
    QVERIFY(m_designer->open(ProjectFixture::workedExample()));
}

void TestDesignerPages::cleanupTestCase()
{
    delete m_designer;
}

void TestDesignerPages::line(const QString &name)
{
    m_dump << name + QLatin1String(": ") + oneLine(find<QLineEdit>(name)->text());
}

// Writes one line per entry, with its marks in a fixed order: icon, text, the Qt::UserRole value
// in braces, "(grey)" and "*" for selected. An entry "Name" holding 4 and selected gives "  Name
// {4} *".
void TestDesignerPages::list(const QString &name)
{
    auto widget = find<QListWidget>(name);
    m_dump << name + QLatin1Char(':');
    for (int row = 0; row < widget->count(); ++row) {
        const QListWidgetItem *item = widget->item(row);
        QString text = QLatin1String("  ") + withIcon(item->icon(), oneLine(item->text()));
        if (item->data(Qt::UserRole).isValid())
            text += QLatin1String(" {") + item->data(Qt::UserRole).toString() + QLatin1Char('}');
        // The shade is compared exactly, so an entry drawn in another grey gets no mark.
        if (item->foreground().color() == QColor("#aaa"))
            text += QLatin1String(" (grey)");
        if (item->isSelected())
            text += QLatin1String(" *");
        m_dump << text;
    }
}

// Writes a header line, then one line per row. Hidden columns are marked in the header but their
// cells are still written, so the golden files also cover values the user doesn't see.
void TestDesignerPages::table(const QString &name)
{
    auto widget = find<QTableWidget>(name);
    QStringList headers;
    for (int column = 0; column < widget->columnCount(); ++column) {
        // A column without a header item gives an empty title, which keeps the titles in step with
        // the cells below.
        const QTableWidgetItem *header = widget->horizontalHeaderItem(column);
        QString text = header ? header->text() : QString();
        if (header && !header->toolTip().isEmpty())
            text += QLatin1String(" (") + header->toolTip() + QLatin1Char(')');
        if (widget->isColumnHidden(column))
            text += QLatin1String(" hidden");
        headers << text;
    }
    m_dump << name + QLatin1String(": ") + headers.join(QLatin1String(" | "));
    for (int row = 0; row < widget->rowCount(); ++row) {
        QStringList cells;
        bool selected = false;
        for (int column = 0; column < widget->columnCount(); ++column) {
            const QTableWidgetItem *item = widget->item(row, column);
            // "-" stands for a cell that has no item at all, and an empty text for an item without
            // text, so the golden files tell the two apart.
            cells << (item ? withIcon(item->icon(), oneLine(item->text())) : QStringLiteral("-"));
            // One selected cell is enough to mark the whole row with "*".
            selected = selected || (item && item->isSelected());
        }
        m_dump << QLatin1String("  ") + cells.join(QLatin1String(" | ")) + (selected ? QLatin1String(" *") : QString());
    }
}

// Writes a property grid row by row. A row with the label "Name" and a line box "Clients" at grid
// row 3 becomes "  3 Name | Clients". "|" marks a line box, "||" a multi-line box and "##" a label
// across two columns.
void TestDesignerPages::grid(const QString &name)
{
    auto layout = find<QGridLayout>(name);
    // The layout hands out its items in the order they were added, not by position. The map sorts
    // them by row number; within a row they keep the order of adding, and grid rows without items
    // don't appear.
    QMap<int, QString> rows;
    for (int index = 0; index < layout->count(); ++index) {
        int row, column, rowSpan, columnSpan;
        layout->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem *item = layout->itemAt(index);
        QString text;
        if (item->spacerItem()) {
            text = QStringLiteral("(spacer)");
        } else if (auto label = qobject_cast<QLabel *>(item->widget())) {
            text = (columnSpan == 2 ? QStringLiteral("## ") : QString()) + label->text()
                   + (label->indent() > 0 ? QStringLiteral(" (indent %1)").arg(label->indent()) : QString());
        } else if (auto edit = qobject_cast<QLineEdit *>(item->widget())) {
            text = QLatin1String("| ") + oneLine(edit->text());
            // The style sheet is written too, since a colour value changes the look of its box and
            // not only the text.
            if (!edit->styleSheet().isEmpty())
                text += QLatin1String("  {") + edit->styleSheet() + QLatin1Char('}');
        } else if (auto box = qobject_cast<QPlainTextEdit *>(item->widget())) {
            text = QLatin1String("|| ") + oneLine(box->toPlainText());
        }
        rows[row] += (rows[row].isEmpty() ? QString() : QStringLiteral(" ")) + text;
    }
    m_dump << name + QLatin1Char(':');
    for (auto it = rows.cbegin(); it != rows.cend(); ++it)
        m_dump << QStringLiteral("  %1 %2").arg(it.key()).arg(it.value());
}

void TestDesignerPages::eachEntry(const QString &name, const QString &heading,
                                  const std::function<void(QListWidgetItem *)> &dumpEach)
{
    auto widget = find<QListWidget>(name);
    for (int row = 0; row < widget->count(); ++row) {
        // Selecting the row makes the panel fill the part of the page that depends on it, so this
        // has to come before dumpEach. Choosing the row that is already current emits no change
        // signal; the page then stays as it is.
        widget->setCurrentRow(row);
        m_dump << QStringLiteral("## ") + heading + QLatin1Char(' ') + widget->item(row)->text();
        dumpEach(widget->item(row));
    }
}

// A failed check returns from this helper only, not from the test that called it, which is why the
// page tests call it as their last step.
void TestDesignerPages::compareWithGolden(const QString &file)
{
    const QString path = qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/ui/data/designer/") + file;
    QFile golden(path);
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(path));
    // Skipping empty parts drops the piece behind the final line break, and also blank lines in
    // the golden file. The line number in the failure message therefore counts the lines that
    // aren't empty.
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList actual = m_dump;
    // Cleared before the comparison, so a page that differs doesn't leave its lines in the dump of
    // the next test.
    m_dump.clear();
    if (actual == expected)
        return;
    // The whole dump goes to the temporary folder under the golden file's own name, in the same
    // form with a closing line break, so it can be compared with the golden file by a diff tool.
    QFile written(QDir::temp().filePath(file));
    if (written.open(QIODevice::WriteOnly))
        written.write((actual.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8());
    int line = 0;
    while (line < actual.size() && line < expected.size() && actual.at(line) == expected.at(line))
        ++line;
    QFAIL(qPrintable(QStringLiteral("%1 differs at line %2:\n  expected: %3\n  actual:   %4\n(the whole dump: %5)")
                         .arg(file)
                         .arg(line + 1)
                         .arg(expected.value(line), actual.value(line), written.fileName())));
}

void TestDesignerPages::formAfterConstruction()
{
    // A panel that has shown nothing yet, as the main window builds it.
    MainWindow window;
    // This panel belongs to a window local to the test, so its widgets are looked up with
    // findChild; find() would search the shared m_designer, which already has a project open.
    sdiObjects *panel = window.designer();
    QCOMPARE(panel->findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName(),
             QString("page_FormBalance"));
    for (QTabWidget *tabs : panel->findChildren<QTabWidget *>())
        QCOMPARE(tabs->currentIndex(), 0);
    for (const char *name : {"btn_Form", "btn_Edit", "btn_Templates", "btn_FormLink_Edit", "btn_FormLink_Templates",
                             "btn_FormResult_Edit", "btn_FormResult_Templates", "btn_FormBalance_Edit",
                             "btn_FormBalance_Templates", "btn_FormResultCalcAdd", "btn_FormResultCalcEdit"})
        QVERIFY2(!panel->findChild<QToolButton *>(name)->isEnabled(), name);
    // With collapsible children off, the user can't drag a pane of a splitter down to nothing.
    for (QSplitter *splitter : panel->findChildren<QSplitter *>())
        QVERIFY2(!splitter->childrenCollapsible(), qPrintable(splitter->objectName()));
    QCOMPARE(panel->findChild<QListWidget *>("listObjForm")->count(), 0);
}

void TestDesignerPages::objectPages()
{
    auto objects = find<QListWidget>("listObjForm");
    list("listObjForm");
    QStringList prefixes;
    for (int i = 0; i < find<QComboBox>("boxFilterPrefix")->count(); ++i)
        prefixes << find<QComboBox>("boxFilterPrefix")->itemText(i);
    m_dump << QStringLiteral("boxFilterPrefix: ") + prefixes.join(QLatin1String(" | "));
    for (const QString name : {"Clients", "Orders", "Items"}) {
        QVERIFY(DesignerWindow::select(objects, name));
        QCOMPARE(find<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QString("page_ObjectList"));
        m_dump << QStringLiteral("# object ") + name;
        m_dump << QStringLiteral("tab: ") + find<QTabWidget>("tabWidget_Obj")->tabText(0);
        for (const char *box : {"lineName", "lineGroup", "lineType", "lineInMenu", "lineSort1", "lineSort2", "lineTabs"})
            line(box);
        for (const char *label : {"label_SortAsc1", "label_SortAsc2"}) {
            auto picture = find<QLabel>(label);
            // The size is written beside the picture's name, and a label of width 0 counts as
            // showing no picture, whatever pixmap it may still hold.
            m_dump << QStringLiteral("%1: %2x%3 %4")
                          .arg(label)
                          .arg(picture->width())
                          .arg(picture->height())
                          .arg(picture->width() > 0 ? pictureName(picture->pixmap().toImage()) : QString());
        }
        // isVisible() is true only if the button's parents are visible as well, so "shown" also
        // depends on the window being on screen with this page in front.
        m_dump << QStringLiteral("btn_ObjRecalc: ") + (find<QToolButton>("btn_ObjRecalc")->isVisible() ? "shown" : "hidden");
        table("tbl_ObjInitialRecords");
        // Dumped before the walk below changes the selection, so the golden file records which
        // field is selected when the object is opened.
        list("listFields");
        eachEntry("listFields", "field", [this](QListWidgetItem *) { grid("gridLayoutField"); });
    }
    compareWithGolden("object.txt");
}

void TestDesignerPages::linkFormPage()
{
    QVERIFY(DesignerWindow::select(find<QListWidget>("listObjForm"), "Order book"));
    QCOMPARE(find<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QString("page_FormLink"));
    m_dump << QStringLiteral("tab: ") + find<QTabWidget>("tabWidget_FormLink")->tabText(0);
    for (const char *box : {"line_FormLinkName", "line_FormLinkGroup", "line_FormLinkObj", "line_FormLinkRecordsCount",
                            "line_FormLinkControl", "line_FormLinkTabs", "line_FormLinkEditTabs", "line_FormLinkFolder"})
        line(box);
    table("tbl_FormLinkChildren");
    list("listFormLink_FieldsList");
    // The grid is written once before any field is chosen by the test, to record what the page
    // shows on its own, and then again for each field.
    grid("gridFormLink_FieldsProp");
    eachEntry("listFormLink_FieldsList", "field", [this](QListWidgetItem *item) {
        grid("gridFormLink_FieldsProp");
        // Checks that the panel's own idea of the selected field follows the list. A mismatch
        // leaves only this lambda: the walk goes on, but the test still counts as failed.
        QCOMPARE(m_designer->designer()->selectedFieldName(), item->text());
    });
    compareWithGolden("formLink.txt");
}

void TestDesignerPages::resultFormPage()
{
    QVERIFY(DesignerWindow::select(find<QListWidget>("listObjForm"), "Sales by client"));
    QCOMPARE(find<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QString("page_FormResult"));
    m_dump << QStringLiteral("tab: ") + find<QTabWidget>("tabWidget_FormResult")->tabText(0);
    for (const char *box : {"line_FormResultName", "line_FormResultGroup", "line_FormResultObj",
                            "line_FormResultRecordsCount", "line_FormResultControl", "line_FormResultEditTabs",
                            "line_FormResultResult", "line_FormResultCondition"})
        line(box);
    table("tbl_FormResultFieldsRes");
    table("tbl_FormResultFieldsCalc");
    table("tbl_FormResultPostCalcs");
    list("listFormResult_FieldsList");
    eachEntry("listFormResult_FieldsList", "field", [this](QListWidgetItem *) { grid("gridFormResult_FieldsProp"); });
    auto results = find<QTableWidget>("tbl_FormResultFieldsRes");
    auto sources = find<QTableWidget>("tbl_FormResultFieldsCalc");
    for (int row = 0; row < results->rowCount(); ++row) {
        // The sources table is written anew after each choice of a result field, and its row count
        // is read only then, because its content goes with the chosen result field.
        results->selectRow(row);
        m_dump << QStringLiteral("## result field ") + results->item(row, 0)->text();
        table("tbl_FormResultFieldsCalc");
        for (int source = 0; source < sources->rowCount(); ++source) {
            sources->selectRow(source);
            QVERIFY(sources->item(source, 0)->isSelected());
            // Choosing a source must not take the selection away from the result field it belongs
            // to, so both tables are checked after each choice.
            QVERIFY(results->item(row, 0)->isSelected());
        }
    }
    compareWithGolden("formResult.txt");
}

void TestDesignerPages::balanceFormPage()
{
    QVERIFY(DesignerWindow::select(find<QListWidget>("listObjForm"), "Client balance"));
    QCOMPARE(find<QStackedWidget>("stackedWidget")->currentWidget()->objectName(), QString("page_FormBalance"));
    m_dump << QStringLiteral("tab: ") + find<QTabWidget>("tabWidget_FormBalance")->tabText(0);
    for (const char *box : {"line_FormBalanceName", "line_FormBalanceGroup", "line_FormBalanceObj",
                            "line_FormBalanceRecordsCount"})
        line(box);
    list("listFormBal_FieldsList");
    list("listFormBal_ObjList");
    eachEntry("listFormBal_ObjList", "source", [this](QListWidgetItem *) { table("tbl_FormBalObjRel"); });
    list("listFormBal_FiltersList");
    eachEntry("listFormBal_FiltersList", "filter", [this](QListWidgetItem *) { grid("gridFormBal_FilterProp"); });
    compareWithGolden("formBalance.txt");
}

void TestDesignerPages::screenshots()
{
    // The pages as a user sees them, for a look by eye, into the folder VEXA_GRAB_DIR names;
    // without it they are grabbed all the same, into a folder gone after the test.
    QTemporaryDir grabbed;
    // The folder named by VEXA_GRAB_DIR has to exist, as saving a picture doesn't create it and
    // the test would fail. The temporary folder is removed when grabbed goes out of scope.
    const QString folder = qEnvironmentVariableIsEmpty("VEXA_GRAB_DIR") ? grabbed.path() : qEnvironmentVariable("VEXA_GRAB_DIR");
    // Waits up to three seconds for the progress display to go, so that it doesn't end up in the
    // pictures.
    QTRY_VERIFY_WITH_TIMEOUT(!m_designer->window->isProgressShown(), 3000);
    auto objects = find<QListWidget>("listObjForm");
    const QList<std::tuple<QString, QString, int>> views{
        {"Clients", "tabWidget_ObjFieldsInitials", 0}, {"Items", "tabWidget_ObjFieldsInitials", 1},
        {"Order book", "tabWidget_FormObjData", 0},     {"Order book", "tabWidget_FormObjData", 1},
        {"Sales by client", "tabWidget_FormResultData", 0}, {"Sales by client", "tabWidget_FormResultData", 1},
        {"Sales by client", "tabWidget_FormResultData", 2}, {"Client balance", "tabWidget_FormBalanceData", 0},
        {"Client balance", "tabWidget_FormBalanceData", 1}};
    for (const auto &view : views) {
        QVERIFY(DesignerWindow::select(objects, std::get<0>(view)));
        find<QTabWidget>(std::get<1>(view))->setCurrentIndex(std::get<2>(view));
        // Lets pending layout and paint events run, so the grab shows the page and tab just
        // chosen.
        QCoreApplication::processEvents();
        const QString path = QDir(folder).filePath(
            QStringLiteral("designer_%1_%2.png").arg(QString(std::get<0>(view)).remove(' ')).arg(std::get<2>(view)));
        QVERIFY(m_designer->window->grab().save(path));
    }
}

// Unlike the dump helpers, this keeps line breaks as they are, so storedTextsShowAsStored can
// compare a text exactly.
QString TestDesignerPages::shown(const QString &probe) const
{
    // A plain box name holds no colon, so it matches none of the kinds below and is read as a line
    // box at the end. For the same reason a grid label with a colon in it couldn't be asked for.
    const QStringList parts = probe.split(':');
    if (parts.first() == "list") {
        QStringList texts;
        auto widget = find<QListWidget>(parts.at(1));
        for (int row = 0; row < widget->count(); ++row)
            texts << widget->item(row)->text();
        return texts.join(" | ");
    }
    if (parts.first() == "rows")
        return QString::number(find<QTableWidget>(parts.at(1))->rowCount());
    if (parts.first() == "row") {
        auto widget = find<QTableWidget>(parts.at(1));
        QStringList texts;
        for (int column = 0; column < widget->columnCount(); ++column) {
            // item() also gives null for a row past the end, so a result of dashes alone doesn't
            // prove that the row exists.
            const QTableWidgetItem *item = widget->item(parts.at(2).toInt(), column);
            texts << (item ? item->text() : QStringLiteral("-"));
        }
        return texts.join(" | ");
    }
    if (parts.first() == "grid") {
        auto layout = find<QGridLayout>(parts.at(1));
        for (int row = 0; row < layout->rowCount(); ++row) {
            QLayoutItem *label = layout->itemAtPosition(row, 0);
            QLayoutItem *value = layout->itemAtPosition(row, 1);
            auto text = label ? qobject_cast<QLabel *>(label->widget()) : nullptr;
            // Passes over rows without a label in column 0, with another label or with nothing in
            // column 1. A heading across both columns is found in both places, but it is neither
            // kind of box, so the search goes on.
            if (!text || text->text() != parts.at(2) || !value)
                continue;
            if (auto edit = qobject_cast<QLineEdit *>(value->widget()))
                return edit->text() + (edit->styleSheet().isEmpty() ? QString() : " {" + edit->styleSheet() + "}");
            if (auto box = qobject_cast<QPlainTextEdit *>(value->widget()))
                return "|| " + box->toPlainText();
        }
        // Tells a row that is absent from a row whose value is empty, which gives an empty text.
        return QStringLiteral("(no row)");
    }
    return find<QLineEdit>(probe)->text();
}

// Each row names the entry to select, the field to select in it (empty for none), the probe for
// shown() and the text expected. The values come from the project text built in fallbacks, so the
// two have to be changed together.
void TestDesignerPages::fallbacks_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("expected");

    QTest::newRow("object of an unknown type") << "Odd" << "" << "lineType" << "?";
    // The object is stored with sf="15" while its fields are numbered 1 to 9, so the sort box
    // stays empty.
    QTest::newRow("sort field that is gone") << "Odd" << "" << "lineSort1" << "";
    QTest::newRow("string subtype unknown") << "Odd" << "S" << "grid:gridLayoutField:Subtype" << "Unknown string type 11";
    QTest::newRow("number initial mode unknown") << "Odd" << "N" << "grid:gridLayoutField:Initial"
                                                 << "Unknown number initial type";
    QTest::newRow("no Depends row without max+1") << "Odd" << "N" << "grid:gridLayoutField:Depends" << "(no row)";
    QTest::newRow("time list in a box of its own") << "Odd" << "T" << "grid:gridLayoutField:List" << "|| 08:00, 09:00";
    QTest::newRow("object link to no object") << "Odd" << "L" << "grid:gridLayoutField:Source" << "(unknown)";
    QTest::newRow("backlink to no object") << "Odd" << "L" << "grid:gridLayoutField:Backlink" << "(unknown)";
    // The stored olfid="4" is the number of the field L in the same object, and its name is shown
    // although L itself links to no object.
    QTest::newRow("link to a field of no object") << "Odd" << "F" << "grid:gridLayoutField:Source" << "L";
    QTest::newRow("period from a field that is gone") << "Odd" << "P" << "grid:gridLayoutField:Date 2" << "";
    QTest::newRow("period format unknown") << "Odd" << "P" << "grid:gridLayoutField:Format" << "";
    QTest::newRow("colour that names no colour") << "Odd" << "Colourless" << "grid:gridLayoutField:Color"
                                                 << "nocolour";
    // The part in braces is the style sheet of the box, added by shown(). "nocolour" above gets no
    // style, so only its text is expected.
    QTest::newRow("named colour") << "Odd" << "Red" << "grid:gridLayoutField:Color"
                                  << "red {QLineEdit{color: #ff0000; }}";
    QTest::newRow("calculation result unknown") << "Odd" << "C" << "grid:gridLayoutField:Result" << "(unknown)";
    QTest::newRow("form on a missing object") << "Lost" << "" << "line_FormLinkObj" << "";
    QTest::newRow("its fields are not listed") << "Lost" << "" << "list:listFormLink_FieldsList" << "";
    QTest::newRow("tab numbers without titles") << "Lost" << "" << "line_FormLinkTabs" << "1, 3";
    // The form stores btn="2,1": one code is shown as "?" and the other as "Create", so an unknown
    // code keeps its place instead of vanishing.
    QTest::newRow("unknown action code") << "Lost" << "" << "line_FormLinkControl" << "?, Create";
    QTest::newRow("child of all objects and forms") << "Lost" << "" << "row:tbl_FormLinkChildren:0"
                                                    << "All | ~Objects and forms | equal | forbidden | ";
    // The child stored with c_oid="77" still takes up row 1, which is why the next case finds "Odd
    // rel" at row 2.
    QTest::newRow("child of a deleted object") << "Lost" << "" << "row:tbl_FormLinkChildren:1" << "- | - | - | - | -";
    QTest::newRow("unknown relation, go-to naming nothing")
        << "Lost" << "" << "row:tbl_FormLinkChildren:2" << "Odd rel | Odd | ? | forbidden | ";
    QTest::newRow("result kind unknown") << "R" << "" << "line_FormResultResult" << "total";
    QTest::newRow("source of a missing object") << "R" << "" << "row:tbl_FormResultFieldsCalc:0" << ". |  |  |  | ";
    QTest::newRow("balance source of a missing object") << "B" << "" << "list:listFormBal_ObjList" << "(unknown)";
    QTest::newRow("its mapping stays empty") << "B" << "" << "rows:tbl_FormBalObjRel" << "0";
    // The form stores two filter fields, 42 and 1. No field has the number 42, so it is left out,
    // and the list holds just S, which is field 1.
    QTest::newRow("filter field that is gone") << "B" << "" << "list:listFormBal_FiltersList" << "S";
}

void TestDesignerPages::fallbacks()
{
    using namespace structureText;
    QFETCH(QString, entry);
    QFETCH(QString, field);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    // The project is opened by the first data row only. The flag is set after the opening has
    // succeeded, so a failed one is tried again by the next row.
    if (!m_oddOpen) {
        // The calls of structureText::field need the full name here, because the local variable
        // field from QFETCH hides the function.
        const QString odd = QStringLiteral("<O id=\"1\" t=\"3\" n=\"Odd\" sf=\"15\" s=\"1\" sf2=\"-1\" ><FF nid=\"20\">")
                            + structureText::field(1, 1, "S", " sub=\"11\"") + structureText::field(2, 2, "N", " ni=\"3\"")
                            + structureText::field(3, 5, "T", " v=\"3\" list=\"08:00,09:00\"")
                            + structureText::field(4, 10, "L", " oid=\"-1\" def=\"\" bl_fid=\"5\"")
                            + structureText::field(5, 26, "F", " olfid=\"4\" fidlo=\"3\"")
                            + structureText::field(6, 25, "P", " df1=\"~today\" df2=\"0\" perd=\"9\"")
                            + structureText::field(7, 20, "Colourless", " col=\"nocolour\"")
                            + structureText::field(9, 20, "Red", " col=\"red\"")
                            + structureText::field(8, 24, "C", " res=\"5\" fla=\"[N]\"") + "</FF></O>";
        // Three forms, one of each kind, with references that lead nowhere: object 99 and 77 don't
        // exist beside the single object 1, go-to 55 matches no entry, and the relation and result
        // codes are ones the page has no special text for.
        const QString forms =
            "<FR t=\"1\" id=\"10\" n=\"Lost\" oid=\"99\" btn=\"2,1\" etabs=\"\" tabs=\"1,3\" ><FF><F id=\"1\" t=\"1\" "
            "l=\"1\" /></FF><CC><C n=\"All\" c_oid=\"0\" rel=\"2\" /><C n=\"Gone\" c_oid=\"77\" rel=\"1\" /><C "
            "n=\"Odd rel\" c_oid=\"1\" rel=\"3\" goto=\"55\" /></CC></FR>"
            "<FR t=\"2\" id=\"11\" n=\"R\" oid=\"1\" btn=\"\" etabs=\"\" rt=\"7\" nrfid=\"2\" ><FF></FF><RF><C id=\"1\" "
            "n=\"X\" cd=\"9\" cp=\"1\" ><CS oid=\"99\" lfid=\"1\" sfid=\"2\" /></C></RF></FR>"
            "<FR t=\"3\" id=\"12\" n=\"B\" oid=\"1\" oh=\"\" dh=\"\" ih=\"\" eh=\"\" bh=\"\" ><FF nid=\"1\"></FF><BOO><BO "
            "oid=\"99\" lfid=\"1\" ofid_d=\"1\" ofid_i=\"-1\" ofid_e=\"-1\" ofid_ex=\"\" /></BOO><FIF><F id=\"42\" t=\"1\" "
            "f=\"1\" /><F id=\"1\" t=\"1\" f=\"1\" /></FIF></FR>";
        QVERIFY(m_designer->open(structure({odd}, "1,10,11,12", {forms})));
        m_oddOpen = true;
    }
    // The entry goes first, since listFields holds the fields of the object selected here.
    QVERIFY(DesignerWindow::select(find<QListWidget>("listObjForm"), entry));
    if (!field.isEmpty())
        QVERIFY(DesignerWindow::select(find<QListWidget>("listFields"), field));
    QCOMPARE(shown(probe), expected);
}

void TestDesignerPages::storedTextsShowAsStored()
{
    // Names and formulas with quotes, markup, placeholders and line breaks, through every save.
    // (A field's name keeps no double quote: the model stores two apostrophes for it.)
    const QString name = "Q \"<b>&amp;</b>\" %1\nx";
    const QString fieldName = "R <b>&amp;</b> %1\nx";
    const QString formula = "[A] & \"<%2>\"\n";
    using namespace structureText;
    // This replaces the project fallbacks had open. The single object comes first in the list, so
    // item(0) below is the one with the odd name.
    QVERIFY(m_designer->open(structure({object(1, name, {field(1, 1, "A"), calc(2, fieldName, formula)})}, "1")));
    // The pointer is fetched once and used again after reopen(), so the panel has to keep its
    // widgets while projects are closed and opened.
    auto list = find<QListWidget>("listObjForm");
    // The first round checks the texts as read from the built project, the second as read back
    // from what the first one saved. The save and reopening that end the second round are checked
    // only for success.
    for (int round = 0; round < 2; ++round) {
        QCOMPARE(list->item(0)->text(), name);
        QVERIFY(DesignerWindow::select(list, name));
        QCOMPARE(find<QLineEdit>("lineName")->text(), name);
        QVERIFY(DesignerWindow::select(find<QListWidget>("listFields"), fieldName));
        QCOMPARE(shown("grid:gridLayoutField:Formula"), "|| " + formula);
        QCOMPARE(shown("grid:gridLayoutField:Name"), fieldName);
        QVERIFY(m_designer->window->structure()->saveStructure());
        m_designer->closeProject();
        QVERIFY(m_designer->reopen());
    }
}

// The class has Q_OBJECT and is defined in a source file, so its moc file has to be included
// below, after the definition.
VEXA_TEST_MAIN(TestDesignerPages)
#include "tst_designerPages.moc"
