#pragma once

#include <QPlainTextEdit>

class ctrlSearch;

// The program's multi-line text box: a plain-text editor that scrolls three lines per wheel
// step, line by line, and, when made with one, a search bar that Ctrl+F opens at its top right
// corner. A search marks every occurrence in yellow and each repeated search moves to the next
// one. The marks are drawn over the text, never written into it, so searching leaves the text
// and its undo steps as they were.
class scrollPlainTextEdit : public QPlainTextEdit
{
    Q_OBJECT
public:
    scrollPlainTextEdit(QWidget *parent, bool withSearch);

    void showSearchPopup();
    ctrlSearch *searchBar() const { return m_search; }

    static constexpr int wheelLines = 3;
    static constexpr int wheelPauseMs = 5;

public slots:
    void HideSearchPopup();
    void find(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scrollByWheel(bool towardEnd);

    QString m_lastSearch;
    int m_matchIndex = 0;
    ctrlSearch *m_search = nullptr;
};
