/*
 * Fills a table with computed colours, each stored as its cell's background, so that the value
 * painted is also the one read back on a click. The colour goes out through SetColor before the
 * dialog closes.
 */
#include "ctrlColorPicker.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

ctrlColorPicker::ctrlColorPicker(QWidget *parent, bool lightPalette)
    : QDialog(parent, Qt::Popup)
    , m_table(new QTableWidget(rows, columns, this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    // Twelve columns of 24 pixels take 288 and six rows take 144, so the cells fit with the scroll
    // bars off; another cell size or count needs another size here.
    setFixedSize(290, 146);
    auto *layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setContentsMargins(0, 0, 0, 0);
    m_table->setObjectName(QStringLiteral("tableColor"));
    layout->addWidget(m_table);

    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setMinimumSectionSize(1);
    m_table->verticalHeader()->setMinimumSectionSize(1);
    m_table->horizontalHeader()->setDefaultSectionSize(24);
    m_table->verticalHeader()->setDefaultSectionSize(24);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto *item = new QTableWidgetItem;
            item->setData(Qt::BackgroundRole, cellColor(lightPalette, r, c));
            m_table->setItem(r, c, item);
        }
    }
    connect(m_table, &QTableWidget::itemClicked, this, &ctrlColorPicker::itemClicked);
}

QColor ctrlColorPicker::cellColor(bool lightPalette, int row, int column)
{
    // A hue must stay below 360: the last column gives 28 * 11 = 308 here and 31 * 11 = 341 below.
    // Lightness runs from 175 to 230 here and from 35 to 90 below.
    if (lightPalette)
        return QColor::fromHsl(28 * column, 255, 175 + 11 * row, 255);
    return QColor::fromHsl(31 * column, 255, 35 + 11 * row, 255);
}

void ctrlColorPicker::itemClicked(QTableWidgetItem *item)
{
    emit SetColor(item->data(Qt::BackgroundRole).value<QColor>());
    accept();
}
