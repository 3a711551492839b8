#pragma once

#include "widgets/sizeSavingDialog.h"

#include <QString>
#include <QUrl>

#include <functional>

class QPlainTextEdit;

// A letter to the program's support, prefilled with a greeting, three headings, the version and
// the user's login name. "Make email" hands it as a "mailto:" address to the user's own mail
// program, which sends it; the program itself sends nothing. Without a mail program, or when the
// hand-over fails, it offers to save the letter as a text file. The dialog closes once the letter
// is handed over or saved, or its saving declined; it stays open when the saving did not happen.
// Without an address to write to "Make email" is not offered.
class modalFeedback : public sizeSavingDialog
{
    Q_OBJECT
public:
    // address: where the letter goes; empty when none is set.
    modalFeedback(QWidget *parent, const QString &iniPath, const QString &address);

    // The prefilled letter in the current language.
    static QString letterText();
    // "mailto:" with the address and the subject and body percent-encoded as UTF-8.
    static QString mailtoText(const QString &address, const QString &subject, const QString &body);
    // The login name: USER, else the name of this process's user in the password database.
    static QString userName();

    // Whether a mail program is registered for "mailto:" addresses; asks the desktop's MIME
    // defaults unless a check is set. Returns the check set before.
    using HandlerCheck = std::function<bool()>;
    static HandlerCheck setHandlerCheck(HandlerCheck check);
    static bool mailProgramRegistered();

private slots:
    void makeEmail();

private:
    // Hands the address to the desktop, or straight to xdg-open where the platform has no desktop
    // services. True when it was taken.
    static bool handOver(const QUrl &url);
    // True when the letter went to a file or the user declined to keep it.
    bool offerToSave(const QString &subject, const QString &body);

    QPlainTextEdit *m_text;
    QString m_address;
};
