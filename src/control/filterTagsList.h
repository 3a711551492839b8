#pragma once

#include "widgets/sizeSavingDialog.h"

#include <QStringList>

class QListWidgetItem;

namespace Ui {
class filterTagsList;
}

// The list of the tags a Tags field holds, each with a check box, from which the user picks
// the tags to filter by. It keeps its size, is reused for every opening and is refilled from
// each answer; a press anywhere on a row toggles the row.
class filterTagsList : public sizeSavingDialog
{
    Q_OBJECT
public:
    filterTagsList(QWidget *parent, const QString &iniPath, const QString &title);
    ~filterTagsList() override;

    // The tags shown checked the next time the list is filled (exact comparison).
    QStringList checkedTags;

    // Refills the list, ordered by the tags' lower-case forms.
    void setTagList(QStringList tags);

signals:
    void Select(QStringList tags);

public slots:
    void toggleState(QListWidgetItem *item);

private slots:
    void selectClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Ui::filterTagsList *ui;
};
