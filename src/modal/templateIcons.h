#pragma once

#include <QIcon>
#include <QString>

// The icon of a template file by its suffix (without the dot, any case): Word, Excel, and the
// LibreOffice or OpenOffice pictures of Writer and Calc; no icon for any other suffix.
QIcon templateIcon(const QString &suffix, bool libreOffice);
// The same for a file name.
QIcon templateFileIcon(const QString &fileName, bool libreOffice);
