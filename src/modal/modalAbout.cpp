/*
 * Fills a modal dialog once, in its constructor, and then only waits for it to be closed.
 * buildForm() creates the widgets and names them; translateTexts() and the constructor then reach
 * them through findChild() by those names, so the form has to exist first, and a name changed in
 * one place only gives a null pointer. Addresses pass through setLinkOrText(), which lets
 * webLink() decide between a link and plain text. The site and catalogue addresses come from the
 * project settings behind m_host, the project description from the projectInfo passed in.
 */
#include "modalAbout.h"

#include "classes/TextFunc.h"
#include "classes/Translator.h"
#include "classes/usefulFunctions.h"
#include "host/ProjectContext.h"
#include "host/UserMessages.h"
#include "host/WindowHost.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The notice line under the version, enciphered with the program's text cipher (tools/encipherText).
const char noticeLine[] = "AwIYU9VcHP/asOBaV0rGfQs=";

// A fixed value that does not follow the build: after a rebuild the dialog still shows 9 April
// 2015 until this line is changed.
const QDate buildDate(2015, 4, 9);

// The explicit plain format matters because a label otherwise guesses from its content whether a
// text is markup. Only setLinkOrText() switches a label to rich text.
QLabel *makeLabel(QWidget *parent, const QString &name, const QString &text = QString())
{
    auto label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QWidget *makeLine(QWidget *parent, const QString &name)
{
    auto line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    return line;
}

} // namespace

// host.project is used without a check, here and in siteAddress(), so it has to be set before the
// dialog is created.
modalAbout::modalAbout(const WindowHost &host, const projectInfo &info)
    : QDialog(host.window, Qt::Dialog | Qt::WindowCloseButtonHint)
    , m_host(host)
{
    buildForm();
    // Closing deletes the dialog, so it has to be created with new, and no pointer to it may be
    // used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    translateTexts();

    findChild<QLabel *>(QStringLiteral("labelVexaVersion"))
        ->setText(QStringLiteral("%1 %2 %3").arg(UserMessages::programTitle(), trc(QStringLiteral("from")),
                                                 buildDateInWords()));

    setLinkOrText(findChild<QLabel *>(QStringLiteral("labelSiteVexa")), siteAddress());
    const QString catalog = m_host.project->settings.catalogSite;
    setLinkOrText(findChild<QLabel *>(QStringLiteral("labelSiteMarket")), catalog);
    // Visibility follows webLink(), not the mere presence of a text: a catalogue setting of "none"
    // is put into its label, but both catalogue labels stay hidden.
    const bool withCatalog = !webLink(catalog).isEmpty();
    findChild<QWidget *>(QStringLiteral("labelMarket"))->setVisible(withCatalog);
    findChild<QWidget *>(QStringLiteral("labelSiteMarket"))->setVisible(withCatalog);
    findChild<QWidget *>(QStringLiteral("labelSiteVexa"))->setVisible(!webLink(siteAddress()).isEmpty());
    // The cipher belongs to the shared instance; without one the label keeps its empty text.
    if (usefulFunctions::instance)
        findChild<QLabel *>(QStringLiteral("labelCopyright"))
            ->setText(usefulFunctions::instance->textCipher().decryptText(QLatin1String(noticeLine)));

    // The name alone decides: a project with an author or a site but no name hides the whole
    // block.
    QWidget *projectBlock = findChild<QWidget *>(QStringLiteral("widgetProjectInfo"));
    projectBlock->setVisible(!info.name.isEmpty());
    if (!info.name.isEmpty()) {
        findChild<QLabel *>(QStringLiteral("lineProjectName"))->setText(info.name);
        findChild<QLabel *>(QStringLiteral("lineAuthor"))->setText(info.author);
        // Unlike the two addresses above, a site that is no web address stays visible here, as
        // plain text.
        setLinkOrText(findChild<QLabel *>(QStringLiteral("lineSite")), info.site);
        findChild<QLabel *>(QStringLiteral("lineEmail"))->setText(info.email);
        findChild<QLabel *>(QStringLiteral("lineRemarks"))->setText(info.remarks);
    }
    // Has to come after the texts and the visibility changes, since the size is computed from what
    // the labels now hold. It replaces the starting size set in buildForm().
    adjustSize();
    connect(findChild<QPushButton *>(QStringLiteral("ctrl_Close")), &QPushButton::clicked, this, &QDialog::accept);
}

void modalAbout::buildForm()
{
    setObjectName(QStringLiteral("modalAbout"));
    setModal(true);
    resize(325, 269);
    auto frame = new QVBoxLayout(this);
    frame->setSpacing(0);
    frame->setContentsMargins(0, 0, 0, 0);

    auto top = new QWidget(this);
    top->setObjectName(QStringLiteral("modalTop"));
    auto topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(6, 6, 6, 6);

    auto header = new QHBoxLayout();
    auto left = new QVBoxLayout();
    auto logo = new QLabel(top);
    logo->setObjectName(QStringLiteral("label_Logo"));
    // The picture is fitted into 64 by 64 without distortion, so one of 128 by 32 would become 64
    // by 16.
    logo->setPixmap(QPixmap(QStringLiteral(":/img/img/logo.png")).scaled(64, 64, Qt::KeepAspectRatio,
                                                                          Qt::SmoothTransformation));
    logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    left->addWidget(logo);
    left->addStretch(1);
    header->addLayout(left);
    auto right = new QVBoxLayout();
    right->setSpacing(1);
    QLabel *version = makeLabel(top, QStringLiteral("labelVexaVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
    right->addWidget(version);
    right->addWidget(makeLabel(top, QStringLiteral("labelCopyright")));
    right->addWidget(makeLabel(top, QStringLiteral("labelSiteVexa")));
    right->addWidget(makeLine(top, QStringLiteral("horLine_4")));
    QLabel *market = makeLabel(top, QStringLiteral("labelMarket"));
    market->setWordWrap(true);
    right->addWidget(market);
    right->addWidget(makeLabel(top, QStringLiteral("labelSiteMarket")));
    header->addLayout(right, 1);
    topLayout->addLayout(header);

    auto project = new QWidget(top);
    project->setObjectName(QStringLiteral("widgetProjectInfo"));
    auto grid = new QGridLayout(project);
    grid->setContentsMargins(0, 0, 0, 9);
    grid->addWidget(makeLine(project, QStringLiteral("horLine_3")), 0, 0, 1, 2);
    const QStringList captions{QStringLiteral("labelProject"), QStringLiteral("labelAuthor"),
                               QStringLiteral("labelSite"), QStringLiteral("labelEmail"),
                               QStringLiteral("labelRemarks")};
    const QStringList values{QStringLiteral("lineProjectName"), QStringLiteral("lineAuthor"),
                             QStringLiteral("lineSite"), QStringLiteral("lineEmail"),
                             QStringLiteral("lineRemarks")};
    // The three lists run in step and need equal lengths: index 2 puts labelSite and lineSite into
    // row 4. Row 0 holds the line and row 3 stays empty.
    const QList<int> rows{1, 2, 4, 5, 6};
    for (int i = 0; i < captions.size(); ++i) {
        QLabel *caption = makeLabel(project, captions.at(i));
        caption->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(caption, rows.at(i), 0);
        grid->addWidget(makeLabel(project, values.at(i)), rows.at(i), 1);
    }
    // This caption is set here because translateTexts() leaves it out. The lookup already works,
    // since the labels hang below the dialog through their parents and findChild() searches all
    // depths.
    findChild<QLabel *>(QStringLiteral("labelEmail"))->setText(QStringLiteral("Email:"));
    findChild<QLabel *>(QStringLiteral("lineEmail"))->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto remarks = findChild<QLabel *>(QStringLiteral("lineRemarks"));
    remarks->setWordWrap(true);
    // The value column takes the spare width, which gives the wrapped remarks room while the
    // captions keep their own width.
    grid->setColumnStretch(1, 1);
    topLayout->addWidget(project);
    topLayout->addStretch(1);
    topLayout->addWidget(makeLine(top, QStringLiteral("horLine_2")));
    frame->addWidget(top, 1);

    auto bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("modalBottom"));
    auto bottomLayout = new QHBoxLayout(bottom);
    auto close = new QPushButton(bottom);
    close->setObjectName(QStringLiteral("ctrl_Close"));
    // As the default button it also answers the Enter key.
    close->setDefault(true);
    bottomLayout->addStretch(1);
    bottomLayout->addWidget(close);
    bottomLayout->addStretch(1);
    frame->addWidget(bottom);
}

// The colon is added after translation, so the lookup keys stay free of it: "Author" is translated
// first and then becomes "Author:" in English.
void modalAbout::translateTexts()
{
    setWindowTitle(trc(QStringLiteral("About")));
    findChild<QLabel *>(QStringLiteral("labelMarket"))->setText(trc(QStringLiteral("Finished programs catalog based on Vexa")));
    findChild<QPushButton *>(QStringLiteral("ctrl_Close"))->setText(trc(QStringLiteral("Close")));
    const QString withColon = QStringLiteral("%1:");
    findChild<QLabel *>(QStringLiteral("labelProject"))->setText(withColon.arg(trc(QStringLiteral("Project"))));
    findChild<QLabel *>(QStringLiteral("labelAuthor"))->setText(withColon.arg(trc(QStringLiteral("Author"))));
    findChild<QLabel *>(QStringLiteral("labelSite"))->setText(withColon.arg(trc(QStringLiteral("Site"))));
    findChild<QLabel *>(QStringLiteral("labelRemarks"))->setText(withColon.arg(trc(QStringLiteral("Remarks"))));
}

// One format both writes the date and is handed on to read it, so the two cannot disagree. Without
// the shared instances the text passed is "09.04.2015" with language "en".
QString modalAbout::buildDateInWords()
{
    const QString format = usefulFunctions::instance ? usefulFunctions::instance->dateFormat()
                                                     : QStringLiteral("dd.MM.yyyy");
    const QString language = Translator::instance ? Translator::instance->currentLanguage() : QStringLiteral("en");
    return TextFunc().dateToWords(language, buildDate.toString(format), format, false);
}

QString modalAbout::siteAddress() const
{
    return m_host.project->settings.siteAddress();
}

QString modalAbout::webLink(const QString &address)
{
    QString target = address.trimmed();
    // The prefix goes only into the link's target; the shown text further down is taken from the
    // address as it was given, without outer spaces.
    if (target.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        target.prepend(QLatin1String("http://"));
    // Strict parsing reports a malformed address as invalid, where the tolerant mode would try to
    // correct it.
    const QUrl url(target, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // The scheme test turns away addresses such as "file:" or "javascript:", and also a bare host
    // name, which has no scheme. The host test turns away "http:" with nothing behind it.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return QString();
    // Escaping keeps quotes and angle brackets from ending the attribute or the tag. Both values
    // go in through one arg() call, so a sequence such as %20 in the encoded target is not taken
    // for a place marker.
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(QString::fromLatin1(url.toEncoded()).toHtmlEscaped(), address.trimmed().toHtmlEscaped());
}

void modalAbout::setLinkOrText(QLabel *label, const QString &address)
{
    const QString link = webLink(address);
    if (link.isEmpty()) {
        label->setTextFormat(Qt::PlainText);
        label->setText(address);
        return;
    }
    // The rich format is set only on this path, where the text was built and escaped by webLink().
    label->setTextFormat(Qt::RichText);
    label->setText(link);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::TextSelectableByMouse);
    // A click is handed to the system's browser; without this the label would only emit a signal.
    label->setOpenExternalLinks(true);
}
