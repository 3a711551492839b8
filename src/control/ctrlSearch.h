#pragma once

#include <QWidget>

namespace Ui {
class ctrlSearch;
}

// The search bar of a text editor: a search line and a search button. Return in the line and
// the button ask for the trimmed text; Escape asks to hide the bar.
class ctrlSearch : public QWidget
{
    Q_OBJECT
public:
    explicit ctrlSearch(QWidget *parent);
    ~ctrlSearch() override;

    void focusSearchField();

signals:
    void Find(QString text);
    void HideMe();

public slots:
    void btnFindClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::ctrlSearch *ui;
};
