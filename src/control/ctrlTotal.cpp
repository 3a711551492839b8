/*
 * Shows one sum in a box whose width follows its text. Setting a value formats it for the locale
 * and refits the box; a later change of style or font refits it again from the text already shown.
 */
#include "ctrlTotal.h"
#include "ui_ctrlTotal.h"

#include "classes/DecimalRound.h"

#include <QEvent>
#include <QLocale>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// A line edit keeps this many pixels free on each side of its text, and one for the cursor.
constexpr int lineEditMargin = 2;
constexpr int cursorWidth = 1;

} // namespace

ctrlTotal::ctrlTotal(const QString &key, const QString &caption, int decimals, QWidget *parent)
    : QWidget(parent)
    , key(key)
    , decimals(decimals)
    , ui(new Ui::ctrlTotal)
{
    ui->setupUi(this);
    ui->labelName->setText(caption);
    // Until setupUi has run there is no box to measure, so changeEvent holds back while this is
    // false.
    m_built = true;
}

ctrlTotal::~ctrlTotal()
{
    delete ui;
}

void ctrlTotal::setValue(const QString &text)
{
    const QLocale locale;
    value = text;
    value.replace(QLatin1Char('.'), locale.decimalPoint());
    const QString shown = text.isEmpty() ? QString() : DecimalRound::localized(locale, text.toDouble(), decimals);
    ui->editValue->setText(shown);
    fitBox();
}

void ctrlTotal::fitBox()
{
    QLineEdit *box = ui->editValue;
    // The style sheet's padding and border count only once the box is polished.
    box->ensurePolished();
    const QMargins text = box->textMargins();
    const QMargins contents = box->contentsMargins();
    // A text 40 pixels wide needs 40 + 2 * 2 + 1 = 45 here, before the margins; the style adds
    // frame and padding below.
    const int width = box->fontMetrics().horizontalAdvance(box->text()) + 2 * lineEditMargin + cursorWidth
                      + text.left() + text.right() + contents.left() + contents.right();
    QStyleOptionFrame option;
    option.initFrom(box);
    option.rect = box->rect();
    option.lineWidth = box->hasFrame() ? box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box) : 0;
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    if (box->isReadOnly())
        option.state |= QStyle::State_ReadOnly;
    option.features = QStyleOptionFrame::None;
    box->setFixedWidth(box->style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(width, box->height()), box).width());
}

void ctrlTotal::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (m_built && (event->type() == QEvent::StyleChange || event->type() == QEvent::FontChange))
        fitBox();
}

void ctrlTotal::clear()
{
    value = QString();
    ui->editValue->clear();
}
