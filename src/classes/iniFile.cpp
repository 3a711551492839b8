#include "iniFile.h"

std::unique_ptr<QSettings> openIniFile(const QString &path)
{
    auto ini = std::make_unique<QSettings>(path, QSettings::IniFormat);
    ini->setIniCodec("UTF-8");
    return ini;
}
