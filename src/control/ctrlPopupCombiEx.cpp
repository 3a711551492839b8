/*
 * Shows a popup column of checkable tool buttons and reports the checked texts after each click.
 * Both constructors hand a list of entries to build, which creates the scrolling column, measures
 * the buttons and fixes the window's size from them. The buttons hold the selection themselves, so
 * combinationChanged reads it back from the layout.
 */
#include "ctrlPopupCombiEx.h"

#include "classes/usefulFunctions.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

ctrlPopupCombiEx::ctrlPopupCombiEx(QWidget *parent, const QList<int> &keys, const QMap<int, QString> &texts,
                                   const QHash<int, QString> &icons, const QList<int> &checked)
    : QDialog(parent)
{
    build(QStringLiteral("ctrlPopupCombiEx"), 10, entriesOf(keys, texts, icons, checked), true);
}

ctrlPopupCombiEx::ctrlPopupCombiEx(QWidget *parent, const QString &name, int maxRows, const QList<Entry> &entries,
                                   bool textBesideIcon)
    : QDialog(parent)
{
    build(name, maxRows, entries, textBesideIcon);
}

// Rows follow the order of keys. A key without a text or icon still gets its row, with an empty
// string in that place.
QList<ctrlPopupCombiEx::Entry> ctrlPopupCombiEx::entriesOf(const QList<int> &keys, const QMap<int, QString> &texts,
                                                           const QHash<int, QString> &icons, const QList<int> &checked)
{
    QList<Entry> entries;
    for (const int key : keys)
        entries.append({texts.value(key), icons.value(key), checked.contains(key)});
    return entries;
}

void ctrlPopupCombiEx::build(const QString &name, int maxRows, const QList<Entry> &entries, bool textBesideIcon)
{
    if (objectName().isEmpty())
        setObjectName(name);
    resize(165, 107);
    setWindowFlags(Qt::Popup);
    // The popup deletes itself when it closes, so it must be created with new and not used after
    // closing.
    setAttribute(Qt::WA_DeleteOnClose);
    auto layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    auto context = new QWidget(this);
    context->setObjectName(QStringLiteral("context_Widget"));
    auto contextLayout = new QVBoxLayout(context);
    contextLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    contextLayout->setSpacing(0);
    contextLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(context);
    m_scroll->setObjectName(QStringLiteral("scroll_Area"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    auto contents = new QWidget();
    contents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    contents->setGeometry(0, 0, 164, 106);
    m_items = new QVBoxLayout(contents);
    m_items->setObjectName(QStringLiteral("layoutItems"));
    m_items->setSpacing(0);
    m_items->setContentsMargins(0, 0, 0, 0);
    m_scroll->setWidget(contents);
    contextLayout->addWidget(m_scroll);
    layout->addWidget(context);

    m_width = 50;
    m_rowHeight = 20;
    QList<QToolButton *> buttons;
    for (int n = 1; n <= entries.size(); ++n) {
        const Entry &entry = entries.at(n - 1);
        auto button = new QToolButton(this);
        // combinationChanged recognises the entries by this name's prefix; the two must change
        // together.
        button->setObjectName(QStringLiteral("radio_ccc_%1").arg(n));
        if (textBesideIcon) {
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            if (!entry.icon.isEmpty())
                button->setIcon(usefulFunctions::pictureIcon(entry.icon));
        }
        button->setText(entry.text);
        button->adjustSize();
        // The first button's height stands for every row when the window's height is computed.
        if (n == 1)
            m_rowHeight = button->height();
        m_width = qMax(m_width, button->width());
        button->setCheckable(true);
        button->setChecked(entry.checked);
        // clicked comes from the user's presses and not from setChecked, so the initial checks are
        // not reported.
        connect(button, &QToolButton::clicked, this, &ctrlPopupCombiEx::combinationChanged);
        m_items->addWidget(button, 1);
        buttons << button;
    }
    m_items->addStretch(1);
    m_width += 4;
    // A second pass, because the widest button is known only after all have been measured.
    for (QToolButton *button : qAsConst(buttons))
        button->setMaximumWidth(m_width);
    setFixedWidth(m_width);
    // With rows 22 high and maxRows 10, 3 entries give 68 and 25 entries give 222, the rest being
    // reached by scrolling. An empty list leaves a height of 2.
    setFixedHeight(m_rowHeight * qMin(entries.size(), maxRows) + 2);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, &ctrlPopupCombiEx::scrollbarRangeChanged);
}

void ctrlPopupCombiEx::scrollbarRangeChanged(int, int maximum)
{
    // The list widens once, to the left, when its scroll bar appears.
    if (m_widened || maximum <= 0)
        return;
    m_widened = true;
    QScrollBar *bar = m_scroll->verticalScrollBar();
    bar->adjustSize();
    const int extra = bar->sizeHint().width();
    m_width += extra;
    setFixedWidth(m_width);
    // Moving left by the added width keeps the right edge in place: x 300 and width 100 with a bar
    // of 16 become x 284 and width 116, both ending at 400.
    move(x() - extra, y());
}

void ctrlPopupCombiEx::combinationChanged()
{
    QStringList texts;
    for (int i = 0; i < m_items->count(); ++i) {
        // The stretch at the end of the layout has no widget; qobject_cast passes that null on and
        // the test below skips it. Texts are collected in row order, not in the order of the
        // clicks.
        auto button = qobject_cast<QToolButton *>(m_items->itemAt(i)->widget());
        if (button && button->objectName().startsWith(QLatin1String("radio_ccc")) && button->isChecked())
            texts << button->text();
    }
    emit Combination(texts);
}

