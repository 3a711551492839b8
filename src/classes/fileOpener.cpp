/*
 * Hands a path to the opener in a static slot, or to the desktop while that slot is empty.
 */
#include "fileOpener.h"

#include <QDebug>
#include <QDesktopServices>
#include <QUrl>

namespace {

fileOpener::Opener &installed()
{
    static fileOpener::Opener opener;
    return opener;
}

} // namespace

bool fileOpener::open(const QString &path)
{
    if (installed())
        return installed()(path);
    // fromLocalFile keeps characters such as "#" and "%" part of the path instead of reading them
    // as URL syntax.
    const bool opened = QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    if (!opened)
        qWarning() << "fileOpener::open: the desktop cannot open" << path;
    return opened;
}

fileOpener::Opener fileOpener::setOpener(Opener opener)
{
    Opener previous = installed();
    installed() = std::move(opener);
    return previous;
}

bool fileOpener::isReplaced()
{
    return bool(installed());
}
