// libFuzzer target of the readers of the desktop's files: the first byte of each input chooses
// what the rest is. Even: a desktop entry (mimeApplications::readDesktopFile), its Exec line made
// into the command that opens a file (commandLine), and the entry among the applications for a
// type (forMimeType); odd: the user's mimeapps.list, read by forMimeType beside fixed entries.
// Besides crashes, sanitizer reports and hangs it stops when an entry read has no command or no
// name, when the file's path changes the command's words other than where the path stands in
// them (nothing passes through a shell), when an application is offered twice, or when one is
// offered that no desktop entry describes.

#include "fuzzStart.h"

#include "classes/mimeApplications.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QUrl>

namespace {

struct World
{
    QTemporaryDir *folder = nullptr; // kept for the life of the process
    QString applications;
    QString mimeapps;
};

World world;

const QString FuzzedId = QStringLiteral("fuzzed.desktop");
const QStringList Types{QStringLiteral("text/plain"), QStringLiteral("image/png"),
                        QStringLiteral("application/x-vexa-project")};
// Two files to open: a plain path, and one of blanks, quotes, a field code and shell words.
const QString PlainPath = QStringLiteral("/tmp/plain.txt");
const QString OddPath = QStringLiteral("/tmp/a b \"c\" %f $(x);'d'\\e.txt");

bool standsFor(const QString &word, const QString &path)
{
    return word.contains(path) || word.contains(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
}

void checkCommand(const mimeApplications::Application &application)
{
    QString plainProgram;
    QString oddProgram;
    QStringList plainArguments;
    QStringList oddArguments;
    const bool plain = mimeApplications::commandLine(application, PlainPath, &plainProgram, &plainArguments);
    const bool odd = mimeApplications::commandLine(application, OddPath, &oddProgram, &oddArguments);
    if (plain != odd)
        fuzzFinding("whether an entry opens a file depends on the file's path:", application.exec);
    if (!plain)
        return;
    if (plainProgram.isEmpty() || plainArguments.size() != oddArguments.size())
        fuzzFinding("the file's path changes the words of a command:", application.exec);
    if (plainProgram != oddProgram && !(standsFor(plainProgram, PlainPath) && standsFor(oddProgram, OddPath)))
        fuzzFinding("the file's path changes the program of a command:", application.exec);
    bool given = standsFor(plainProgram, PlainPath);
    for (int i = 0; i < plainArguments.size(); ++i) {
        const bool here = standsFor(plainArguments.at(i), PlainPath);
        given = given || here;
        if (plainArguments.at(i) != oddArguments.at(i) && !(here && standsFor(oddArguments.at(i), OddPath)))
            fuzzFinding("the file's path changes a word of a command where it does not stand:", application.exec);
    }
    if (!given)
        fuzzFinding("a command does not name the file it opens:", application.exec);
}

void checkOffered(const QSet<QString> &described)
{
    for (const QString &type : Types) {
        QSet<QString> offered;
        for (const mimeApplications::Application &application : mimeApplications::forMimeType(type)) {
            if (offered.contains(application.id))
                fuzzFinding("an application is offered twice:", application.id);
            if (!described.contains(application.id) || application.exec.isEmpty())
                fuzzFinding("an application is offered that no desktop entry describes:", application.id);
            offered.insert(application.id);
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    startFuzzTarget(argc, argv);
    world.folder = new QTemporaryDir(QDir::temp().filePath(QStringLiteral("desktopFuzz-XXXXXX")));
    if (!world.folder->isValid())
        fuzzFinding("no temporary folder");
    // The desktop's folders of the run alone: the user's and the system's are never read.
    const QString data = world.folder->filePath(QStringLiteral("data"));
    const QString config = world.folder->filePath(QStringLiteral("config"));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(world.folder->filePath(QStringLiteral("system"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(world.folder->filePath(QStringLiteral("xdg"))));
    world.applications = data + QStringLiteral("/applications");
    world.mimeapps = config + QStringLiteral("/mimeapps.list");
    writeFuzzFile(world.applications + QStringLiteral("/viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --open %U\nMimeType=text/plain;image/png;\n");
    writeFuzzFile(world.applications + QStringLiteral("/office/editor.desktop"),
              "[Desktop Entry]\nType=Application\nName=Editor\nExec=\"/opt/edit or/edit\" %f\nMimeType=text/plain;\n");
    writeFuzzFile(world.folder->filePath(QStringLiteral("system/applications/vexa.desktop")),
              "[Desktop Entry]\nType=Application\nName=Vexa\nExec=/usr/bin/vexa %f\n"
              "MimeType=application/x-vexa-project;\n");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), int(size - 1));
    const QString fuzzed = world.applications + QLatin1Char('/') + FuzzedId;
    QSet<QString> described{QStringLiteral("viewer.desktop"), QStringLiteral("office-editor.desktop"),
                            QStringLiteral("vexa.desktop")};
    if (data[0] % 2 == 0) {
        QFile::remove(world.mimeapps);
        writeFuzzFile(fuzzed, bytes);
        const mimeApplications::Application application = mimeApplications::readDesktopFile(fuzzed, FuzzedId);
        if (!application.id.isEmpty()) {
            if (application.exec.isEmpty() || application.name.isEmpty() || application.desktopFile != fuzzed)
                fuzzFinding("a desktop entry read has no command or no name");
            checkCommand(application);
            described.insert(FuzzedId);
        }
    } else {
        QFile::remove(fuzzed);
        writeFuzzFile(world.mimeapps, bytes);
    }
    checkOffered(described);
    return 0;
}
