#include "OfficeClipboard.h"

OfficeClipboard *OfficeClipboard::instance()
{
    // Never destroyed: inside the office, where the worker follows it, the process ends without
    // Qt, and a QObject that still has connections when its exit handlers run corrupts the heap.
    static OfficeClipboard *const clipboard = new OfficeClipboard;
    return clipboard;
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
