#pragma once

#include <QMainWindow>

// The main window: owns the open project and hosts every window of the program.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;
};
