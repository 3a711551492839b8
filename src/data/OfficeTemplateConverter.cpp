/*
 * Keeps the converter in use in one plain pointer for the whole program and settles whether a
 * saved template counts.
 */
#include "OfficeTemplateConverter.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>

namespace {
OfficeTemplateConverter *installed = nullptr;
}

OfficeTemplateConverter::~OfficeTemplateConverter() = default;

OfficeTemplateConverter *OfficeTemplateConverter::current()
{
    return installed;
}

void OfficeTemplateConverter::setCurrent(OfficeTemplateConverter *converter)
{
    installed = converter;
}

bool OfficeTemplateConverter::keepSavedTemplate(bool saved, const QString &path)
{
    // QFileInfo reports size 0 for a missing file, so that case fails here like an empty one.
    if (saved && QFileInfo(path).size() > 0)
        return true;
    qWarning().noquote() << "template not saved:" << path;
    QFile::remove(path);
    return false;
}
