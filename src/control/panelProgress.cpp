#include "panelProgress.h"
#include "ui_panelProgress.h"

#include "classes/Translator.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMovie>
#include <QPropertyAnimation>

namespace {

const qreal lowestOpacity = 0.01;
const qreal highestOpacity = 0.99;

} // namespace

panelProgress::panelProgress(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::panelProgress)
    , m_movie(new QMovie(QStringLiteral(":/img/img/progress.gif")))
{
    ui->setupUi(this);
    if (parent)
        parent->installEventFilter(this);
    ui->btnCancel->setText(trc(QStringLiteral("Cancel")));
    ui->labelGif->setMovie(m_movie);

    ui->frameCancel->hide();
    connect(ui->btnCancel, &QPushButton::clicked, this, &panelProgress::cancelClicked);

    m_effect = new QGraphicsOpacityEffect(this);
    m_effect->setOpacity(lowestOpacity);
    setGraphicsEffect(m_effect);
    connect(m_effect, &QGraphicsOpacityEffect::opacityChanged, this, &panelProgress::effectOpacityChanged);

    m_animation = new QPropertyAnimation(m_effect, QByteArrayLiteral("opacity"), this);
    m_animation->setStartValue(lowestOpacity);
    m_animation->setEndValue(highestOpacity);
    connect(m_animation, &QPropertyAnimation::finished, this, &panelProgress::animationFinished);
}

panelProgress::~panelProgress()
{
    // The animation and the effect outlive this part of the destruction: nothing they report
    // may reach the panel any more.
    m_animation->disconnect(this);
    m_effect->disconnect(this);
    delete ui;
    delete m_movie;
}

void panelProgress::setBackgroundAlpha(quint8 alpha)
{
    if (alpha == m_backgroundAlpha)
        return;
    m_backgroundAlpha = alpha;
    const QString value = QString::number(alpha);
    ui->top->setStyleSheet(
        QStringLiteral("QFrame[objectName|=\"top\"] {background-color: qlineargradient(spread:pad, x1:0, y1:0, "
                       "x2:0, y2:1, stop:0 rgba(254, 254, 254, %1), stop:0.8 rgba(255, 255, 255, 1), stop:1 "
                       "rgba(255, 255, 255, 255));}")
            .arg(value));
    ui->bottom->setStyleSheet(
        QStringLiteral("QFrame[objectName|=\"bottom\"] {background-color: qlineargradient(spread:pad, x1:0, y1:0, "
                       "x2:0, y2:1, stop:0 rgba(255, 255, 255, 255), stop:0.2 rgba(255, 255, 255, 1), stop:1 "
                       "rgba(254, 254, 254, %1));}")
            .arg(value));
}

void panelProgress::runAnimation(bool forward, int durationMs)
{
    // Pausing first makes start() resume from the current time instead of starting over, so a
    // fade that is reversed midway goes back from where it stands.
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->pause();
    m_animation->setDirection(forward ? QAbstractAnimation::Forward : QAbstractAnimation::Backward);
    m_animation->setDuration(durationMs);
    m_animation->start();
}

void panelProgress::showAnimated()
{
    m_hiding = false;
    runAnimation(true, fadeInMs);
    m_movie->start();
}

void panelProgress::hideAnimated()
{
    m_hiding = true;
    runAnimation(false, fadeOutMs);
    m_movie->stop();
}

bool panelProgress::isAnimating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void panelProgress::coverParent(bool showCancel)
{
    ShowCancel(showCancel);
    m_cancelPressed = false;
    SetLabelText(QString());
    setGeometry(parentWidget()->rect());
    raise();
    show();
    showAnimated();
}

void panelProgress::uncoverParent()
{
    if (isVisible())
        hideAnimated();
}

QString panelProgress::labelText() const
{
    return ui->labelTitle->text();
}

bool panelProgress::isCancelShown() const
{
    return !ui->frameCancel->isHidden();
}

void panelProgress::ShowCancel(bool show)
{
    ui->frameCancel->setVisible(show);
}

void panelProgress::SetLabelText(const QString &text)
{
    ui->labelTitle->setText(text);
}

void panelProgress::effectOpacityChanged(qreal opacity)
{
    // The second half of a fade-in speeds up: the layer is readable by then.
    if (opacity > 0.5 && m_animation->direction() == QAbstractAnimation::Forward)
        m_animation->setDuration(m_animation->duration() / 2);
}

void panelProgress::animationFinished()
{
    if (m_hiding)
        hide();
}

void panelProgress::cancelClicked()
{
    m_cancelPressed = true;
    emit Cancel();
    ui->frameCancel->hide();
}

bool panelProgress::serveEvents()
{
    m_serving = true;
    QCoreApplication::instance()->installEventFilter(this);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(this);
    m_serving = false;
    return m_cancelPressed;
}

bool panelProgress::eventFilter(QObject *watched, QEvent *event)
{
    // While the layer shows, fading out too, it follows the size of its parent. Fixing the size
    // of a top-level window instead would make the window manager take back its maximised state.
    if (watched == parentWidget() && event->type() == QEvent::Resize && !isHidden())
        setGeometry(parentWidget()->rect());
    if (!m_serving)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Shortcut:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        // Windows pass input on to their widgets, where it is sorted out.
        if (watched->isWindowType())
            return false;
        auto widget = qobject_cast<QWidget *>(watched);
        return !widget || (widget != this && !isAncestorOf(widget));
    }
    default:
        return false;
    }
}
