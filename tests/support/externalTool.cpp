/*
 * Lets tests check or make files with programs other than the one under test. runTool() is the
 * base the other helpers build on: it feeds the input, waits for the end and gathers exit code and
 * output. The helpers add arguments or a short Python script and turn the result into a plain
 * answer. Tools are looked up on the PATH, so a test asks findTool() first to get a clear reason
 * when one is missing.
 */
#include "externalTool.h"

#include <QDebug>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

// Writes missingReason only when the tool is not found.
bool findTool(const QString &program, QString *missingReason)
{
    if (!QStandardPaths::findExecutable(program).isEmpty())
        return true;
    *missingReason = QString("%1 is not installed (scripts/install-deps.sh installs it)").arg(program);
    return false;
}

ToolResult runTool(const QString &program, const QStringList &arguments, const QString &workingDirectory,
                   const QByteArray &input)
{
    QProcess process;
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    // The office leaves its temporary files ("lu*.tmp") behind: they go with a folder of the run's own.
    QTemporaryDir scratch;
    if (program == QLatin1String("soffice")) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), scratch.path());
        process.setProcessEnvironment(environment);
    }
    process.start(program, arguments);
    ToolResult result;
    // A program that cannot be started leaves the defaults: exit code -1 and no output.
    if (!process.waitForStarted(30000))
        return result;
    if (!input.isEmpty())
        process.write(input);
    // Gives the tool its end of input after what was written. Without it a reader such as
    // json.load(sys.stdin) would wait for more.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    // A crash becomes -1, so a check for 0 covers it too.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

QString statMode(const QString &path)
{
    const ToolResult result = runTool(QStringLiteral("stat"), {QStringLiteral("-c"), QStringLiteral("%a"), path});
    // stat ends its line with a newline, so "600\n" is trimmed to "600".
    return result.exitCode == 0 ? QString::fromUtf8(result.out).trimmed() : QString();
}

// Works on a copy in a temporary folder that goes on return, so even an sql that writes leaves the
// archive as it was.
ToolResult archivedBaseQuery(const QString &archive, const QString &sql)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("base.vdb"));
    const ToolResult taken = runTool(QStringLiteral("python3"),
                                     {QStringLiteral("-c"),
                                      QStringLiteral("import sys, zipfile\n"
                                                     "open(sys.argv[2], 'wb').write(zipfile.ZipFile(sys.argv[1]).read('Vexa4_5.vdb'))"),
                                      archive, base});
    // The failed extraction is returned as it is: the exit code and error text are then Python's,
    // not sqlite3's.
    if (taken.exitCode != 0)
        return taken;
    return runTool(QStringLiteral("sqlite3"), {QStringLiteral("-batch"), base, sql});
}

bool pythonZip(const QString &archive, const QList<QStringList> &entries)
{
    QJsonArray list;
    for (const QStringList &entry : entries)
        list.append(QJsonArray::fromStringList(entry));
    // The entries travel as JSON on standard input, so names and contents need no quoting. An
    // entry ["a", "->b"] is written with content "b" and the Unix mode 0o120777 in the upper 16
    // bits of its attributes, which marks a symbolic link. An entry that is not a pair makes the
    // script fail, and with it the call.
    const ToolResult made = runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json,sys,zipfile\n"
                        "z=zipfile.ZipFile(sys.argv[1],'w',zipfile.ZIP_DEFLATED)\n"
                        "for n,c in json.load(sys.stdin):\n"
                        "  if c.startswith('->'):\n"
                        "    i=zipfile.ZipInfo(n); i.create_system=3; i.external_attr=0o120777<<16; z.writestr(i,c[2:])\n"
                        "  else: z.writestr(n,c)\n"
                        "z.close()\n"),
         archive},
        QString(), QJsonDocument(list).toJson());
    if (made.exitCode != 0)
        qWarning() << made.err;
    return made.exitCode == 0;
}

QString barcodeRead(const QImage &picture, const QString &folder, bool raw)
{
    // 80 pixels on each side: a picture of 200 x 100 gives 360 x 260.
    QImage framed(picture.size() + QSize(160, 160), QImage::Format_RGB32);
    framed.fill(Qt::white);
    // The painter is a temporary, so painting has ended before the image is saved.
    QPainter(&framed).drawImage(80, 80, picture);
    // The name is fixed, so a second call with the same folder overwrites the first picture.
    const QString path = QDir(folder).filePath(QStringLiteral("framed-barcode.png"));
    if (!framed.save(path))
        return QString();
    QStringList arguments{QStringLiteral("-q"), path};
    if (raw)
        arguments.prepend(QStringLiteral("--raw"));
    // Empty also when zbarimg finds no barcode or does not start, as the exit code is not looked
    // at.
    return QString::fromUtf8(runTool(QStringLiteral("zbarimg"), arguments).out.trimmed());
}
