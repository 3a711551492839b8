#pragma once

#include <QProcess>

// The process of the private office: it dies with the program (the kernel ends it when the
// thread that started it goes), whatever way the program ends.
class OfficeProcess : public QProcess
{
    Q_OBJECT
public:
    explicit OfficeProcess(QObject *parent = nullptr);

protected:
    void setupChildProcess() override;
};
