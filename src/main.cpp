#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/usefulFunctions.h"
#include "classes/vexaResources.h"
#include "data/ProjectStore.h"
#include "desktop/DesktopEntry.h"
#include "mainWindow/MainWindow.h"
#include "office/OfficeSession.h"
#include "office/OfficeStarter.h"
#include "sqldriver/SQLiteDriver.h"
#include "widgets/SingleApplication.h"

#include <QIcon>
#include <QLocale>

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{type} %{file}:%{line} %{function}: %{message}"));
    initVexaResources();
    const QString file = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();

    SingleApplication app(argc, argv, QStringLiteral("Vexa4_5"));
    // The desktop shows the window with the program's icon and under its entry "vexa.desktop".
    QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/img/img/logo.png")));
    QGuiApplication::setDesktopFileName(DesktopEntry::applicationId());
    // A second start with a file hands it to the running instance and ends; should that
    // instance be gone meanwhile, this one starts and imports the file itself.
    if (app.anotherInstanceRunning() && !file.isEmpty()
        && app.postMessage(SingleApplication::handOverMessage(file)))
        return 0;

    Translator translator(langCodeFromLocale(QLocale().language()));
    translator.loadAll();
    usefulFunctions useful;
    SQLiteDriver::registerDriver();
    OfficeStarter::removeOldShownFiles();
    OfficeSession::removeLeftovers();
    ProjectStore::removeStaleImportLocks();

    MainWindow window;
    app.setHandOverTarget(&window, [&window](const QString &path) { window.importFile(path); });
    window.show();
    MainWindow::processUiEvents();
    if (!window.isHidden())
        window.Init(file);
    // Closed already (a close asked for while the project opened is done at the opening's end):
    // the event loop would run on without a window.
    const int result = window.isHidden() ? 0 : app.exec();
    // The private office ends with the program, its documents closed and its profile removed.
    OfficeSession::instance().shutdown();
    return result;
}
