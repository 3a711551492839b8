#include "MainWindow.h"
#include "classes/Translator.h"
#include "classes/textUtils.h"
#include "classes/vexaResources.h"

#include <QApplication>
#include <QLocale>

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{type} %{file}:%{line} %{function}: %{message}"));
    QApplication app(argc, argv);
    initVexaResources();

    Translator translator(langCodeFromLocale(QLocale::system().language()));
    translator.loadAll();

    MainWindow window;
    window.show();
    return app.exec();
}
