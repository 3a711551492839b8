// Writes what the desktop reads about the program, with the texts of the dictionaries:
//   desktopFiles entry FILE PROGRAM   the desktop entry, starting the program at that full path
//   desktopFiles package FILE         the MIME package of the project archives
//   desktopFiles icons FOLDER N...    the program's icon at these sizes of the icon theme, as
//                                     FOLDER/NxN/vexa.png
// The build writes the package and the icons; the install writes the entry, when the program's
// place is known.
#include "desktop/DesktopEntry.h"

#include "classes/Translator.h"
#include "classes/WholeFile.h"
#include "classes/vexaResources.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>

namespace {

bool fail(const QString &path, const QString &reason)
{
    std::fprintf(stderr, "desktopFiles: cannot write %s: %s\n", qPrintable(path), qPrintable(reason));
    return false;
}

bool write(const QString &path, const QByteArray &content)
{
    WholeFile file(path);
    if (file.open() && file.write(content) && file.commit())
        return true;
    return fail(path, file.errorString());
}

bool writeIcons(const QString &folder, const QStringList &sizes)
{
    const QImage logo(QStringLiteral(":/img/img/logo.png"));
    if (logo.isNull())
        return fail(folder, QStringLiteral("the program's icon cannot be read"));
    for (const QString &text : sizes) {
        const int size = text.toInt();
        if (size <= 0)
            return fail(folder, QStringLiteral("no icon size: %1").arg(text));
        const QString sized = QDir(folder).filePath(QStringLiteral("%1x%1").arg(size));
        const QString path = QDir(sized).filePath(DesktopEntry::applicationId() + QStringLiteral(".png"));
        const QImage icon = logo.size() == QSize(size, size)
                                ? logo
                                : logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if (!QDir().mkpath(sized) || !icon.save(path, "PNG"))
            return fail(path, QStringLiteral("the icon cannot be saved"));
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments().mid(1);
    const QString mode = arguments.value(0);
    if (!((mode == QLatin1String("entry") && arguments.size() == 3)
          || (mode == QLatin1String("package") && arguments.size() == 2)
          || (mode == QLatin1String("icons") && arguments.size() >= 3))) {
        std::fprintf(stderr, "usage: desktopFiles entry FILE PROGRAM | package FILE | icons FOLDER SIZE...\n");
        return 2;
    }
    initVexaResources();
    Translator translator(QStringLiteral("en"));
    translator.loadAll();
    bool written = false;
    if (mode == QLatin1String("entry"))
        written = write(arguments.at(1), DesktopEntry::desktopFile(translator, QDir::cleanPath(arguments.at(2))));
    else if (mode == QLatin1String("package"))
        written = write(arguments.at(1), DesktopEntry::mimePackage(translator));
    else
        written = writeIcons(arguments.at(1), arguments.mid(2));
    return written ? 0 : 1;
}
