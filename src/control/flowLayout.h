#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// A layout that places its widgets left to right at their size hints and wraps them onto
// further rows when the width runs out; an item wider than a whole row stands alone on its row.
// A spacing of -1 is taken from the surroundings.
class flowLayout : public QLayout
{
public:
    flowLayout(QWidget *parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    flowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~flowLayout() override;

    void addItem(QLayoutItem *item) override;
    int horizontalSpacing() const;
    int verticalSpacing() const;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QLayoutItem *takeAt(int index) override;

private:
    // Lays the items out over the rectangle, moving them only when place is set; the height used.
    int doLayout(const QRect &rect, bool place) const;
    int smartSpacing(QStyle::PixelMetric metric) const;
    int itemSpacing(QLayoutItem *item, Qt::Orientation orientation) const;

    QList<QLayoutItem *> m_items;
    int m_hSpace;
    int m_vSpace;
};
