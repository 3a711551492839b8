// Writes the program's desktop entry and the MIME package of its project archives at build
// time, with the texts of the dictionaries: desktopFiles ENTRY PACKAGE.
#include "desktop/DesktopEntry.h"

#include "classes/Translator.h"
#include "classes/vexaResources.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>

namespace {

bool write(const QString &path, const QByteArray &content)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(content) == content.size() && file.commit())
        return true;
    std::fprintf(stderr, "desktopFiles: cannot write %s: %s\n", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: desktopFiles ENTRY PACKAGE\n");
        return 2;
    }
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    const bool written = write(QFile::decodeName(argv[1]), DesktopEntry::desktopFile(translator))
        && write(QFile::decodeName(argv[2]), DesktopEntry::mimePackage(translator));
    return written ? 0 : 1;
}
