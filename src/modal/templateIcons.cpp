/*
 * Looks up an icon among the program's own picture resources by suffix: the suffix is lowered in
 * case and compared with fixed texts, and the libreOffice flag matters only for ott and ots, where
 * it chooses between two sets of pictures.
 */
#include "templateIcons.h"

#include <QFileInfo>

QIcon templateIcon(const QString &suffix, bool libreOffice)
{
    const QString s = suffix.toLower();
    QString path;
    if (s == QLatin1String("dot"))
        path = QStringLiteral(":/img/img/doc/word1.png");
    else if (s == QLatin1String("dotx") || s == QLatin1String("dotm"))
        path = QStringLiteral(":/img/img/doc/word2.png");
    else if (s == QLatin1String("xlt"))
        path = QStringLiteral(":/img/img/doc/excel1.png");
    else if (s == QLatin1String("xltx") || s == QLatin1String("xltm"))
        path = QStringLiteral(":/img/img/doc/excel2.png");
    else if (s == QLatin1String("ott"))
        path = libreOffice ? QStringLiteral(":/img/img/doc/lo_writer.png") : QStringLiteral(":/img/img/doc/oo_writer.png");
    else if (s == QLatin1String("ots"))
        path = libreOffice ? QStringLiteral(":/img/img/doc/lo_calc.png") : QStringLiteral(":/img/img/doc/oo_calc.png");
    return path.isEmpty() ? QIcon() : QIcon(path);
}

QIcon templateFileIcon(const QString &fileName, bool libreOffice)
{
    // suffix() is what follows the last dot, so "plan.v2.dotx" is looked up as "dotx".
    return templateIcon(QFileInfo(fileName).suffix(), libreOffice);
}
