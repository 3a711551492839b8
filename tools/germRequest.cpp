// Runs one request of the local request engine against a project folder and prints what comes
// back, for debugging and the benchmarks:
//
//   germRequest [--date-format <format>] [--language <code>] <project folder> <code> < payload
//
// The date format (a pattern such as "MM/dd/yyyy", default "dd.MM.yyyy") is the one dates are
// typed in, the language (a dictionary code such as "ru", default "en") the one messages and
// answers are written in. The payload is standard input (one final line break is not part of
// it). Each answer is
// printed as its code, a blank and its payload on one line, a line break inside the payload
// written as \n; each message the engine would show is a line beginning with "! ". Diagnostic
// lines go to standard error. The base is opened as it is, never created.

#include "CoreRuntime.h"
#include "GermTestHost.h"

#include "OM/form/omForm.h"
#include "OM/omObject.h"
#include "data/DataHost.h"
#include "data/Germ.h"
#include "data/dbHelper.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

namespace {

// What reading the structure asks of its host: the project folder, and messages printed.
class FolderHost : public DataHost
{
public:
    explicit FolderHost(const QString &root)
        : m_root(root)
    {
    }
    QString projectFolder(const QString &project) const override { return m_root + QLatin1Char('/') + project; }
    QList<omObject *> readStructureObjects(const QString &project) override
    {
        return DB::StructureObjects(DB::LoadStructureText(this, project));
    }
    void showProgress(bool, bool) override {}
    void setProgressText(const QString &) override {}
    void hideProgress() override {}
    void showMessage(const QString &text, int) override { messages.append(QLatin1String("! ") + text); }

    QStringList messages;

private:
    QString m_root;
};

int fail(const QString &text)
{
    QTextStream(stderr) << text << Qt::endl;
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    CoreRuntime runtime;

    QCommandLineParser parser;
    const QCommandLineOption dateFormat(QStringLiteral("date-format"), QStringLiteral("The configured date format."),
                                        QStringLiteral("format"), QStringLiteral("dd.MM.yyyy"));
    const QCommandLineOption language(QStringLiteral("language"), QStringLiteral("The interface language."),
                                      QStringLiteral("code"), QStringLiteral("en"));
    parser.addOption(dateFormat);
    parser.addOption(language);
    const QString usage = QStringLiteral(
        "usage: germRequest [--date-format <format>] [--language <code>] <project folder> <code> < payload");
    if (!parser.parse(QCoreApplication::arguments()))
        return fail(parser.errorText() + QLatin1Char('\n') + usage);
    const QStringList arguments = parser.positionalArguments();
    bool codeOk = false;
    const int code = arguments.value(1).toInt(&codeOk);
    if (arguments.size() != 2 || !codeOk)
        return fail(usage);
    if (!runtime.translator.languages().contains(parser.value(language)))
        return fail(QStringLiteral("no dictionary for the language ") + parser.value(language));
    runtime.translator.setCurrentLanguage(parser.value(language));
    runtime.useful.assignDateFormat(parser.value(dateFormat));
    const QFileInfo folder(QDir::cleanPath(QDir::current().absoluteFilePath(arguments.at(0))));
    const QString basePath = folder.absoluteFilePath() + QStringLiteral("/Vexa4_5.vdb");
    if (!folder.isDir() || !QFileInfo::exists(basePath))
        return fail(QStringLiteral("no project base in ") + folder.absoluteFilePath());

    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read standard input"));
    QByteArray payload = input.readAll();
    if (payload.endsWith('\n'))
        payload.chop(1);
    if (payload.endsWith('\r'))
        payload.chop(1);

    FolderHost folderHost(folder.absolutePath());
    const QString structure = DB::LoadStructureText(&folderHost, folder.fileName());
    if (!structure.isEmpty() && !DB::StructureTextSafe(structure))
        return fail(QStringLiteral("the structure of ") + folder.absoluteFilePath() + QStringLiteral(" is refused"));
    const QList<omObject *> objects = DB::StructureObjects(structure);
    const QList<omForm *> forms = DB::StructureForms(structure);
    QTextStream out(stdout);
    for (const QString &message : qAsConst(folderHost.messages))
        out << message << '\n';
    {
        GermTestHost host(objects, basePath, forms);
        Germ::Serve(&host, code, payload);
        for (const QString &line : qAsConst(host.transcript))
            out << line << '\n';
    }
    qDeleteAll(objects);
    qDeleteAll(forms);
    return 0;
}
