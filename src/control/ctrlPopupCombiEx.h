#pragma once

#include <QDialog>
#include <QHash>
#include <QList>
#include <QMap>
#include <QStringList>

class QScrollArea;
class QVBoxLayout;

// A popup check list of integer keys, each shown with its text and icon: one checkable tool
// button per key, "radio_ccc_1" and on, in the keys' order. Every click is told at once by
// Combination with the texts of all checked entries in list order (texts, not keys: receivers map
// them back). It closes on a click outside or Escape and deletes itself then. At most ten rows
// show; more scroll. The caller places it (move) and shows it; nothing blocks.
class ctrlPopupCombiEx : public QDialog
{
    Q_OBJECT
public:
    ctrlPopupCombiEx(QWidget *parent, const QList<int> &keys, const QMap<int, QString> &texts,
                     const QHash<int, QString> &icons, const QList<int> &checked);

    int rowHeight() const { return m_rowHeight; }

signals:
    void Combination(QStringList texts);

public slots:
    void combinationChanged();
    void scrollbarRangeChanged(int minimum, int maximum);

protected:
    struct Entry
    {
        QString text;
        QString icon;
        bool checked = false;
    };
    // The list of the plain popup of texts: its own object name and row cap, text only.
    ctrlPopupCombiEx(QWidget *parent, const QString &name, int maxRows, const QList<Entry> &entries,
                     bool textBesideIcon);

private:
    void build(const QString &name, int maxRows, const QList<Entry> &entries, bool textBesideIcon);
    static QList<Entry> entriesOf(const QList<int> &keys, const QMap<int, QString> &texts,
                                  const QHash<int, QString> &icons, const QList<int> &checked);

    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_items = nullptr;
    int m_width = 50;
    int m_rowHeight = 20;
    bool m_widened = false;
};
