#include "externalTool.h"

#include <QProcess>
#include <QStandardPaths>

bool findTool(const QString &program, QString *skipReason)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return true;
    *skipReason = QString("%1 is not installed (scripts/install-deps.sh installs it)").arg(program);
    return false;
}

ToolResult runTool(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                   const QByteArray &input)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(30000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString statMode(const QString &path)
{
    const ToolResult result = runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
    return result.exitCode == 0 ? QString::fromUtf8(result.out).trimmed() : QString();
}
