#pragma once

#include "host/WindowHost.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QWidget>

class QLabel;
class QNetworkAccessManager;
class QNetworkReply;
class QTextBrowser;
class QTimer;

// The start page of the work area: the program's own page, or the page a remote project's
// server sends. The own page is fetched once a day from the address set as "StartPage" (the
// language code in place of %1; a second try asks for the Russian page) and kept in the application
// ini ("LU" the day, "PC" the compressed page); while there is none the built-in page stands in.
// Pictures of the page are fetched once into the cache folder. A page of more than 2 MB or a
// picture of more than 8 MB is given up as soon as it announces or brings more, each has its wait
// (a reply that runs out of it is aborted), and a page that takes more than 512 KB compressed is
// shown but not kept, so the ini stays small. Links open in the user's browser or
// mail program (http, https and mailto only); the target of the link under the mouse shows in a
// line below the page.
class sdiPromo : public QWidget
{
    Q_OBJECT
public:
    explicit sdiPromo(const WindowHost &host);

    void showOwnPage();
    // The page text from the server, shown as it comes; an empty text blanks the page. A page of
    // the own service fetched later does not replace it.
    void setServerPage(const QString &html);
    QString pageHtml() const;
    // The downloaded page; empty while there is none.
    QString downloadedPage() const { return m_page; }

    // Where the pictures of the page are kept.
    static QString cacheFolder();
    // How long one try waits for the page, in milliseconds; returns the wait set before.
    static int setReplyTimeout(int milliseconds);

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void timerReplyTimeout();
    void downloadFinished(QNetworkReply *reply);
    void downloadImageFinished(QNetworkReply *reply);
    void openLink(const QUrl &link);

private:
    void startDownload(bool forceRussian);
    QUrl pageAddress(bool forceRussian) const;
    void storePage();
    void loadImages();
    void requestNextImage();
    void showBuiltInPage();
    void registerImage(const QString &source, const QImage &image);

    WindowHost m_host;
    QTextBrowser *m_html;
    QLabel *m_tooltip;
    QString m_page;
    // Where the page came from in this run; relative picture addresses are read against it.
    QUrl m_pageBase;
    bool m_pendingShow = false;
    // The built-in page stands in for the own page.
    bool m_builtIn = false;
    quint8 m_attempts = 0;
    QNetworkReply *m_reply = nullptr;
    QTimer *m_replyTimer;
    QTimer *m_imageTimer;
    QNetworkAccessManager *m_imageManager;
    // The picture on its way; null when none is.
    QNetworkReply *m_imageReply = nullptr;
    // What has come of the page and of the picture on their way.
    QByteArray m_pageBody;
    QByteArray m_pictureBody;
    // The pictures still to fetch: the address as the page writes it and the file it is kept in.
    QList<QPair<QString, QString>> m_images;
    int m_imageIndex = 0;
    // Counts the passes over the page's pictures; a reply of an earlier pass is dropped.
    int m_imagePass = 0;
};
