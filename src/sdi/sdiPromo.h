#pragma once

#include <QWidget>

class MainWindow;
class QLabel;
class QTextBrowser;

// The start page of the work area: the program's own page, or the page a remote project's
// server sends. Links open in the user's browser; the target of the link under the mouse shows
// in a line below the page.
class sdiPromo : public QWidget
{
    Q_OBJECT
public:
    explicit sdiPromo(MainWindow *parent);

    void showOwnPage();
    // The page text from the server, shown as it comes; an empty text blanks the page.
    void setServerPage(const QString &html);
    QString pageHtml() const;

private:
    QTextBrowser *m_html;
    QLabel *m_tooltip;
};
