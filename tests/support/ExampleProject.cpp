/*
 * Holds one project fixture for a test program and swaps main windows over it. open builds the
 * fixture and must come first; reopen, which it ends with, closes the old window, loads the
 * project into a new one and copies its objects for restore. A window pointer taken earlier is
 * therefore invalid after close, reopen or shellWhileClosed, while changes in the base outlast the
 * window.
 */
#include "ExampleProject.h"

#include "DocumentsButton.h"
#include "GermTestHost.h"
#include "ProjectFixture.h"

#include "OM/form/omFormBal.h"
#include "OM/form/omFormBalObj.h"
#include "OM/omObject.h"
#include "aFilter/avFilterResult.h"
#include "classes/usefulFunctions.h"
#include "data/Germ.h"
#include "data/GermHost.h"
#include "mainWindow/MainWindow.h"
#include "view/viewFormResult.h"

#include <QDateEdit>
#include <QSqlQuery>

ExampleProject::ExampleProject()
{
    // Made only when the program has no instance yet; otherwise m_useful stays null, and the
    // destructor's delete leaves the existing instance alone.
    if (!usefulFunctions::instance)
        m_useful = new usefulFunctions;
}

ExampleProject::~ExampleProject()
{
    // The window lets go of the base before the fixture is deleted; the temporary folder, a
    // member, goes after this body.
    close();
    qDeleteAll(m_saved);
    delete fixture;
    delete m_useful;
}

bool ExampleProject::open(QString *problem)
{
    fixture = new ProjectFixture;
    *problem = buildGermFixture(fixture, qEnvironmentVariable("VEXA_TEST_SOURCE_DIR") + QStringLiteral("/core/data/germ"));
    if (!problem->isEmpty())
        return false;
    if (!reopen()) {
        *problem = QStringLiteral("the example project does not open");
        return false;
    }
    return true;
}

namespace {

// The engine over the main window's structure and base, keeping its answers.
class WindowEngine : public GermHost
{
public:
    explicit WindowEngine(MainWindow *window) : m_window(window) {}
    omObject *getObject(int id) const override { return m_window->getObject(id); }
    QList<omObject *> objects() const override { return m_window->objects(); }
    omForm *getForm(int id) const override { return m_window->getForm(id); }
    omObject *findLinkObject(int a, int b) const override { return m_window->findLinkObject(a, b); }
    QSqlDatabase *getDB(bool report) override { return m_window->getDB(report); }
    void Response(int code, const QByteArray &payload) override { answers << qMakePair(code, payload); }
    void showMessage(const QString &, int) override {}
    QList<QPair<int, QByteArray>> answers;

private:
    MainWindow *m_window;
};

} // namespace

bool ExampleProject::serve(int code, const QByteArray &request, QByteArray *answer) const
{
    WindowEngine engine(window);
    Germ::Serve(&engine, code, request);
    // Only the last answer counts, and a code of 0 or below is an error: answers with 29 and then
    // -1 give false and leave *answer untouched.
    if (engine.answers.isEmpty() || engine.answers.last().first <= 0)
        return false;
    *answer = engine.answers.last().second;
    return true;
}

bool ExampleProject::reopen()
{
    close();
    window = new MainWindow;
    window->projectsRoot = fixture->projectsRoot();
    window->LoadProject(fixture->projectName());
    snapshot();
    return window->isLocal();
}

QString ExampleProject::shellWhileClosed(const QString &statements, bool *reopened)
{
    close();
    const QString output = fixture->shell(statements).output;
    *reopened = reopen();
    return output;
}

void ExampleProject::close()
{
    if (!window)
        return;
    window->closeProject();
    delete window;
    window = nullptr;
}

omObject *ExampleProject::object(int id) const
{
    return window ? window->getObject(id) : nullptr;
}

QWidget *ExampleProject::openForDocuments(MainWindow *window, int id, QAbstractButton **documents)
{
    *documents = nullptr;
    QWidget *view = DocumentsButton::openFromToolBar(window, id, id == 3);
    if (!view)
        return nullptr;
    // The dates are Julian days: 2457050 is 27 January 2015, and the 2457055 that addClients
    // stores falls inside the period.
    if (id == 31) {
        auto filter = static_cast<viewFormResult *>(view)->filterPane();
        filter->periodStartEdit()->setDate(QDate::fromJulianDay(2457050));
        filter->periodEndEdit()->setDate(QDate::fromJulianDay(2457060));
    }
    *documents = DocumentsButton::documentsButton(window, view);
    return view;
}

bool ExampleProject::addClients(QSqlDatabase *base, int count, bool orders)
{
    QSqlQuery query(*base);
    // The recursion yields its first row before testing the limit, so without the guard a count of
    // 0 would still add one client. arg fills only %1, the lowest marker, and leaves printf's %05d
    // as it is. Number 3 becomes "Extra 00003" with 0.75.
    if (count > 0
        && !query.exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                      "INSERT INTO t3 (f5, f9) SELECT printf('Extra %05d', x), x * 0.25 FROM n")
                           .arg(count)))
        return false;
    // The id is the one the base gave: client 100 gets order E100 with 100 % 97 + 0.01 = 3.01.
    // Clients added by earlier calls match the name too.
    return !orders
           || query.exec(QStringLiteral("INSERT INTO t12 (f5, f3, f9, f14) SELECT 'E' || f0, f0, 2457055, (f0 % 97) + 0.01 "
                                        "FROM t3 WHERE f5 LIKE 'Extra %'"));
}

void ExampleProject::snapshot()
{
    qDeleteAll(m_saved);
    m_saved.clear();
    for (const int id : window->getObjectFormOrder()) {
        if (const omObject *loaded = window->getObject(id))
            m_saved.insert(id, new omObject(*loaded));
    }
}

void ExampleProject::restore()
{
    if (!window)
        return;
    for (auto it = m_saved.constBegin(); it != m_saved.constEnd(); ++it) {
        // Assigned into the loaded object rather than replacing it, so pointers to it stay valid.
        // An object the window no longer has is passed over.
        if (omObject *loaded = window->getObject(it.key()))
            *loaded = *it.value();
    }
    // snapshot keeps none of these, so they are set to fixed values.
    window->setProjectKind(Enums::PT_Local, true);
    window->pageSize = 1000;
    window->storage.type = 1;
}

std::unique_ptr<omFormBal> ExampleProject::accountBalanceForm()
{
    auto form = std::make_unique<omFormBal>(60, QStringLiteral("Account balance"), 2);
    auto incomes = new omFormBalObj();
    incomes->objectId = 8;
    incomes->linkFieldId = 3;
    incomes->dateFieldId = 4;
    incomes->incomeFieldId = 6;
    auto expenses = new omFormBalObj();
    expenses->objectId = 9;
    expenses->linkFieldId = 5;
    expenses->dateFieldId = 2;
    expenses->expenseFieldId = 3;
    form->sources.insert(9, expenses);
    form->sources.insert(8, incomes);
    return form;
}
