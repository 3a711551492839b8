#include "ctrlSearch.h"
#include "ui_ctrlSearch.h"

#include <QKeyEvent>

ctrlSearch::ctrlSearch(QWidget *parent)
    : QWidget(parent)
    , ui(new Ui::ctrlSearch)
{
    ui->setupUi(this);
    connect(ui->btnFind, &QPushButton::clicked, this, &ctrlSearch::btnFindClicked);
    ui->editSearchStr->installEventFilter(this);
    installEventFilter(this);
}

ctrlSearch::~ctrlSearch()
{
    delete ui;
}

void ctrlSearch::focusSearchField()
{
    ui->editSearchStr->setFocus(Qt::OtherFocusReason);
}

void ctrlSearch::btnFindClicked()
{
    emit Find(ui->editSearchStr->text().trimmed());
}

bool ctrlSearch::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            emit HideMe();
        } else if (watched == ui->editSearchStr && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            btnFindClicked();
            // The line leaves Return to its parents; here that would be the editor under the
            // bar, which would break its text at the cursor.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
