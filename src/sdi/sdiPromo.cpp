/*
 * Shows a start page in a text browser: a built-in greeting, a page fetched from the address in
 * the settings, or HTML handed in by the caller. The constructor takes the fetched page from the
 * application ini if it was stored today and otherwise starts a download, whose result is stored
 * and, if showOwnPage was called meanwhile, displayed. Displaying that page starts a chain that
 * loads its pictures one after another, with a pass number to tell stale replies apart. Page and
 * pictures share the size limiter and the timeout.
 */
#include "sdiPromo.h"

#include "classes/usefulFunctions.h"
#include "classes/Translator.h"
#include "classes/WholeFile.h"
#include "classes/compressedData.h"
#include "classes/iniFile.h"
#include "classes/textUtils.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"

#include <QDate>
#include <QDebug>
#include <QDesktopServices>
#include <QBuffer>
#include <QDir>
#include <QImageReader>
#include <QImage>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStandardPaths>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Holds the Julian day number on which the page was stored; the constructor compares it with
// today's.
const QString keyLastUpdate = QStringLiteral("LU");
const QString keyPageCache = QStringLiteral("PC");

// In milliseconds, and not constant: setReplyTimeout changes it for page and pictures alike, in
// whichever widget starts the next request.
int replyTimeout = 10000;

// The most a page may hold (the bound of a page kept for the day too), and a picture of it.
constexpr qint64 MaxPageBytes = inflateBound::startPage;
constexpr qint64 MaxPictureBytes = 8 * 1024 * 1024;
// The most the kept page may take in the application ini in its compressed form: written out, a
// byte takes up to four characters there, and the ini stays far within what its reader takes.
constexpr int MaxKeptPageBytes = 512 * 1024;

// A reply that announces or brings more than maxBytes is aborted at once: a server answering
// without end would otherwise be kept in memory whole. Its body is taken into *body as it comes,
// the reply holding a piece of it at the most.
void boundReply(QNetworkReply *reply, qint64 maxBytes, QByteArray *body)
{
    // The buffer is written to for as long as the reply lives, so it must outlive the reply; the
    // callers pass members of the widget.
    body->clear();
    reply->setReadBufferSize(64 * 1024);
    const auto take = [reply, maxBytes, body] {
        const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!declared.isValid() || declared.toLongLong() <= maxBytes) {
            // Reads at most one byte past the limit, which is enough to prove the excess: with a
            // limit of 100 and 90 bytes held, up to 11 are read, and a size of 101 means too much.
            body->append(reply->read(maxBytes + 1 - body->size()));
            if (body->size() <= maxBytes)
                return;
        }
        if (reply->isFinished())
            return;
        qWarning().noquote() << "sdiPromo:" << reply->url().toDisplayString() << "brings more than" << maxBytes
                             << "bytes; given up";
        // Emptied before abort(), because abort() also emits finished() and the handler of that
        // signal works with the same buffer.
        body->clear();
        reply->abort();
    };
    // The headers arrive before the body, so a declared length over the limit ends the transfer
    // early. The reply is also the context object, which drops both connections when it is
    // deleted.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, take);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
}

// The text of UTF-8 bytes up to the first zero byte.
QString textUpToZero(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

bool isPictureName(const QString &name)
{
    static const QStringList suffixes{QStringLiteral("png"), QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                      QStringLiteral("gif"), QStringLiteral("bmp"), QStringLiteral("svg")};
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // Goes by the name alone: "logo.PNG" passes, ".png" does not because nothing stands before the
    // dot, and "a.png.txt" fails on its last suffix.
    return dot > 0 && suffixes.contains(name.mid(dot + 1).toLower());
}

} // namespace

sdiPromo::sdiPromo(const WindowHost &host)
    : QWidget(host.window)
    , m_host(host)
    , m_html(new QTextBrowser(this))
    , m_tooltip(new QLabel(this))
    , m_replyTimer(new QTimer(this))
    , m_imageTimer(new QTimer(this))
    , m_imageManager(new QNetworkAccessManager(this))
{
    setObjectName(QStringLiteral("sdiPromo"));
    resize(253, 209);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);

    m_html->setObjectName(QStringLiteral("htmlDetail"));
    m_html->setMouseTracking(true);
    m_html->setContextMenuPolicy(Qt::NoContextMenu);
    m_html->setFrameShape(QFrame::NoFrame);
    m_html->setFrameShadow(QFrame::Plain);
    m_html->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                    | Qt::LinksAccessibleByKeyboard);
    // The page comes from outside: its links are opened here, and only those of the web and of mail.
    m_html->setOpenLinks(false);
    m_html->setOpenExternalLinks(false);
    connect(m_html, &QTextBrowser::anchorClicked, this, &sdiPromo::openLink);
    layout->addWidget(m_html);

    m_tooltip->setObjectName(QStringLiteral("labelTooltip"));
    // The label shows addresses taken from the page, so they are displayed as plain text and not
    // read as markup.
    m_tooltip->setTextFormat(Qt::PlainText);
    m_tooltip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_tooltip);
    connect(m_html, QOverload<const QUrl &>::of(&QTextBrowser::highlighted), this,
            [this](const QUrl &link) { m_tooltip->setText(link.toDisplayString()); });

    m_replyTimer->setSingleShot(true);
    connect(m_replyTimer, &QTimer::timeout, this, &sdiPromo::timerReplyTimeout);
    // A picture has as long as the page to come.
    m_imageTimer->setSingleShot(true);
    // Aborting makes the reply finish with an error, so downloadImageFinished does the cleaning up
    // and ends the pass.
    connect(m_imageTimer, &QTimer::timeout, this, [this] {
        if (m_imageReply && !m_imageReply->isFinished()) {
            qDebug() << "sdiPromo: a picture did not come in time:" << m_imageReply->url().toDisplayString();
            m_imageReply->abort();
        }
    });
    connect(m_imageManager, &QNetworkAccessManager::finished, this, &sdiPromo::downloadImageFinished);

    const auto ini = openIniFile(ProjectContext::appIniPath());
    bool numeric = false;
    // A missing or non-numeric entry leaves numeric false and leads to a download, as does the
    // number of another day.
    const qint64 lastUpdate = ini->value(keyLastUpdate).toString().toLongLong(&numeric);
    if (numeric && lastUpdate == QDate::currentDate().toJulianDay()) {
        // Fetched today already: that page, even an empty one, until tomorrow.
        const QByteArray packed = ini->value(keyPageCache).toByteArray();
        if (!packed.isEmpty())
            m_page = textUpToZero(uncompressBounded(packed, inflateBound::startPage, "The start page kept for the day"));
    } else {
        startDownload(false);
    }
    // Comes first in either case: a page taken from the ini waits in m_page until showOwnPage is
    // called.
    showBuiltInPage();
}

QString sdiPromo::cacheFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + QStringLiteral("/startpage");
}

// Returns the former value so that the caller can restore it. A timer already running keeps the
// time it was started with.
int sdiPromo::setReplyTimeout(int milliseconds)
{
    const int previous = replyTimeout;
    replyTimeout = milliseconds;
    return previous;
}

QUrl sdiPromo::pageAddress(bool forceRussian) const
{
    const QString language = forceRussian ? QStringLiteral("ru") : m_host.project->settings.language;
    // The setting is a template whose place marker is replaced by the language code.
    return QUrl(m_host.project->settings.startPage.arg(language), QUrl::TolerantMode);
}

void sdiPromo::startDownload(bool forceRussian)
{
    if (m_host.project->settings.startPage.isEmpty())
        return;
    // The first attempt asks in the interface language. If it fails, downloadFinished calls again
    // for the Russian page; if that fails too, the third call counts to 3 and stops here.
    if (++m_attempts > 2)
        return;
    // Made for this one request and released in downloadFinished.
    auto manager = new QNetworkAccessManager(this);
    connect(manager, &QNetworkAccessManager::finished, this, &sdiPromo::downloadFinished);
    m_replyTimer->start(replyTimeout);
    m_reply = manager->get(QNetworkRequest(pageAddress(forceRussian)));
    boundReply(m_reply, MaxPageBytes, &m_pageBody);
}

void sdiPromo::timerReplyTimeout()
{
    qDebug() << "timerReplyTimeout" << m_reply;
    // The abort ends in downloadFinished with an error, which is where the second attempt starts.
    if (m_reply && !m_reply->isFinished())
        m_reply->abort();
}

void sdiPromo::downloadFinished(QNetworkReply *reply)
{
    m_replyTimer->stop();
    // Deleted later and not at once, because this slot is running on a signal of the manager.
    reply->deleteLater();
    reply->manager()->deleteLater();
    // Must happen before startDownload below, which stores the reply of the second attempt in the
    // same member.
    if (reply == m_reply)
        m_reply = nullptr;
    if (reply->error() != QNetworkReply::NoError) {
        qDebug() << "sdiPromo: the start page did not come:" << reply->errorString();
        startDownload(true);
        return;
    }
    // readAll() picks up what the limiter has not yet moved into the buffer.
    m_page = textUpToZero(m_pageBody + reply->readAll());
    m_pageBody.clear();
    // Kept as the base for relative picture addresses in requestNextImage.
    m_pageBase = reply->url();
    storePage();
    // Set when showOwnPage found no page yet; setServerPage clears it, so a late download does not
    // replace that HTML.
    if (m_pendingShow)
        showOwnPage();
}

void sdiPromo::storePage()
{
    // The constructor reverses this with uncompressBounded. The day and the page are written
    // together, since the day alone decides there whether the stored page is used.
    const QByteArray packed = qCompress(m_page.toUtf8());
    if (packed.size() > MaxKeptPageBytes) {
        // Shown in this run, fetched again at the next start.
        qWarning() << "sdiPromo: the start page takes" << packed.size() << "bytes compressed, more than"
                   << MaxKeptPageBytes << "; it is not kept";
        return;
    }
    const auto ini = openIniFile(ProjectContext::appIniPath());
    ini->setValue(keyLastUpdate, qint64(QDate::currentDate().toJulianDay()));
    ini->setValue(keyPageCache, packed);
    ini->sync();
}

void sdiPromo::showBuiltInPage()
{
    m_builtIn = true;
    QString lines;
    // A project type of -1 stands for no open project. The project name is put in before escaping,
    // so a name such as "A<B" appears as typed.
    if (m_host.project->projectType() == -1)
        lines = QStringLiteral("<p>%1</p><p>%2</p>")
                    .arg(trc(QStringLiteral("Open a project from the Projects menu.")).toHtmlEscaped(),
                         trc(QStringLiteral("New projects are created, imported and packed in Projects - "
                                            "Management."))
                             .toHtmlEscaped());
    else
        lines = QStringLiteral("<p>%1</p><p>%2</p>")
                    .arg(trc(QStringLiteral("Project %1 is open.")).arg(m_host.project->projectName).toHtmlEscaped(),
                         trc(QStringLiteral("Choose an object or a form on the left to work with its records."))
                             .toHtmlEscaped());
    m_html->setHtml(QStringLiteral("<h2>%1</h2>").arg(UserMessages::programTitle().toHtmlEscaped()) + lines);
}

void sdiPromo::showOwnPage()
{
    if (m_page.isEmpty()) {
        // Shown as soon as the download brings it.
        m_pendingShow = true;
        showBuiltInPage();
        return;
    }
    m_builtIn = false;
    m_html->setHtml(m_page);
    // Has to follow setHtml(), because it walks the document for its pictures.
    loadImages();
}

// Cancels a pending showOwnPage and shows the HTML as given; loadImages is not run for it.
void sdiPromo::setServerPage(const QString &html)
{
    m_pendingShow = false;
    m_builtIn = false;
    m_html->setHtml(html);
}

void sdiPromo::showEvent(QShowEvent *event)
{
    // The built-in page speaks of the project open at the moment it is shown.
    if (m_builtIn)
        showBuiltInPage();
    QWidget::showEvent(event);
}

QString sdiPromo::pageHtml() const
{
    // The browser writes its document out anew, so the result is not the text that was passed to
    // setHtml().
    return m_html->toHtml();
}

void sdiPromo::openLink(const QUrl &link)
{
    const QString scheme = link.scheme().toLower();
    // A relative link has an empty scheme and is therefore refused too.
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("mailto")) {
        qDebug() << "sdiPromo: a link of the page is not opened:" << link.toDisplayString();
        return;
    }
    QDesktopServices::openUrl(link);
}

void sdiPromo::registerImage(const QString &source, const QImage &image)
{
    QTextDocument *document = m_html->document();
    // The resource must carry the same address as the picture in the page, or the browser will not
    // find it. Marking the whole document dirty makes it lay out again with the picture's real
    // size.
    document->addResource(QTextDocument::ImageResource, QUrl(source), image);
    document->markContentsDirty(0, document->characterCount());
}

void sdiPromo::loadImages()
{
    // A picture of an earlier pass still on its way is given up.
    if (m_imageReply)
        m_imageReply->abort();
    m_images.clear();
    m_imageIndex = 0;
    // A reply of an earlier pass that still arrives carries the old number and is dropped in
    // downloadImageFinished.
    ++m_imagePass;
    const QDir cache(cacheFolder());
    QStringList seen;
    for (QTextBlock block = m_html->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (!format.isImageFormat())
                continue;
            const QString source = format.toImageFormat().name();
            if (source.isEmpty() || seen.contains(source))
                continue;
            seen << source;
            // The cache name is the last part of the address without its query:
            // "pics/logo.png?v=2" gives "logo.png", if sanitizeFileName leaves it as it is.
            const QString fileName = sanitizeFileName(QUrl(source).fileName());
            if (!isPictureName(fileName))
                continue;
            QImage image;
            // A picture in the cache is shown at once. One that is absent or cannot be read is
            // queued for download with its source and file name.
            if (cache.exists(fileName)
                && usefulFunctions::readPicture(cache.filePath(fileName), QSize(), &image) == usefulFunctions::Picture::Read)
                registerImage(source, image);
            else
                m_images.append({source, fileName});
        }
    }
    requestNextImage();
}

// Sends one request and returns; downloadImageFinished moves the index on and calls again.
// Addresses that are not of the web are passed over in the loop.
void sdiPromo::requestNextImage()
{
    while (m_imageIndex < m_images.size()) {
        // A picture's address is read against the page's own address (that of the interface
        // language for a page kept from an earlier run).
        const QUrl base = m_pageBase.isEmpty() ? pageAddress(false) : m_pageBase;
        const QUrl address = base.resolved(QUrl(m_images.at(m_imageIndex).first));
        const QString scheme = address.scheme().toLower();
        if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
            QNetworkRequest request(address);
            // The index and the pass travel with the request, so the finished reply can be matched
            // to its place in m_images.
            request.setAttribute(QNetworkRequest::User, m_imageIndex);
            request.setAttribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1), m_imagePass);
            m_imageReply = m_imageManager->get(request);
            boundReply(m_imageReply, MaxPictureBytes, &m_pictureBody);
            m_imageTimer->start(replyTimeout);
            return;
        }
        ++m_imageIndex;
    }
}

void sdiPromo::downloadImageFinished(QNetworkReply *reply)
{
    reply->deleteLater();
    // The late end of an older reply must not stop the timer that runs for the current one.
    if (reply == m_imageReply) {
        m_imageReply = nullptr;
        m_imageTimer->stop();
    }
    const int index = reply->request().attribute(QNetworkRequest::User).toInt();
    const int pass = reply->request().attribute(QNetworkRequest::Attribute(QNetworkRequest::User + 1)).toInt();
    // A reply that does not match the current pass and position is dropped, and the chain is left
    // to the one that does.
    if (pass != m_imagePass || index != m_imageIndex || index >= m_images.size())
        return;
    if (reply->error() != QNetworkReply::NoError) {
        // The rest of this page's pictures wait for the page to be shown again.
        qDebug() << "sdiPromo: a picture did not come:" << reply->url().toDisplayString() << reply->errorString();
        return;
    }
    QByteArray body = m_pictureBody + reply->readAll();
    m_pictureBody.clear();
    QBuffer buffer(&body);
    QImageReader reader(&buffer);
    QImage image;
    // Just what can be read as a picture reaches the cache, stored with the bytes as received. A
    // failure to write gives a warning, and the picture is shown all the same.
    if (usefulFunctions::readPicture(&reader, QSize(), &image) == usefulFunctions::Picture::Read) {
        const QPair<QString, QString> picture = m_images.at(index);
        QDir().mkpath(cacheFolder());
        WholeFile file(QDir(cacheFolder()).filePath(picture.second));
        if (!file.open() || !file.write(body) || !file.commit())
            qWarning() << "sdiPromo: a picture cannot be kept in" << cacheFolder();
        registerImage(picture.first, image);
    }
    // Also reached when the body was no readable picture, so that one bad file does not hold up
    // the rest.
    ++m_imageIndex;
    requestNextImage();
}
