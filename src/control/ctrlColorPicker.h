#pragma once

#include <QColor>
#include <QDialog>

class QTableWidget;
class QTableWidgetItem;

// A pop-up grid of 6 x 12 colour cells: light colours for backgrounds, dark ones for texts.
// A click on a cell tells its colour and closes the picker; a click elsewhere closes it
// without a word. The picker deletes itself when it closes.
class ctrlColorPicker : public QDialog
{
    Q_OBJECT
public:
    ctrlColorPicker(QWidget *parent, bool lightPalette);

    static constexpr int rows = 6;
    static constexpr int columns = 12;
    // The colour of a cell of either palette.
    static QColor cellColor(bool lightPalette, int row, int column);

signals:
    void SetColor(QColor color);

private slots:
    void itemClicked(QTableWidgetItem *item);

private:
    QTableWidget *m_table;
};
