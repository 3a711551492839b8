#pragma once

#include "classes/Enums.h"
#include "host/WindowHost.h"
#include "widgets/sizeSavingWidget.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class QDateEdit;
class QListWidget;
class QPlainTextEdit;
class QSplitter;
class QTextBrowser;

// The chat of a remote project: the messages from a chosen day on, the users, and the input.
// The server stores and spreads the messages; the window asks for them through the request hub
// and takes the answers 36 (history), 37 (users) and 38 (one new message). A message is
// "yyyy-MM-dd HH:mm:ss" in UTC, the author and the text joined by "||:"; the author and the text
// are shown as plain text, addresses that begin with "http://" or "www." as links.
// The main window makes one, keeps it hidden and shows it on demand.
class modalChat : public sizeSavingWidget
{
    Q_OBJECT
public:
    explicit modalChat(const WindowHost &host);

    // Shows whose chat it is and asks for the history of the chosen day on.
    void open(const QString &base, const QString &user);
    // The HTML of one message; empty when it has not its three fields.
    QString messageHtml(const QString &message) const;
    // The text as HTML with its addresses linked and its line breaks kept.
    static QString makeLinks(const QString &text);
    // The moment of a message as this user reads it: the time alone for today.
    QString messageTime(const QString &moment) const;

    QTextBrowser *history() const { return m_history; }
    QPlainTextEdit *input() const { return m_input; }
    QListWidget *users() const { return m_users; }
    QDateEdit *dateFilter() const { return m_date; }

public slots:
    void HandleAnswer(int code, const QByteArray &data);

signals:
    void RequestData(Enums::RCode code, QByteArray payload, bool wait);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private slots:
    void dateFilterChanged();

private:
    void fillMessages(const QString &list);
    void appendMessage(const QString &message);
    void setUsers(const QString &list);
    void showUsers();
    void sendInput();
    void showHistory(const QString &html);
    QString splitterIniPath() const;
    void restoreSplitters();
    void saveSplitters();

    WindowHost m_host;
    QString m_user;
    QHash<QString, QString> m_userNames;
    QString m_longTimeFormat;
    QSplitter *m_splitterUsers = nullptr;
    QSplitter *m_splitterInput = nullptr;
    QDateEdit *m_date = nullptr;
    QTextBrowser *m_history = nullptr;
    QPlainTextEdit *m_input = nullptr;
    QListWidget *m_users = nullptr;
};
