#include "MainWindow.h"

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(QStringLiteral("Vexa 4.5.23"));
    resize(1200, 800);
}

MainWindow::~MainWindow() = default;
