#pragma once

#include "ctrlLineButton.h"

#include <QStringList>

// The editor of a Combination field: a read-only line with the chosen items (joined by ", ")
// and a button that opens the popup check list of all items; every click there updates the
// control at once. Its value is the stored form "#a##b#".
class ctrlCombi : public ctrlLineButton
{
    Q_OBJECT
public:
    ctrlCombi(QWidget *parent, int fieldId, const QStringList &items);

    // The owner's number for the field (the filter pane's field id, the record dialog's control
    // number).
    int fieldId;

    // The stored form: "#", the chosen items joined by "##", "#"; null when nothing is chosen.
    QString value() const;
    // The display form: the chosen items joined by ", "; null when nothing is chosen.
    QString text() const;
    QStringList chosen() const { return m_chosen; }
    QStringList items() const { return m_items; }
    // Takes over a stored value without telling anyone.
    void setValue(const QString &stored);
    // Nothing chosen, the line emptied; nothing is told.
    void clear();

    // The items of a stored combination, in order.
    static QStringList itemsOfStored(const QString &stored);
    // The stored form of items; null for none.
    static QString storedOf(const QStringList &items);

signals:
    void CombiChanged(QString text);

public slots:
    void SetCombination(const QStringList &items);
    void btnRightClicked();
    void openContextMenu(const QPoint &point);
    void openContextMenu();

private:
    void showChosen(const QStringList &items);

    QStringList m_items;
    QStringList m_chosen;
};
