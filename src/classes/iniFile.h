#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// Opens an ini file of the program (the application ini or a project ini) in the
// toolkit's ini format. Texts are written as UTF-8; files written with escaped
// characters are read the same way.
std::unique_ptr<QSettings> openIniFile(const QString &path);
