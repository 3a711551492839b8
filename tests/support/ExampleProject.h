#pragma once

#include "TemporaryBaseFolder.h"

#include <QByteArray>
#include <QHash>

#include <memory>

class MainWindow;
class QAbstractButton;
class QSqlDatabase;
class QWidget;
class omFormBal;
class ProjectFixture;
class omObject;
class usefulFunctions;

// The request protocol's example project (tests/core/data/germ) opened in a main window, once
// for a whole test program: tests change its structure in memory as they need it, and restore
// puts every object back as it was loaded, with the window's project kind and page size. The
// base and the folders lie in a temporary folder, which is also VEXA_BASE_DIR.
class ExampleProject
{
public:
    ExampleProject();
    ~ExampleProject();

    // Builds the project and opens it; false, with the reason in *problem, when it cannot.
    bool open(QString *problem);
    void restore();
    // The main window lets go of the base (the sqlite3 shell can read it then); reopen takes it
    // up again in a new main window.
    void close();
    bool reopen();
    // The sqlite3 shell's output of the statements, run while the window has let go of the base;
    // the project is opened again after them (*reopened false when it does not open).
    QString shellWhileClosed(const QString &statements, bool *reopened);

    // The request engine's answer to a request on the open base, as a server of the project
    // would give it: false when it gives none or an error answer. Some requests are answered
    // under another code (33 under 29).
    bool serve(int code, const QByteArray &request, QByteArray *answer) const;

    MainWindow *window = nullptr;
    ProjectFixture *fixture = nullptr;
    // The balance form 60 "Account balance" of Accounts (2) with incomes (8) and expenses (9).
    static std::unique_ptr<omFormBal> accountBalanceForm();
    omObject *object(int id) const;
    // The record window of Clients (3) or the view of a form, opened as a user opens it: by its
    // button on the window's tool bar; the result form 31 shows the orders from 27 January to
    // 6 February 2015. *documents gets the one Documents button it offers (null when none comes).
    static QWidget *openForDocuments(MainWindow *window, int id, QAbstractButton **documents);
    // Adds clients "Extra 00001" and on (each sum a quarter of its number), and with orders one
    // order each in the result form's period, of its id modulo 97 plus 0.01; false when the base
    // refuses them.
    static bool addClients(QSqlDatabase *base, int count, bool orders);

private:
    void snapshot();

    TemporaryBaseFolder m_base;
    usefulFunctions *m_useful = nullptr;
    QHash<int, omObject *> m_saved;
};
