/*
 * Lets the user edit a prepared letter and turns it into a "mailto:" address for the desktop's
 * mail program. makeEmail first checks that such a program is registered, then hands the address
 * over; if either step fails, it falls back to offerToSave. Each path reports whether the dialog
 * may close, so the text stays on screen until it is handed over, saved or given up. The
 * registration check can be replaced through setHandlerCheck, and the replacement holds for the
 * whole process.
 */
#include "modalFeedback.h"

#include "classes/Translator.h"
#include "classes/WholeFile.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"
#include "widgets/fileChooser.h"
#include "widgets/messageBoxes.h"
#include "dialogParts.h"
#include "modalAbout.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>

#include <pwd.h>
#include <unistd.h>

namespace {

// The static is created on first use and returned by reference, so setHandlerCheck can assign to
// it. An empty function means that the desktop is asked.
modalFeedback::HandlerCheck &handlerCheck()
{
    static modalFeedback::HandlerCheck check;
    return check;
}

} // namespace

modalFeedback::modalFeedback(QWidget *parent, const QString &iniPath, const QString &address)
    : sizeSavingDialog(parent)
    , m_text(new QPlainTextEdit(this))
    , m_address(address)
{
    setObjectName(QStringLiteral("modalFeedback"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    resize(400, 300);
    setMinimumSize(400, 300);
    auto frame = new QVBoxLayout(this);
    frame->setSpacing(0);
    frame->setContentsMargins(0, 0, 0, 0);
    auto center = new QWidget(this);
    center->setObjectName(QStringLiteral("modalCenter"));
    auto centerLayout = new QVBoxLayout(center);
    m_text->setParent(center);
    m_text->setObjectName(QStringLiteral("plainTextEdit"));
    centerLayout->addWidget(m_text);
    frame->addWidget(center, 1);
    QPushButton *email = nullptr;
    frame->addWidget(makeCentredBottom(this, QStringLiteral("horizontalLayout"), 4, QStringLiteral("ctrl_Email"),
                                       QStringLiteral("Make email"), &email));
    setTabOrder(m_text, email);
    // Cancel is looked up by its object name because makeCentredBottom hands back just the other
    // button; the name here must match the one given there.
    setTabOrder(email, findChild<QPushButton *>(QStringLiteral("ctrl_Cancel")));

    restoreSize(iniPath, false, false);
    setWindowTitle(trc(QStringLiteral("Feedback")));
    m_text->setPlainText(letterText());
    connect(email, &QPushButton::clicked, this, &modalFeedback::makeEmail);
    if (m_address.isEmpty()) {
        email->setEnabled(false);
        email->setToolTip(trc(QStringLiteral("No address for feedback is set.")));
    }
}

QString modalFeedback::letterText()
{
    // Empty entries become blank lines where the user can write. The version line reads, in
    // English, "Vexa version 4.5 from" followed by the build date.
    const QStringList lines{trc(QStringLiteral("Hello!")),
                            QString(),
                            trc(QStringLiteral("I have a question:")),
                            QString(),
                            trc(QStringLiteral("Propose an idea:")),
                            QString(),
                            trc(QStringLiteral("Want to leave feedback about the Vexa:")),
                            QString(),
                            QString(),
                            QStringLiteral("%1 4.5 %2 %3").arg(trc(QStringLiteral("Vexa version")),
                                                               trc(QStringLiteral("from")),
                                                               modalAbout::buildDateInWords()),
                            QStringLiteral("---"),
                            userName()};
    return lines.join(QLatin1Char('\n'));
}

QString modalFeedback::mailtoText(const QString &address, const QString &subject, const QString &body)
{
    // Encoding keeps the text from breaking the address: "a&b" becomes "a%26b", where a bare "&"
    // would end the body. The "@" is exempted so the address stays readable. The single arg() call
    // matters, as chained calls could take an encoded "%20" for a place marker.
    return QStringLiteral("mailto:%1?subject=%2&body=%3")
        .arg(QString::fromLatin1(QUrl::toPercentEncoding(address, "@")),
             QString::fromLatin1(QUrl::toPercentEncoding(subject)),
             QString::fromLatin1(QUrl::toPercentEncoding(body)));
}

QString modalFeedback::userName()
{
    const QString user = qEnvironmentVariable("USER");
    if (!user.isEmpty())
        return user;
    // The lookup may give null for a user without an entry. The record belongs to the C library
    // and can be overwritten by a later lookup, so the name is copied into a QString at once.
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

modalFeedback::HandlerCheck modalFeedback::setHandlerCheck(HandlerCheck check)
{
    // The old check is handed back so that a caller can restore it; passing an empty function
    // returns to the desktop query.
    HandlerCheck previous = handlerCheck();
    handlerCheck() = std::move(check);
    return previous;
}

bool modalFeedback::mailProgramRegistered()
{
    if (handlerCheck())
        return handlerCheck()();
    QProcess query;
    query.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                            QStringLiteral("x-scheme-handler/mailto")});
    // Blocks the calling thread for up to ten seconds. It also gives false when xdg-mime could not
    // be started. After kill() the second wait lets the process end before the QProcess object is
    // destroyed.
    if (!query.waitForFinished(10000)) {
        query.kill();
        query.waitForFinished();
        return false;
    }
    // A successful exit is not enough: blank output means that no program is named as the default.
    return query.exitStatus() == QProcess::NormalExit && query.exitCode() == 0
           && !query.readAllStandardOutput().trimmed().isEmpty();
}

bool modalFeedback::handOver(const QUrl &url)
{
    if (QDesktopServices::openUrl(url))
        return true;
    // The address goes as one argument without a shell, so its "&" and "?" need no quoting. True
    // here means that xdg-open was started.
    return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())});
}

void modalFeedback::makeEmail()
{
    const QString subject = trc(QStringLiteral("Feedback"));
    const QString body = m_text->toPlainText().trimmed();
    const QUrl url(mailtoText(m_address, subject, body), QUrl::TolerantMode);
    // The registration is checked first because a started xdg-open does not show that a mail
    // program exists.
    if (mailProgramRegistered() && handOver(url)) {
        accept();
        return;
    }
    qWarning() << "modalFeedback::makeEmail: no mail program took the letter";
    if (offerToSave(subject, body))
        accept();
}

bool modalFeedback::offerToSave(const QString &subject, const QString &body)
{
    const int answer = questionBox(UserMessages::programTitle(),
                                   trc(QStringLiteral("No mail program took the letter. Save it to a file?")),
                                   trc(QStringLiteral("Yes")), trc(QStringLiteral("No")), true, this);
    // Declining counts as settled and closes the dialog, whereas cancelling the file chooser below
    // returns false and keeps the letter open.
    if (answer != QMessageBox::Yes)
        return true;
    const QString path = fileChooser::saveFile(this, trc(QStringLiteral("Save the letter")),
                                               QDir::home().filePath(QStringLiteral("feedback.txt")),
                                               trc(QStringLiteral("Text files")) + QStringLiteral(" (*.txt)"));
    if (path.isEmpty())
        return false;
    const QString letter = QStringLiteral("To: %1\nSubject: %2\n\n%3").arg(m_address, subject, body);
    WholeFile file(path);
    // The steps stop at the first failure, and only a successful commit counts as saved; otherwise
    // the user is told and the dialog stays open for another try.
    if (file.open() && file.write(letter.toUtf8()) && file.commit())
        return true;
    messageBox(UserMessages::programTitle(), trc(QStringLiteral("The letter could not be saved.")), 0, this);
    return false;
}
