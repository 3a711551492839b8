/*
 * Arranges items in wrapping rows. One routine, doLayout, serves both measuring and placing, so
 * the height promised for a width matches the rows later placed in it. The layout owns its items,
 * and spacings that were not given are looked up at each pass from the style or the enclosing
 * layout.
 */
#include "flowLayout.h"

#include <QWidget>

flowLayout::flowLayout(QWidget *parent, int margin, int hSpacing, int vSpacing)
    : QLayout(parent)
    , m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

flowLayout::flowLayout(int margin, int hSpacing, int vSpacing)
    : m_hSpace(hSpacing)
    , m_vSpace(vSpacing)
{
    setContentsMargins(margin, margin, margin, margin);
}

flowLayout::~flowLayout()
{
    // takeAt returns null once the list is empty, which ends the loop. Only the layout items are
    // deleted here, not the widgets they manage.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void flowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int flowLayout::horizontalSpacing() const
{
    return m_hSpace >= 0 ? m_hSpace : smartSpacing(QStyle::PM_LayoutHorizontalSpacing);
}

int flowLayout::verticalSpacing() const
{
    return m_vSpace >= 0 ? m_vSpace : smartSpacing(QStyle::PM_LayoutVerticalSpacing);
}

int flowLayout::count() const
{
    return m_items.size();
}

QLayoutItem *flowLayout::itemAt(int index) const
{
    // Gives null for an index out of range, which is how Qt's layout code recognises the end of
    // the items.
    return m_items.value(index);
}

QLayoutItem *flowLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index);
}

Qt::Orientations flowLayout::expandingDirections() const
{
    return {};
}

bool flowLayout::hasHeightForWidth() const
{
    return true;
}

int flowLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void flowLayout::setGeometry(const QRect &rect)
{
    // The base class stores the rectangle that geometry() reports.
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

QSize flowLayout::sizeHint() const
{
    return minimumSize();
}

QSize flowLayout::minimumSize() const
{
    QSize size;
    // The minimum has to hold the largest single item, not a row: items of 40x20 and 60x10 with
    // margins of 5 give 70x30.
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

int flowLayout::itemSpacing(QLayoutItem *item, Qt::Orientation orientation) const
{
    const int spacing = orientation == Qt::Horizontal ? horizontalSpacing() : verticalSpacing();
    // A style may answer -1 when its spacing depends on the controls involved; a widget's style is
    // then asked for the gap between two push buttons. Items without a widget get 0.
    if (spacing != -1 || !item->widget())
        return qMax(spacing, 0);
    return item->widget()->style()->layoutSpacing(QSizePolicy::PushButton, QSizePolicy::PushButton, orientation);
}

int flowLayout::doLayout(const QRect &rect, bool place) const
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    getContentsMargins(&left, &top, &right, &bottom);
    const QRect area = rect.adjusted(left, top, -right, -bottom);
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    for (QLayoutItem *item : m_items) {
        const QSize hint = item->sizeHint();
        const int spaceX = itemSpacing(item, Qt::Horizontal);
        const int spaceY = itemSpacing(item, Qt::Vertical);
        int nextX = x + hint.width() + spaceX;
        // The gap after the item does not count, and right() is one less than the edge. In a width
        // of 100 with gaps of 10, two items of 45 end exactly at 100 and share a row; a third
        // wraps. The rowHeight test keeps an item that opens a row from wrapping again.
        if (nextX - spaceX > area.right() + 1 && rowHeight > 0) {
            x = area.x();
            y = y + rowHeight + spaceY;
            nextX = x + hint.width() + spaceX;
            rowHeight = 0;
        }
        if (place)
            item->setGeometry(QRect(QPoint(x, y), hint));
        x = nextX;
        rowHeight = qMax(rowHeight, hint.height());
    }
    // y started below the top margin, so only the bottom one is still to be added.
    return y + rowHeight - rect.y() + bottom;
}

int flowLayout::smartSpacing(QStyle::PixelMetric metric) const
{
    QObject *parent = this->parent();
    if (!parent)
        return -1;
    if (parent->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(parent);
        return widget->style()->pixelMetric(metric, nullptr, widget);
    }
    // A layout's parent is either a widget or another layout, which makes this cast valid.
    return static_cast<QLayout *>(parent)->spacing();
}
