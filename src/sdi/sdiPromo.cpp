#include "sdiPromo.h"

#include "MainWindow.h"
#include "classes/Translator.h"

#include <QLabel>
#include <QTextBrowser>
#include <QVBoxLayout>

sdiPromo::sdiPromo(MainWindow *parent)
    : QWidget(parent)
    , m_html(new QTextBrowser(this))
    , m_tooltip(new QLabel(this))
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
    m_html->setOpenExternalLinks(true);
    layout->addWidget(m_html);

    m_tooltip->setObjectName(QStringLiteral("labelTooltip"));
    m_tooltip->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    layout->addWidget(m_tooltip);
    connect(m_html, QOverload<const QUrl &>::of(&QTextBrowser::highlighted), this,
            [this](const QUrl &link) { m_tooltip->setText(link.toDisplayString()); });

    showOwnPage();
}

void sdiPromo::showOwnPage()
{
    m_html->setHtml(QStringLiteral("<h2>%1</h2><p>%2</p><p>%3</p>")
                        .arg(MainWindow::programTitle().toHtmlEscaped(),
                             trc(QStringLiteral("Open a project from the Projects menu.")).toHtmlEscaped(),
                             trc(QStringLiteral("New projects are created, imported and packed in Projects - "
                                                "Management."))
                                 .toHtmlEscaped()));
}

void sdiPromo::setServerPage(const QString &html)
{
    m_html->setHtml(html);
}

QString sdiPromo::pageHtml() const
{
    return m_html->toHtml();
}
