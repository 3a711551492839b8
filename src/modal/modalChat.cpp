/*
 * Shows a chat window that talks to a server only through messages: it emits RequestData with a
 * code and UTF-8 text, and HandleAnswer() takes the replies. Choosing a day asks for that day's
 * messages, and Enter in the input sends a text. Replies are lists cut by two fixed separators;
 * messages are turned into escaped HTML for m_history, users into m_userNames and from there into
 * the list. open() sets the user and makes the first request, which goes out only when the window
 * is already visible. Splitter positions are kept in an ini file in the project's directory.
 */
#include "modalChat.h"

#include "classes/Translator.h"
#include "classes/iniFile.h"
#include "classes/projectIni.h"
#include "classes/usefulFunctions.h"
#include "control/ctrlDateEdit.h"
#include "host/ProjectContext.h"
#include "host/WindowHost.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QDateEdit>
#include <QDir>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QVBoxLayout>

using namespace Enums;

namespace {

// A list is cut at partSeparator first and each entry then at itemSeparator, so
// "1||:ann||;2||:bob" gives two users with their keys. A text that contained a separator would be
// cut in the wrong place, which is why sendInput() removes the bar character.
const QString itemSeparator = QStringLiteral("||:");
const QString partSeparator = QStringLiteral("||;");

QTabWidget *tabWidget(const QString &name, QWidget *parent)
{
    auto tabs = new QTabWidget(parent);
    tabs->setObjectName(name);
    return tabs;
}

} // namespace

modalChat::modalChat(const WindowHost &host)
    : sizeSavingWidget(host.window)
    , m_host(host)
{
    setObjectName(QStringLiteral("modalChat"));
    setWindowFlags(Qt::Window);
    resize(574, 556);
    setWindowTitle(trc(QStringLiteral("Chat")));
    setWindowIcon(QIcon(QStringLiteral(":/img/img/chat.png")));

    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout_2"));
    layout->setContentsMargins(4, 4, 4, 4);
    // Widgets created with a splitter as parent join it in order of creation: history is index 0
    // here and users index 1. The stretch factors in restoreSplitters() rely on this order.
    m_splitterUsers = new QSplitter(Qt::Horizontal, this);
    m_splitterUsers->setObjectName(QStringLiteral("splitterUsers"));
    layout->addWidget(m_splitterUsers);

    QTabWidget *historyTabs = tabWidget(QStringLiteral("tabWidget_History"), m_splitterUsers);
    // Created without a parent because addTab() below takes ownership of the page.
    auto messages = new QWidget;
    messages->setObjectName(QStringLiteral("tabMessages"));
    auto messagesLayout = new QVBoxLayout(messages);
    messagesLayout->setObjectName(QStringLiteral("verticalLayout"));
    messagesLayout->setSpacing(4);
    messagesLayout->setContentsMargins(4, 4, 4, 4);
    auto controls = new QHBoxLayout;
    controls->setObjectName(QStringLiteral("controlBases"));
    controls->setSpacing(0);
    m_date = new ctrlDateEdit(messages);
    m_date->setObjectName(QStringLiteral("date_Filter"));
    m_date->setCalendarPopup(true);
    m_date->calendarWidget()->setFirstDayOfWeek(Qt::Monday);
    m_date->calendarWidget()->setGridVisible(true);
    // Set before dateChanged is connected, so building the window makes no request.
    m_date->setDate(QDate::currentDate());
    m_date->setSizePolicy(QSizePolicy::Fixed, m_date->sizePolicy().verticalPolicy());
    // The width is measured on a sample text in the application font, not on the display format
    // set later, so a longer date format does not widen the field.
    m_date->setFixedWidth(QFontMetrics(QApplication::font()).horizontalAdvance(QStringLiteral("09.09.2009----")) + 61);
    // The empty frame takes up the remaining width and so keeps the date field at the left.
    auto filler = new QFrame(messages);
    filler->setObjectName(QStringLiteral("btn_Up"));
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    controls->addWidget(m_date);
    controls->addWidget(filler);
    messagesLayout->addLayout(controls);
    m_splitterInput = new QSplitter(Qt::Vertical, messages);
    m_splitterInput->setObjectName(QStringLiteral("splitterInput"));
    // Neither the history nor the input can be dragged down to nothing.
    m_splitterInput->setChildrenCollapsible(false);
    m_history = new QTextBrowser(m_splitterInput);
    m_history->setObjectName(QStringLiteral("textHistory"));
    m_history->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_history->setOpenExternalLinks(true);
    m_history->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                       | Qt::LinksAccessibleByKeyboard);
    m_input = new QPlainTextEdit(m_splitterInput);
    m_input->setObjectName(QStringLiteral("textInput"));
    m_input->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Extra height goes to the history and the input keeps its own. This holds only when a saved
    // state is restored, as restoreSplitters() otherwise sets new factors.
    m_splitterInput->setStretchFactor(0, 1);
    m_splitterInput->setStretchFactor(1, 0);
    messagesLayout->addWidget(m_splitterInput);
    historyTabs->addTab(messages, trc(QStringLiteral("Messages")));

    QTabWidget *usersTabs = tabWidget(QStringLiteral("tabWidget_Users"), m_splitterUsers);
    auto usersPage = new QWidget;
    usersPage->setObjectName(QStringLiteral("tab_Users"));
    auto usersLayout = new QVBoxLayout(usersPage);
    usersLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    usersLayout->setContentsMargins(4, 4, 4, 4);
    m_users = new QListWidget(usersPage);
    m_users->setObjectName(QStringLiteral("listUsers"));
    m_users->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_users->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    usersLayout->addWidget(m_users);
    usersTabs->addTab(usersPage, trc(QStringLiteral("Users")));

    restoreSize(ProjectContext::appIniPath(), false, false);
    const QString dateFormat = usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                         : QStringLiteral("dd.MM.yyyy");
    m_longTimeFormat = dateFormat + QStringLiteral(" HH:mm");
    m_date->setDisplayFormat(dateFormat);
    // Has to run after both splitters have their children, since a saved state is applied to the
    // panes that exist.
    restoreSplitters();
    // The window is not shown yet at this point, so the focus is set a little later. With the edit
    // as context, the call is dropped if the edit is destroyed first.
    QTimer::singleShot(100, m_input, [this]() { m_input->setFocus(); });
    connect(m_date, &QDateEdit::dateChanged, this, &modalChat::dateFilterChanged);
    // The window filters its own events too, so Escape also works when the key release reaches it
    // from a child that left it unhandled.
    installEventFilter(this);
    m_input->installEventFilter(this);
}

// Call it after showing the window, because dateFilterChanged() does nothing while it is hidden.
// The user has to be stored before showUsers(), which puts that name first, and the request is
// made directly because the date itself need not change.
void modalChat::open(const QString &base, const QString &user)
{
    m_user = user;
    setWindowTitle(trc(QStringLiteral("Chat")) + QLatin1Char(' ') + base);
    showUsers();
    dateFilterChanged();
}

// The code alone selects how the text is read: a whole list of messages, a whole list of users, or
// one message to add. An unknown code is logged and changes nothing.
void modalChat::HandleAnswer(int code, const QByteArray &data)
{
    const QString text = QString::fromUtf8(data);
    switch (code) {
    case RC_ChatMessages:
        fillMessages(text);
        return;
    case RC_ChatUsers:
        setUsers(text);
        return;
    case RC_ChatNewMessage:
        appendMessage(text);
        return;
    default:
        qDebug() << "unhandled code" << code;
    }
}

// Works on key releases, so the edit has already handled the press. Enter sends, Shift+Enter keeps
// the edit's own line break, and Ctrl+Enter is turned into one.
bool modalChat::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyRelease)
        return sizeSavingWidget::eventFilter(watched, event);
    const auto key = static_cast<QKeyEvent *>(event);
    // Escape minimises instead of closing, so closeEvent() does not run and the splitters are not
    // saved at that moment.
    if (key->key() == Qt::Key_Escape) {
        setWindowState(windowState() | Qt::WindowMinimized);
        return sizeSavingWidget::eventFilter(watched, event);
    }
    if (watched != m_input || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return sizeSavingWidget::eventFilter(watched, event);
    if (key->modifiers() & Qt::ControlModifier) {
        // The edit answers Shift+Enter with a line break, so that press is posted in place of
        // Ctrl+Enter. The event queue takes ownership of the event, and as no release is posted,
        // this filter does not act on it again.
        QCoreApplication::postEvent(m_input, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier));
        return true;
    }
    if (key->modifiers() & Qt::ShiftModifier)
        return sizeSavingWidget::eventFilter(watched, event);
    sendInput();
    return true;
}

void modalChat::sendInput()
{
    // The press of Enter has already put a line break into the edit, so "hello" arrives as
    // "hello\n" and trimming restores it. Removing the bars keeps both separators out of the text:
    // "a||;b" is sent as "a;b".
    const QString text = m_input->toPlainText().trimmed().remove(QLatin1Char('|'));
    emit RequestData(RC_ChatSend, (m_user + partSeparator + text).toUtf8(), false);
    m_input->clear();
}

void modalChat::dateFilterChanged()
{
    if (!isVisible()) {
        qDebug() << "dateFilterChanged, but form hidden";
        return;
    }
    // The server is asked by distance from today: 0 for today, 2 for the day before yesterday. A
    // future day gives a negative number, so the history is emptied and no request follows.
    const qint64 days = m_date->date().daysTo(QDate::currentDate());
    m_history->clear();
    if (days >= 0)
        emit RequestData(RC_ChatMessages, QByteArray::number(days), false);
}

QString modalChat::messageTime(const QString &moment) const
{
    QDateTime time = QDateTime::fromString(moment, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return QString();
    // This only declares the parsed clock time to be UTC, without shifting it; the next line
    // converts. At UTC+3, 22:30:00 becomes 01:30 of the following day, and it is that local day
    // which decides whether the date is shown.
    time.setTimeSpec(Qt::UTC);
    const QDateTime local = time.toLocalTime();
    return local.date() == QDate::currentDate() ? local.toString(QStringLiteral("HH:mm"))
                                                : local.toString(m_longTimeFormat);
}

QString modalChat::makeLinks(const QString &text)
{
    // The text is escaped first and linked in one pass, so neither markup typed by a user nor
    // a word that appears twice can change what is shown.
    const QString escaped = text.toHtmlEscaped();
    static const QRegularExpression start(QStringLiteral("(http://|www.)"));
    static const QRegularExpression gap(QStringLiteral("[\\n\\r\\s\\t?!]+"));
    QString result;
    int done = 0;
    int from = 0;
    while (true) {
        const QRegularExpressionMatch match = start.match(escaped, from);
        if (!match.hasMatch())
            break;
        const int begin = match.capturedStart();
        const QRegularExpressionMatch end = gap.match(escaped, begin + 1);
        // A word that runs to the end of the text has no gap behind it, so it ends with the text.
        const int stop = end.hasMatch() ? end.capturedStart() : escaped.size();
        const QString word = escaped.mid(begin, stop - begin);
        const QString target = word.contains(QLatin1String("http://")) ? word : QStringLiteral("http://") + word;
        result += escaped.mid(done, begin - done);
        result += QStringLiteral("<a href=\"%1\">%2</a>").arg(target, word);
        done = stop;
        from = stop;
    }
    result += escaped.mid(done);
    // Line breaks are replaced last: tags added earlier would be escaped, or be drawn into a word
    // in front of them, since a word ends at the line break itself.
    return result.replace(QLatin1Char('\n'), QLatin1String("<br/>"));
}

// A message needs exactly three filled parts: time, name and text. Empty parts are skipped when
// splitting, so a message without text counts two and gives an empty result, which appendMessage()
// takes as nothing to add.
QString modalChat::messageHtml(const QString &message) const
{
    const QStringList parts = message.split(itemSeparator, Qt::SkipEmptyParts);
    if (parts.size() != 3)
        return QString();
    // All three values go in through one arg() call, so a "%1" typed by a user stays as typed.
    return QStringLiteral("<p style=\"margin: 0px; font-size: small; font-weight:600; color: darkgrey;\">[%1] %2:</p>"
                          "<p style=\"margin: 0px 0px 6px 0px;\">%3</p>")
        .arg(messageTime(parts.at(0)).toHtmlEscaped(), parts.at(1).toHtmlEscaped(), makeLinks(parts.at(2)));
}

void modalChat::showHistory(const QString &html)
{
    // Setting new HTML loses the scroll position. Painting stays off until shortly after the jump
    // to the end, so the view is not seen moving from top to bottom.
    m_history->setUpdatesEnabled(false);
    m_history->setHtml(html);
    QTimer::singleShot(10, m_history, [this]() { m_history->setUpdatesEnabled(true); });
    m_history->verticalScrollBar()->setValue(m_history->verticalScrollBar()->maximum());
}

void modalChat::appendMessage(const QString &message)
{
    const QString entry = messageHtml(message);
    if (entry.isEmpty())
        return;
    QString html = m_history->toHtml();
    // The entry has to go inside the body to stay the last paragraph. A "</body>" typed by a user
    // cannot be found here, because it is stored in escaped form.
    const int end = html.lastIndexOf(QLatin1String("</body>"));
    if (end < 0)
        html += entry;
    else
        html.insert(end, entry);
    showHistory(html);
}

void modalChat::fillMessages(const QString &list)
{
    m_history->clear();
    QString html = QStringLiteral("<html><body>");
    for (const QString &message : list.split(partSeparator, Qt::SkipEmptyParts))
        html += messageHtml(message);
    html += QStringLiteral("</body></html>");
    showHistory(html);
}

void modalChat::setUsers(const QString &list)
{
    // Each answer is taken as the complete list, so earlier names are dropped first. Entries
    // without exactly two filled parts are left out.
    m_userNames.clear();
    for (const QString &entry : list.split(partSeparator, Qt::SkipEmptyParts)) {
        const QStringList pair = entry.split(itemSeparator, Qt::SkipEmptyParts);
        if (pair.size() == 2)
            m_userNames.insert(pair.at(0), pair.at(1));
    }
    showUsers();
}

// Rebuilds the list from m_user and m_userNames, so it can run before any user list has arrived
// and then shows the own name alone.
void modalChat::showUsers()
{
    m_users->setUpdatesEnabled(false);
    m_users->clear();
    auto own = new QListWidgetItem(m_user, m_users);
    QFont bold = own->font();
    bold.setWeight(QFont::Bold);
    own->setFont(bold);
    for (auto it = m_userNames.cbegin(); it != m_userNames.cend(); ++it) {
        // The own name already stands in bold at the top. Names are compared here, not keys, so an
        // entry with the same name is skipped.
        if (it.value() == m_user)
            continue;
        auto item = new QListWidgetItem(it.value(), m_users);
        // The key is kept with the row, as the row itself shows only the name; the own row carries
        // none.
        item->setData(Qt::UserRole, it.key());
    }
    m_users->setUpdatesEnabled(true);
}

QString modalChat::splitterIniPath() const
{
    return m_host.project->projectSubDir(m_host.project->projectName, false).filePath(projectIni::fileName());
}

void modalChat::restoreSplitters()
{
    const auto ini = openIniFile(splitterIniPath());
    ini->beginGroup(QStringLiteral("Splitters"));
    for (QSplitter *splitter : {m_splitterUsers, m_splitterInput}) {
        // The object name is part of the key, so renaming a splitter makes its saved position go
        // unused.
        const QString key = QStringLiteral("modalChat_") + splitter->objectName();
        // A missing entry and a state the splitter refuses end the same way, with stretch factors
        // of 10 to 1.
        if (ini->contains(key) && splitter->restoreState(ini->value(key).toByteArray()))
            continue;
        splitter->setStretchFactor(0, 10);
        splitter->setStretchFactor(1, 1);
    }
}

void modalChat::saveSplitters()
{
    const auto ini = openIniFile(splitterIniPath());
    ini->beginGroup(QStringLiteral("Splitters"));
    // The keys have to match those in restoreSplitters() exactly, group included.
    for (QSplitter *splitter : {m_splitterUsers, m_splitterInput})
        ini->setValue(QStringLiteral("modalChat_") + splitter->objectName(), splitter->saveState());
}

void modalChat::closeEvent(QCloseEvent *event)
{
    saveSplitters();
    sizeSavingWidget::closeEvent(event);
}
