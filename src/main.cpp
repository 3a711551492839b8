#include "MainWindow.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/vexaResources.h"
#include "sqldriver/SQLiteDriver.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{type} %{file}:%{line} %{function}: %{message}"));
    QApplication app(argc, argv);
    initVexaResources();

    Translator translator(langCodeFromLocale(QLocale::system().language()));
    translator.loadAll();
    SQLiteDriver::registerDriver();

    MainWindow window;
    window.show();
    return app.exec();
}
