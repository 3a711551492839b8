#include "OfficeClipboard.h"

OfficeClipboard *OfficeClipboard::instance()
{
    static OfficeClipboard clipboard;
    return &clipboard;
}

QString OfficeClipboard::text()
{
    return instance()->m_text;
}

void OfficeClipboard::setText(const QString &text)
{
    instance()->m_text = text;
    emit instance()->changed();
}

void OfficeClipboard::clear()
{
    setText(QString());
}
