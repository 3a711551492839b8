#pragma once

#include <QObject>
#include <QString>

// The clipboard of the office jobs. Regions and rows are copied inside the office; what a
// document export reads and checks of "the clipboard" (the text of the part it copied, its
// length before every paste) lives here, so the user's own clipboard is never read or written.
// Tests change the text while a job runs to stand for another program taking the clipboard.
class OfficeClipboard : public QObject
{
    Q_OBJECT
public:
    static OfficeClipboard *instance();

    static QString text();
    static void setText(const QString &text);
    static void clear();

signals:
    void changed();

private:
    OfficeClipboard() = default;
    QString m_text;
};
