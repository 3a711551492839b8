#include "DesignerWindow.h"
#include "DialogAnswerer.h"
#include "testMain.h"

#include "MainWindow.h"
#include "classes/Str.h"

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
#include <QToolButton>

namespace {

// The resource pictures the pages show, by a short name; compared at the size the pages use.
QString pictureName(const QImage &image)
{
    if (image.isNull())
        return QString();
    QStringList paths{":/om/img/om/obj_list.png", ":/om/img/om/obj_link.png", ":/om/img/om/form.png",
                      ":/img/img/yes.png",        ":/img/img/plus.png",      ":/img/img/minus.png",
                      ":/btn/img/btn/sort_asc.png", ":/btn/img/btn/sort_desc.png"};
    for (int kind : {1, 2, 3, 5, 8, 9, 10, 20, 21, 22, 23, 24, 25, 26, 27})
        paths << Str::fieldTypeIcon(kind);
    const QImage shown = image.convertToFormat(QImage::Format_ARGB32);
    for (const QString &path : paths) {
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
    void initTestCase();
    void cleanupTestCase();
    void formAfterConstruction();
    void objectPages();
    void linkFormPage();
    void resultFormPage();
    void balanceFormPage();
    void screenshots();

private:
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
    void compareWithGolden(const QString &file);

    DesignerWindow *m_designer = nullptr;
    QStringList m_dump;
};

void TestDesignerPages::initTestCase()
{
    m_designer = new DesignerWindow;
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

void TestDesignerPages::list(const QString &name)
{
    auto widget = find<QListWidget>(name);
    m_dump << name + QLatin1Char(':');
    for (int row = 0; row < widget->count(); ++row) {
        const QListWidgetItem *item = widget->item(row);
        QString text = QLatin1String("  ") + withIcon(item->icon(), oneLine(item->text()));
        if (item->data(Qt::UserRole).isValid())
            text += QLatin1String(" {") + item->data(Qt::UserRole).toString() + QLatin1Char('}');
        if (item->foreground().color() == QColor("#aaa"))
            text += QLatin1String(" (grey)");
        if (item->isSelected())
            text += QLatin1String(" *");
        m_dump << text;
    }
}

void TestDesignerPages::table(const QString &name)
{
    auto widget = find<QTableWidget>(name);
    QStringList headers;
    for (int column = 0; column < widget->columnCount(); ++column) {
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
            cells << (item ? withIcon(item->icon(), oneLine(item->text())) : QStringLiteral("-"));
            selected = selected || (item && item->isSelected());
        }
        m_dump << QLatin1String("  ") + cells.join(QLatin1String(" | ")) + (selected ? QLatin1String(" *") : QString());
    }
}

void TestDesignerPages::grid(const QString &name)
{
    auto layout = find<QGridLayout>(name);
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

void TestDesignerPages::compareWithGolden(const QString &file)
{
    const QString path = qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/ui/data/designer/") + file;
    QFile golden(path);
    QVERIFY2(golden.open(QIODevice::ReadOnly), qPrintable(path));
    const QStringList expected = QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList actual = m_dump;
    m_dump.clear();
    if (actual == expected)
        return;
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
    sdiObjects *panel = window.designer();
    QCOMPARE(panel->findChild<QStackedWidget *>("stackedWidget")->currentWidget()->objectName(),
             QString("page_FormBalance"));
    for (QTabWidget *tabs : panel->findChildren<QTabWidget *>())
        QCOMPARE(tabs->currentIndex(), 0);
    for (const char *name : {"btn_Form", "btn_Edit", "btn_Templates", "btn_FormLink_Edit", "btn_FormLink_Templates",
                             "btn_FormResult_Edit", "btn_FormResult_Templates", "btn_FormBalance_Edit",
                             "btn_FormBalance_Templates", "btn_FormResultCalcAdd", "btn_FormResultCalcEdit"})
        QVERIFY2(!panel->findChild<QToolButton *>(name)->isEnabled(), name);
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
            m_dump << QStringLiteral("%1: %2x%3 %4")
                          .arg(label)
                          .arg(picture->width())
                          .arg(picture->height())
                          .arg(picture->width() > 0 ? pictureName(picture->pixmap().toImage()) : QString());
        }
        m_dump << QStringLiteral("btn_ObjRecalc: ") + (find<QToolButton>("btn_ObjRecalc")->isVisible() ? "shown" : "hidden");
        table("tbl_ObjInitialRecords");
        list("listFields");
        auto fields = find<QListWidget>("listFields");
        for (int row = 0; row < fields->count(); ++row) {
            fields->setCurrentRow(row);
            m_dump << QStringLiteral("## field ") + fields->item(row)->text();
            grid("gridLayoutField");
        }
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
    grid("gridFormLink_FieldsProp");
    auto fields = find<QListWidget>("listFormLink_FieldsList");
    for (int row = 0; row < fields->count(); ++row) {
        fields->setCurrentRow(row);
        m_dump << QStringLiteral("## field ") + fields->item(row)->text();
        grid("gridFormLink_FieldsProp");
        QCOMPARE(m_designer->designer()->selectedFieldName(), fields->item(row)->text());
    }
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
    auto fields = find<QListWidget>("listFormResult_FieldsList");
    list("listFormResult_FieldsList");
    for (int row = 0; row < fields->count(); ++row) {
        fields->setCurrentRow(row);
        m_dump << QStringLiteral("## field ") + fields->item(row)->text();
        grid("gridFormResult_FieldsProp");
    }
    auto results = find<QTableWidget>("tbl_FormResultFieldsRes");
    auto sources = find<QTableWidget>("tbl_FormResultFieldsCalc");
    for (int row = 0; row < results->rowCount(); ++row) {
        results->selectRow(row);
        m_dump << QStringLiteral("## result field ") + results->item(row, 0)->text();
        table("tbl_FormResultFieldsCalc");
        for (int source = 0; source < sources->rowCount(); ++source) {
            sources->selectRow(source);
            QVERIFY(sources->item(source, 0)->isSelected());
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
    auto sources = find<QListWidget>("listFormBal_ObjList");
    for (int row = 0; row < sources->count(); ++row) {
        sources->setCurrentRow(row);
        m_dump << QStringLiteral("## source ") + sources->item(row)->text();
        table("tbl_FormBalObjRel");
    }
    list("listFormBal_FiltersList");
    auto filters = find<QListWidget>("listFormBal_FiltersList");
    for (int row = 0; row < filters->count(); ++row) {
        filters->setCurrentRow(row);
        m_dump << QStringLiteral("## filter ") + filters->item(row)->text();
        grid("gridFormBal_FilterProp");
    }
    compareWithGolden("formBalance.txt");
}

void TestDesignerPages::screenshots()
{
    // The pages as a user sees them, for a look by eye, into the folder VEXA_GRAB_DIR names.
    const QString folder = qEnvironmentVariable("VEXA_GRAB_DIR");
    if (folder.isEmpty())
        QSKIP("VEXA_GRAB_DIR names no folder for the pictures");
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
        QCoreApplication::processEvents();
        const QString path = QDir(folder).filePath(
            QStringLiteral("designer_%1_%2.png").arg(QString(std::get<0>(view)).remove(' ')).arg(std::get<2>(view)));
        QVERIFY(m_designer->window->grab().save(path));
    }
}

VEXA_TEST_MAIN(TestDesignerPages)
#include "tst_designerPages.moc"
